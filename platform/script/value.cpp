/*
 * Builds the less simple kinds of value and converts a value to the type the caller asks for. Each
 * conversion switches on the kind: Empty gives the zero, false, blank or null result, and a
 * Reference passes the call on to its target. Text is read and numbers are written with the active
 * FormatSettings, so the results depend on them. A kind with no conversion raises
 * EVariantTypeCastError, while text that cannot be read as a number raises EConvertError.
 */
#include "platform/script/value.h"

#include "platform/script/arrayobject.h"
#include "platform/script/datetimeformatter.h"
#include "platform/script/exceptionobject.h"
#include "platform/script/formatsettings.h"
#include "platform/script/numberformatter.h"
#include "platform/script/scriptexception.h"
#include "platform/script/unit.h"

#include <cmath>

namespace script {

Value::Value(std::shared_ptr<Object> object) : m_kind(ValueKind::Object), m_integer(0), m_object(std::move(object)) {}

// The array is held through its Object base, so the kind is what tells toArray() that it may cast
// back.
Value::Value(std::shared_ptr<ArrayObject> array) : m_kind(ValueKind::Array), m_integer(0), m_object(std::move(array)) {}

Value Value::dateTime(double days)
{
    // The double constructor puts the days in m_double; only the kind then changes, so dates share
    // the numeric storage and conversions of doubles.
    Value value(days);
    value.m_kind = ValueKind::DateTime;
    return value;
}

// The owner, when given, is kept in m_object to hold the storage around the target alive. Without
// one the target must outlive this value. On a Reference, objectPointer() therefore gives the
// owner and not the object referred to.
Value Value::reference(Value* target, std::shared_ptr<Object> owner)
{
    Value value;
    value.m_object = std::move(owner);
    value.m_kind = ValueKind::Reference;
    value.m_reference = target;
    return value;
}

bool Value::isNil() const
{
    // References are not followed, so one to a nil object answers false; so does an Empty value.
    return (m_kind == ValueKind::Object || m_kind == ValueKind::Array) && !m_object;
}

QString Value::kindName() const
{
    switch (m_kind) {
    case ValueKind::Empty: return QStringLiteral("Empty");
    case ValueKind::Integer: return QStringLiteral("Integer");
    case ValueKind::Double: return QStringLiteral("Double");
    case ValueKind::DateTime: return QStringLiteral("Date");
    case ValueKind::Boolean: return QStringLiteral("Boolean");
    case ValueKind::String: return QStringLiteral("String");
    case ValueKind::Object: return QStringLiteral("Object");
    case ValueKind::Array: return QStringLiteral("Array");
    case ValueKind::Reference: return QStringLiteral("Reference");
    }
    return QString();
}

namespace {
// Being noreturn, it can end the default branch of a conversion without a return value after it.
[[noreturn]] void raiseCannotConvert(const Value& value, const char* target)
{
    throw ScriptException(QStringLiteral("EVariantTypeCastError"),
                          QStringLiteral("Impossible de convertir une variante de type (%1) en type (%2)")
                              .arg(value.kindName(), QLatin1String(target)));
}

qint64 roundToInteger(double number)
{
    // The upper literal is 2^63 as a double, one more than the largest qint64, hence ">=". The
    // lower test also refuses -2^63 itself. NaN and the infinities are stopped first, since
    // casting them would be undefined.
    if (!std::isfinite(number) || number >= 9.2233720368547758e18 || number <= -9.2233720368547758e18)
        throw ScriptException(QStringLiteral("EOverflow"), QStringLiteral("Débordement de virgule flottante"));
    // nearbyint follows the current rounding mode, by default halves to even: 2.5 gives 2 and 3.5
    // gives 4.
    return qint64(std::nearbyint(number));
}
} // namespace

qint64 Value::toInteger() const
{
    switch (m_kind) {
    case ValueKind::Empty: return 0;
    case ValueKind::Integer:
    case ValueKind::Boolean: return m_integer;
    case ValueKind::Double:
    case ValueKind::DateTime: return roundToInteger(m_double);
    case ValueKind::String: {
        qint64 number = 0;
        // Tried as an integer first, so long numbers keep all their digits; a double is exact only
        // up to 2^53. Text with a fractional part then goes through the float reading and is
        // rounded.
        if (NumberFormatter::parseInteger(m_string, number))
            return number;
        double floating = 0;
        if (NumberFormatter::parseFloat(m_string, FormatSettings::active(), floating))
            return roundToInteger(floating);
        throw ScriptException(QStringLiteral("EConvertError"),
                              QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(m_string));
    }
    case ValueKind::Reference: return m_reference->toInteger();
    default: raiseCannotConvert(*this, "Integer");
    }
}

double Value::toDouble() const
{
    switch (m_kind) {
    case ValueKind::Empty: return 0;
    case ValueKind::Integer:
    case ValueKind::Boolean: return double(m_integer);
    case ValueKind::Double:
    case ValueKind::DateTime: return m_double;
    case ValueKind::String: {
        double number = 0;
        if (NumberFormatter::parseFloat(m_string, FormatSettings::active(), number))
            return number;
        throw ScriptException(QStringLiteral("EConvertError"),
                              QStringLiteral("'%1' n'est pas une valeur en virgule flottante correcte").arg(m_string));
    }
    case ValueKind::Reference: return m_reference->toDouble();
    default: raiseCannotConvert(*this, "Double");
    }
}

bool Value::toBoolean() const
{
    switch (m_kind) {
    case ValueKind::Empty: return false;
    case ValueKind::Integer:
    case ValueKind::Boolean: return m_integer != 0;
    case ValueKind::Double:
    case ValueKind::DateTime: return m_double != 0;
    case ValueKind::String:
        if (m_string.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (m_string.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        return toDouble() != 0;
    case ValueKind::Reference: return m_reference->toBoolean();
    default: raiseCannotConvert(*this, "Boolean");
    }
}

QString Value::toString() const
{
    switch (m_kind) {
    case ValueKind::Empty: return QString();
    case ValueKind::Integer: return QString::number(m_integer);
    case ValueKind::Boolean: return m_integer ? QStringLiteral("True") : QStringLiteral("False");
    case ValueKind::Double: return NumberFormatter::floatToString(m_double, FormatSettings::active());
    case ValueKind::DateTime: return DateTimeFormatter::dateTimeToString(m_double, FormatSettings::active());
    case ValueKind::String: return m_string;
    case ValueKind::Reference: return m_reference->toString();
    // Objects and arrays have no text form here, not even nil ones.
    default: raiseCannotConvert(*this, "String");
    }
}

std::shared_ptr<Object> Value::toObject() const
{
    switch (m_kind) {
    case ValueKind::Empty: return nullptr;
    case ValueKind::Object:
    case ValueKind::Array: return m_object;
    case ValueKind::Reference: return m_reference->toObject();
    case ValueKind::Integer:
        // The integer 0 is accepted as nil; any other integer falls through to the conversion
        // error.
        if (m_integer == 0)
            return nullptr;
        [[fallthrough]];
    default: raiseCannotConvert(*this, "Object");
    }
}

std::shared_ptr<ArrayObject> Value::toArray() const
{
    switch (m_kind) {
    case ValueKind::Empty: return nullptr;
    // The static cast holds because the Array kind is set only by the constructor that takes an
    // ArrayObject.
    case ValueKind::Array: return std::static_pointer_cast<ArrayObject>(m_object);
    case ValueKind::Object:
        // A nil object also serves as a nil array. A real object falls through the Reference
        // branch, whose kind test keeps it from following m_reference, and ends in the error.
        if (!m_object)
            return nullptr;
        [[fallthrough]];
    case ValueKind::Reference:
        if (m_kind == ValueKind::Reference)
            return m_reference->toArray();
        [[fallthrough]];
    default: raiseCannotConvert(*this, "Array");
    }
}

} // namespace script
