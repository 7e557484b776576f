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
  void Modified() { modified_ = true; }
  bool IsModified() const { return modified_; }
  void ClearModified() { modified_ = false; }
  // Redraws and reloads the editor after an edit, otherwise cancels the dataset's changes.
  void Reset();
  bool DefaultFields() const;
  int FieldCount() const { return map_.size(); }
  bool SparseMap() const { return sparseMap_; }
  void SetSparseMap(bool sparse) { sparseMap_ = sparse; }
  int MappedIndex(int index) const { return index >= 0 && index < map_.size() ? map_[index] : -1; }
  int MapCapacity() const { return capacity_; }
  bool InUpdateData() const { return inUpdateData_; }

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
  TCustomMDBGrid* grid_;
  QVector<int> map_;
  int capacity_ = 0;
  bool sparseMap_ = false;
  bool modified_ = false;
  bool inUpdateData_ = false;
};
