#include "platform/report/builtin_functions.h"

#include "platform/report/expression_value.h"
#include "platform/report/report_error.h"
#include "platform/script/datetimeformatter.h"
#include "platform/text/number_format.h"

#include <QDate>
#include <QDateTime>
#include <QHash>

#include <cmath>
#include <functional>

namespace report {

namespace {

using Function = std::function<QVariant(const QVariantList&)>;
struct Entry {
    int minimumArguments;
    int maximumArguments;
    Function function;
};

QString text(const QVariantList& arguments, int index)
{
    return ExpressionValue::toText(arguments.value(index));
}
double number(const QVariantList& arguments, int index)
{
    return ExpressionValue::toNumber(arguments.value(index));
}

double toDays(const QVariant& value)
{
    if (ExpressionValue::isDate(value))
        return script::DateTimeFormatter::fromDateTime(value.toDateTime());
    return ExpressionValue::toNumber(value);
}

QDateTime toDateTime(const QVariant& value)
{
    if (ExpressionValue::isDate(value))
        return value.toDateTime();
    return script::DateTimeFormatter::toDateTime(ExpressionValue::toNumber(value));
}

// Rounds half away from zero, as printed amounts expect (not banker's rounding).
double roundHalfUp(double value)
{
    return std::round(value);
}

const QHash<QString, Entry>& table()
{
    static const QHash<QString, Entry> functions{
        {QStringLiteral("UPPERCASE"), {1, 1, [](const QVariantList& a) { return QVariant(text(a, 0).toUpper()); }}},
        {QStringLiteral("LOWERCASE"), {1, 1, [](const QVariantList& a) { return QVariant(text(a, 0).toLower()); }}},
        {QStringLiteral("TRIM"), {1, 1, [](const QVariantList& a) { return QVariant(text(a, 0).trimmed()); }}},
        {QStringLiteral("LENGTH"), {1, 1, [](const QVariantList& a) { return QVariant(qint64(text(a, 0).size())); }}},
        {QStringLiteral("COPY"),
         {3, 3,
          [](const QVariantList& a) {
              const qint64 start = ExpressionValue::toInteger(a[1]);
              const qint64 count = ExpressionValue::toInteger(a[2]);
              return QVariant(start < 1 || count < 0 ? QString() : text(a, 0).mid(int(start - 1), int(count)));
          }}},
        {QStringLiteral("POS"),
         {2, 2, [](const QVariantList& a) { return QVariant(qint64(text(a, 1).indexOf(text(a, 0)) + 1)); }}},
        {QStringLiteral("INTTOSTR"),
         {1, 1, [](const QVariantList& a) { return QVariant(QString::number(ExpressionValue::toInteger(a[0]))); }}},
        {QStringLiteral("FLOATTOSTR"),
         {1, 1, [](const QVariantList& a) { return QVariant(QString::number(number(a, 0), 'g', 15)); }}},
        {QStringLiteral("STRTOINT"),
         {1, 1, [](const QVariantList& a) { return QVariant(ExpressionValue::toInteger(a[0])); }}},
        {QStringLiteral("STRTOFLOAT"), {1, 1, [](const QVariantList& a) { return QVariant(number(a, 0)); }}},
        {QStringLiteral("FORMATFLOAT"),
         {2, 2,
          [](const QVariantList& a) {
              return QVariant(text::NumberFormat::pointDecimal().formatFloat(text(a, 0), number(a, 1)));
          }}},
        {QStringLiteral("FORMATDATETIME"),
         {2, 2,
          [](const QVariantList& a) {
              return QVariant(script::DateTimeFormatter::format(text(a, 0), toDays(a[1]), script::FormatSettings()));
          }}},
        {QStringLiteral("DATETOSTR"),
         {1, 1,
          [](const QVariantList& a) {
              return QVariant(toDateTime(a[0]).date().toString(QStringLiteral("dd/MM/yyyy")));
          }}},
        {QStringLiteral("TIMETOSTR"),
         {1, 1,
          [](const QVariantList& a) {
              return QVariant(toDateTime(a[0]).time().toString(QStringLiteral("hh:mm:ss")));
          }}},
        {QStringLiteral("YEAROF"),
         {1, 1, [](const QVariantList& a) { return QVariant(qint64(toDateTime(a[0]).date().year())); }}},
        {QStringLiteral("MONTHOF"),
         {1, 1, [](const QVariantList& a) { return QVariant(qint64(toDateTime(a[0]).date().month())); }}},
        {QStringLiteral("DAYOF"),
         {1, 1, [](const QVariantList& a) { return QVariant(qint64(toDateTime(a[0]).date().day())); }}},
        {QStringLiteral("ROUND"),
         {1, 1, [](const QVariantList& a) { return QVariant(qint64(roundHalfUp(number(a, 0)))); }}},
        {QStringLiteral("TRUNC"),
         {1, 1, [](const QVariantList& a) { return QVariant(qint64(std::trunc(number(a, 0)))); }}},
        {QStringLiteral("INT"), {1, 1, [](const QVariantList& a) { return QVariant(std::trunc(number(a, 0))); }}},
        {QStringLiteral("FRAC"),
         {1, 1,
          [](const QVariantList& a) {
              const double value = number(a, 0);
              return QVariant(value - std::trunc(value));
          }}},
        {QStringLiteral("ABS"),
         {1, 1,
          [](const QVariantList& a) {
              return ExpressionValue::isInteger(a[0]) ? QVariant(qAbs(a[0].toLongLong()))
                                                      : QVariant(std::fabs(number(a, 0)));
          }}},
    };
    return functions;
}

} // namespace

std::optional<QVariant> BuiltinFunctions::call(const QString& upperName, const QVariantList& arguments)
{
    if (const auto value = constant(upperName); value && arguments.isEmpty())
        return value;
    const auto found = table().constFind(upperName);
    if (found == table().constEnd())
        return std::nullopt;
    if (arguments.size() < found->minimumArguments || arguments.size() > found->maximumArguments)
        throw ReportError(QStringLiteral("Nombre d'arguments incorrect pour la fonction %1").arg(upperName));
    return found->function(arguments);
}

std::optional<QVariant> BuiltinFunctions::constant(const QString& upperName)
{
    if (upperName == QLatin1String("DATE"))
        return QVariant(QDate::currentDate());
    if (upperName == QLatin1String("TIME"))
        return QVariant(QTime::currentTime());
    if (upperName == QLatin1String("NOW"))
        return QVariant(QDateTime::currentDateTime());
    return std::nullopt;
}

} // namespace report
