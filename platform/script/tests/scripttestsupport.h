#pragma once
// A unit of its own for each test (so host registrations do not leak between
// tests) with Print, which collects the script's output one line per call.

#include "platform/script/engine.h"
#include "platform/script/unit.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString &text, std::ostream *stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace script::testing {

class ScriptTest : public ::testing::Test {
protected:
    ScriptTest() : unit_(&Unit::system()), engine_(&unit_)
    {
        unit_.addFunction(QStringLiteral("procedure Print(V: Variant);"), [this](CallArguments &arguments, const CallContext &) {
            output_.append(arguments.at(0).toString());
            return Value();
        });
    }

    // Runs a script that must compile and run; returns its printed lines joined by "|".
    QString run(const QString &source)
    {
        output_.clear();
        engine_.setText(source);
        if (!engine_.compile()) {
            ADD_FAILURE() << "compile error " << engine_.errorPosition().toStdString() << ": "
                          << engine_.errorMessage().toStdString() << "\n" << source.toStdString();
            return QString();
        }
        try {
            engine_.execute();
        } catch (const RuntimeError &error) {
            ADD_FAILURE() << "runtime error " << error.className().toStdString() << ": " << error.message().toStdString()
                          << " at " << error.line() << ":" << error.column() << "\n" << source.toStdString();
        }
        return output_.join(QLatin1Char('|'));
    }

    // Runs a script that must stop with a run-time error; returns it.
    std::optional<RuntimeError> runFailing(const QString &source)
    {
        output_.clear();
        engine_.setText(source);
        if (!engine_.compile()) {
            ADD_FAILURE() << "compile error " << engine_.errorMessage().toStdString();
            return std::nullopt;
        }
        try {
            engine_.execute();
        } catch (const RuntimeError &error) {
            return error;
        }
        ADD_FAILURE() << "no run-time error for\n" << source.toStdString();
        return std::nullopt;
    }

    Unit unit_;
    Engine engine_;
    QStringList output_;
};

} // namespace script::testing
