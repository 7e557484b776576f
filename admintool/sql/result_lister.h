#pragma once
// Writes the rows of a statement that has just run (an open cursor, or the
// one row of a RETURNING or EXECUTE PROCEDURE) into the result buffer: the
// line layout with its three header lines, right-aligned and totalled
// numeric columns and the data errors, or the column layout of "name: value"
// lines. A value that cannot be read is "(INVALID DATA)" and a data error; a
// failure while fetching ends the listing, keeps the rows already listed and
// is reported; a stop request ends it with "Cancelled.".

#include "admintool/common/locale_format.h"
#include "admintool/sql/settings.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <vector>

namespace db {
class Statement;
}

namespace wyn {

class ColumnValueText;
class TResultBuffer;

class TResultLister {
public:
    struct Outcome {
        qint64 fetched = 0; // FCount
        qint64 listed = 0; // FRecCount
        bool cancelled = false;
        bool fetchFailed = false;
        QString fetchError; // the "%s[%d]: %s" entry of a failed fetch
    };

    TResultLister(db::Statement& statement, TResultBuffer& buffer, const TSettings& settings,
                  const LocaleFormat& locale, const std::atomic_bool& stopRequested, int sqlDialect = 3);

    Outcome ListResult();
    const QStringList& dataErrors() const { return m_errors; }

private:
    void computeWidths();
    void writeHeader();
    // False when a value failed.
    bool rowText(const ColumnValueText& values, const char* row, QString& line);
    void writeFooter();
    void appendCell(QString& line, int column, QStringView value) const;

    db::Statement& m_statement;
    TResultBuffer& m_buffer;
    const TSettings& m_settings;
    LocaleFormat m_locale;
    const std::atomic_bool& m_stopRequested;
    int m_dialect;
    bool m_lineLayout;

    std::vector<int> m_widths;
    std::vector<bool> m_numeric;
    std::vector<double> m_totals;
    QStringList m_names;
    qsizetype m_headerLength = 0;
    QStringList m_errors;
    Outcome m_outcome;
};

} // namespace wyn
