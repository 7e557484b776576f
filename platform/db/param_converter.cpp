#include "platform/db/param_converter.h"

#include "platform/db/blob_id.h"
#include "platform/db/charset_codec.h"
#include "platform/db/database_error.h"
#include "platform/db/decimal.h"

#include <ibase.h>

#include <QDateTime>
#include <QStringList>

#include <cmath>
#include <limits>

namespace db {

namespace {

// Firebird's code for conversion and overflow errors, so callers see the same
// code whether the server or this layer refused the value.
constexpr long conversionErrorCode = 335544334; // isc_convert_error
constexpr long overflowErrorCode = 335544321; // isc_arith_except

bool isIntegerType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return true;
    default: return false;
    }
}

const QStringList& dateFormats()
{
    static const QStringList formats{QStringLiteral("yyyy-MM-dd"), QStringLiteral("dd.MM.yyyy"),
                                     QStringLiteral("dd/MM/yyyy"), QStringLiteral("d.M.yyyy"),
                                     QStringLiteral("d/M/yyyy")};
    return formats;
}

const QStringList& timeFormats()
{
    static const QStringList formats{QStringLiteral("hh:mm:ss.zzz"), QStringLiteral("hh:mm:ss"),
                                     QStringLiteral("hh:mm"), QStringLiteral("h:mm:ss"), QStringLiteral("h:mm")};
    return formats;
}

qint64 limitFor(int sqlType)
{
    switch (sqlType) {
    case SQL_SHORT: return std::numeric_limits<short>::max();
    case SQL_LONG: return std::numeric_limits<ISC_LONG>::max();
    default: return std::numeric_limits<qint64>::max();
    }
}

} // namespace

QString ParamConverter::textOf(const QVariant& value)
{
    if (value.typeId() == qMetaTypeId<Decimal>())
        return value.value<Decimal>().toString();
    switch (value.typeId()) {
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime: return value.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
    case QMetaType::QDateTime: return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::Double: return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::Float: return QString::number(value.toFloat(), 'g', 9);
    default: return value.toString();
    }
}

QDate ParamConverter::dateFromText(const QString& text)
{
    const QString trimmed = text.trimmed();
    for (const QString& format : dateFormats()) {
        const QDate date = QDate::fromString(trimmed, format);
        if (date.isValid())
            return date;
    }
    return dateTimeFromText(trimmed).date();
}

QTime ParamConverter::timeFromText(const QString& text)
{
    const QString trimmed = text.trimmed();
    for (const QString& format : timeFormats()) {
        const QTime time = QTime::fromString(trimmed, format);
        if (time.isValid())
            return time;
    }
    return {};
}

QDateTime ParamConverter::dateTimeFromText(const QString& text)
{
    QString trimmed = text.trimmed();
    trimmed.replace(u'T', u' ');
    const qsizetype space = trimmed.indexOf(u' ');
    const QString datePart = space < 0 ? trimmed : trimmed.left(space);
    const QString timePart = space < 0 ? QString() : trimmed.mid(space + 1).trimmed();
    QDate date;
    for (const QString& format : dateFormats()) {
        date = QDate::fromString(datePart, format);
        if (date.isValid())
            break;
    }
    if (!date.isValid())
        return {};
    const QTime time = timePart.isEmpty() ? QTime(0, 0) : timeFromText(timePart);
    if (!time.isValid())
        return {};
    return QDateTime(date, time);
}

void ParamConverter::refuse(const ColumnInfo& param, const QVariant& value) const
{
    const QString target = param.displayName().isEmpty() ? QStringLiteral("paramètre") : param.displayName();
    throw DatabaseError(QStringLiteral("Conversion impossible de « %1 » pour %2").arg(textOf(value), target),
                        conversionErrorCode);
}

QByteArray ParamConverter::bytesOf(const QVariant& value) const
{
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    return m_codec.encode(textOf(value));
}

