/*
 * Evaluates the report language's built-in functions and constants, and describes them in French.
 * call tries the constants first, then looks the name up in a table of argument limits and
 * lambdas, which convert their arguments mostly through ExpressionValue. Names are compared
 * exactly, so they must arrive in upper case. An unknown name gives an empty optional, while a
 * known function with a wrong number of arguments throws ReportError. The descriptions form a
 * separate list that has to be kept in step with the table by hand.
 */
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
// Both limits are inclusive. call checks them before running the function, which is why the
// lambdas can index a[0] to a[2] directly.
struct Entry {
    int minimumArguments;
    int maximumArguments;
    Function function;
};

QString text(const QVariantList& arguments, int index)
{
    // value gives an invalid QVariant for an index past the end, where operator[] would be out of
    // range.
    return ExpressionValue::toText(arguments.value(index));
}
double number(const QVariantList& arguments, int index)
{
    return ExpressionValue::toNumber(arguments.value(index));
}

// Dates become the day count the formatter works with; anything else is taken as being such a
// number already. FORMATDATETIME thus accepts both a date and a plain number.
double toDays(const QVariant& value)
{
    if (ExpressionValue::isDate(value))
        return script::DateTimeFormatter::fromDateTime(value.toDateTime());
    return ExpressionValue::toNumber(value);
}

// The counterpart of toDays: a plain number is read as a day count and made into a date.
// DATETOSTR, TIMETOSTR, YEAROF, MONTHOF and DAYOF go through it, so they take both forms as well.
QDateTime toDateTime(const QVariant& value)
{
    if (ExpressionValue::isDate(value))
        return value.toDateTime();
    return script::DateTimeFormatter::toDateTime(ExpressionValue::toNumber(value));
}

// Rounds half away from zero, as printed amounts expect (not banker's rounding).
double roundHalfUp(double value)
{
    // 2.5 gives 3 and -2.5 gives -3, where banker's rounding would give 2 and -2.
    return std::round(value);
}

const QHash<QString, Entry>& table()
{
    // Built once, on first use. A new entry needs its name in upper case, or call will not find
    // it.
    static const QHash<QString, Entry> functions{
        {QStringLiteral("UPPERCASE"), {1, 1, [](const QVariantList& a) { return QVariant(text(a, 0).toUpper()); }}},
        {QStringLiteral("LOWERCASE"), {1, 1, [](const QVariantList& a) { return QVariant(text(a, 0).toLower()); }}},
        {QStringLiteral("TRIM"), {1, 1, [](const QVariantList& a) { return QVariant(text(a, 0).trimmed()); }}},
        {QStringLiteral("LENGTH"), {1, 1, [](const QVariantList& a) { return QVariant(qint64(text(a, 0).size())); }}},
        {QStringLiteral("COPY"),
         {3, 3,
          [](const QVariantList& a) {
              // Positions count from 1: COPY of abcdef with 2 and 3 starts at index 1 and gives
              // bcd. A start below 1 or a negative count gives an empty text instead of being
              // adjusted, and a count that runs past the end gives what is left.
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
              // The format is the first argument and the number the second, as in the signature
              // given in descriptions.
              return QVariant(text::NumberFormat::pointDecimal().formatFloat(text(a, 0), number(a, 1)));
          }}},
        {QStringLiteral("FORMATDATETIME"),
         {2, 2,
          [](const QVariantList& a) {
              // Uses default-constructed format settings, so callers have no way to pass their
              // own.
              return QVariant(script::DateTimeFormatter::format(text(a, 0), toDays(a[1]), script::FormatSettings()));
          }}},
        {QStringLiteral("DATETOSTR"),
         {1, 1,
          [](const QVariantList& a) {
              // Day and month are padded to two digits, so the 5th of March starts with 05/03. An
              // invalid date gives an empty text.
              return QVariant(toDateTime(a[0]).date().toString(QStringLiteral("dd/MM/yyyy")));
          }}},
        {QStringLiteral("TIMETOSTR"),
         {1, 1,
          [](const QVariantList& a) {
              // Without an AM/PM marker in the pattern, hh is the 24-hour clock: seven minutes
              // past three in the afternoon gives 15:07:00.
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
              // Truncation goes toward zero, so the fraction keeps the sign of the value: -2.75
              // gives -0.75, and INT gives the matching -2.
              const double value = number(a, 0);
              return QVariant(value - std::trunc(value));
          }}},
        {QStringLiteral("ABS"),
         {1, 1,
          [](const QVariantList& a) {
              // An integer stays an integer. Going through double would lose digits beyond 2^53
              // and change the type of the result.
              return ExpressionValue::isInteger(a[0]) ? QVariant(qAbs(a[0].toLongLong()))
                                                      : QVariant(std::fabs(number(a, 0)));
          }}},
    };
    return functions;
}

} // namespace

