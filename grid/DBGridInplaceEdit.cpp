#include "grid/DBGridInplaceEdit.h"

#include "grid/ColumnTitle.h"
#include "grid/CustomMDBGrid.h"
#include "grid/DBGColumn.h"
#include "grid/GridDataLink.h"
#include "grid/PopupListbox.h"
#include "platform/db/dataset.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>

TDBGridInplaceEdit::TDBGridInplaceEdit(TCustomMDBGrid* grid) : ui::InplaceEditor(grid), dbGrid_(grid) {}

TDBGridInplaceEdit::~TDBGridInplaceEdit() = default;

void TDBGridInplaceEdit::SetListClock(TPickListSearch::Clock clock) {
  listClock_ = std::move(clock);
  for (TPopupListbox* list : {pickList_.get(), dataList_.get()})
    if (list)
      list->Search() = TPickListSearch(listClock_);
}

void TDBGridInplaceEdit::SetEditStyle(TEditStyle style) {
  if (style != editStyle_) {
    editStyle_ = style;
    switch (style) {
      case esPickList:
        if (!pickList_)
          pickList_ = std::make_unique<TPopupListbox>(this, listClock_);
        activeList_ = pickList_.get();
        break;
      case esDataList:
        if (!dataList_)
          dataList_ = std::make_unique<TPopupListbox>(this, listClock_);
        activeList_ = dataList_.get();
        break;
      default: activeList_ = nullptr; break;
    }
  }
  TDBGColumn* column = dbGrid_->CurrentColumn();
  setReadOnly(column && column->ReadOnly());
  setButtonWidth(style == esSimple ? 0 : dbGrid_->InplaceButtonWidth());
  update();
}

void TDBGridInplaceEdit::UpdateContents() {
  TDBGColumn* column = dbGrid_->CurrentColumn();
  SetEditStyle(dbGrid_->ColumnEditStyle(column));
  if (!column)
    return;
  TCellFont font(column->Font(), palette().color(QPalette::Text));
  QColor background = column->Color();
  dbGrid_->GetCellParams(column, font, background, ui::CellGrid::Focused);
  setFont(font);
  QPalette colours = palette();
  colours.setColor(QPalette::Base, background);
  colours.setColor(QPalette::Text, font.Color);
  setPalette(colours);
}

bool TDBGridInplaceEdit::isGridKey(const QKeyEvent* event) const {
  if (listVisible_)
    return false;
  return ui::InplaceEditor::isGridKey(event);
}

bool TDBGridInplaceEdit::HandleDropDownKey(QKeyEvent* event) {
  if (editStyle_ != esPickList && editStyle_ != esDataList)
    return false;
  const bool alt = event->modifiers() & Qt::AltModifier;
  if (listVisible_ && !alt && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape)) {
    CloseUp(event->key() != Qt::Key_Escape);
    return true;
  }
  if (alt && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
    if (listVisible_)
      CloseUp(true);
    else
      DropDown();
    return true;
  }
  return false;
}

void TDBGridInplaceEdit::keyPressEvent(QKeyEvent* event) {
  if (HandleDropDownKey(event))
    return;
  const QString typed = event->text();
  const bool printable = !typed.isEmpty() && typed.at(0).unicode() >= 32 && typed.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier);
  TDBGColumn* column = dbGrid_->CurrentColumn();
  if (printable && !listVisible_ && activeList_ && column && column->AutoDropDown())
    DropDown();
  if (listVisible_ && activeList_) {
    activeList_->HandleKey(event);
    if (activeList_ == dataList_.get() && activeList_->currentItem())
      setText(activeList_->currentItem()->text());
    return;
  }
  if (editStyle_ == esEllipsis && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      (event->modifiers() & Qt::ControlModifier)) {
    dbGrid_->EditButtonClick();
    return;
  }
  const bool wholeTextSelected = text().isEmpty() ? cursorPosition() == 0 : selectionStart() == 0 && selectedText() == text();
  if (editStyle_ == esDataList && event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier && wholeTextSelected) {
    ClearLookup();
    return;
  }
  ui::InplaceEditor::keyPressEvent(event);
}

void TDBGridInplaceEdit::ClearLookup() {
  db::Field* field = dbGrid_->SelectedField();
  db::DataSet* set = dbGrid_->DataSet();
  if (!field || !set)
    return;
  db::Field* master = set->findField(db::splitFieldNames(field->keyFields()).value(0));
  if (!master || !master->canModify())
    return;
  set->edit();
  master->clear();
  setText(QString());
  // The lookup text follows the key; nothing typed is left to write back.
  dbGrid_->setEditTextFromList(QString());
  dbGrid_->DataLink().ClearModified();
}

