/*
 * Wraps an executed statement as a forward-only row source: next() fetches a row, and value() or
 * fillCsvValue() then reads that row's columns. The statement is held by reference, so it must
 * outlive the cursor.
 */
#include "admintool/transfer/statement_cursor.h"

#include "platform/db/statement.h"

namespace wyn {

QList<ExportColumn> StatementCursor::columnsOf(const db::Statement& statement)
{
    QList<ExportColumn> columns;
    for (int index = 0; index < statement.columnCount(); ++index) {
        const db::ColumnInfo& info = statement.column(index);
        columns.append({info.displayName(), info.isBlob(), info.isText()});
    }
    return columns;
}

QList<ExportColumn> StatementCursor::columns() const
{
    return columnsOf(m_statement);
}

bool StatementCursor::next()
{
    return m_statement.fetch();
}

QVariant StatementCursor::value(int column) const
{
    return m_statement.value(column);
}

void StatementCursor::fillCsvValue(int column, const ExportColumn&, const CsvOptions& options,
                                   const LocaleFormat& locale, text::CsvFileWriter::Value& value)
{
    // Only the first call's options and locale count; an export with other options needs a new
    // cursor.
    if (!m_csvText)
        m_csvText = std::make_unique<CsvRowText>(m_statement, options, locale);
    m_csvText->fill(column, value);
}

} // namespace wyn
