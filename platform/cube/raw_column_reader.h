#pragma once
// Reads one column of a statement's raw output row straight into a column
// builder: numbers, dates and times as the integers the buffer holds, texts
// as their bytes, so that a row costs no boxed value and no decoding; only
// the distinct texts are decoded, once each.

#include "platform/cube/column_builder.h"
#include "platform/db/column_info.h"

#include <string_view>

namespace db {
class Database;
class RowLayout;
} // namespace db

namespace cube {

class RawColumnReader {
public:
    RawColumnReader(const db::RowLayout& layout, int column, const db::Database* database);

    ValueKind kind() const { return m_kind; }
    int scale() const { return m_scale; } // decimal places
    bool wideIntegers() const { return m_wide; }
    void read(const char* buffer, ColumnBuilder& builder) const;
    QString decode(std::string_view bytes) const;

private:
    enum class Raw { Short, Long, Int64, Float, Double, Date, Time, Timestamp, Boolean, Varying, Fixed, Boxed };

    const db::RowLayout& m_layout;
    int m_column;
    const db::ColumnInfo& m_info;
    const db::Database* m_database;
    Raw m_raw = Raw::Boxed;
    ValueKind m_kind = ValueKind::Text;
    int m_scale = 0;
    bool m_wide = false;
};

} // namespace cube
