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

Value::Value(std::shared_ptr<Object> object) : kind_(ValueKind::Object), integer_(0), object_(std::move(object)) {}

Value::Value(std::shared_ptr<ArrayObject> array) : kind_(ValueKind::Array), integer_(0), object_(std::move(array)) {}

Value Value::dateTime(double days)
{
    Value value(days);
    value.kind_ = ValueKind::DateTime;
    return value;
}

Value Value::reference(Value *target, std::shared_ptr<Object> owner)
{
    Value value;
    value.object_ = std::move(owner);
    value.kind_ = ValueKind::Reference;
    value.reference_ = target;
    return value;
}

bool Value::isNil() const
{
    return (kind_ == ValueKind::Object || kind_ == ValueKind::Array) && !object_;
}

QString Value::kindName() const
{
    switch (kind_) {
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
[[noreturn]] void raiseCannotConvert(const Value &value, const char *target)
{
    throw ScriptException(QStringLiteral("EVariantTypeCastError"),
                          QStringLiteral("Impossible de convertir une variante de type (%1) en type (%2)")
                              .arg(value.kindName(), QLatin1String(target)));
}

qint64 roundToInteger(double number)
{
    if (!std::isfinite(number) || number >= 9.2233720368547758e18 || number <= -9.2233720368547758e18)
        throw ScriptException(QStringLiteral("EOverflow"), QStringLiteral("Débordement de virgule flottante"));
    return qint64(std::nearbyint(number));
}
} // namespace

qint64 Value::toInteger() const
{
    switch (kind_) {
    case ValueKind::Empty: return 0;
    case ValueKind::Integer:
    case ValueKind::Boolean: return integer_;
    case ValueKind::Double:
    case ValueKind::DateTime: return roundToInteger(double_);
    case ValueKind::String: {
        qint64 number = 0;
        if (NumberFormatter::parseInteger(string_, number))
            return number;
        double floating = 0;
        if (NumberFormatter::parseFloat(string_, FormatSettings::active(), floating))
            return roundToInteger(floating);
        throw ScriptException(QStringLiteral("EConvertError"),
                              QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(string_));
    }
    case ValueKind::Reference: return reference_->toInteger();
    default: raiseCannotConvert(*this, "Integer");
    }
}

double Value::toDouble() const
{
    switch (kind_) {
    case ValueKind::Empty: return 0;
    case ValueKind::Integer:
    case ValueKind::Boolean: return double(integer_);
    case ValueKind::Double:
    case ValueKind::DateTime: return double_;
    case ValueKind::String: {
        double number = 0;
        if (NumberFormatter::parseFloat(string_, FormatSettings::active(), number))
            return number;
        throw ScriptException(QStringLiteral("EConvertError"),
                              QStringLiteral("'%1' n'est pas une valeur en virgule flottante correcte").arg(string_));
    }
    case ValueKind::Reference: return reference_->toDouble();
    default: raiseCannotConvert(*this, "Double");
    }
}

bool Value::toBoolean() const
{
    switch (kind_) {
    case ValueKind::Empty: return false;
    case ValueKind::Integer:
    case ValueKind::Boolean: return integer_ != 0;
    case ValueKind::Double:
    case ValueKind::DateTime: return double_ != 0;
    case ValueKind::String:
        if (string_.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (string_.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        return toDouble() != 0;
    case ValueKind::Reference: return reference_->toBoolean();
    default: raiseCannotConvert(*this, "Boolean");
    }
}

QString Value::toString() const
{
    switch (kind_) {
    case ValueKind::Empty: return QString();
    case ValueKind::Integer: return QString::number(integer_);
    case ValueKind::Boolean: return integer_ ? QStringLiteral("True") : QStringLiteral("False");
    case ValueKind::Double: return NumberFormatter::floatToString(double_, FormatSettings::active());
    case ValueKind::DateTime: return DateTimeFormatter::dateTimeToString(double_, FormatSettings::active());
    case ValueKind::String: return string_;
    case ValueKind::Reference: return reference_->toString();
    default: raiseCannotConvert(*this, "String");
    }
}

std::shared_ptr<Object> Value::toObject() const
{
    switch (kind_) {
    case ValueKind::Empty: return nullptr;
    case ValueKind::Object:
    case ValueKind::Array: return object_;
    case ValueKind::Reference: return reference_->toObject();
    case ValueKind::Integer:
        if (integer_ == 0)
            return nullptr;
        [[fallthrough]];
    default: raiseCannotConvert(*this, "Object");
    }
}

std::shared_ptr<ArrayObject> Value::toArray() const
{
    switch (kind_) {
    case ValueKind::Empty: return nullptr;
    case ValueKind::Array: return std::static_pointer_cast<ArrayObject>(object_);
    case ValueKind::Object:
        if (!object_)
            return nullptr;
        [[fallthrough]];
    case ValueKind::Reference:
        if (kind_ == ValueKind::Reference)
            return reference_->toArray();
        [[fallthrough]];
    default: raiseCannotConvert(*this, "Array");
    }
}

} // namespace script
