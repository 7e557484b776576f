/*
 * Turns one CSV text into a value for a column, choosing the reading by the column's SQL type.
 * Text columns take the input as it is; for other types a blank text becomes a null value before
 * number or dateTime see it. Those two try the accepted spellings in a fixed order and take the
 * first that parses. A text that fits none raises an error that shows it through quoted, which
 * keeps long values short.
 */
#include "admintool/transfer/import_value_text.h"

#include "admintool/common/wyn_error.h"
#include "platform/db/column_info.h"
#include "platform/db/decimal.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace wyn {

namespace {

constexpr int kSqlShort = 500;
constexpr int kSqlLong = 496;
constexpr int kSqlInt64 = 580;
constexpr int kSqlFloat = 482;
constexpr int kSqlDouble = 480;
constexpr int kSqlDFloat = 530;
constexpr int kSqlTimestamp = 510;
constexpr int kSqlTypeTime = 560;
constexpr int kSqlTypeDate = 570;
constexpr int kSqlBoolean = 32764;

WynError notReadable(const QString& text, const char* kind)
{
    return WynError(QStringLiteral("%1 is not a valid %2").arg(ImportValueText::quoted(text), QLatin1String(kind)));
}

} // namespace

QString ImportValueText::quoted(const QString& text)
{
    if (text.size() <= kQuotedChars)
        return u'\'' + text + u'\'';
    qsizetype cut = kQuotedChars;
    // Cutting between the halves of a surrogate pair would leave half a character, so 199 units
    // are kept instead of 200. The count in the message is that of the whole text.
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return u'\'' + text.left(cut) + QStringLiteral("...' (%1 characters)").arg(text.size());
}

QVariant ImportValueText::fromText(const QString& text, const db::ColumnInfo& column, const LocaleFormat& locale)
{
    // Tested before the trimming, so leading and trailing spaces are kept and empty text stays an
    // empty string.
    if (column.isText() || column.isTextBlob())
        return text;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    switch (column.sqlType) {
    case kSqlShort:
    case kSqlLong:
    case kSqlInt64:
    case kSqlFloat:
    case kSqlDouble:
    case kSqlDFloat: return number(trimmed, column, locale);
    case kSqlTimestamp:
    case kSqlTypeTime:
    case kSqlTypeDate: return dateTime(trimmed, column.sqlType, locale);
    case kSqlBoolean:
        if (trimmed.compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0 || trimmed == u"1")
            return true;
        if (trimmed.compare(QStringLiteral("FALSE"), Qt::CaseInsensitive) == 0 || trimmed == u"0")
            return false;
        throw notReadable(text, "boolean");
    default: return text;
    }
}

QVariant ImportValueText::number(const QString& text, const db::ColumnInfo& column, const LocaleFormat& locale)
{
    QString pointForm = text;
    bool ok = false;
    // An integer type can hold a scaled number: a scale of -2 fails this test and ends as a
    // decimal below.
    const bool integral = column.scale == 0 && column.sqlType != kSqlFloat && column.sqlType != kSqlDouble
        && column.sqlType != kSqlDFloat;
    if (integral) {
        const qlonglong value = pointForm.toLongLong(&ok);
        if (ok)
            return value;
        throw notReadable(text, "integer");
    }
    pointForm.toDouble(&ok);
    // The point form was tried first, so 1.234 is read as just over one even where the comma is
    // the decimal separator, while 1,5 becomes 1.5 here. Thousands separators are not removed:
    // 1.234,5 becomes 1.234.5 and is refused.
    if (!ok && locale.decimalSeparator != u'.') {
        pointForm = QString(text).replace(locale.decimalSeparator, u'.');
        pointForm.toDouble(&ok);
    }
    if (!ok)
        throw notReadable(text, "number");
    // Built from the text, since a detour through double could alter a value such as 0.1.
    if (column.scale < 0)
        return QVariant::fromValue(db::Decimal::fromString(pointForm));
    return pointForm.toDouble();
}

QVariant ImportValueText::dateTime(const QString& text, int sqlType, const LocaleFormat& locale)
{
    if (sqlType == kSqlTypeTime) {
        for (const QString& format : {locale.longTimeFormat, QStringLiteral("HH:mm:ss.zzz"), QStringLiteral("HH:mm:ss"),
                                      QStringLiteral("HH:mm")}) {
            const QTime time = QTime::fromString(text, format);
            if (time.isValid())
                return time;
        }
        throw notReadable(text, "time");
    }
    // The locale's date order wins over ISO wherever a text fits both.
    const QDate date = QDate::fromString(text, locale.shortDateFormat);
    // A date alone in a timestamp column means midnight.
    if (date.isValid())
        return sqlType == kSqlTypeDate ? QVariant(date) : QVariant(QDateTime(date, QTime(0, 0)));
    if (sqlType == kSqlTimestamp) {
        for (const QString& timeFormat : {locale.longTimeFormat, QStringLiteral("HH:mm:ss.zzz")}) {
            const QDateTime value = QDateTime::fromString(text, locale.shortDateFormat + u' ' + timeFormat);
            if (value.isValid())
                return value;
        }
        const QDateTime iso = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (iso.isValid())
            return iso;
    }
    const QDate isoDate = QDate::fromString(text, Qt::ISODate);
    if (isoDate.isValid())
        return sqlType == kSqlTypeDate ? QVariant(isoDate) : QVariant(QDateTime(isoDate, QTime(0, 0)));
    throw notReadable(text, sqlType == kSqlTypeDate ? "date" : "timestamp");
}

} // namespace wyn
