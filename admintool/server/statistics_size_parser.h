#pragma once
// Reads the data pages part of the server's statistics report, one line at a
// time as the report arrives: a row per table with its data pages and its
// record count. Firebird 3 writes a table's header as "NAME (id)", the record
// count at the end of its line and the data pages on a line of their own.

#include <QList>
#include <QString>

namespace wyn {

class StatisticsSizeParser {
public:
    struct Row {
        QString table;
        qint64 dataPages = 0;
        qint64 records = 0;
        bool operator==(const Row&) const = default;
    };

    void addLine(const QString& line);
    const QList<Row>& rows() const { return m_rows; }
    // The table whose lines are being read; empty before the first.
    QString currentTable() const { return m_table; }
    bool analyzing() const { return m_analyzing; }

    // The number after marker up to the next comma or the line's end; -1 without one.
    static qint64 numberAfter(const QString& line, const QString& marker);
    static bool isTableHeader(const QString& line);

private:
    bool m_analyzing = false;
    QString m_table;
    qint64 m_records = 0;
    QList<Row> m_rows;
};

} // namespace wyn
