/*
 * Translates between QVariant and script Value, one case per stored type. Both directions turn
 * dates into day numbers through DateTimeFormatter, and types without a case of their own cross as
 * text. Neither direction keeps state.
 */
#include "platform/script/data/variantvalue.h"

#include "platform/script/data/dataaccess.h"
#include "platform/script/datetimeformatter.h"
#include "platform/script/scriptexception.h"

#include <QDateTime>

namespace script::data {

Value VariantValue::toScript(const QVariant& value)
{
    // Tested before the type, because a null QVariant can still carry one: a null Int would
    // otherwise reach the script as 0.
    if (value.isNull())
        return Value();
    switch (value.metaType().id()) {
    case QMetaType::Bool: return Value(value.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return Value(qint64(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float: return Value(value.toDouble());
    case QMetaType::QDate:
        return Value::dateTime(DateTimeFormatter::fromDateTime(QDateTime(value.toDate(), QTime(0, 0))));
    case QMetaType::QDateTime: return Value::dateTime(DateTimeFormatter::fromDateTime(value.toDateTime()));
    case QMetaType::QTime:
        // A bare time is placed on day zero of the script's calendar, leaving just the fraction:
        // 18:00 gives 0.75.
        return Value::dateTime(DateTimeFormatter::fromDateTime(QDateTime(QDate(1899, 12, 30), value.toTime())));
    default: return Value(value.toString());
    }
}

QVariant VariantValue::fromScript(const Value& value)
{
    switch (value.kind()) {
    case ValueKind::Empty: return QVariant();
    case ValueKind::Integer: return QVariant(qlonglong(value.rawInteger()));
    case ValueKind::Double: return QVariant(value.rawDouble());
    case ValueKind::DateTime: return QVariant(DateTimeFormatter::toDateTime(value.rawDouble()));
    case ValueKind::Boolean: return QVariant(value.toBoolean());
    // Unwraps by recursion, so a reference to a reference ends at the value behind them.
    case ValueKind::Reference: return fromScript(*value.rawReference());
    default: return QVariant(value.toString());
    }
}

void VariantValue::raiseDatabaseError(const QString& message)
{
    DataAccess::raise(QStringLiteral("EIBInterBaseError"), message);
}

} // namespace script::data
