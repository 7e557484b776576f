#pragma once
// The data page's grid model over its data set: one row per row held, rows
// fetched on demand as the view scrolls near the last one, record numbers
// as row titles, the column backgrounds of key and required columns, the
// sort markers in the titles, and typed text cut to the column's size.

#include <QAbstractTableModel>
#include <QColor>
#include <QSet>

#include <functional>
#include <memory>

namespace wyn {

class TTableData;

class TTableDataModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kFetchRows = 1000;
    static const QColor kPrimaryKeyColour;
    static const QColor kRequiredColour;

    explicit TTableDataModel(TTableData& dataSet, QObject* parent = nullptr);

    // Whether rows may be fetched now; null: always.
    std::function<bool()> fetchAllowed;
    ~TTableDataModel() override;

    void setPrimaryKeys(const QStringList& names);
    void setRequired(const QStringList& names);
    // By field name: 1 ascending, -1 descending.
    void setSortMarkers(const QHash<QString, int>& markers);
    // BLOB cells show their text instead of (BLOB) / (MEMO).
    void setExtendBlob(bool extend) { m_extendBlob = extend; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Follows the data set after a change the link did not tell.
    void reload();

private:
    class Link;
    void rowsChanged();
    // The background of each column, from the key and required names.
    void fillBackgrounds();

    TTableData& m_dataSet;
    std::unique_ptr<Link> m_link;
    int m_rows = 0;
    int m_columns = 0;
    bool m_extendBlob = false;
    QSet<QString> m_primaryKeys;
    QSet<QString> m_required;
    QHash<QString, int> m_markers;
    QList<QVariant> m_backgrounds;
};

} // namespace wyn
