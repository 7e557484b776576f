#include "grid/DBGGridColumns.h"

#include "grid/ColumnsWrapper.h"
#include "grid/CustomMDBGrid.h"
#include "grid/DBGColumn.h"
#include "grid/PassthroughColumn.h"
#include "platform/db/dataset.h"

#include <QFile>
#include <stdexcept>

TDBGGridColumns::TDBGGridColumns(TCustomMDBGrid* grid, ColumnFactory factory) : grid_(grid), factory_(std::move(factory)) {
  if (!factory_)
    factory_ = [](TDBGGridColumns* owner) { return std::make_unique<TDBGColumn>(owner); };
}

TDBGGridColumns::~TDBGGridColumns() {
  grid_ = nullptr;
  columns_.clear();
}

TDBGColumn* TDBGGridColumns::Items(int index) const {
  return index >= 0 && index < Count() ? columns_[size_t(index)].get() : nullptr;
}

int TDBGGridColumns::IndexOf(const TDBGColumn* column) const {
  for (int i = 0; i < Count(); ++i)
    if (columns_[size_t(i)].get() == column)
      return i;
  return -1;
}

TDBGColumn* TDBGGridColumns::Adopt(std::unique_ptr<TDBGColumn> column) {
  column->Initialize();
  columns_.push_back(std::move(column));
  TDBGColumn* added = columns_.back().get();
  added->setReferenceWidth(added->Width());
  Update(nullptr);
  return added;
}

TDBGColumn* TDBGGridColumns::Add() {
  if (grid_)
    grid_->BeginLayout();
  TDBGColumn* added = nullptr;
  try {
    added = Adopt(factory_(this));
  } catch (...) {
    if (grid_)
      grid_->EndLayout();
    throw;
  }
  if (grid_)
    grid_->EndLayout();
  return added;
}

TDBGColumn* TDBGGridColumns::AddPassthrough() { return Adopt(std::make_unique<TPassthroughColumn>(this)); }

void TDBGGridColumns::Insert(int index, std::unique_ptr<TDBGColumn> column) {
  column->Initialize();
  index = qBound(0, index, Count());
  columns_.insert(columns_.begin() + index, std::move(column));
  Update(nullptr);
}

void TDBGGridColumns::Delete(int index) {
  if (index < 0 || index >= Count())
    return;
  columns_.erase(columns_.begin() + index);
  Update(nullptr);
}

void TDBGGridColumns::Move(int from, int to) {
  if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to)
    return;
  auto column = std::move(columns_[size_t(from)]);
  columns_.erase(columns_.begin() + from);
  columns_.insert(columns_.begin() + to, std::move(column));
  Update(nullptr);
}

void TDBGGridColumns::Clear() {
  if (columns_.empty())
    return;
  BeginUpdate();
  columns_.clear();
  changedWhileUpdating_ = true;
  EndUpdate();
}

TDBGridColumnsState TDBGGridColumns::State() const {
  return Count() > 0 && !columns_.front()->IsPassthrough() ? csCustomized : csDefault;
}

void TDBGGridColumns::SetState(TDBGridColumnsState state) {
  if (state == State())
    return;
  if (state == csCustomized)
    RebuildColumns();
  else
    Clear();
}

void TDBGGridColumns::RebuildColumns() {
  db::DataSet* dataSet = grid_ ? grid_->DataSet() : nullptr;
  if (!dataSet) {
    Clear();
    return;
  }
  grid_->BeginLayout();
  try {
    Clear();
    for (db::Field* field : dataSet->fields()) {
      std::unique_ptr<TDBGColumn> column = factory_(this);
      TDBGColumn* added = Adopt(std::move(column));
      added->setFieldName(field->fieldName());
    }
  } catch (...) {
    grid_->EndLayout();
    throw;
  }
  grid_->EndLayout();
}

void TDBGGridColumns::RestoreDefaults() {
  BeginUpdate();
  for (auto& column : columns_)
    column->RestoreDefaults();
  EndUpdate();
}

void TDBGGridColumns::Assign(const TDBGGridColumns& source) {
  if (&source == this)
    return;
  BeginUpdate();
  try {
    columns_.clear();
    for (const auto& from : source.columns_) {
      std::unique_ptr<TDBGColumn> column =
          from->IsPassthrough() ? std::make_unique<TPassthroughColumn>(this) : factory_(this);
      column->Initialize();
      columns_.push_back(std::move(column));
      columns_.back()->Assign(*from);
    }
    changedWhileUpdating_ = true;
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TDBGGridColumns::SaveToStream(QIODevice& stream) const { TColumnsWrapper::Write(*this, stream); }

void TDBGGridColumns::LoadFromStream(QIODevice& stream) {
  TDBGGridColumns fresh(nullptr, factory_);
  TColumnsWrapper::Read(fresh, stream);
  Assign(fresh);
}

void TDBGGridColumns::SaveToFile(const QString& fileName) const {
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw std::runtime_error(("Cannot create file " + fileName + ": " + file.errorString()).toStdString());
  SaveToStream(file);
}

void TDBGGridColumns::LoadFromFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error(("Cannot open file " + fileName + ": " + file.errorString()).toStdString());
  LoadFromStream(file);
}

void TDBGGridColumns::BeginUpdate() { ++updateCount_; }

void TDBGGridColumns::EndUpdate() {
  if (updateCount_ == 0)
    return;
  if (--updateCount_ == 0 && changedWhileUpdating_) {
    changedWhileUpdating_ = false;
    Update(nullptr);
  }
}

void TDBGGridColumns::Update(TDBGColumn* column) {
  if (!grid_ || grid_->IsLoading())
    return;
  if (updateCount_ > 0) {
    changedWhileUpdating_ = true;
    return;
  }
  if (column)
    grid_->ColumnChanged(column);
  else
    grid_->LayoutChanged();
}
