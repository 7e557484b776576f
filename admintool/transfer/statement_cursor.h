#pragma once
// The rows of an executed SELECT, read once from its cursor, for the exports
// that stream (CSV, raw, XML).

#include "admintool/transfer/csv_row_text.h"
#include "admintool/transfer/export_cursor.h"

#include <memory>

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
    void fillCsvValue(int column, const ExportColumn& info, const CsvOptions& options, const LocaleFormat& locale,
                      text::CsvFileWriter::Value& value) override;

    static QList<ExportColumn> columnsOf(const db::Statement& statement);

private:
    db::Statement& m_statement;
    // Made on the first CSV value: every call of one export gives the same options.
    std::unique_ptr<CsvRowText> m_csvText;
};

} // namespace wyn
