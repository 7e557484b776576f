/*
 * Turns the raw bytes of a result row into text for a listing, or into a double for totals. Both
 * paths look up the column in the row layout, step to its offset and switch on its SQL type. Types
 * without a branch of their own go through the layout's variant in append() and count as 0 in
 * number(). Neither path tests for NULL, so callers ask isNull() first.
 */
#include "admintool/sql/column_value_text.h"

#include "platform/db/blob.h"
#include "platform/db/charset_codec.h"
#include "platform/db/database_error.h"
#include "platform/db/fb_time.h"

#include <ibase.h>

#include <cstring>

namespace wyn {

namespace {

// Copies the bytes out instead of casting the pointer, because a value in the row buffer need not
// be aligned for T. T must be trivially copyable.
template <typename T>
T readAt(const char* data)
{
    T value;
    std::memcpy(&value, data, sizeof(T));
    return value;
}

// Widens the three integer storage sizes to 64 bits, so scaling is written once. The default
// branch reads eight bytes, so callers pass nothing but SQL_SHORT, SQL_LONG or SQL_INT64.
qint64 integerAt(const char* data, int sqlType)
{
    switch (sqlType) {
    case SQL_SHORT: return readAt<qint16>(data);
    case SQL_LONG: return readAt<qint32>(data);
    default: return readAt<qint64>(data);
    }
}

// An exponent of zero or less skips the loop and gives 1, which leaves an unscaled integer
// unchanged in number().
double powerOfTen(int exponent)
{
    double result = 1;
    for (int step = 0; step < exponent; ++step)
        result *= 10;
    return result;
}

} // namespace

// The layout is kept by reference and must outlive this object.
ColumnValueText::ColumnValueText(const db::RowLayout& layout, const LocaleFormat& locale)
    : m_layout(layout),
      m_locale(locale),
      m_date(locale.shortDateFormat),
      m_time(locale.longTimeFormat)
{}

bool ColumnValueText::isNull(const char* row, int column) const
{
    return m_layout.isNull(row, column);
}

QString ColumnValueText::text(const char* row, int column) const
{
    QString result;
    append(result, row, column);
    return result;
}

// Works on integers so that no digit is lost to a double. With scale -2, 12345 splits by the
// divisor 100 into "123" and "45".
void ColumnValueText::appendScaled(QString& target, qint64 value, int scale) const
{
    if (scale >= 0) {
        target += QString::number(value);
        return;
    }
    const int decimals = -scale;
    // Negating in unsigned arithmetic also covers the smallest qint64, whose positive value does
    // not fit the signed type.
    quint64 magnitude = value < 0 ? quint64(0) - quint64(value) : quint64(value);
    quint64 divisor = 1;
    for (int step = 0; step < decimals; ++step)
        divisor *= 10;
    // The sign is written separately because the whole part may be zero: -5 with scale -2 gives
    // magnitude 5, whole part 0 and, after padding, "-0.05".
    if (value < 0)
        target += u'-';
    target += QString::number(magnitude / divisor);
    target += m_locale.decimalSeparator;
    const QString fraction = QString::number(magnitude % divisor);
    for (qsizetype pad = fraction.size(); pad < decimals; ++pad)
        target += u'0';
    target += fraction;
}

// The separator is replaced in a local string, so text already in target keeps its points.
void ColumnValueText::appendFloat(QString& target, double value, int digits) const
{
    QString text = QString::number(value, 'g', digits);
    if (m_locale.decimalSeparator != u'.')
        text.replace(u'.', m_locale.decimalSeparator);
    target += text;
}

void ColumnValueText::appendTimestamp(QString& target, const char* data) const
{
    const ISC_DATE date = readAt<ISC_DATE>(data);
    const ISC_TIME time = readAt<ISC_TIME>(data + sizeof(ISC_DATE));
    const QDate day = db::fbtime::toDate(date);
    m_date.appendDate(target, day.year(), day.month(), day.day());
    target += u' ';
    // ISC_TIME counts ten-thousandths of a second. 452960070 becomes 45296007 milliseconds, which
    // the divisions below split into 12:34:56 and the fraction 007.
    const unsigned milliseconds = unsigned(time / 10);
    m_time.appendTime(target, int(milliseconds / 3600000), int(milliseconds / 60000 % 60),
                      int(milliseconds / 1000 % 60));
    // Three digits: ".5" would read as half a second.
    const unsigned fraction = milliseconds % 1000;
    target += u'.';
    target += QChar(u'0' + fraction / 100);
    target += QChar(u'0' + fraction / 10 % 10);
    target += QChar(u'0' + fraction % 10);
}

void ColumnValueText::append(QString& target, const char* row, int column) const
{
    const db::ColumnInfo& info = m_layout.column(column);
    const char* data = row + info.offset;
    switch (info.sqlType) {
    case SQL_VARYING: {
        const unsigned length = readAt<quint16>(data);
        // The length prefix comes from the row itself. Checking it against the column's length
        // keeps decode() from reading beyond this value.
        if (length > info.length)
            throw db::DatabaseError(QStringLiteral("Invalid text length %1").arg(length));
        target += m_layout.database()->codec().decode(data + 2, int(length)).trimmed();
        return;
    }
    // CHAR values have no length prefix and are padded with blanks, so the full width is decoded
    // and then trimmed.
    case SQL_TEXT: target += m_layout.database()->codec().decode(data, int(info.length)).trimmed(); return;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: appendScaled(target, integerAt(data, info.sqlType), info.scale); return;
    case SQL_FLOAT: appendFloat(target, readAt<float>(data), 7); return;
    case SQL_DOUBLE:
    case SQL_D_FLOAT: appendFloat(target, readAt<double>(data), 15); return;
    case SQL_TYPE_DATE: {
        const QDate day = db::fbtime::toDate(readAt<ISC_DATE>(data));
        m_date.appendDate(target, day.year(), day.month(), day.day());
        return;
    }
    case SQL_TYPE_TIME: {
        const unsigned milliseconds = unsigned(readAt<ISC_TIME>(data) / 10);
        m_time.appendTime(target, int(milliseconds / 3600000), int(milliseconds / 60000 % 60),
                          int(milliseconds / 1000 % 60));
        return;
    }
    case SQL_TIMESTAMP: appendTimestamp(target, data); return;
    case SQL_BOOLEAN: target += *data ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); return;
    case SQL_BLOB: {
        const db::BlobId id = m_layout.blobId(row, column);
        if (info.subType == 1)
            target += db::Blob::readText(m_layout.database(), m_layout.transaction(), id);
        else
            target += QString::fromLatin1(db::Blob::readAll(m_layout.database(), m_layout.transaction(), id));
        return;
    }
    default: target += m_layout.value(row, column).toString().trimmed(); return;
    }
}

double ColumnValueText::number(const char* row, int column) const
{
    const db::ColumnInfo& info = m_layout.column(column);
    const char* data = row + info.offset;
    switch (info.sqlType) {
    case SQL_SHORT:
    case SQL_LONG:
    // Scale is negative for decimals: 12345 with scale -2 is divided by 100 and gives 123.45.
    case SQL_INT64: return double(integerAt(data, info.sqlType)) / powerOfTen(-info.scale);
    case SQL_FLOAT: return readAt<float>(data);
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return readAt<double>(data);
    default: return 0;
    }
}

} // namespace wyn