qint64 ParamConverter::scaledInteger(const ColumnInfo& param, const QVariant& value) const
{
    const int decimals = param.scale < 0 ? -param.scale : 0;
    Decimal decimal;
    const int typeId = value.typeId();
    if (typeId == qMetaTypeId<Decimal>()) {
        decimal = value.value<Decimal>();
    } else if (isIntegerType(typeId)) {
        decimal = Decimal(value.toLongLong(), 0);
    } else if (typeId == QMetaType::Bool) {
        decimal = Decimal(value.toBool() ? 1 : 0, 0);
    } else if (typeId == QMetaType::Double || typeId == QMetaType::Float) {
        const double number = value.toDouble();
        if (!std::isfinite(number))
            refuse(param, value);
        decimal = Decimal::fromDouble(number, decimals);
    } else if (typeId == QMetaType::QString || typeId == QMetaType::QByteArray) {
        bool ok = false;
        decimal = Decimal::fromString(value.toString(), &ok);
        if (!ok)
            refuse(param, value);
    } else {
        refuse(param, value);
    }
    qint64 units = 0;
    try {
        units = decimal.rescaled(decimals).units();
    } catch (const DatabaseError&) {
        throw DatabaseError(QStringLiteral("Dépassement de capacité numérique : %1").arg(textOf(value)),
                            overflowErrorCode);
    }
    const qint64 limit = limitFor(param.sqlType);
    if (units > limit || units < -limit - 1)
        throw DatabaseError(QStringLiteral("Dépassement de capacité numérique : %1").arg(textOf(value)),
                            overflowErrorCode);
    return units;
}

double ParamConverter::floating(const QVariant& value) const
{
    if (value.typeId() == qMetaTypeId<Decimal>())
        return value.value<Decimal>().toDouble();
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        bool ok = false;
        const double number = value.toString().trimmed().replace(u',', u'.').toDouble(&ok);
        if (ok)
            return number;
        return std::nan("");
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? number : std::nan("");
}

QDate ParamConverter::date(const QVariant& value) const
{
    switch (value.typeId()) {
    case QMetaType::QDate: return value.toDate();
    case QMetaType::QDateTime: return value.toDateTime().date();
    case QMetaType::QString:
    case QMetaType::QByteArray: return dateFromText(value.toString());
    default: return {};
    }
}

QTime ParamConverter::time(const QVariant& value) const
{
    switch (value.typeId()) {
    case QMetaType::QTime: return value.toTime();
    case QMetaType::QDateTime: return value.toDateTime().time();
    case QMetaType::QString:
    case QMetaType::QByteArray: return timeFromText(value.toString());
    default: return {};
    }
}

QDateTime ParamConverter::dateTime(const QVariant& value) const
{
    switch (value.typeId()) {
    case QMetaType::QDateTime: return value.toDateTime();
    case QMetaType::QDate: return QDateTime(value.toDate(), QTime(0, 0));
    case QMetaType::QString:
    case QMetaType::QByteArray: return dateTimeFromText(value.toString());
    default: return {};
    }
}

QVariant ParamConverter::convert(const ColumnInfo& param, const QVariant& value) const
{
    if (value.isNull())
        return {};
    switch (param.sqlType) {
    case SQL_TEXT:
    case SQL_VARYING:
    case SQL_NULL:
        if (param.charSet == 1 && value.typeId() == QMetaType::QByteArray)
            return value;
        return QVariant(bytesOf(value));
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: return QVariant(qlonglong(scaledInteger(param, value)));
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        const double number = floating(value);
        if (std::isnan(number))
            refuse(param, value);
        return QVariant(number);
    }
    case SQL_TYPE_DATE: {
        const QDate result = date(value);
        if (!result.isValid())
            refuse(param, value);
        return QVariant(result);
    }
    case SQL_TYPE_TIME: {
        const QTime result = time(value);
        if (!result.isValid())
            refuse(param, value);
        return QVariant(result);
    }
    case SQL_TIMESTAMP: {
        const QDateTime result = dateTime(value);
        if (!result.isValid())
            refuse(param, value);
        return QVariant(result);
    }
    case SQL_BOOLEAN: return QVariant(boolean(value));
    case SQL_BLOB:
        if (value.typeId() == qMetaTypeId<BlobId>())
            return value;
        return QVariant(bytesOf(value));
    default: refuse(param, value);
    }
}

bool ParamConverter::boolean(const QVariant& value) const
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isIntegerType(value.typeId()))
        return value.toLongLong() != 0;
    const QString text = value.toString().trimmed().toUpper();
    if (text == u"TRUE" || text == u"1" || text == u"T" || text == u"Y" || text == u"OUI")
        return true;
    if (text == u"FALSE" || text == u"0" || text == u"F" || text == u"N" || text == u"NON")
        return false;
    throw DatabaseError(QStringLiteral("Conversion impossible de « %1 » en booléen").arg(textOf(value)),
                        conversionErrorCode);
}

} // namespace db
