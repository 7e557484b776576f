#include "grid/ColumnTitle.h"

#include "grid/CustomMDBGrid.h"
#include "grid/DBGColumn.h"
#include "platform/db/field.h"

#include <QApplication>
#include <QPalette>

TColumnTitle::TColumnTitle(TDBGColumn* column) : column_(column) {}

QString TColumnTitle::DefaultCaption() const {
  if (db::Field* field = column_->Field())
    return field->displayName();
  return column_->FieldName();
}

QString TColumnTitle::Caption() const { return column_->IsAssigned(cvTitleCaption) ? caption_ : DefaultCaption(); }

void TColumnTitle::SetCaption(const QString& caption) {
  if (column_->IsAssigned(cvTitleCaption) && caption_ == caption)
    return;
  caption_ = caption;
  column_->Assigned(cvTitleCaption);
  column_->Changed(false);
}

Qt::Alignment TColumnTitle::Alignment() const { return column_->IsAssigned(cvTitleAlignment) ? alignment_ : Qt::AlignLeft; }

void TColumnTitle::setAlignment(Qt::Alignment alignment) {
  if (column_->IsAssigned(cvTitleAlignment) && alignment_ == alignment)
    return;
  alignment_ = alignment;
  column_->Assigned(cvTitleAlignment);
  column_->Changed(false);
}

QColor TColumnTitle::Color() const {
  if (column_->IsAssigned(cvTitleColor))
    return color_;
  if (TCustomMDBGrid* grid = column_->Grid())
    return grid->FixedColor();
  return QApplication::palette().color(QPalette::Button);
}

void TColumnTitle::setColor(const QColor& color) {
  if (column_->IsAssigned(cvTitleColor) && color_ == color)
    return;
  color_ = color;
  column_->Assigned(cvTitleColor);
  column_->Changed(false);
}

QFont TColumnTitle::Font() const {
  if (column_->IsAssigned(cvTitleFont))
    return font_;
  if (TCustomMDBGrid* grid = column_->Grid())
    return grid->TitleFont();
  return column_->Font();
}

void TColumnTitle::setFont(const QFont& font) {
  font_ = font;
  column_->Assigned(cvTitleFont);
  column_->Changed(true);
}

void TColumnTitle::setTitleButton(bool on) {
  if (titleButton_ == on)
    return;
  titleButton_ = on;
  column_->Changed(false);
}

void TColumnTitle::setSortMarker(TSortMarker marker) {
  if (sortMarker_ == marker)
    return;
  sortMarker_ = marker;
  column_->Changed(false);
}

void TColumnTitle::setEndEllipsis(bool on) {
  endEllipsis_ = on;
  column_->Changed(false);
}

void TColumnTitle::RestoreDefaults() {
  const bool fontWasAssigned = column_->IsAssigned(cvTitleFont);
  for (TColumnValue value : {cvTitleColor, cvTitleCaption, cvTitleAlignment, cvTitleFont})
    column_->Unassign(value);
  caption_.clear();
  column_->Changed(fontWasAssigned);
}

void TColumnTitle::Assign(const TColumnTitle& source) {
  const TDBGColumn* from = source.column_;
  if (from->IsAssigned(cvTitleCaption))
    SetCaption(source.caption_);
  if (from->IsAssigned(cvTitleAlignment))
    setAlignment(source.alignment_);
  if (from->IsAssigned(cvTitleColor))
    setColor(source.color_);
  if (from->IsAssigned(cvTitleFont))
    setFont(source.font_);
  setTitleButton(source.titleButton_);
  setSortMarker(source.sortMarker_);
  setEndEllipsis(source.endEllipsis_);
}
