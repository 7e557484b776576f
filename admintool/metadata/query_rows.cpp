/*
 * Reads cells of a stored result leniently: a bad row or column counts as NULL instead of failing.
 */
#include "admintool/metadata/query_rows.h"

namespace wyn {

int QueryRows::columnIndex(const QString& name) const
{
    for (int i = 0; i < columnNames.size(); ++i)
        if (columnNames.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool QueryRows::isNull(size_t row, int column) const
{
    // Covers the -1 of columnIndex and a row shorter than the column names; text() and number()
    // rely on this before they index.
    if (row >= rows.size() || column < 0 || column >= rows[row].size())
        return true;
    return rows[row].at(column).isNull();
}

QString QueryRows::text(size_t row, int column) const
{
    if (isNull(row, column))
        return {};
    return rows[row].at(column).toString().trimmed();
}

qint64 QueryRows::number(size_t row, int column) const
{
    if (isNull(row, column))
        return 0;
    // Text that is no integer also gives 0.
    return rows[row].at(column).toLongLong();
}

} // namespace wyn
