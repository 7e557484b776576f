#pragma once
// The type text of a result column as the result buffer's header shows it:
// "VARCHAR(30)", "NUMERIC(15, 2)", "INTEGER", "TIMESTAMP", "BOOLEAN"... Text
// lengths are in characters of the column's character set.

#include "platform/db/column_info.h"

#include <QString>

namespace wyn {

class ColumnTypeText {
public:
    static QString text(const db::ColumnInfo& column, int sqlDialect = 3);
    // Bytes one character takes at most in the character set with this id.
    static int bytesPerCharacter(int characterSetId);
    static bool isNumeric(int sqlType);
};

} // namespace wyn
