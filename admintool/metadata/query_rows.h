#pragma once
// The rows a catalogue query read, with its column names, so that the list
// shapes and detail lines can be built after the statement is closed.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <vector>

namespace wyn {

struct QueryRows {
    QStringList columnNames; // alias, else field name, as the server describes them
    std::vector<QVariantList> rows;

    int columnCount() const { return int(columnNames.size()); }
    bool empty() const { return rows.empty(); }
    // First column of that name, without case; -1 when none.
    int columnIndex(const QString& name) const;
    // Trimmed text of a cell; empty for NULL or a missing column.
    QString text(size_t row, int column) const;
    QString text(size_t row, const QString& column) const { return text(row, columnIndex(column)); }
    // Integer of a cell; 0 for NULL or a missing column.
    qint64 number(size_t row, int column) const;
    qint64 number(size_t row, const QString& column) const { return number(row, columnIndex(column)); }
    bool isNull(size_t row, int column) const;
};

} // namespace wyn
