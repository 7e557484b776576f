#pragma once
// The grid's link to its data source: passes the data events on to the grid
// and keeps the field map, the dataset field index shown by each column (-1
// for a column whose field does not exist).

#include "platform/db/datalink.h"
#include "platform/db/datasource.h"

#include <QVector>

class TCustomMDBGrid;

class TGridDataLink : public db::DataLink {
public:
    explicit TGridDataLink(TCustomMDBGrid* grid);
    ~TGridDataLink() override;

    static constexpr int kMaxMapSize = 268435455;

    // Adds the field of that name to the map; in a sparse map a missing field is -1.
    bool AddMapping(const QString& fieldName);
    void ClearMapping();
    void Modified() { m_modified = true; }
    bool IsModified() const { return m_modified; }
    void ClearModified() { m_modified = false; }
    // Redraws and reloads the editor after an edit, otherwise cancels the dataset's changes.
    void Reset();
    bool DefaultFields() const;
    int FieldCount() const { return m_map.size(); }
    bool SparseMap() const { return m_sparseMap; }
    void SetSparseMap(bool sparse) { m_sparseMap = sparse; }
    int MappedIndex(int index) const { return index >= 0 && index < m_map.size() ? m_map[index] : -1; }
    int MapCapacity() const { return m_capacity; }
    bool InUpdateData() const { return m_inUpdateData; }

protected:
    void activeChanged() override;
    void editingChanged() override;
    void dataSetChanged() override;
    void dataSetScrolled(int distance) override;
    void layoutChanged() override;
    void recordChanged(db::Field* field) override;
    void updateData() override;
    void focusControl(db::Field*& field) override;

private:
    TCustomMDBGrid* m_grid;
    QVector<int> m_map;
    int m_capacity = 0;
    bool m_sparseMap = false;
    bool m_modified = false;
    bool m_inUpdateData = false;
};
