#include "grid/RecordmarkList.h"

#include "grid/CustomMDBGrid.h"
#include "grid/InvalidGridOperation.h"
#include "platform/db/dataset.h"

TRecordmarkList::TRecordmarkList(TCustomMDBGrid* grid) : grid_(grid) {}

db::Bookmark TRecordmarkList::CurrentRow() const {
  if (!linkActive_ || !grid_->DataSet())
    throw EInvalidGridOperation(EInvalidGridOperation::DataSetClosedMessage());
  return grid_->DataSet()->bookmark();
}

bool TRecordmarkList::Find(const db::Bookmark& item, int& index) const {
  if (cacheIndex_ >= 0 && item == cacheItem_) {
    index = cacheIndex_;
    return cacheFound_;
  }
  db::DataSet* set = grid_->DataSet();
  int low = 0;
  int high = list_.size() - 1;
  bool found = false;
  while (low <= high && set) {
    const int middle = (low + high) / 2;
    const int order = set->compareBookmarks(list_[middle], item);
    if (order < 0) {
      low = middle + 1;
    } else {
      high = middle - 1;
      if (order == 0) {
        found = true;
        low = middle;
      }
    }
  }
  index = low;
  cacheItem_ = item;
  cacheIndex_ = index;
  cacheFound_ = found;
  return found;
}

int TRecordmarkList::IndexOf(const db::Bookmark& item) const {
  int index = -1;
  return Find(item, index) ? index : -1;
}

bool TRecordmarkList::RowSelected(const db::Bookmark& bookmark) const {
  if (list_.isEmpty() || bookmark.isNull())
    return false;
  int index = -1;
  return Find(bookmark, index);
}

bool TRecordmarkList::CurrentRowSelected() const {
  if (!linkActive_ || list_.isEmpty())
    return false;
  return RowSelected(CurrentRow());
}

void TRecordmarkList::SetCurrentRowSelected(bool selected) {
  const db::Bookmark current = CurrentRow();
  if (current.isNull())
    return;
  int index = -1;
  if (Find(current, index) == selected)
    return;
  if (selected)
    list_.insert(index, current);
  else
    list_.removeAt(index);
  Changed();
  grid_->InvalidateCurrentRow();
}

void TRecordmarkList::Clear() {
  if (list_.isEmpty())
    return;
  list_.clear();
  Changed();
  grid_->invalidateGrid();
}

void TRecordmarkList::Delete() {
  db::DataSet* set = grid_->DataSet();
  if (!set)
    return;
  set->disableControls();
  try {
    for (int i = list_.size() - 1; i >= 0; --i) {
      if (set->gotoBookmark(list_[i]))
        set->remove();
      list_.removeAt(i);
      Changed();
    }
  } catch (...) {
    set->enableControls();
    throw;
  }
  set->enableControls();
}

bool TRecordmarkList::Refresh() {
  db::DataSet* set = grid_->DataSet();
  if (!set)
    return false;
  bool dropped = false;
  set->checkBrowseMode();
  const db::Bookmark current = set->bookmark();
  set->disableControls();
  try {
    for (int i = list_.size() - 1; i >= 0; --i)
      if (!set->bookmarkValid(list_[i])) {
        list_.removeAt(i);
        dropped = true;
      }
    if (!current.isNull())
      set->gotoBookmark(current);
  } catch (...) {
    set->enableControls();
    throw;
  }
  set->enableControls();
  Changed();
  if (dropped)
    grid_->invalidateGrid();
  return dropped;
}

void TRecordmarkList::LinkActive(bool active) {
  Clear();
  linkActive_ = active;
}