std::optional<QVariant> BuiltinFunctions::call(const QString& upperName, const QVariantList& arguments)
{
    // A constant counts only without arguments. DATE with an argument goes on to the table, which
    // has no such entry, and so ends as an unknown name, not as a wrong argument count.
    if (const auto value = constant(upperName); value && arguments.isEmpty())
        return value;
    const auto found = table().constFind(upperName);
    // Empty means that the name is not known here, which the caller can tell from the exception
    // for a known function called wrongly.
    if (found == table().constEnd())
        return std::nullopt;
    if (arguments.size() < found->minimumArguments || arguments.size() > found->maximumArguments)
        throw ReportError(QStringLiteral("Nombre d'arguments incorrect pour la fonction %1").arg(upperName));
    return found->function(arguments);
}

// The clock is read at each call, so two uses of NOW may differ. A name added here also needs its
// own line in descriptions.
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

// Sum, Count, Avg, Min and Max are described here but have no entry in the table, so call returns
// nothing for them. The list is static, which keeps the returned reference valid after the call.
const std::vector<BuiltinFunctions::Description>& BuiltinFunctions::descriptions()
{
    // One string for each category keeps its spelling the same in all its entries. The static list
    // copies them on the first call; later calls build them without using them.
    const QString texts = QStringLiteral("Texte");
    const QString numbers = QStringLiteral("Mathématiques");
    const QString dates = QStringLiteral("Dates et heures");
    const QString conversions = QStringLiteral("Conversion");
    const QString formats = QStringLiteral("Mise en forme");
    const QString aggregates = QStringLiteral("Agrégats");
    // The trailing true marks Date, Time and Now, the names that constant answers. Names are in
    // mixed case here and need upper case before they are passed to call.
    static const std::vector<Description> all{
        {"UpperCase", "function UpperCase(s: String): String", texts, "Le texte en majuscules"},
        {"LowerCase", "function LowerCase(s: String): String", texts, "Le texte en minuscules"},
        {"Trim", "function Trim(s: String): String", texts, "Le texte sans les blancs du début et de la fin"},
        {"Length", "function Length(s: String): Integer", texts, "Le nombre de caractères du texte"},
        {"Copy", "function Copy(s: String; Debut, Nombre: Integer): String", texts,
         "Les caractères du texte à partir du rang Debut (le premier est 1)"},
        {"Pos", "function Pos(Cherche, s: String): Integer", texts,
         "Le rang où Cherche apparaît dans le texte, 0 s'il n'y est pas"},
        {"Round", "function Round(x: Extended): Integer", numbers,
         "L'entier le plus proche (0,5 arrondi vers le haut)"},
        {"Trunc", "function Trunc(x: Extended): Integer", numbers, "La partie entière, sans arrondi"},
        {"Int", "function Int(x: Extended): Extended", numbers, "La partie entière, en nombre décimal"},
        {"Frac", "function Frac(x: Extended): Extended", numbers, "La partie décimale"},
        {"Abs", "function Abs(x: Extended): Extended", numbers, "La valeur absolue"},
        {"Date", "function Date: TDateTime", dates, "La date du jour", true},
        {"Time", "function Time: TDateTime", dates, "L'heure qu'il est", true},
        {"Now", "function Now: TDateTime", dates, "La date et l'heure", true},
        {"YearOf", "function YearOf(d: TDateTime): Integer", dates, "L'année de la date"},
        {"MonthOf", "function MonthOf(d: TDateTime): Integer", dates, "Le mois de la date (1 à 12)"},
        {"DayOf", "function DayOf(d: TDateTime): Integer", dates, "Le jour du mois de la date"},
        {"IntToStr", "function IntToStr(i: Integer): String", conversions, "L'entier écrit en texte"},
        {"FloatToStr", "function FloatToStr(x: Extended): String", conversions, "Le nombre écrit en texte"},
        {"StrToInt", "function StrToInt(s: String): Integer", conversions, "L'entier que le texte écrit"},
        {"StrToFloat", "function StrToFloat(s: String): Extended", conversions, "Le nombre que le texte écrit"},
        {"DateToStr", "function DateToStr(d: TDateTime): String", conversions, "La date écrite jj/mm/aaaa"},
        {"TimeToStr", "function TimeToStr(d: TDateTime): String", conversions, "L'heure écrite hh:mm:ss"},
        {"FormatFloat", "function FormatFloat(Format: String; x: Extended): String", formats,
         "Le nombre écrit selon le format (\"# ##0.00\")"},
        {"FormatDateTime", "function FormatDateTime(Format: String; d: TDateTime): String", formats,
         "La date écrite selon le format (\"dd/mm/yyyy hh:nn\")"},
        {"Sum", "function Sum(Expression; Bande): Extended", aggregates,
         "La somme de l'expression sur les lignes de la bande de données"},
        {"Count", "function Count(Bande): Integer", aggregates, "Le nombre de lignes de la bande de données"},
        {"Avg", "function Avg(Expression; Bande): Extended", aggregates, "La moyenne de l'expression sur la bande"},
        {"Min", "function Min(Expression; Bande): Extended", aggregates, "La plus petite valeur de l'expression"},
        {"Max", "function Max(Expression; Bande): Extended", aggregates, "La plus grande valeur de l'expression"},
    };
    return all;
}

} // namespace report
