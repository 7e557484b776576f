/*
 * Sorts columns into text, BLOB and text BLOB by type codes that match only without the null bit.
 */
#include "platform/db/column_info.h"

#include <ibase.h>

namespace db {

bool ColumnInfo::isText() const
{
    return sqlType == SQL_TEXT || sqlType == SQL_VARYING;
}

bool ColumnInfo::isBlob() const
{
    return sqlType == SQL_BLOB;
}

bool ColumnInfo::isTextBlob() const
{
    return sqlType == SQL_BLOB && subType == isc_blob_text;
}

} // namespace db