void TDBGridInplaceEdit::paintEvent(QPaintEvent* event) {
  ui::InplaceEditor::paintEvent(event);
  if (editStyle_ == esSimple)
    return;
  QPainter painter(this);
  const QRect button = buttonRect();
  QStyleOptionButton option;
  option.rect = button;
  option.state = QStyle::State_Enabled | (pressed_ ? QStyle::State_Sunken : QStyle::State_Raised);
  option.palette = palette();
  style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
  if (editStyle_ == esEllipsis) {
    const int dot = qBound(1, button.width() / 8, 2);
    const int dotHeight = qBound(1, button.height() / 8, 2);
    const int total = dot * 3 + dot * 4;
    const int x = button.left() + (button.width() - total) / 2 + (pressed_ ? 1 : 0);
    const int y = button.top() + (button.height() - dotHeight) / 2 + (pressed_ ? 1 : 0);
    for (int i = 0; i < 3; ++i)
      painter.fillRect(QRect(x + i * dot * 3, y, dot, dotHeight), Qt::black);
    return;
  }
  QStyleOption arrow;
  arrow.rect = button.adjusted(3, 3, -3, -3);
  arrow.state = QStyle::State_Enabled;
  arrow.palette = palette();
  style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
}

void TDBGridInplaceEdit::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && editStyle_ != esSimple && buttonRect().contains(event->position().toPoint())) {
    if (listVisible_) {
      CloseUp(false);
      return;
    }
    tracking_ = true;
    pressed_ = true;
    update();
    if (activeList_)
      DropDown();
    return;
  }
  ui::InplaceEditor::mousePressEvent(event);
}

void TDBGridInplaceEdit::mouseMoveEvent(QMouseEvent* event) {
  if (tracking_) {
    const bool over = buttonRect().contains(event->position().toPoint());
    if (over != pressed_) {
      pressed_ = over;
      update(buttonRect());
    }
    return;
  }
  ui::InplaceEditor::mouseMoveEvent(event);
}

void TDBGridInplaceEdit::mouseReleaseEvent(QMouseEvent* event) {
  if (tracking_) {
    const bool wasPressed = pressed_;
    tracking_ = false;
    pressed_ = false;
    update(buttonRect());
    if (event->button() == Qt::LeftButton && editStyle_ == esEllipsis && wasPressed)
      dbGrid_->EditButtonClick();
    return;
  }
  ui::InplaceEditor::mouseReleaseEvent(event);
}

void TDBGridInplaceEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  if (editStyle_ != esSimple && buttonRect().contains(event->position().toPoint()))
    return;
  ui::InplaceEditor::mouseDoubleClickEvent(event);
}

void TDBGridInplaceEdit::focusOutEvent(QFocusEvent* event) {
  if (listVisible_)
    CloseUp(false);
  ui::InplaceEditor::focusOutEvent(event);
}

void TDBGridInplaceEdit::FillPickList() {
  TDBGColumn* column = dbGrid_->CurrentColumn();
  pickList_->clear();
  pickList_->setFont(font());
  pickList_->setPalette(palette());
  const QStringList items = column ? column->PickList() : QStringList();
  pickList_->addItems(items);
  for (int i = 0; i < pickList_->count(); ++i)
    pickList_->item(i)->setSizeHint(QSize(0, TPopupListbox::kItemHeight));
  const int rows = column ? column->DropDownRows() : 7;
  const int height = TPickListSearch::listHeight(TPopupListbox::kItemHeight, int(items.size()), rows);
  int listWidth = width();
  const QFontMetrics metrics(font());
  for (const QString& item : items)
    listWidth = qMax(listWidth, metrics.horizontalAdvance(item) + 8);
  pickList_->resize(listWidth, height);
  db::Field* field = dbGrid_->SelectedField();
  pickList_->setCurrentRow(-1);
  if (field && !field->isNull())
    for (int i = 0; i < items.size(); ++i)
      if (items[i] == field->asString())
        pickList_->setCurrentRow(i);
}

