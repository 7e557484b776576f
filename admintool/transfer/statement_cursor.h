#pragma once
// The rows of an executed SELECT, read once from its cursor, for the exports
// that stream (CSV, raw, XML).

#include "admintool/transfer/export_cursor.h"

namespace db {
class Statement;
}

namespace wyn {

class StatementCursor : public ExportCursor {
public:
    explicit StatementCursor(db::Statement& statement) : m_statement(statement) {}

    QList<ExportColumn> columns() const override;
    bool next() override;
    QVariant value(int column) const override;

    static QList<ExportColumn> columnsOf(const db::Statement& statement);

private:
    db::Statement& m_statement;
};

} // namespace wyn
