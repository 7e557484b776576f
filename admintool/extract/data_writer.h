#pragma once
// Writes the rows of one table as INSERT statements, one entry per row. Values
// are literals that replay whatever the locale: numbers with ".", dates and
// times in ISO form, BOOLEAN as TRUE/FALSE. BLOB and ARRAY columns are left
// out, and a comment line before the rows names them.

#include <QString>
#include <QVariant>

namespace db {
struct ColumnInfo;
}

namespace wyn {

class ExtractContext;

class DataWriter {
public:
    explicit DataWriter(ExtractContext& context) : m_context(context) {}

    void EmitData(const QString& tableName);

    // The literal of one value of a result column ("NULL" for null); raises
    // "Invalid data conversion" for a type it has no literal for.
    static QString literal(const db::ColumnInfo& column, const QVariant& value);

private:
    ExtractContext& m_context;
};

} // namespace wyn
