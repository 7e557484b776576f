/*
 * Presents the source rows of a CubeData to table views through two index lists. m_columns maps a
 * view column to a field number and leaves out derived date parts; m_rows maps a view row to a
 * source row while m_allRows is false. No value is copied here: data() reads the cube on each
 * request, so a reload has to reset the model and rebuild the columns.
 */
#include "platform/cube/source_table_model.h"

#include "platform/cube/cube_data.h"

namespace cube {

SourceTableModel::SourceTableModel(CubeData& data, QObject* parent) : QAbstractTableModel(parent), m_data(data)
{
    readColumns();
    // Row numbers kept from before a reload may point at other rows or past the end, which is why
    // the subset is dropped and every row is shown again.
    connect(&m_data, &CubeData::reloaded, this, [this] {
        beginResetModel();
        readColumns();
        m_rows.clear();
        m_allRows = true;
        endResetModel();
    });
}

void SourceTableModel::readColumns()
{
    m_columns.clear();
    for (int field = 0; field < m_data.fieldCount(); ++field) {
        if (m_data.field(field).part == DatePart::None)
            m_columns.push_back(field);
    }
}

void SourceTableModel::setRows(const std::vector<int>& rows)
{
    // An empty list, or one with only rows out of range, shows no rows at all, because m_allRows
    // becomes false either way.
    beginResetModel();
    m_rows.clear();
    for (int row : rows) {
        if (row >= 0 && row < m_data.rowCount())
            m_rows.push_back(row);
    }
    m_allRows = false;
    endResetModel();
}

void SourceTableModel::showAllRows()
{
    beginResetModel();
    m_rows.clear();
    m_allRows = true;
    endResetModel();
}

int SourceTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table has no child rows, so any valid parent counts zero.
    if (parent.isValid())
        return 0;
    return m_allRows ? m_data.rowCount() : int(m_rows.size());
}

int SourceTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant SourceTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const int field = m_columns[size_t(index.column())];
    const int row = sourceRow(index.row());
    switch (role) {
    case Qt::DisplayRole: {
        // A null value in the table is blank; "(vide)" names it in the headers of a slice.
        if (m_data.isNull(field, row))
            return QString();
        return m_data.displayText(field, row);
    }
    case Qt::EditRole: return m_data.value(field, row);
    case Qt::TextAlignmentRole:
        // An empty variant leaves the alignment of other fields to the view.
        return m_data.field(field).isNumeric() ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    default: return {};
    }
}

QVariant SourceTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= columnCount())
        return {};
    return m_data.field(m_columns[size_t(section)]).caption;
}

} // namespace cube
