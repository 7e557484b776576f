#include "grid/ColumnFooter.h"

#include "grid/CustomMDBGrid.h"
#include "grid/DBGColumn.h"

TColumnFooter::TColumnFooter(TDBGColumn* column) : column_(column) {}

QString TColumnFooter::Text() const { return column_->IsAssigned(cvFooterText) ? text_ : QString(); }

void TColumnFooter::setText(const QString& text) {
  if (column_->IsAssigned(cvFooterText) && text_ == text)
    return;
  text_ = text;
  column_->Assigned(cvFooterText);
  column_->Changed(false);
}

Qt::Alignment TColumnFooter::Alignment() const { return column_->IsAssigned(cvFooterAlignment) ? alignment_ : Qt::AlignLeft; }

void TColumnFooter::setAlignment(Qt::Alignment alignment) {
  if (column_->IsAssigned(cvFooterAlignment) && alignment_ == alignment)
    return;
  alignment_ = alignment;
  column_->Assigned(cvFooterAlignment);
  column_->Changed(false);
}

QFont TColumnFooter::Font() const {
  if (column_->IsAssigned(cvFooterFont))
    return font_;
  if (TCustomMDBGrid* grid = column_->Grid())
    return grid->TitleFont();
  return column_->Font();
}

void TColumnFooter::setFont(const QFont& font) {
  font_ = font;
  column_->Assigned(cvFooterFont);
  column_->Changed(true);
}

void TColumnFooter::RestoreDefaults() {
  const bool fontWasAssigned = column_->IsAssigned(cvFooterFont);
  for (TColumnValue value : {cvFooterText, cvFooterAlignment, cvFooterFont})
    column_->Unassign(value);
  text_.clear();
  column_->Changed(fontWasAssigned);
}

void TColumnFooter::Assign(const TColumnFooter& source) {
  const TDBGColumn* from = source.column_;
  if (from->IsAssigned(cvFooterText))
    setText(source.text_);
  if (from->IsAssigned(cvFooterAlignment))
    setAlignment(source.alignment_);
  if (from->IsAssigned(cvFooterFont))
    setFont(source.font_);
}
