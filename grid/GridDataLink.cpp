#include "grid/GridDataLink.h"

#include "grid/CustomMDBGrid.h"
#include "grid/InvalidGridOperation.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"

TGridDataLink::TGridDataLink(TCustomMDBGrid* grid) : grid_(grid) {}

TGridDataLink::~TGridDataLink() {
  grid_ = nullptr;
  setDataSource(nullptr);
}

bool TGridDataLink::AddMapping(const QString& fieldName) {
  if (map_.size() >= kMaxMapSize)
    throw EInvalidGridOperation(EInvalidGridOperation::TooManyColumnsMessage());
  db::DataSet* set = dataSet();
  db::Field* field = nullptr;
  if (set)
    field = sparseMap_ ? set->findField(fieldName) : set->fieldByName(fieldName);
  if (map_.size() == capacity_) {
    int grown = capacity_ == 0 ? 8 : capacity_ * 2;
    grown = qMin(kMaxMapSize, qMax(grown, int(map_.size()) + 1));
    map_.reserve(grown);
    capacity_ = grown;
  }
  map_ << (field ? field->index() : -1);
  if (field && grid_)
    grid_->WatchField(field);
  return true;
}

void TGridDataLink::ClearMapping() {
  map_.clear();
  map_.squeeze();
  capacity_ = 0;
}

void TGridDataLink::Reset() {
  if (modified_)
    recordChanged(nullptr);
  else if (db::DataSet* set = dataSet(); set && set->isEditing())
    set->cancel();
}

bool TGridDataLink::DefaultFields() const {
  db::DataSet* set = dataSet();
  if (set && set->hasPersistentFields())
    return false;
  if (sparseMap_)
    for (int index : map_)
      if (index < 0)
        return false;
  return true;
}

void TGridDataLink::activeChanged() {
  if (grid_)
    grid_->LinkActive(active());
}

void TGridDataLink::editingChanged() {
  if (grid_)
    grid_->EditingChanged();
}

void TGridDataLink::dataSetChanged() {
  if (grid_)
    grid_->DataChanged();
  modified_ = false;
}

void TGridDataLink::dataSetScrolled(int distance) {
  if (grid_)
    grid_->Scroll(distance);
}

void TGridDataLink::layoutChanged() {
  if (!grid_)
    return;
  grid_->SetLayoutFromDataSet(true);
  try {
    grid_->LayoutChanged();
  } catch (...) {
    grid_->SetLayoutFromDataSet(false);
    throw;
  }
  grid_->SetLayoutFromDataSet(false);
  db::DataLink::layoutChanged();
}

void TGridDataLink::recordChanged(db::Field* field) {
  if (grid_)
    grid_->RecordChanged(field);
  modified_ = false;
}

void TGridDataLink::updateData() {
  inUpdateData_ = true;
  try {
    if (modified_ && grid_)
      grid_->UpdateData();
  } catch (...) {
    inUpdateData_ = false;
    throw;
  }
  modified_ = false;
  inUpdateData_ = false;
}

void TGridDataLink::focusControl(db::Field*& field) {
  if (grid_)
    grid_->FocusField(field);
}