void TDBGridInplaceEdit::FillDataList() {
  TDBGColumn* column = dbGrid_->CurrentColumn();
  db::Field* field = dbGrid_->SelectedField();
  dataList_->clear();
  dataList_->Keys.clear();
  dataList_->setFont(font());
  dataList_->setPalette(palette());
  db::DataSet* lookup = field ? field->lookupDataSet() : nullptr;
  db::DataSet* set = dbGrid_->DataSet();
  if (!lookup || !set || !lookup->active())
    return;
  const QString keyName = db::splitFieldNames(field->lookupKeyFields()).value(0);
  db::Field* master = set->fieldByName(db::splitFieldNames(field->keyFields()).value(0));
  const QStringList shown = db::splitFieldNames(column->LookupDisplayFields());
  db::Field* key = lookup->fieldByName(keyName);
  QList<db::Field*> displayFields;
  for (const QString& name : shown)
    displayFields << lookup->fieldByName(name);
  lookup->disableControls();
  const db::Bookmark back = lookup->bookmark();
  int selected = -1;
  try {
    for (lookup->first(); !lookup->eof(); lookup->next()) {
      QStringList texts;
      for (db::Field* display : displayFields)
        texts << display->displayText();
      dataList_->addItem(texts.join("  "));
      dataList_->Keys << key->value();
      if (key->value() == master->value())
        selected = dataList_->count() - 1;
    }
    lookup->gotoBookmark(back);
  } catch (...) {
    lookup->enableControls();
    throw;
  }
  lookup->enableControls();
  const int rows = column->DropDownRows();
  const int height = TPickListSearch::listHeight(TPopupListbox::kItemHeight + 4, dataList_->count(), rows);
  for (int i = 0; i < dataList_->count(); ++i)
    dataList_->item(i)->setSizeHint(QSize(0, TPopupListbox::kItemHeight + 4));
  int listWidth = width();
  if (column->DropDownWidth() == -1) {
    const QFontMetrics metrics(font());
    int computed = 0;
    for (db::Field* display : displayFields)
      computed += display->displayWidth() * metrics.horizontalAdvance('0') + 4;
    listWidth = qMax(width(), computed);
  } else if (column->DropDownWidth() > 0) {
    listWidth = column->DropDownWidth() + 2 * dataList_->frameWidth();
  }
  dataList_->resize(listWidth, height);
  dataList_->setCurrentRow(selected);
}

void TDBGridInplaceEdit::PlaceList() {
  QPoint position = mapToGlobal(QPoint(0, height()));
  const QScreen* screen = this->screen() ? this->screen() : QApplication::primaryScreen();
  const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 4096, 4096);
  if (position.y() + activeList_->height() > available.bottom())
    position.setY(mapToGlobal(QPoint(0, 0)).y() - activeList_->height());
  if (activeList_->width() > available.width())
    activeList_->resize(available.width(), activeList_->height());
  if (position.x() + activeList_->width() > available.right())
    position.setX(available.right() - activeList_->width());
  activeList_->move(position);
}

void TDBGridInplaceEdit::DropDown() {
  if (listVisible_ || !activeList_)
    return;
  if (activeList_ == pickList_.get())
    FillPickList();
  else
    FillDataList();
  PlaceList();
  activeList_->Search().clear();
  activeList_->show();
  listVisible_ = true;
  update();
  setFocus();
}

void TDBGridInplaceEdit::CloseUp(bool accept) {
  if (!listVisible_ || !activeList_)
    return;
  pressed_ = tracking_ = false;
  TPopupListbox* list = activeList_;
  const int index = list->currentRow();
  QVariant key;
  QString value;
  if (list == dataList_.get() && index >= 0 && index < list->Keys.size())
    key = list->Keys[index];
  if (index >= 0)
    value = list->item(index)->text();
  list->hide();
  listVisible_ = false;
  update();
  db::Field* field = dbGrid_->SelectedField();
  if (list == dataList_.get()) {
    if (accept && field && !key.isNull())
      AcceptDataList(key);
    else if (field)
      setText(field->editText());
    return;
  }
  if (accept && !value.isEmpty() && dbGrid_->CanEditModifyField() && field) {
    field->setEditText(value);
    setText(field->editText());
    dbGrid_->setEditTextFromList(value);
  }
}

void TDBGridInplaceEdit::AcceptDataList(const QVariant& key) {
  db::Field* field = dbGrid_->SelectedField();
  db::DataSet* set = dbGrid_->DataSet();
  db::Field* master = set ? set->findField(db::splitFieldNames(field->keyFields()).value(0)) : nullptr;
  if (!master || !master->canModify())
    return;
  try {
    set->edit();
    master->setValue(key);
  } catch (...) {
    setText(field->editText() + " ");
    throw;
  }
  setText(field->displayText());
  dbGrid_->setEditTextFromList(field->editText());
  dbGrid_->DataLink().ClearModified();
}
