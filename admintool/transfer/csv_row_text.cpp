/*
 * Formats export values straight from the statement's raw row buffer, sparing a QVariant for the
 * common types. The caller passes a value whose string is reused from row to row; fill empties it,
 * checks for NULL and branches on the SQL type, and the helpers append to it. Types without a
 * branch of their own go through CsvFieldText. A row must have been fetched before fill is called.
 */
#include "admintool/transfer/csv_row_text.h"

#include "admintool/transfer/csv_field_text.h"
#include "platform/db/charset_codec.h"
#include "platform/db/fb_time.h"
#include "platform/db/statement.h"

#include <ibase.h>

#include <cstring>

namespace wyn {

namespace {

// Copies the bytes because an address inside the row buffer need not be aligned for T.
template <typename T>
T readAt(const char* data)
{
    T value;
    std::memcpy(&value, data, sizeof(T));
    return value;
}

qint64 integerAt(const char* data, int sqlType)
{
    switch (sqlType) {
    case SQL_SHORT: return readAt<qint16>(data);
    case SQL_LONG: return readAt<qint32>(data);
    default: return readAt<qint64>(data);
    }
}

void appendInteger(QString& target, qint64 number)
{
    char digits[24];
    int position = sizeof digits;
    // Negated as unsigned, since the lowest qint64 has no positive counterpart. Digits are then
    // filled in from the end of the buffer, and the do loop gives zero its one digit.
    quint64 magnitude = number < 0 ? quint64(0) - quint64(number) : quint64(number);
    do {
        digits[--position] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (number < 0)
        digits[--position] = '-';
    target.append(QLatin1StringView(digits + position, qsizetype(sizeof digits) - position));
}

// Blanks and controls off both ends, as QString::trimmed, keeping the buffer.
void trimInPlace(QString& text)
{
    // The end goes first, so that removing the leading blanks moves fewer characters.
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    if (start > 0)
        text.remove(0, start);
}

} // namespace

CsvRowText::CsvRowText(const db::Statement& statement, const CsvOptions& options, const LocaleFormat& locale)
    : m_statement(statement),
      m_options(options),
      m_locale(locale),
      m_date(locale.shortDateFormat),
      m_time(locale.longTimeFormat)
{}

// Writes a scaled integer without going through floating point: 12345 with scale -2 becomes
// 123.45. The divisor and the digit buffer limit the scale to -19.
void CsvRowText::appendScaled(QString& target, qint64 number, int scale) const
{
    if (scale >= 0) {
        appendInteger(target, number);
        return;
    }
    const int decimals = -scale;
    const quint64 magnitude = number < 0 ? quint64(0) - quint64(number) : quint64(number);
    quint64 divisor = 1;
    for (int step = 0; step < decimals; ++step)
        divisor *= 10;
    // The sign is written on its own because the whole part may be 0: -5 with scale -2 gives
    // -0.05.
    if (number < 0)
        target += u'-';
    appendInteger(target, qint64(magnitude / divisor));
    target += u'.';
    quint64 fraction = magnitude % divisor;
    char digits[20];
    for (int digit = decimals - 1; digit >= 0; --digit) {
        digits[digit] = char('0' + fraction % 10);
        fraction /= 10;
    }
    // Takes all the decimals, leading zeros included, so a fraction of 5 at scale -2 is written as
    // 05.
    target.append(QLatin1StringView(digits, decimals));
}

// As LocaleFormat::formatDateTime: the time is left out at midnight exactly.
void CsvRowText::appendDateTime(QString& target, int julianDay, unsigned milliseconds, bool withTime) const
{
    int year = 0;
    int month = 0;
    int day = 0;
    QDate::fromJulianDay(julianDay).getDate(&year, &month, &day);
    m_date.appendDate(target, year, month, day);
    if (!withTime || milliseconds == 0)
        return;
    target += u' ';
    // 45296000 milliseconds give 12, 34 and 56; the part below a second is dropped.
    m_time.appendTime(target, int(milliseconds / 3600000), int(milliseconds / 60000 % 60),
                      int(milliseconds / 1000 % 60));
}

// Appends for single-byte sets, so the value's text must arrive empty, as fill leaves it.
void CsvRowText::fillText(const char* data, unsigned length, text::CsvFileWriter::Value& value) const
{
    // Single-byte sets go straight into the kept buffer, with no text of their own per value.
    const QString& codecName = m_statement.database()->codec().name();
    if (codecName == u"ISO8859_1" || codecName == u"NONE")
        value.text.append(QLatin1StringView(data, qsizetype(length)));
    else
        value.text = m_statement.database()->codec().decode(data, int(length));
    if (value.text.contains(u'\r'))
        value.text.remove(QStringLiteral("\r\n"));
    if (m_options.trimStrings)
        trimInPlace(value.text);
    value.quoted = m_options.quoteStrings && (value.text.contains(m_options.separator) || value.text.contains(u'"'));
}

void CsvRowText::fill(int column, text::CsvFileWriter::Value& value) const
{
    const char* row = m_statement.rowBuffer();
    const db::ColumnInfo& info = m_statement.column(column);
    value.quoted = false;
    // Done before the NULL test, or a NULL would repeat the previous row's text. Unlike a new
    // string, resizing to 0 keeps the memory for reuse.
    value.text.resize(0);
    if (m_statement.rowLayout().isNull(row, column))
        return;
    const char* data = row + info.offset;
    switch (info.sqlType) {
    // A VARCHAR starts with a two-byte length, capped here at the column's declared length.
    case SQL_VARYING: fillText(data + 2, qMin(unsigned(readAt<quint16>(data)), info.length), value); return;
    // A CHAR comes at its full declared length, so its padding blanks go only if trimming is on.
    case SQL_TEXT: fillText(data, info.length, value); return;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: appendScaled(value.text, integerAt(data, info.sqlType), info.scale); return;
    case SQL_TYPE_DATE:
        appendDateTime(value.text, int(readAt<ISC_DATE>(data) + db::fbtime::firebirdEpochJulianDay), 0, false);
        return;
    case SQL_TIMESTAMP:
        // The date is a day count, shifted to a Julian day; the time after it is in
        // ten-thousandths of a second, so 452960000 / 10 gives 45296000 milliseconds, or 12:34:56.
        appendDateTime(value.text, int(readAt<ISC_DATE>(data) + db::fbtime::firebirdEpochJulianDay),
                       unsigned(readAt<ISC_TIME>(data + sizeof(ISC_DATE)) / 10), true);
        return;
    case SQL_BOOLEAN: value.text.append(*data ? QLatin1StringView("TRUE") : QLatin1StringView("FALSE")); return;
    default: value = CsvFieldText::FieldToCSV(m_statement.value(column), info.isText(), m_options, m_locale); return;
    }
}

} // namespace wyn
