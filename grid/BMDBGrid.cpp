#include "grid/BMDBGrid.h"

#include "grid/ColumnCheckbox.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "platform/db/datasource.h"

#include <QKeyEvent>
#include <QWheelEvent>

TBMDBGrid::TBMDBGrid(QWidget* parent) : TMDBGrid(parent) { rememberedOptions_ = Options(); }

void TBMDBGrid::SetRowColored(int period) {
  rowColored_ = period;
  invalidateGrid();
}

void TBMDBGrid::SetRowColor1(const QColor& color) {
  rowColor1_ = color;
  invalidateGrid();
}

void TBMDBGrid::SetRowColor2(const QColor& color) {
  rowColor2_ = color;
  invalidateGrid();
}

void TBMDBGrid::SetRowColorForce(bool on) {
  rowColorForce_ = on;
  invalidateGrid();
}

bool TBMDBGrid::IsCheckboxColumn(TDBGColumn* column) const { return column && column->Checkbox()->Active(); }

void TBMDBGrid::GetCellParams(TDBGColumn* Column, TCellFont& AFont, QColor& Background, DrawState State) {
  TMDBGrid::GetCellParams(Column, AFont, Background, State);
  if ((State & Selected) || rowColored_ == 0 || !Column)
    return;
  if (Background == palette().color(QPalette::Highlight))
    return;  // a multiply selected record keeps its highlight
  if (!rowColorForce_ && Column->Color() != palette().color(QPalette::Base))
    return;
  const int recordNumber = DrawingRecNo();
  Background = recordNumber % rowColored_ == 0 ? rowColor1_ : rowColor2_;
}

void TBMDBGrid::ShowPickList(TDBGColumn* column) {
  if (!column || column->ReadOnly() || !autoPickList_)
    return;
  db::Field* field = column->Field();
  if (column->PickListCount() == 0 && !(field && field->isLookup()))
    return;
  ShowEditorList();
}

void TBMDBGrid::ToggleCurrentField() {
  TDBGColumn* column = CurrentColumn();
  db::Field* field = column ? column->Field() : nullptr;
  if (!field)
    return;
  const TColumnCheckbox& box = *column->Checkbox();
  field->setValue(box.IsChecked(field->value()) ? box.ValueFalse() : box.ValueTrue());
}

void TBMDBGrid::CellClick(TDBGColumn* Column) {
  TMDBGrid::CellClick(Column);
  if (autoReassignFocus_ && !hasFocus() && !doubleClicked_) {
    setEnabled(false);
    setEnabled(true);
    setFocus(Qt::MouseFocusReason);
  } else if (doubleClicked_ && !hasFocus()) {
    doubleClicked_ = false;
  }
  if (!Column || Column->ReadOnly())
    return;
  ShowPickList(Column);
  if (IsCheckboxColumn(CurrentColumn()) && DataSet()) {
    if (!DataSet()->isEditing())
      DataSet()->edit();
    ToggleCurrentField();
  }
}

void TBMDBGrid::KeyDown(QKeyEvent* event) {
  TMDBGrid::KeyDown(event);
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  db::DataSource* source = DataSource();
  if (!source || !LinkIsActive())
    return;
  if (enter && autoPickListKey_ && source->state() != db::DataSetState::Inactive)
    ShowPickList(CurrentColumn());
  TDBGColumn* column = CurrentColumn();
  if ((enter || event->key() == Qt::Key_Space) && checkOnKeyPress_ && IsCheckboxColumn(column) && !column->ReadOnly()) {
    if (source->state() != db::DataSetState::Edit && source->state() != db::DataSetState::Insert)
      source->edit();
    ToggleCurrentField();
  }
}

void TBMDBGrid::ColEnter() {
  TMDBGrid::ColEnter();
  if (IsCheckboxColumn(CurrentColumn()) && Options().contains(dgEditing)) {
    rememberedOptions_ = Options();
    editingSwitchedOff_ = true;
    SetOptions(Options() - dgEditing);
  }
}

void TBMDBGrid::ColExit() {
  TMDBGrid::ColExit();
  if (editingSwitchedOff_) {
    editingSwitchedOff_ = false;
    SetOptions(rememberedOptions_);
  }
}

void TBMDBGrid::DblClick() {
  TMDBGrid::DblClick();
  doubleClicked_ = true;
}

void TBMDBGrid::DrawColumnCell(const QRect& Rect, int DataCol, TDBGColumn* Column, DrawState State) {
  TMDBGrid::DrawColumnCell(Rect, DataCol, Column, State);
  if (allTitlesButton_ && Column && !Column->Title()->TitleButton())
    Column->Title()->setTitleButton(true);
}

void TBMDBGrid::focusInEvent(QFocusEvent* event) {
  TMDBGrid::focusInEvent(event);
  viewport()->repaint();
}

void TBMDBGrid::wheelEvent(QWheelEvent* event) {
  db::DataSet* set = DataSet();
  if (!set || !set->active()) {
    event->ignore();
    return;
  }
  wheelRemainder_ += event->angleDelta().y();
  while (wheelRemainder_ >= 120) {
    wheelRemainder_ -= 120;
    set->prior();
  }
  while (wheelRemainder_ <= -120) {
    wheelRemainder_ += 120;
    set->next();
  }
  event->accept();
}
