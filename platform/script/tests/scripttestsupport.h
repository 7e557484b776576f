#pragma once
// A unit of its own for each test (so host registrations do not leak between
// tests) with Print, which collects the script's output one line per call.

#include "platform/script/engine.h"
#include "platform/script/unit.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace script::testing {

class ScriptTest : public ::testing::Test {
protected:
    ScriptTest() : m_unit(&Unit::system()), m_engine(&m_unit)
    {
        m_unit.addFunction(QStringLiteral("procedure Print(V: Variant);"),
                           [this](CallArguments& arguments, const CallContext&) {
                               m_output.append(arguments.at(0).toString());
                               return Value();
                           });
    }

    // Runs a script that must compile and run; returns its printed lines joined by "|".
    QString run(const QString& source)
    {
        m_output.clear();
        m_engine.setText(source);
        if (!m_engine.compile()) {
            ADD_FAILURE() << "compile error " << m_engine.errorPosition().toStdString() << ": "
                          << m_engine.errorMessage().toStdString() << "\n"
                          << source.toStdString();
            return QString();
        }
        try {
            m_engine.execute();
        } catch (const RuntimeError& error) {
            ADD_FAILURE() << "runtime error " << error.className().toStdString() << ": "
                          << error.message().toStdString() << " at " << error.line() << ":" << error.column() << "\n"
                          << source.toStdString();
        }
        return m_output.join(QLatin1Char('|'));
    }

    // Runs a script that must stop with a run-time error; returns it.
    std::optional<RuntimeError> runFailing(const QString& source)
    {
        m_output.clear();
        m_engine.setText(source);
        if (!m_engine.compile()) {
            ADD_FAILURE() << "compile error " << m_engine.errorMessage().toStdString();
            return std::nullopt;
        }
        try {
            m_engine.execute();
        } catch (const RuntimeError& error) {
            return error;
        }
        ADD_FAILURE() << "no run-time error for\n" << source.toStdString();
        return std::nullopt;
    }

    Unit m_unit;
    Engine m_engine;
    QStringList m_output;
};

} // namespace script::testing
