/*
 * Applies one set of conversion rules to variants, so that numbers, texts, dates and nulls can
 * meet in one expression. The type tests decide which rule applies, the conversions give a value
 * even for null or unreadable input, and compare builds on both. Field values should pass through
 * normalise first, because the type tests do not recognise db::Decimal.
 */
#include "platform/report/expression_value.h"

#include "platform/db/decimal.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>

namespace report {

// Bool is not listed, so a boolean counts neither as an integer nor as a number.
bool ExpressionValue::isInteger(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return true;
    default: return false;
    }
}

bool ExpressionValue::isNumber(const QVariant& value)
{
    return isInteger(value) || value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

bool ExpressionValue::isDate(const QVariant& value)
{
    return value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime;
}

// Null gives 0, and so does a text that cannot be read. Blanks are dropped and a comma becomes a
// point: " 1 234,5" gives 1234.5.
double ExpressionValue::toNumber(const QVariant& value)
{
    if (value.isNull())
        return 0;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (value.typeId() == QMetaType::QString) {
        QString text = value.toString().trimmed();
        text.remove(' ');
        text.replace(',', '.');
        return text.toDouble();
    }
    return value.toDouble();
}

qint64 ExpressionValue::toInteger(const QVariant& value)
{
    // Integers skip the conversion to double, which would lose digits above 2^53. Other values are
    // cut towards zero: -2.7 gives -2.
    return isInteger(value) ? value.toLongLong() : qint64(std::trunc(toNumber(value)));
}

bool ExpressionValue::toBoolean(const QVariant& value)
{
    // A text is true only as "True", in any case, or as "1"; "2" is false although the number 2 is
    // true.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        return text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1");
    }
    return isNumber(value) ? toNumber(value) != 0 : value.toBool();
}

QString ExpressionValue::toText(const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as 0.3.
    case QMetaType::Float: return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        // A time of exactly midnight is taken as a plain date and not printed.
        if (dateTime.time() == QTime(0, 0))
            return dateTime.date().toString(QStringLiteral("dd/MM/yyyy"));
        return dateTime.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    case QMetaType::QTime: return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return value.toString();
    }
}

std::optional<double> ExpressionValue::numberOfText(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    QString text = value.toString().trimmed();
    text.remove(' ');
    text.replace(',', '.');
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

// The cases run from specific to general. 5 equals "5,0" because one side is a number, but "10"
// comes before "9" because two texts compare as text.
int ExpressionValue::compare(const QVariant& left, const QVariant& right)
{
    if ((isNumber(left) && numberOfText(right)) || (numberOfText(left) && isNumber(right))) {
        const double a = isNumber(left) ? toNumber(left) : *numberOfText(left);
        const double b = isNumber(right) ? toNumber(right) : *numberOfText(right);
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    if (isNumber(left) && isNumber(right)) {
        const double a = toNumber(left);
        const double b = toNumber(right);
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    if (isDate(left) && isDate(right)) {
        const QDateTime a = left.toDateTime();
        const QDateTime b = right.toDateTime();
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    // Null counts as 0 against a number. Both sides are rewrapped as doubles, so the second call
    // ends in the number case above.
    if ((isNumber(left) && right.isNull()) || (left.isNull() && isNumber(right)))
        return compare(QVariant(toNumber(left)), QVariant(toNumber(right)));
    const int result = QString::compare(toText(left), toText(right));
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

QVariant ExpressionValue::normalise(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<db::Decimal>())
        return value.value<db::Decimal>().toDouble();
    return value;
}

} // namespace report
