/*
 * Turns a column's described type into the text shown for it. Integers with a negative scale or a
 * numeric subtype are handled first, as NUMERIC or DECIMAL; the rest are matched by type code,
 * with character lengths worked out from bytes. Codes must come without the nullable bit: SQL_LONG
 * + 1 would end as UNKNOWN.
 */
#include "admintool/sql/column_type_text.h"

#include <ibase.h>

namespace wyn {

namespace {

// The server describes scaled integers without their declared precision;
// the widest precision their storage holds is shown instead.
int storagePrecision(int sqlType)
{
    // The most digits that always fit: 9999 is within a SMALLINT's 32767, 99999 is not.
    switch (sqlType) {
    case SQL_SHORT: return 4;
    case SQL_LONG: return 9;
    default: return 18;
    }
}

QString blobSubtypeName(int subType)
{
    switch (subType) {
    case 0: return QStringLiteral("BINARY");
    case 1: return QStringLiteral("TEXT");
    default: return QString::number(subType);
    }
}

constexpr int kDefaultSegmentSize = 80;

} // namespace

int ColumnTypeText::bytesPerCharacter(int characterSetId)
{
    // The low byte is the character set and the next one the collation, so 0x0104 still counts as
    // UTF8. Unlisted sets give 1, which keeps the divisor in text() above zero.
    switch (characterSetId & 0xFF) {
    case 3: return 3; // UNICODE_FSS
    case 4: return 4; // UTF8
    case 5:
    case 6:
    case 44:
    case 56:
    case 57:
    case 64:
    case 67:
    case 68:
    case 69: return 2; // SJIS, EUCJ, KSC, GB2312, BIG5, ...
    default: return 1;
    }
}

bool ColumnTypeText::isNumeric(int sqlType)
{
    switch (sqlType) {
    case SQL_DOUBLE:
    case SQL_FLOAT:
    case SQL_LONG:
    case SQL_SHORT:
    case SQL_INT64: return true;
    default: return false;
    }
}

QString ColumnTypeText::text(const db::ColumnInfo& column, int sqlDialect)
{
    // The length is in bytes: 80 in UTF8 gives 20 characters.
    const int characters = int(column.length) / bytesPerCharacter(column.charSet);
    // Must precede the switch, which would show these as plain integers. SQL_LONG with scale -2
    // and subtype 1 gives NUMERIC(9, 2); a negative scale with subtype 0 is NUMERIC too.
    if ((column.sqlType == SQL_SHORT || column.sqlType == SQL_LONG || column.sqlType == SQL_INT64)
        && (column.scale < 0 || column.subType == 1 || column.subType == 2)) {
        const QString name = column.subType == 2 ? QStringLiteral("DECIMAL") : QStringLiteral("NUMERIC");
        return QStringLiteral("%1(%2, %3)").arg(name).arg(storagePrecision(column.sqlType)).arg(-column.scale);
    }
    switch (column.sqlType) {
    case SQL_VARYING: return QStringLiteral("VARCHAR(%1)").arg(characters);
    case SQL_TEXT: return QStringLiteral("CHAR(%1)").arg(characters);
    case SQL_DOUBLE: return QStringLiteral("DOUBLE PRECISION");
    case SQL_FLOAT: return QStringLiteral("FLOAT");
    case SQL_LONG: return QStringLiteral("INTEGER");
    case SQL_SHORT: return QStringLiteral("SMALLINT");
    case SQL_INT64: return QStringLiteral("INT64");
    // In dialect 1 a DATE holds the time of day as well.
    case SQL_TIMESTAMP: return sqlDialect == 1 ? QStringLiteral("DATE") : QStringLiteral("TIMESTAMP");
    case SQL_TYPE_TIME: return QStringLiteral("TIME");
    case SQL_TYPE_DATE: return QStringLiteral("DATE");
    case SQL_BLOB:
        return QStringLiteral("BLOB subtype %1 segment size %2")
            .arg(blobSubtypeName(column.subType))
            .arg(kDefaultSegmentSize);
    case SQL_BOOLEAN: return QStringLiteral("BOOLEAN");
    default: return QStringLiteral("UNKNOWN");
    }
}

} // namespace wyn
