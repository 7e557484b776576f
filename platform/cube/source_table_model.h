#pragma once
// The cube's source rows as a plain table: the fields' captions as headers and
// the values in their display formats. With a row list it shows only those
// rows (what a drill-through found).

#include <QAbstractTableModel>
#include <vector>

namespace cube {

class CubeData;

class SourceTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SourceTableModel(CubeData& data, QObject* parent = nullptr);

    // The source fields only (no derived date parts), in the order of the data.
    void setRows(const std::vector<int>& rows);
    void showAllRows();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void readColumns();
    int sourceRow(int row) const { return m_allRows ? row : m_rows[size_t(row)]; }

    CubeData& m_data;
    std::vector<int> m_columns;
    std::vector<int> m_rows;
    bool m_allRows = true;
};

} // namespace cube
