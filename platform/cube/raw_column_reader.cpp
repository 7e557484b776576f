/*
 * Feeds one column of fetched Firebird rows to a ColumnBuilder straight from the row buffer,
 * mostly without making a QVariant. The constructor picks the raw form once from the column's SQL
 * type, and read then switches on it for each row. Its keys must match those of memberKey, so that
 * a member is the same number whichever way it was loaded.
 */
#include "platform/cube/raw_column_reader.h"

#include "platform/cube/member_key.h"
#include "platform/db/charset_codec.h"
#include "platform/db/database.h"
#include "platform/db/fb_time.h"
#include "platform/db/row_layout.h"

#include <ibase.h>

#include <algorithm>
#include <cstring>

namespace cube {

namespace {

constexpr int kCharsetOctets = 1;

// Copies the bytes because a column's offset in the buffer need not suit the alignment of T; T
// must be trivially copyable.
template <typename T>
T readRaw(const char* data)
{
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

} // namespace

RawColumnReader::RawColumnReader(const db::RowLayout& layout, int column, const db::Database* database)
    : m_layout(layout),
      m_column(column),
      m_info(layout.column(column)),
      m_database(database)
{
    // Firebird gives the scale as a negative power of ten: -2 makes a Decimal of scale 2, and 0 a
    // plain Integer. The stored integer is then already the key, in units of that scale.
    const auto exact = [this](Raw raw) {
        m_raw = raw;
        m_kind = m_info.scale < 0 ? ValueKind::Decimal : ValueKind::Integer;
        m_scale = -m_info.scale;
        m_wide = raw == Raw::Int64;
    };
    const auto typed = [this](Raw raw, ValueKind kind) {
        m_raw = raw;
        m_kind = kind;
    };
    switch (m_info.sqlType) {
    case SQL_SHORT: exact(Raw::Short); break;
    case SQL_LONG: exact(Raw::Long); break;
    case SQL_INT64: exact(Raw::Int64); break;
    case SQL_FLOAT: typed(Raw::Float, ValueKind::Float); break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT: typed(Raw::Double, ValueKind::Float); break;
    case SQL_TYPE_DATE: typed(Raw::Date, ValueKind::Date); break;
    case SQL_TYPE_TIME: typed(Raw::Time, ValueKind::Time); break;
    case SQL_TIMESTAMP: typed(Raw::Timestamp, ValueKind::DateTime); break;
    case SQL_BOOLEAN: typed(Raw::Boolean, ValueKind::Boolean); break;
    // OCTETS columns hold bytes rather than characters, so they avoid the text path and go through
    // the layout.
    case SQL_VARYING: m_raw = m_info.charSet == kCharsetOctets ? Raw::Boxed : Raw::Varying; break;
    case SQL_TEXT: m_raw = m_info.charSet == kCharsetOctets ? Raw::Boxed : Raw::Fixed; break;
    default: m_raw = Raw::Boxed; break; // text blobs and the rare others go through the layout
    }
}

void RawColumnReader::read(const char* buffer, ColumnBuilder& builder) const
{
    // Tested before any data is read, as a null leaves no meaningful value there. Nulls are added
    // too, so every call adds one entry and the column keeps step with the rows.
    if (readRaw<short>(buffer + m_info.nullOffset) != 0 || m_info.sqlType == SQL_NULL) {
        builder.addNull();
        return;
    }
    const char* data = buffer + m_info.offset;
    switch (m_raw) {
    case Raw::Short: builder.addKey(readRaw<short>(data)); break;
    case Raw::Long: builder.addKey(readRaw<ISC_LONG>(data)); break;
    case Raw::Int64: builder.addKey(readRaw<ISC_INT64>(data)); break;
    case Raw::Float: builder.addDouble(double(readRaw<float>(data))); break;
    case Raw::Double: builder.addDouble(readRaw<double>(data)); break;
    // Firebird counts days from its own epoch; the offset turns that into the Julian day that
    // memberKey uses.
    case Raw::Date: builder.addKey(qint64(readRaw<ISC_DATE>(data)) + db::fbtime::firebirdEpochJulianDay); break;
    // Firebird times count ten-thousandths of a second, so 123456 becomes 12345 milliseconds and
    // the last digit is dropped.
    case Raw::Time: builder.addKey(qint64(readRaw<ISC_TIME>(data) / 10)); break;
    case Raw::Timestamp: {
        const ISC_TIMESTAMP stamp = readRaw<ISC_TIMESTAMP>(data);
        builder.addKey(dateTimeKey(qint64(stamp.timestamp_date) + db::fbtime::firebirdEpochJulianDay,
                                   qint64(stamp.timestamp_time / 10)));
        break;
    }
    case Raw::Boolean: builder.addKey(readRaw<FB_BOOLEAN>(data) != 0 ? 1 : 0); break;
    case Raw::Varying: {
        // A VARCHAR starts with a two-byte length. Capping it at the declared size keeps the view
        // inside the column: a count of 12 in a column of 10 gives 10 bytes.
        const unsigned length = std::min<unsigned>(readRaw<unsigned short>(data), m_info.length);
        builder.addTextBytes(std::string_view(data + sizeof(short), length));
        break;
    }
    case Raw::Fixed: {
        // The blanks Firebird pads a CHAR with are no part of the member, as in a dataset's field.
        std::string_view text(data, m_info.length);
        // A CHAR of blanks alone ends as empty text, which stays distinct from null.
        while (!text.empty() && text.back() == ' ')
            text.remove_suffix(1);
        builder.addTextBytes(text);
        break;
    }
    case Raw::Boxed: builder.addValue(m_layout.value(buffer, m_column)); break;
    }
}

// Without a database there is no codec, so each byte is taken as one Latin-1 character.
QString RawColumnReader::decode(std::string_view bytes) const
{
    if (m_database)
        return m_database->codec().decode(bytes.data(), int(bytes.size()));
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

} // namespace cube
