/*
 * Fetches the rows of a statement and writes them as text to the result buffer. ListResult drives
 * it: it resets the outcome, measures the columns, writes a header in the line layout, then
 * fetches, formats and appends row by row. The footer follows when the rows run out, a fetch fails
 * with a database error or a stop is requested. computeWidths must run first, because the header,
 * the cells and the footer all rely on the widths, names and numeric flags it fills. Errors gather
 * in m_errors along the way and are printed last in the line layout.
 */
#include "admintool/sql/result_lister.h"

#include "admintool/common/message_format.h"
#include "admintool/common/message_table.h"
#include "admintool/sql/column_type_text.h"
#include "admintool/sql/column_value_text.h"
#include "admintool/sql/result_buffer.h"
#include "platform/db/database_error.h"
#include "platform/db/statement.h"

#include <ibase.h>

namespace wyn {

namespace {

constexpr int kProgressRows = 1000;
constexpr int kExtendedBlobWidth = 128;

// The pair is replaced first so that "\r\n" becomes one blank and not two.
QString oneLine(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
}

// A count of zero or less adds nothing, so a value wider than its column is written whole and
// pushes the rest of the row to the right.
void appendBlanks(QString& line, qsizetype count)
{
    for (qsizetype index = 0; index < count; ++index)
        line += u' ';
}

} // namespace

// The settings and the stop flag are held by reference and must outlive the lister; the locale is
// copied.
TResultLister::TResultLister(db::Statement& statement, TResultBuffer& buffer, const TSettings& settings,
                             const LocaleFormat& locale, const std::atomic_bool& stopRequested, int sqlDialect)
    : m_statement(statement),
      m_buffer(buffer),
      m_settings(settings),
      m_locale(locale),
      m_stopRequested(stopRequested),
      m_dialect(sqlDialect),
      m_lineLayout(settings.FormatType == TFormatType::ftLine)
{}

void TResultLister::computeWidths()
{
    const int count = m_statement.columnCount();
    m_widths.assign(size_t(count), 0);
    m_numeric.assign(size_t(count), false);
    m_totals.assign(size_t(count), 0.0);
    m_names.clear();
    for (int index = 0; index < count; ++index) {
        const db::ColumnInfo& column = m_statement.column(index);
        m_names.append(column.displayName());
        m_numeric[size_t(index)] = ColumnTypeText::isNumeric(column.sqlType);
        // The rules below run in order and later ones win: an SQL_LONG of length 4 starts at 5, is
        // raised to 6 and then set to 12.
        int width = int(column.length) + 1;
        // Such a length comes out as width 0 above and would otherwise get the minimum of 6.
        if (column.length == unsigned(-1))
            width = 50;
        if (width < 6)
            width = 6;
        if (column.sqlType == SQL_LONG || column.sqlType == SQL_QUAD || column.sqlType == SQL_INT64)
            width = 12;
        if (column.sqlType == SQL_BLOB && m_settings.ExtendBLOB)
            width = kExtendedBlobWidth;
        if (width > 255 || width < 1)
            width = 255;
        if (column.sqlType == SQL_DOUBLE || column.sqlType == SQL_FLOAT || column.sqlType == SQL_D_FLOAT)
            width = 25;
        else if (column.sqlType == SQL_TIMESTAMP || column.sqlType == SQL_TYPE_TIME)
            width = 22;
        else if (column.sqlType == SQL_TYPE_DATE)
            width = 14;
        // Headings are measured after the limit of 255, so a long name can still widen a column;
        // an SQL_LONG with a 15-character name ends at 15, not 12. writeHeader relies on this to
        // keep its lines equally long.
        width = qMax(width, int(column.displayName().size()));
        width = qMax(width, int(ColumnTypeText::text(column, m_dialect).size()));
        m_widths[size_t(index)] = width;
    }
}

// Both branches fill width + 2 characters. At width 12, "42" in a numeric column is 10 blanks, the
// value and 2 blanks; "abc" in a text column is the value and 11 blanks.
void TResultLister::appendCell(QString& line, int column, QStringView value) const
{
    const int width = m_widths[size_t(column)];
    if (m_numeric[size_t(column)]) {
        appendBlanks(line, width - value.size());
        line += value;
        line += QLatin1String("  ");
    } else {
        line += value;
        appendBlanks(line, width + 2 - value.size());
    }
}

void TResultLister::writeHeader()
{
    QString names;
    QString types;
    for (int index = 0; index < int(m_widths.size()); ++index) {
        appendCell(names, index, m_names[index]);
        appendCell(types, index, ColumnTypeText::text(m_statement.column(index), m_dialect));
    }
    m_headerLength = names.size();
    m_buffer.appendLine(names);
    m_buffer.appendLine(types);
    m_buffer.appendLine(QString(m_headerLength, u'-'));
}

// Failures are caught value by value, so one unreadable value does not cost the rest of the row.
// The caller must pass an empty line, as text is only appended.
bool TResultLister::rowText(const ColumnValueText& values, const char* row, QString& line)
{
    bool valid = true;
    QString value;
    for (int index = 0; index < int(m_widths.size()); ++index) {
        value.clear();
        const db::ColumnInfo& column = m_statement.column(index);
        try {
            if (values.isNull(row, index)) {
                value = QStringLiteral("(null)");
            } else {
                // Totals grow while rows are read, so they include rows that OnlyErrors keeps out
                // of the listing. Nulls add nothing.
                if (m_lineLayout && m_numeric[size_t(index)])
                    m_totals[size_t(index)] += values.number(row, index);
                values.append(value, row, index);
                // Only the line layout cuts a blob to its column; the column layout shows it in
                // full.
                if (m_lineLayout && column.sqlType == SQL_BLOB)
                    value.truncate(m_widths[size_t(index)]);
            }
        } catch (const std::exception& failure) {
            const QString message = failure.what();
            // In a cell the mark is cut to fit, at width 12 to "(INVALID DAT", and the reason
            // appears only among the data errors. The column layout has room for the reason in
            // place.
            value = m_lineLayout ? QStringLiteral("(INVALID DATA)").left(m_widths[size_t(index)])
                                 : QStringLiteral("(INVALID DATA): ") + message;
            // The number in brackets is the count of rows listed so far, so the first listed row
            // is 0. A row with a failed value is always listed, which keeps the number true under
            // OnlyErrors.
            m_errors.append(
                QStringLiteral("%1[%2]: %3").arg(m_names[index]).arg(m_outcome.listed).arg(oneLine(message)));
            valid = false;
        }
        if (m_lineLayout) {
            appendCell(line, index, value);
        } else {
            line += m_names[index];
            line += QLatin1String(": ");
            line += value;
            line += QLatin1String("\r\n");
        }
    }
    return valid;
}

TResultLister::Outcome TResultLister::ListResult()
{
    m_outcome = Outcome();
    m_errors.clear();
    computeWidths();
    if (m_lineLayout)
        writeHeader();
    const ColumnValueText values(m_statement.rowLayout(), m_locale);
    QString line;
    while (true) {
        bool hasRow = false;
        try {
            hasRow = m_statement.fetch();
        } catch (const db::DatabaseError& failure) {
            // A stop also cancels the running statement, which can make the fetch itself fail;
            // with the flag set, the failure counts as a cancel and not as an error.
            if (m_stopRequested.load()) {
                m_outcome.cancelled = true;
                m_buffer.appendLine(lc("lc_Cancel"));
                break;
            }
            m_outcome.fetchFailed = true;
            // A failed fetch belongs to no column, so the entry borrows the first column's name,
            // or an empty one if there are no columns.
            m_outcome.fetchError = QStringLiteral("%1[%2]: %3")
                                       .arg(m_names.value(0))
                                       .arg(m_outcome.listed)
                                       .arg(oneLine(failure.message()));
            m_errors.append(m_outcome.fetchError);
            break;
        }
        if (!hasRow)
            break;
        line.clear();
        const bool valid = rowText(values, m_statement.rowBuffer(), line);
        if (!m_settings.OnlyErrors || !valid) {
            if (m_lineLayout) {
                m_buffer.appendLine(line);
            } else {
                line.chop(2); // the last value's line break; the row's empty line follows
                m_buffer.appendLine(line);
                m_buffer.appendLine(QString());
            }
            ++m_outcome.listed;
        }
        ++m_outcome.fetched;
        // Counts fetched rows, so progress still shows when OnlyErrors lists few or none.
        if (m_outcome.fetched % kProgressRows == 0)
            m_buffer.UpdateResult(formatMessage(lc("lc_Fetched"), m_outcome.fetched), TEditorUpdateAction::euaStatus);
        // Tested after the row is written, so a row already fetched is not lost.
        if (m_stopRequested.load()) {
            m_outcome.cancelled = true;
            m_buffer.appendLine(lc("lc_Cancel"));
            break;
        }
    }
    writeFooter();
    return m_outcome;
}

void TResultLister::writeFooter()
{
    if (m_lineLayout) {
        m_buffer.appendLine(QString(m_headerLength, u'-'));
        QString totals;
        for (int index = 0; index < int(m_widths.size()); ++index) {
            if (m_numeric[size_t(index)]) {
                // Fifteen significant digits hide rounding noise: 0.1 + 0.2 is shown as 0.3. The
                // number is formatted with a point, which is then swapped for the locale's
                // separator.
                QString text = QString::number(m_totals[size_t(index)], 'g', 15);
                if (m_locale.decimalSeparator != u'.')
                    text.replace(u'.', m_locale.decimalSeparator);
                appendCell(totals, index, text);
            } else {
                // The dash and width + 1 blanks take the same width + 2 characters as a cell, so
                // later totals stay under their columns.
                totals += u'-';
                appendBlanks(totals, m_widths[size_t(index)] + 1);
            }
        }
        m_buffer.appendLine(totals);
    } else if (m_outcome.fetchFailed) {
        // The column layout shows value failures inside the rows only; a
        // failed fetch has no row to stand in, so it gets its own line.
        m_buffer.appendLine(m_outcome.fetchError);
    }
    m_buffer.appendLine(QString());
    // A failed fetch is in this list as well, which is how the line layout reports it.
    if (m_lineLayout && !m_errors.isEmpty()) {
        m_buffer.appendLine(formatMessage(lc("lc_DataErrors"), int(m_errors.size())));
        for (const QString& error : m_errors)
            m_buffer.appendLine(error);
        m_buffer.appendLine(QString());
    }
}

} // namespace wyn
