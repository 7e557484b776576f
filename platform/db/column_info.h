#pragma once
// Describes one input parameter or output column of a prepared statement, as the
// server reports it, plus where its value and null flag sit in the row buffer.

#include <QString>

namespace db {

struct ColumnInfo {
    QString name; // field name (empty for expressions)
    QString relation; // table or view
    QString owner; // owner of the relation
    QString alias; // column alias as written in the select list
    int sqlType = 0; // SQL_TEXT, SQL_VARYING, SQL_LONG... with the null bit cleared
    int subType = 0; // BLOB subtype (1 = text), NUMERIC/DECIMAL flag for integers
    int scale = 0; // Firebird scale: 0 or negative (-2 for NUMERIC(15,2))
    unsigned length = 0; // bytes in the buffer (CHAR/VARCHAR: bytes, not characters)
    int charSet = 0; // character set id (0 NONE, 1 OCTETS, 21 ISO8859_1, 4 UTF8...)
    bool nullable = true;
    unsigned offset = 0; // value in the row buffer
    unsigned nullOffset = 0; // null indicator (short) in the row buffer

    bool isText() const; // CHAR or VARCHAR
    bool isBlob() const;
    bool isTextBlob() const;
    // Display name: alias, else field name.
    QString displayName() const { return alias.isEmpty() ? name : alias; }
};

} // namespace db
