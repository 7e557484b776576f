/*
 * Fills a Unit with the constants, classes and native functions that scripts can use. Each
 * function pairs a Pascal declaration with a callback that gets the argument values and the call
 * context; the context supplies the number and date formats and the message service. A callback
 * hands back a var parameter by assigning to its argument slot, and a procedure returns an empty
 * Value. Errors are raised as script exceptions by class name, and those names belong to the
 * hierarchy registered here. registerBuiltins() runs the groups in order, with TObject ahead of
 * the classes that descend from it.
 */
#include "platform/script/builtins.h"

#include "platform/script/arrayobject.h"
#include "platform/script/datetimeformatter.h"
#include "platform/script/limits.h"
#include "platform/script/messageservice.h"
#include "platform/script/numberformatter.h"
#include "platform/script/operations.h"
#include "platform/script/scriptexception.h"
#include "platform/script/setobject.h"
#include "platform/script/stringlistobject.h"
#include "platform/script/unit.h"

#include <QRandomGenerator>
#include <cmath>

namespace script {

namespace {
using Arguments = CallArguments;
using Context = CallContext;

// This and the next two helpers leave the conversion to Value, so the callbacks need no kind check
// of their own unless the result depends on the kind.
QString text(const Arguments& arguments, size_t index)
{
    return arguments.at(index).toString();
}
qint64 integer(const Arguments& arguments, size_t index)
{
    return arguments.at(index).toInteger();
}
double floating(const Arguments& arguments, size_t index)
{
    return arguments.at(index).toDouble();
}

// The texts are UTF-8 because category names hold accents. Callbacks read defaulted parameters by
// index without looking at the argument count, so a default given in the declaration has to be
// filled in before the callback runs.
void add(Unit& unit, const char* declaration, FunctionCallback callback, const char* category)
{
    unit.addFunction(QString::fromUtf8(declaration), std::move(callback), QString::fromUtf8(category));
}

// Marked as not returning, so callers can go on to use the parsed number right after their check.
[[noreturn]] void raiseConvert(const QString& message)
{
    throw ScriptException(QStringLiteral("EConvertError"), message);
}

// Takes and returns the string by value so that it can wrap an expression. It tests a string that
// is already built; StringOfChar tests its count beforehand instead.
QString checkedLength(QString value)
{
    if (value.size() > limits::maximumStringLength)
        limits::raiseOutOfMemory();
    return value;
}

// Lets a callback accept a list or a single value: a nil array gives no items, and anything that
// is not an array becomes a list of one. The items are copied, so the script's array is not
// touched.
std::vector<Value> openArray(const Value& value)
{
    if (value.kind() == ValueKind::Array) {
        if (const auto array = value.toArray())
            return array->items();
        return {};
    }
    return {value};
}

// Turns a list of ordinals into bits: 0, 1 and 3 give 1 + 2 + 8 = 11. Duplicates set the same bit
// again. Ordinals outside 0 to 31 are skipped, since shifting a 32-bit value that far is
// undefined.
quint32 setMask(const Value& value)
{
    quint32 mask = 0;
    for (const Value& item : openArray(value)) {
        const qint64 bit = item.toInteger();
        if (bit >= 0 && bit < 32)
            mask |= 1u << bit;
    }
    return mask;
}

double roundHalfEven(double value)
{
    return std::nearbyint(value); // the default rounding mode rounds half to even, as the old platform did
}

// Converting a double that does not fit in 64 bits is undefined in C++, so NaN, infinities and
// large values raise first. The limit lies a little below 2^63, which is about 9.223e18.
qint64 checkedTruncation(double value)
{
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18)
        throw ScriptException(QStringLiteral("EInvalidOp"),
                              QStringLiteral("Opération en virgule flottante incorrecte"));
    return qint64(value);
}

// Script strings count from 1 and QString from 0, hence the "- 1" and "+ 1" in the callbacks
// below. Lengths and positions are in UTF-16 units.
void registerStringFunctions(Unit& unit)
{
    const char* category = "Chaînes";
    add(
        unit, "function Length(S: Variant): Integer;",
        [](Arguments& a, const Context&) {
            const Value& value = a.at(0);
            if (value.kind() == ValueKind::Array) {
                const auto array = value.toArray();
                return Value(array ? array->length() : 0);
            }
            // Tested before the general case, so nil has length 0 whatever its text form is. Kinds
            // other than array and string count the characters of their text.
            if (value.kind() == ValueKind::Object && value.isNil())
                return Value(0);
            if (value.kind() == ValueKind::String)
                return Value(qint64(value.rawString().size()));
            return Value(qint64(value.toString().size()));
        },
        category);
    // An index below 1 is moved to 1 without shortening the count, and an index past the end gives
    // an empty string. Copy('bonjour', 3, 100) cuts the count to 7 and takes mid(2, 7), which is
    // 'njour'. Cutting the count first also keeps the conversion to int in range.
    add(
        unit, "function Copy(S: string; Index, Count: Integer): string;",
        [](Arguments& a, const Context&) {
            const QString s = text(a, 0);
            qint64 index = std::max<qint64>(integer(a, 1), 1);
            const qint64 count = integer(a, 2);
            if (count <= 0 || index > s.size())
                return Value(QString());
            return Value(s.mid(int(index - 1), int(std::min<qint64>(count, s.size()))));
        },
        category);
    add(
        unit, "function Pos(Substr: string; S: string): Integer;",
        [](Arguments& a, const Context&) {
            const QString needle = text(a, 0);
            // indexOf() finds an empty string at 0, which would be reported as position 1; here it
            // counts as not found.
            if (needle.isEmpty())
                return Value(0);
            // indexOf() gives -1 for no match, so adding 1 yields both the 1-based position and
            // the 0 for "not found".
            return Value(qint64(text(a, 1).indexOf(needle) + 1));
        },
        category);
    // An index outside the string or a count below 1 leaves the text as it is. Delete with index 3
    // and count 2 turns 'bonjour' into 'boour'.
    add(
        unit, "procedure Delete(var S: string; Index, Count: Integer);",
        [](Arguments& a, const Context&) {
            QString s = text(a, 0);
            const qint64 index = integer(a, 1);
            const qint64 count = integer(a, 2);
            if (index >= 1 && index <= s.size() && count > 0)
                s.remove(int(index - 1), int(std::min<qint64>(count, s.size())));
            a[0] = Value(s);
            return Value();
        },
        category);
    add(
        unit, "procedure Insert(Source: string; var S: string; Index: Integer);",
        [](Arguments& a, const Context&) {
            QString s = text(a, 1);
            // Out-of-range positions move to the nearest end: 0 inserts at the front, and a
            // position far past the end appends.
            const qint64 index = std::clamp<qint64>(integer(a, 2), 1, s.size() + 1);
            s.insert(int(index - 1), text(a, 0));
            a[1] = Value(checkedLength(s));
            return Value();
        },
        category);
    // Cuts characters up to code 32, which takes tabs and line breaks with the spaces but keeps a
    // no-break space; QString::trimmed() would remove that one as well. TrimLeft and TrimRight
    // follow the same rule.
    add(
        unit, "function Trim(S: string): string;",
        [](Arguments& a, const Context&) {
            QString s = text(a, 0);
            int start = 0, end = int(s.size());
            while (start < end && s.at(start).unicode() <= ' ')
                ++start;
            // Stops at start, so a string of blanks ends as an empty range and not a negative one.
            while (end > start && s.at(end - 1).unicode() <= ' ')
                --end;
            return Value(s.mid(start, end - start));
        },
        category);
    add(
        unit, "function TrimLeft(S: string): string;",
        [](Arguments& a, const Context&) {
            QString s = text(a, 0);
            int start = 0;
            while (start < s.size() && s.at(start).unicode() <= ' ')
                ++start;
            return Value(s.mid(start));
        },
        category);
    add(
        unit, "function TrimRight(S: string): string;",
        [](Arguments& a, const Context&) {
            QString s = text(a, 0);
            int end = int(s.size());
            while (end > 0 && s.at(end - 1).unicode() <= ' ')
                --end;
            return Value(s.left(end));
        },
        category);
    // The old platform's UpperCase/LowerCase change ASCII letters only; the Ansi versions change accented ones too.
    add(
        unit, "function UpperCase(S: string): string;",
        [](Arguments& a, const Context&) {
            QString s = text(a, 0);
            // The two cases lie 32 apart in ASCII: 'a' is 97 and 'A' is 65.
            for (QChar& c : s)
                if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                    c = QChar(c.unicode() - 32);
            return Value(s);
        },
        category);
    add(
        unit, "function LowerCase(S: string): string;",
        [](Arguments& a, const Context&) {
            QString s = text(a, 0);
            for (QChar& c : s)
                if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                    c = QChar(c.unicode() + 32);
            return Value(s);
        },
        category);
    // Unicode case mapping can change the length: a German sharp s becomes "SS".
    add(
        unit, "function AnsiUpperCase(S: string): string;",
        [](Arguments& a, const Context&) { return Value(text(a, 0).toUpper()); }, category);
    add(
        unit, "function AnsiLowerCase(S: string): string;",
        [](Arguments& a, const Context&) { return Value(text(a, 0).toLower()); }, category);
    // Only the sign of the result, or its being 0, carries meaning, here and in the other compare
    // functions. This one goes by character codes with case ignored, not by the order of a
    // language.
    add(
        unit, "function CompareText(S1, S2: string): Integer;",
        [](Arguments& a, const Context&) { return Value(qint64(text(a, 0).compare(text(a, 1), Qt::CaseInsensitive))); },
        category);
    add(
        unit, "function CompareStr(S1, S2: string): Integer;",
        [](Arguments& a, const Context&) { return Value(qint64(text(a, 0).compare(text(a, 1), Qt::CaseSensitive))); },
        category);
    add(
        unit, "function SameText(S1, S2: string): Boolean;",
        [](Arguments& a, const Context&) { return Value(text(a, 0).compare(text(a, 1), Qt::CaseInsensitive) == 0); },
        category);
    // Uses the collation of the current locale, which places accented letters beside their base
    // letters. Both sides are lowered first so that case does not decide.
    add(
        unit, "function AnsiCompareText(S1, S2: string): Integer;",
        [](Arguments& a, const Context&) {
            return Value(qint64(QString::localeAwareCompare(text(a, 0).toLower(), text(a, 1).toLower())));
        },
        category);
    add(
        unit, "function StringReplace(S, OldPattern, NewPattern: string; Flags: Variant): string;",
        [](Arguments& a, const Context&) {
            // The bits follow the registered order of TReplaceFlag: rfReplaceAll is bit 0 (1) and
            // rfIgnoreCase is bit 1 (2), so both together give 3.
            const quint32 flags = setMask(a.at(3));
            const bool all = flags & 1u;
            const Qt::CaseSensitivity sensitivity = (flags & 2u) ? Qt::CaseInsensitive : Qt::CaseSensitive;
            QString s = text(a, 0);
            const QString oldPattern = text(a, 1);
            const QString newPattern = text(a, 2);
            // QString::replace() with an empty pattern would insert the new text around every
            // character, so the string is returned unchanged.
            if (oldPattern.isEmpty())
                return Value(s);
            if (all)
                return Value(checkedLength(s.replace(oldPattern, newPattern, sensitivity)));
            const int at = int(s.indexOf(oldPattern, 0, sensitivity));
            if (at >= 0)
                s.replace(at, int(oldPattern.size()), newPattern);
            return Value(s);
        },
        category);
    // Quotes inside the text are doubled, so l'an becomes 'l''an', a valid string literal in the
    // script language.
    add(
        unit, "function QuotedStr(S: string): string;",
        [](Arguments& a, const Context&) {
            return Value(QLatin1Char('\'') + text(a, 0).replace(QStringLiteral("'"), QStringLiteral("''"))
                         + QLatin1Char('\''));
        },
        category);
    add(
        unit, "function StringOfChar(C: Char; Count: Integer): string;",
        [](Arguments& a, const Context&) {
            const qint64 count = integer(a, 1);
            // Checked before the string is built, so an enormous count allocates nothing and the
            // conversion to int below stays in range.
            if (count > limits::maximumStringLength)
                limits::raiseOutOfMemory();
            const QString c = text(a, 0);
            return Value(count <= 0 || c.isEmpty() ? QString() : QString(int(count), c.at(0)));
        },
        category);
    // Keeps the low 16 bits, a single UTF-16 unit: 65601 (0x10041) gives 'A'.
    add(
        unit, "function Chr(X: Integer): Char;",
        [](Arguments& a, const Context&) { return Value(QString(QChar(char16_t(integer(a, 0) & 0xFFFF)))); }, category);
    add(
        unit, "function Ord(X: Variant): Integer;",
        [](Arguments& a, const Context&) {
            const Value& value = a.at(0);
            // The code of the first UTF-16 unit, or 0 for an empty string. Other kinds give their
            // integer value.
            if (value.kind() == ValueKind::String)
                return Value(value.rawString().isEmpty() ? qint64(0) : qint64(value.rawString().at(0).unicode()));
            return Value(value.toInteger());
        },
        category);
    add(
        unit, "function IntToStr(Value: Int64): string;",
        [](Arguments& a, const Context&) { return Value(QString::number(integer(a, 0))); }, category);
    add(
        unit, "function IntToHex(Value: Int64; Digits: Integer): string;",
        [](Arguments& a, const Context&) {
            // The unsigned cast shows negative numbers in two's complement, so -1 gives sixteen F
            // digits. Digits is a minimum width: 255 gives '00FF' with 4 and 'FF' with 1, because
            // padding does not cut.
            return Value(QString::number(quint64(integer(a, 0)), 16)
                             .toUpper()
                             .rightJustified(int(std::clamp<qint64>(integer(a, 1), 0, 64)), QLatin1Char('0')));
        },
        category);
    add(
        unit, "function StrToInt(S: string): Integer;",
        [](Arguments& a, const Context&) {
            qint64 number = 0;
            // Parsing yields 64 bits, so the 32-bit range is tested separately: '3000000000'
            // raises here but is accepted by StrToInt64.
            if (!NumberFormatter::parseInteger(text(a, 0), number) || number > 2147483647LL || number < -2147483648LL)
                raiseConvert(QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(text(a, 0)));
            return Value(number);
        },
        category);
    add(
        unit, "function StrToInt64(S: string): Int64;",
        [](Arguments& a, const Context&) {
            qint64 number = 0;
            if (!NumberFormatter::parseInteger(text(a, 0), number))
                raiseConvert(QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(text(a, 0)));
            return Value(number);
        },
        category);
    // Returns the default in exactly the cases where StrToInt raises, range included.
    add(
        unit, "function StrToIntDef(S: string; Default: Integer): Integer;",
        [](Arguments& a, const Context&) {
            qint64 number = 0;
            if (!NumberFormatter::parseInteger(text(a, 0), number) || number > 2147483647LL || number < -2147483648LL)
                return Value(integer(a, 1));
            return Value(number);
        },
        category);
    add(
        unit, "function FloatToStr(Value: Extended): string;",
        [](Arguments& a, const Context& c) { return Value(NumberFormatter::floatToString(floating(a, 0), c.formats)); },
        category);
    // Reads with the formats of the call context, the same that FloatToStr writes with, so text
    // produced by one is meant for the other.
    add(
        unit, "function StrToFloat(S: string): Extended;",
        [](Arguments& a, const Context& c) {
            double number = 0;
            if (!NumberFormatter::parseFloat(text(a, 0), c.formats, number))
                raiseConvert(QStringLiteral("'%1' n'est pas une valeur en virgule flottante correcte").arg(text(a, 0)));
            return Value(number);
        },
        category);
    add(
        unit, "function StrToFloatDef(S: string; Default: Extended): Extended;",
        [](Arguments& a, const Context& c) {
            double number = 0;
            if (!NumberFormatter::parseFloat(text(a, 0), c.formats, number))
                return Value(floating(a, 1));
            return Value(number);
        },
        category);
    add(
        unit, "function FormatFloat(Format: string; Value: Extended): string;",
        [](Arguments& a, const Context& c) {
            return Value(NumberFormatter::formatFloat(text(a, 0), floating(a, 1), c.formats));
        },
        category);
    add(
        unit, "function FloatToStrF(Value: Extended; Format: TFloatFormat; Precision, Digits: Integer): string;",
        [](Arguments& a, const Context& c) {
            // Limits the ordinal to the known formats before the cast to the enumeration. Currency
            // has to remain the last of them for this bound to hold.
            const qint64 format = std::clamp<qint64>(integer(a, 1), 0, qint64(FloatFormat::Currency));
            return Value(NumberFormatter::floatToStringF(floating(a, 0), FloatFormat(format), int(integer(a, 2)),
                                                         int(integer(a, 3)), c.formats));
        },
        category);
    add(
        unit, "function Format(Format: string; Args: array of const): string;",
        [](Arguments& a, const Context& c) {
            // openArray() lets a script pass one bare value as well as a bracketed list. The
            // length is checked afterwards because the format string can ask for wide fields.
            return Value(checkedLength(NumberFormatter::format(text(a, 0), openArray(a.at(1)), c.formats)));
        },
        category);
    add(
        unit, "function BoolToStr(B: Boolean; UseBoolStrs: Boolean = False): string;",
        [](Arguments& a, const Context&) {
            const bool flag = a.at(0).toBoolean();
            // The second parameter defaults to False, which gives the numeric forms '-1' and '0'.
            if (a.at(1).toBoolean())
                return Value(flag ? QStringLiteral("True") : QStringLiteral("False"));
            return Value(flag ? QStringLiteral("-1") : QStringLiteral("0"));
        },
        category);
    add(
        unit, "function VarToStr(V: Variant): string;",
        [](Arguments& a, const Context&) { return Value(a.at(0).toString()); }, category);
    // Null and Unassigned are one and the same empty value here.
    add(
        unit, "function VarIsNull(V: Variant): Boolean;",
        [](Arguments& a, const Context&) { return Value(a.at(0).isEmpty()); }, category);
    add(
        unit, "function VarIsEmpty(V: Variant): Boolean;",
        [](Arguments& a, const Context&) { return Value(a.at(0).isEmpty()); }, category);
}

void registerMathFunctions(Unit& unit)
{
    const char* category = "Mathématiques";
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4. The range check runs on the
    // rounded value.
    add(
        unit, "function Round(X: Extended): Int64;",
        [](Arguments& a, const Context&) { return Value(checkedTruncation(roundHalfEven(floating(a, 0)))); }, category);
    // Cuts toward zero: -2.7 gives -2.
    add(
        unit, "function Trunc(X: Extended): Int64;",
        [](Arguments& a, const Context&) { return Value(checkedTruncation(floating(a, 0))); }, category);
    // Like Trunc, but the result stays floating, so no range check is needed.
    add(
        unit, "function Int(X: Extended): Extended;",
        [](Arguments& a, const Context&) { return Value(std::trunc(floating(a, 0))); }, category);
    add(
        unit, "function Frac(X: Extended): Extended;",
        [](Arguments& a, const Context&) {
            const double x = floating(a, 0);
            // The fraction keeps the sign of X: -2.75 gives -0.75.
            return Value(x - std::trunc(x));
        },
        category);
    add(
        unit, "function Abs(X: Variant): Variant;",
        [](Arguments& a, const Context&) {
            const Value& value = a.at(0);
            if (value.kind() == ValueKind::Integer) {
                // The smallest 64-bit integer has no positive counterpart, so std::abs() on it
                // would be undefined.
                if (value.rawInteger() == std::numeric_limits<qint64>::min())
                    operations::raiseIntegerOverflow();
                return Value(std::abs(value.rawInteger()));
            }
            return Value(std::fabs(value.toDouble()));
        },
        category);
    add(
        unit, "function Sqr(X: Variant): Variant;",
        [](Arguments& a, const Context&) {
            const Value& value = a.at(0);
            // An integer stays an integer and goes through the shared integer arithmetic, as in
            // Inc and Dec; only the other kinds are multiplied as doubles.
            if (value.kind() == ValueKind::Integer)
                return Value(operations::integerOperation(BinaryOperator::Multiply, value.rawInteger(),
                                                          value.rawInteger(), false));
            const double x = value.toDouble();
            return Value(x * x);
        },
        category);
    add(
        unit, "function Sqrt(X: Extended): Extended;",
        [](Arguments& a, const Context&) {
            const double x = floating(a, 0);
            if (x < 0)
                throw ScriptException(QStringLiteral("EInvalidOp"),
                                      QStringLiteral("Opération en virgule flottante incorrecte"));
            return Value(std::sqrt(x));
        },
        category);
    add(
        unit, "function Power(Base, Exponent: Extended): Extended;",
        [](Arguments& a, const Context&) {
            const double result = std::pow(floating(a, 0), floating(a, 1));
            // Tested on the result, since whether a power exists depends on both arguments: a
            // negative base with a fractional exponent gives NaN.
            if (std::isnan(result))
                throw ScriptException(QStringLiteral("EInvalidOp"),
                                      QStringLiteral("Opération en virgule flottante incorrecte"));
            return Value(result);
        },
        category);
    add(
        unit, "function Exp(X: Extended): Extended;",
        [](Arguments& a, const Context&) { return Value(std::exp(floating(a, 0))); }, category);
    add(
        unit, "function Ln(X: Extended): Extended;",
        [](Arguments& a, const Context&) {
            const double x = floating(a, 0);
            // Zero raises along with the negative numbers, because its logarithm would be minus
            // infinity.
            if (x <= 0)
                throw ScriptException(QStringLiteral("EInvalidOp"),
                                      QStringLiteral("Opération en virgule flottante incorrecte"));
            return Value(std::log(x));
        },
        category);
    add(
        unit, "function Sin(X: Extended): Extended;",
        [](Arguments& a, const Context&) { return Value(std::sin(floating(a, 0))); }, category);
    add(
        unit, "function Cos(X: Extended): Extended;",
        [](Arguments& a, const Context&) { return Value(std::cos(floating(a, 0))); }, category);
    add(
        unit, "function Pi: Extended;", [](Arguments&, const Context&) { return Value(M_PI); }, category);
    add(
        unit, "function Random(Range: Integer = 0): Variant;",
        [](Arguments& a, const Context&) {
            const qint64 range = integer(a, 0);
            // Without a range, the result is a fraction from 0 up to but not including 1. With a
            // range of 6 it is an integer from 0 to 5. Testing for positive first keeps the
            // unsigned cast below from changing the value.
            if (range <= 0)
                return Value(QRandomGenerator::global()->generateDouble());
            return Value(qint64(QRandomGenerator::global()->bounded(quint64(range))));
        },
        category);
    // Does nothing, because Qt's global generator seeds itself; the name exists so that scripts
    // calling it still run.
    add(
        unit, "procedure Randomize;", [](Arguments&, const Context&) { return Value(); }, category);
    add(
        unit, "function Max(A, B: Variant): Variant;",
        [](Arguments& a, const Context&) {
            // The comparison is strict with B on the left, so on a tie A is returned with its own
            // kind. Min works the same way.
            return operations::compare(BinaryOperator::Greater, a.at(1), a.at(0)) ? a.at(1) : a.at(0);
        },
        category);
    add(
        unit, "function Min(A, B: Variant): Variant;",
        [](Arguments& a, const Context&) {
            return operations::compare(BinaryOperator::Less, a.at(1), a.at(0)) ? a.at(1) : a.at(0);
        },
        category);
    add(
        unit, "function Odd(X: Int64): Boolean;",
        [](Arguments& a, const Context&) { return Value((integer(a, 0) & 1) != 0); }, category);
    add(
        unit, "procedure Inc(var X: Variant; N: Int64 = 1);",
        [](Arguments& a, const Context&) {
            // The variable is read as an integer and holds an integer afterwards, whatever kind it
            // had before.
            a[0] = Value(operations::integerOperation(BinaryOperator::Add, a.at(0).toInteger(), integer(a, 1), false));
            return Value();
        },
        category);
    add(
        unit, "procedure Include(var S: Variant; I: Variant);",
        [](Arguments& a, const Context&) {
            // The new set goes back through the var parameter. The final true adds the element;
            // Exclude passes false to take it out.
            a[0] = SetObject::make(SetObject::from(a.at(0))->with(SetObject::ordinalOf(a.at(1)), true));
            return Value();
        },
        category);
    add(
        unit, "procedure Exclude(var S: Variant; I: Variant);",
        [](Arguments& a, const Context&) {
            a[0] = SetObject::make(SetObject::from(a.at(0))->with(SetObject::ordinalOf(a.at(1)), false));
            return Value();
        },
        category);
    add(
        unit, "procedure Dec(var X: Variant; N: Int64 = 1);",
        [](Arguments& a, const Context&) {
            a[0] = Value(
                operations::integerOperation(BinaryOperator::Subtract, a.at(0).toInteger(), integer(a, 1), false));
            return Value();
        },
        category);
    add(
        unit, "function Low(X: Variant): Int64;",
        [](Arguments& a, const Context&) {
            // A nil array falls through to 0, the low bound of a dynamic array. Strings start at
            // 1.
            if (a.at(0).kind() == ValueKind::Array)
                if (const auto array = a.at(0).toArray())
                    return Value(array->lowBound());
            return Value(a.at(0).kind() == ValueKind::String ? 1 : 0);
        },
        category);
    add(
        unit, "function High(X: Variant): Int64;",
        [](Arguments& a, const Context&) {
            if (a.at(0).kind() == ValueKind::Array) {
                const auto array = a.at(0).toArray();
                // With low bound 5 and three items the result is 7. An empty array gives one less
                // than its low bound, so a loop from Low to High does not run; nil gives -1 for
                // the same reason.
                return Value(array ? array->lowBound() + array->length() - 1 : qint64(-1));
            }
            if (a.at(0).kind() == ValueKind::String)
                return Value(qint64(a.at(0).rawString().size()));
            return Value(qint64(-1));
        },
        category);
    add(
        unit, "function Assigned(P: Variant): Boolean;",
        [](Arguments& a, const Context&) {
            const Value& value = a.at(0);
            // Only objects and arrays can be assigned; a number or a string gives False whatever
            // it holds.
            return Value((value.kind() == ValueKind::Object || value.kind() == ValueKind::Array) && !value.isNil());
        },
        category);
}

// A date is a double with the day in its whole part and the time of day in its fraction, so 0.5 is
// noon. Results are wrapped by Value::dateTime() to keep them apart from plain numbers.
void registerDateFunctions(Unit& unit)
{
    const char* category = "Dates";
    add(
        unit, "function Now: TDateTime;",
        [](Arguments&, const Context&) {
            return Value::dateTime(DateTimeFormatter::fromDateTime(QDateTime::currentDateTime()));
        },
        category);
    add(
        unit, "function Date: TDateTime;",
        [](Arguments&, const Context&) {
            return Value::dateTime(std::trunc(DateTimeFormatter::fromDateTime(QDateTime::currentDateTime())));
        },
        category);
    add(
        unit, "function Time: TDateTime;",
        [](Arguments&, const Context&) {
            // The clock is read once, so the whole part taken off belongs to the same instant as
            // the fraction.
            const double now = DateTimeFormatter::fromDateTime(QDateTime::currentDateTime());
            return Value::dateTime(now - std::trunc(now));
        },
        category);
    add(
        unit, "function FormatDateTime(Format: string; DateTime: TDateTime): string;",
        [](Arguments& a, const Context& c) {
            return Value(DateTimeFormatter::format(text(a, 0), floating(a, 1), c.formats));
        },
        category);
    add(
        unit, "function DateToStr(Date: TDateTime): string;",
        [](Arguments& a, const Context& c) {
            return Value(DateTimeFormatter::dateToString(floating(a, 0), c.formats));
        },
        category);
    add(
        unit, "function TimeToStr(Time: TDateTime): string;",
        [](Arguments& a, const Context& c) {
            return Value(DateTimeFormatter::timeToString(floating(a, 0), c.formats));
        },
        category);
    add(
        unit, "function DateTimeToStr(DateTime: TDateTime): string;",
        [](Arguments& a, const Context& c) {
            return Value(DateTimeFormatter::dateTimeToString(floating(a, 0), c.formats));
        },
        category);
    // The three parsers use the context's formats, as the functions writing dates above do, so
    // both sides agree on separators and order.
    add(
        unit, "function StrToDate(S: string): TDateTime;",
        [](Arguments& a, const Context& c) {
            return Value::dateTime(DateTimeFormatter::parseDate(text(a, 0), c.formats));
        },
        category);
    add(
        unit, "function StrToTime(S: string): TDateTime;",
        [](Arguments& a, const Context& c) {
            return Value::dateTime(DateTimeFormatter::parseTime(text(a, 0), c.formats));
        },
        category);
    add(
        unit, "function StrToDateTime(S: string): TDateTime;",
        [](Arguments& a, const Context& c) {
            return Value::dateTime(DateTimeFormatter::parseDateTime(text(a, 0), c.formats));
        },
        category);
    // Adding a whole number moves the day and leaves the time of day alone; a negative count goes
    // back.
    add(
        unit, "function IncDay(ADate: TDateTime; NumberOfDays: Integer = 1): TDateTime;",
        [](Arguments& a, const Context&) { return Value::dateTime(floating(a, 0) + double(integer(a, 1))); }, category);
    // Months differ in length, so the shift goes through the calendar. addMonths() falls back to
    // the last day of a shorter month: 31 January plus one month is 28 or 29 February. The time of
    // day is put back unchanged.
    auto shiftMonths = [](double value, qint64 months) {
        const QDateTime moved = DateTimeFormatter::toDateTime(value);
        // 120000 months are 10000 years. The test has to come before the conversion to int, which
        // could otherwise cut a large count to a harmless-looking one.
        if (std::llabs(months) > 120000)
            throw ScriptException(QStringLiteral("EConvertError"), QStringLiteral("Date hors limites"));
        const QDate date = moved.date().addMonths(int(months));
        return Value::dateTime(DateTimeFormatter::fromDateTime(QDateTime(date, moved.time())));
    };
    // The helper is captured by value because the callback is called long after this function has
    // returned.
    add(
        unit, "function IncMonth(ADate: TDateTime; NumberOfMonths: Integer = 1): TDateTime;",
        [shiftMonths](Arguments& a, const Context&) { return shiftMonths(floating(a, 0), integer(a, 1)); }, category);
    // Twelve months a year, so 29 February plus one year becomes 28 February.
    add(
        unit, "function IncYear(ADate: TDateTime; NumberOfYears: Integer = 1): TDateTime;",
        [shiftMonths](Arguments& a, const Context&) { return shiftMonths(floating(a, 0), integer(a, 1) * 12); },
        category);
    add(
        unit, "function EncodeDate(Year, Month, Day: Integer): TDateTime;",
        [](Arguments& a, const Context&) {
            // The bounds reach one step past the valid values, so a wrong part stays wrong for
            // encodeDate() to judge. A plain cast could wrap instead: a month of 4294967297 would
            // turn into 1, whereas here it becomes 13.
            return Value::dateTime(DateTimeFormatter::encodeDate(int(std::clamp<qint64>(integer(a, 0), -1, 10000)),
                                                                 int(std::clamp<qint64>(integer(a, 1), -1, 13)),
                                                                 int(std::clamp<qint64>(integer(a, 2), -1, 32))));
        },
        category);
    add(
        unit, "function EncodeTime(Hour, Min, Sec, MSec: Integer): TDateTime;",
        [](Arguments& a, const Context&) {
            // The same scheme as in EncodeDate: 24, 60 and 1000 are the first invalid values, and
            // -1 stands for anything negative.
            return Value::dateTime(DateTimeFormatter::encodeTime(
                int(std::clamp<qint64>(integer(a, 0), -1, 24)), int(std::clamp<qint64>(integer(a, 1), -1, 60)),
                int(std::clamp<qint64>(integer(a, 2), -1, 60)), int(std::clamp<qint64>(integer(a, 3), -1, 1000))));
        },
        category);
    // Slot 0 is the input; the parts go into the var parameters in slots 1 to 3. DecodeTime does
    // the same with four parts.
    add(
        unit, "procedure DecodeDate(Date: TDateTime; var Year, Month, Day: Integer);",
        [](Arguments& a, const Context&) {
            const QDate date = DateTimeFormatter::toDateTime(floating(a, 0)).date();
            a[1] = Value(date.year());
            a[2] = Value(date.month());
            a[3] = Value(date.day());
            return Value();
        },
        category);
    add(
        unit, "procedure DecodeTime(Time: TDateTime; var Hour, Min, Sec, MSec: Integer);",
        [](Arguments& a, const Context&) {
            const QTime time = DateTimeFormatter::toDateTime(floating(a, 0)).time();
            a[1] = Value(time.hour());
            a[2] = Value(time.minute());
            a[3] = Value(time.second());
            a[4] = Value(time.msec());
            return Value();
        },
        category);
    add(
        unit, "function DayOfWeek(Date: TDateTime): Integer;",
        [](Arguments& a, const Context&) {
            // Qt numbers Monday 1 to Sunday 7, while scripts expect Sunday first: 7 % 7 + 1 = 1
            // for Sunday, 1 % 7 + 1 = 2 for Monday, and 7 for Saturday.
            return Value(DateTimeFormatter::toDateTime(floating(a, 0)).date().dayOfWeek() % 7 + 1);
        },
        category);
    add(
        unit, "function YearOf(Date: TDateTime): Integer;",
        [](Arguments& a, const Context&) { return Value(DateTimeFormatter::toDateTime(floating(a, 0)).date().year()); },
        category);
    add(
        unit, "function MonthOf(Date: TDateTime): Integer;",
        [](Arguments& a, const Context&) {
            return Value(DateTimeFormatter::toDateTime(floating(a, 0)).date().month());
        },
        category);
    add(
        unit, "function DayOf(Date: TDateTime): Integer;",
        [](Arguments& a, const Context&) { return Value(DateTimeFormatter::toDateTime(floating(a, 0)).date().day()); },
        category);
    add(
        unit, "function DaysBetween(ANow, AThen: TDateTime): Integer;",
        [](Arguments& a, const Context&) {
            // Counts full days in either direction, so 2.75 gives 2. The small addition makes up
            // for binary rounding: a difference stored as 2.9999999999 still counts as 3, while
            // 1e-9 of a day is less than a millisecond.
            return Value(checkedTruncation(std::fabs(floating(a, 0) - floating(a, 1)) + 1e-9));
        },
        category);
    add(
        unit, "function IsLeapYear(Year: Integer): Boolean;",
        [](Arguments& a, const Context&) {
            // Neither 1 nor 9999 is a leap year, so a year outside the range gives False.
            return Value(QDate::isLeapYear(int(std::clamp<qint64>(integer(a, 0), 1, 9999))));
        },
        category);
}

// The context may come without a message service. Each dialogue then answers as if nothing had
// been chosen, so a script can run without a user interface.
void registerMessageFunctions(Unit& unit)
{
    const char* category = "Dialogues";
    add(
        unit, "procedure ShowMessage(Msg: string);",
        [](Arguments& a, const Context& c) {
            if (c.messages)
                c.messages->showMessage(text(a, 0));
            return Value();
        },
        category);
    add(
        unit, "function MessageDlg(Msg: string; DlgType: Integer; Buttons: Variant; HelpCtx: Integer): Integer;",
        [](Arguments& a, const Context& c) {
            // 0 is the value of mrNone.
            if (!c.messages)
                return Value(0);
            // Limits the ordinal to the five entries of TMsgDlgType before the cast. The buttons
            // travel as a bit mask of TMsgDlgBtn ordinals.
            const auto type = DialogType(std::clamp<qint64>(integer(a, 1), 0, 4));
            return Value(c.messages->messageDialog(text(a, 0), type, setMask(a.at(2)), int(integer(a, 3))));
        },
        category);
    add(
        unit, "function InputBox(ACaption, APrompt, ADefault: string): string;",
        [](Arguments& a, const Context& c) {
            QString value = text(a, 2);
            if (!c.messages || !c.messages->inputQuery(text(a, 0), text(a, 1), value))
                return Value(text(a, 2));
            return Value(value);
        },
        category);
    add(
        unit, "function InputQuery(ACaption, APrompt: string; var Value: string): Boolean;",
        [](Arguments& a, const Context& c) {
            QString value = text(a, 2);
            if (!c.messages || !c.messages->inputQuery(text(a, 0), text(a, 1), value))
                return Value(false);
            // The caller's variable is written only when the input is confirmed; otherwise it
            // keeps its value.
            a[2] = Value(value);
            return Value(true);
        },
        category);
}

// Builds a zero-based script array of ordinals, which setMask() later turns into bits: {2, 3} for
// OK and Cancel gives 4 + 8 = 12.
Value arrayOf(std::initializer_list<int> items)
{
    auto array = std::make_shared<ArrayObject>(0);
    for (int item : items)
        array->items().push_back(Value(item));
    return Value(std::move(array));
}

void registerConstants(Unit& unit)
{
    unit.addConstant(QStringLiteral("True"), Value(true), QStringLiteral("Boolean"));
    unit.addConstant(QStringLiteral("False"), Value(false), QStringLiteral("Boolean"));
    unit.addConstant(QStringLiteral("MaxInt"), Value(2147483647), QStringLiteral("Integer"));
    unit.addConstant(QStringLiteral("Null"), Value(), QStringLiteral("Variant"));
    unit.addConstant(QStringLiteral("Unassigned"), Value(), QStringLiteral("Variant"));
    // The position of a name is its ordinal, and MessageDlg casts that ordinal to DialogType.
    // Reordering or inserting names here would change what existing numbers mean.
    unit.addEnumeration(QStringLiteral("TMsgDlgType"),
                        {"mtWarning", "mtError", "mtInformation", "mtConfirmation", "mtCustom"});
    unit.addEnumeration(QStringLiteral("TMsgDlgBtn"),
                        {"mbYes", "mbNo", "mbOK", "mbCancel", "mbAbort", "mbRetry", "mbIgnore", "mbAll", "mbNoToAll",
                         "mbYesToAll", "mbHelp"});
    // The numbers are positions in TMsgDlgBtn above: 0 is mbYes, 1 is mbNo and 3 is mbCancel. They
    // have to follow any change to that list.
    unit.addConstant(QStringLiteral("mbYesNoCancel"), arrayOf({0, 1, 3}));
    unit.addConstant(QStringLiteral("mbYesAllNoAllCancel"), arrayOf({0, 9, 1, 8, 3}));
    unit.addConstant(QStringLiteral("mbOKCancel"), arrayOf({2, 3}));
    unit.addConstant(QStringLiteral("mbAbortRetryIgnore"), arrayOf({4, 5, 6}));
    unit.addConstant(QStringLiteral("mbAbortIgnore"), arrayOf({4, 6}));
    const char* results[] = {"mrNone", "mrOk", "mrCancel", "mrAbort",   "mrRetry",   "mrIgnore",
                             "mrYes",  "mrNo", "mrAll",    "mrNoToAll", "mrYesToAll"};
    // The index is the constant's value, so mrNone is 0, mrOk is 1 and mrYes is 6. The bound must
    // equal the length of the table.
    for (int index = 0; index < 11; ++index)
        unit.addConstant(QString::fromLatin1(results[index]), Value(index), QStringLiteral("Integer"));
    // StringReplace tests these two by bit position, so their order is fixed.
    unit.addEnumeration(QStringLiteral("TReplaceFlag"), {"rfReplaceAll", "rfIgnoreCase"});
    // The order must match the FloatFormat enumeration, since FloatToStrF casts the ordinal to it.
    unit.addEnumeration(QStringLiteral("TFloatFormat"),
                        {"ffGeneral", "ffExponent", "ffFixed", "ffNumber", "ffCurrency"});
}

void registerExceptionClasses(Unit& unit)
{
    ClassInfo& exception = unit.addClass(QStringLiteral("Exception"), QStringLiteral("TObject"));
    // Takes the name from the class it is handed and not from a fixed text, so it can also serve
    // the descendants below, which are registered without constructors of their own.
    auto create = [](const ClassInfo& classType, CallArguments& arguments, const CallContext&) {
        auto object = std::make_shared<ExceptionObject>(classType.name(), arguments.at(0).toString());
        // The object receives the address of the class description, which therefore has to outlive
        // it; ClassName reads the name through it.
        object->setClassInfo(&classType);
        return std::shared_ptr<Object>(object);
    };
    exception.addConstructor(QStringLiteral("constructor Create(const Msg: string);"), create);
    exception.addConstructor(QStringLiteral("constructor CreateFmt(const Msg: string; const Args: array of const);"),
                             [](const ClassInfo& classType, CallArguments& arguments, const CallContext& context) {
                                 // The message is formatted once, at creation, with the formats of
                                 // the calling context.
                                 const QString message = NumberFormatter::format(
                                     arguments.at(0).toString(), openArray(arguments.at(1)), context.formats);
                                 auto object = std::make_shared<ExceptionObject>(classType.name(), message);
                                 object->setClassInfo(&classType);
                                 return std::shared_ptr<Object>(object);
                             });
    // Instances arrive as plain Object references. One that is no ExceptionObject reads as an
    // empty message, and writing to it has no effect.
    exception.addProperty(
        QStringLiteral("Message"), QStringLiteral("string"),
        [](Object& instance, const Value*) {
            auto* raised = dynamic_cast<ExceptionObject*>(&instance);
            return Value(raised ? raised->message() : QString());
        },
        [](Object& instance, const Value*, const Value& value) {
            if (auto* raised = dynamic_cast<ExceptionObject*>(&instance))
                raised->setMessage(value.toString());
        });
    // Each ancestor stands above its descendants, so it is already registered when a later row
    // names it. New rows should keep to that order.
    const std::pair<const char*, const char*> hierarchy[] = {
        {"EAbort", "Exception"},
        {"EConvertError", "Exception"},
        {"EIntError", "Exception"},
        {"EIntOverflow", "EIntError"},
        {"EDivByZero", "EIntError"},
        {"ERangeError", "EIntError"},
        {"EMathError", "Exception"},
        {"EZeroDivide", "EMathError"},
        {"EInvalidOp", "EMathError"},
        {"EOverflow", "EMathError"},
        {"EVariantError", "Exception"},
        {"EVariantTypeCastError", "EVariantError"},
        {"EVariantInvalidOpError", "EVariantError"},
        {"EAccessViolation", "Exception"},
        {"EInvalidCast", "Exception"},
        {"EOutOfMemory", "Exception"},
        {"EListError", "Exception"},
        {"EStringListError", "EListError"},
    };
    for (const auto& [name, ancestor] : hierarchy)
        unit.addClass(QString::fromLatin1(name), QString::fromLatin1(ancestor));
}

void registerBaseClasses(Unit& unit)
{
    // The empty ancestor name makes this the root of the class tree.
    ClassInfo& object = unit.addClass(QStringLiteral("TObject"), QString());
    object.addConstructor(QStringLiteral("constructor Create;"),
                          [](const ClassInfo& classType, CallArguments&, const CallContext&) {
                              auto created = std::make_shared<Object>(&classType);
                              return created;
                          });
    object.addMethod(QStringLiteral("procedure Free;"),
                     [](Object&, const ClassInfo&, const QString&, CallArguments&, const CallContext&) {
                         return Value(); // objects are freed when the last reference goes
                     });
    object.addMethod(
        QStringLiteral("function ClassName: string;"),
        [](Object& instance, const ClassInfo& classType, const QString&, CallArguments&, const CallContext&) {
            // Prefers the instance's own class and falls back on the class passed with the call
            // when the instance carries none.
            return Value(instance.classInfo() ? instance.classInfo()->name() : classType.name());
        });
    unit.addClass(QStringLiteral("TPersistent"), QStringLiteral("TObject"));
    unit.addClass(QStringLiteral("TComponent"), QStringLiteral("TPersistent"));
}
} // namespace

// The base classes come before the exceptions because Exception names TObject as its ancestor.
void registerBuiltins(Unit& unit)
{
    registerConstants(unit);
    registerBaseClasses(unit);
    registerExceptionClasses(unit);
    StringListObject::registerClass(unit);
    registerStringFunctions(unit);
    registerMathFunctions(unit);
    registerDateFunctions(unit);
    registerMessageFunctions(unit);
}

} // namespace script
