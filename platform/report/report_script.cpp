#include "platform/report/report_script.h"

#include "platform/report/report_error.h"
#include "platform/report/user_functions.h"
#include "platform/script/datetimeformatter.h"
#include "platform/script/engine.h"
#include "platform/script/unit.h"

#include <QDateTime>

namespace report {

namespace {

const QString setterName = QStringLiteral("ReportSetVariable");

QVariant toVariant(const script::Value& value)
{
    switch (value.kind()) {
    case script::ValueKind::Integer:
        return value.rawInteger();
    case script::ValueKind::Double:
        return value.rawDouble();
    case script::ValueKind::Boolean:
        return value.toBoolean();
    case script::ValueKind::String:
        return value.rawString();
    case script::ValueKind::DateTime:
        return script::DateTimeFormatter::toDateTime(value.toDouble());
    default:
        return value.isEmpty() ? QVariant() : QVariant(value.toString());
    }
}

script::Value toValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return script::Value(value.toLongLong());
    case QMetaType::Double:
        return script::Value(value.toDouble());
    case QMetaType::Bool:
        return script::Value(value.toBool());
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return script::Value::dateTime(script::DateTimeFormatter::fromDateTime(value.toDateTime()));
    default:
        return value.isNull() ? script::Value() : script::Value(value.toString());
    }
}

bool isWordCharacter(QChar c) { return c.isLetterOrNumber() || c == '_'; }

} // namespace

QString ReportScript::renameSetCalls(const QString& text)
{
    QString result;
    result.reserve(text.size());
    int position = 0;
    while (position < text.size()) {
        const QChar c = text[position];
        if (c == '\'') {   // strings stay as they are
            const int end = text.indexOf('\'', position + 1);
            const int stop = end < 0 ? int(text.size()) : end + 1;
            result += text.mid(position, stop - position);
            position = stop;
            continue;
        }
        if (c == '{') {
            const int end = text.indexOf('}', position + 1);
            const int stop = end < 0 ? int(text.size()) : end + 1;
            result += text.mid(position, stop - position);
            position = stop;
            continue;
        }
        if (c == '/' && position + 1 < text.size() && text[position + 1] == '/') {
            const int end = text.indexOf('\n', position);
            const int stop = end < 0 ? int(text.size()) : end;
            result += text.mid(position, stop - position);
            position = stop;
            continue;
        }
        const bool wordStart = position == 0 || !isWordCharacter(text[position - 1]);
        if (wordStart && text.mid(position, 3).compare(QLatin1String("set"), Qt::CaseInsensitive) == 0
            && (position + 3 >= text.size() || !isWordCharacter(text[position + 3]))) {
            int after = position + 3;
            while (after < text.size() && text[after].isSpace())
                ++after;
            if (after < text.size() && text[after] == '(') {
                result += setterName;
                position += 3;
                continue;
            }
        }
        result += c;
        ++position;
    }
    return result;
}

void ReportScript::run(const QStringList& lines, const Setter& setter, const Getter& getter, const UserFunctions& functions)
{
    const QString text = lines.join('\n');
    if (text.trimmed().isEmpty())
        return;
    script::Unit unit(&script::Unit::global());
    unit.addFunction(QStringLiteral("procedure %1(Name: string; Value: Variant);").arg(setterName),
                     [&setter](script::CallArguments& arguments, const script::CallContext&) {
                         setter(arguments.at(0).toString(), toVariant(arguments.at(1)));
                         return script::Value();
                     });
    unit.addFunction(QStringLiteral("function Get(Name: string): Variant;"),
                     [&getter](script::CallArguments& arguments, const script::CallContext&) {
                         return toValue(getter(arguments.at(0).toString()));
                     });
    for (const UserFunctions::Entry& entry : functions.entries()) {
        try {
            unit.addFunction(entry.declaration, [&functions, name = entry.name](script::CallArguments& arguments,
                                                                                 const script::CallContext&) {
                QVariantList values;
                for (const script::Value& argument : arguments)
                    values.append(toVariant(argument));
                return toValue(functions.call(name, values).value_or(QVariant()));
            });
        } catch (const std::exception&) {
            // A declaration the script language cannot read stays usable in expressions only.
        }
    }
    script::Engine engine(&unit);
    engine.setText(renameSetCalls(text));
    try {
        if (!engine.execute())
            throw ReportError(QStringLiteral("Erreur dans le script de l'état (%1) : %2")
                                  .arg(engine.errorPosition(), engine.errorMessage()));
    } catch (const script::RuntimeError& error) {
        throw ReportError(QStringLiteral("Erreur à l'exécution du script de l'état (%1:%2) : %3")
                              .arg(error.line())
                              .arg(error.column())
                              .arg(error.message()));
    }
}

} // namespace report
