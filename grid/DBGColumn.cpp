#include "grid/DBGColumn.h"

#include "grid/ColumnCheckbox.h"
#include "grid/ColumnFooter.h"
#include "grid/ColumnTitle.h"
#include "grid/CustomMDBGrid.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QPalette>

TDBGColumn::TDBGColumn(TDBGGridColumns* collection) : collection_(collection) {
  if (TCustomMDBGrid* grid = Grid())
    font_ = grid->font();
  referenceWidth_ = Width();
}

TDBGColumn::~TDBGColumn() = default;

void TDBGColumn::Initialize() {
  title_ = CreateTitle();
  footer_ = CreateFooter();
  checkbox_ = CreateCheckbox();
}

std::unique_ptr<TColumnTitle> TDBGColumn::CreateTitle() { return std::make_unique<TColumnTitle>(this); }
std::unique_ptr<TColumnFooter> TDBGColumn::CreateFooter() { return std::make_unique<TColumnFooter>(this); }
std::unique_ptr<TColumnCheckbox> TDBGColumn::CreateCheckbox() { return std::make_unique<TColumnCheckbox>(this); }

TCustomMDBGrid* TDBGColumn::Grid() const { return collection_ ? collection_->Grid() : nullptr; }

int TDBGColumn::Index() const { return collection_ ? collection_->IndexOf(this) : -1; }

void TDBGColumn::SetIndex(int index) {
  if (collection_)
    collection_->Move(Index(), index);
}

QString TDBGColumn::DisplayName() const { return fieldName_.isEmpty() ? QStringLiteral("TDBGColumn") : fieldName_; }

bool TDBGColumn::LayoutFromDataSet() const {
  TCustomMDBGrid* grid = Grid();
  return grid && grid->LayoutFromDataSet();
}

void TDBGColumn::setFieldName(const QString& name) {
  if (fieldName_ == name)
    return;
  fieldName_ = name;
  field_ = nullptr;
  referenceWidth_ = Width();
  Changed(true);
}

db::Field* TDBGColumn::Field() const {
  if (!field_ && !fieldName_.isEmpty()) {
    TCustomMDBGrid* grid = Grid();
    db::DataSet* dataSet = grid ? grid->DataSet() : nullptr;
    if (dataSet && (dataSet->active() || dataSet->hasPersistentFields()))
      field_ = dataSet->findField(fieldName_);
  }
  return field_;
}

void TDBGColumn::SetField(db::Field* field) {
  if (field_ == field && field)
    return;
  field_ = field;
  if (field)
    fieldName_ = field->fieldName();
  Changed(true);
}

Qt::Alignment TDBGColumn::Alignment() const {
  if (IsAssigned(cvAlignment))
    return alignment_;
  if (db::Field* field = Field())
    return field->alignment();
  return Qt::AlignLeft;
}

void TDBGColumn::SetAlignment(Qt::Alignment alignment) {
  if (IsAssigned(cvAlignment) && alignment_ == alignment)
    return;
  alignment_ = alignment;
  Assigned(cvAlignment);
  Changed(false);
}

QColor TDBGColumn::Color() const {
  if (IsAssigned(cvColor))
    return color_;
  if (TCustomMDBGrid* grid = Grid())
    return grid->Color();
  return QApplication::palette().color(QPalette::Base);
}

void TDBGColumn::setColor(const QColor& color) {
  if (IsAssigned(cvColor) && color_ == color)
    return;
  color_ = color;
  Assigned(cvColor);
  Changed(false);
}

QFont TDBGColumn::Font() const {
  if (IsAssigned(cvFont))
    return font_;
  if (TCustomMDBGrid* grid = Grid())
    return grid->font();
  return font_;
}

void TDBGColumn::setFont(const QFont& font) {
  font_ = font;
  Assigned(cvFont);
  Changed(true);
}

int TDBGColumn::DefaultWidth() const {
  TCustomMDBGrid* grid = Grid();
  if (!grid)
    return 64;
  if (db::Field* field = Field()) {
    const QFontMetrics metrics(Font());
    return metrics.horizontalAdvance('0') * field->displayWidth() + 4;
  }
  return grid->DefaultColWidth();
}

int TDBGColumn::Width() const { return IsAssigned(cvWidth) ? width_ : DefaultWidth(); }

void TDBGColumn::SetWidth(int width) {
  if (!IsAssigned(cvWidth) && width == DefaultWidth())
    return;
  if (IsAssigned(cvWidth) && width_ == width)
    return;
  width_ = width;
  Assigned(cvWidth);
  Changed(false);
}

bool TDBGColumn::ReadOnly() const {
  if (IsAssigned(cvReadOnly))
    return readOnly_;
  TCustomMDBGrid* grid = Grid();
  db::Field* field = Field();
  return (grid && grid->ReadOnly()) || (field && field->readOnly());
}

void TDBGColumn::SetReadOnly(bool readOnly) {
  if (IsAssigned(cvReadOnly) && readOnly_ == readOnly)
    return;
  readOnly_ = readOnly;
  Assigned(cvReadOnly);
  Changed(false);
}

bool TDBGColumn::WordWrap() const {
  if (IsAssigned(cvWordWrap))
    return wordWrap_;
  db::Field* field = Grid() ? Field() : nullptr;
  if (!field)
    return false;
  switch (field->dataType()) {
    case db::FieldType::String:
    case db::FieldType::FixedChar:
    case db::FieldType::Memo: return true;
    default: return false;
  }
}

void TDBGColumn::SetWordWrap(bool wordWrap) {
  const bool loading = Grid() && Grid()->IsLoading();
  if (!loading && !IsAssigned(cvWordWrap) && wordWrap == WordWrap())
    return;
  wordWrap_ = wordWrap;
  Assigned(cvWordWrap);
  Changed(false);
}

QString TDBGColumn::LookupDisplayFields() const {
  if (IsAssigned(cvLookupDisplayFields))
    return lookupDisplayFields_;
  if (db::Field* field = Field())
    return field->lookupResultField();
  return {};
}

void TDBGColumn::SetLookupDisplayFields(const QString& fields) {
  if (!IsAssigned(cvLookupDisplayFields) && fields == LookupDisplayFields())
    return;
  lookupDisplayFields_ = fields;
  Assigned(cvLookupDisplayFields);
  Changed(false);
}

void TDBGColumn::setButtonStyle(TColumnButtonStyle style) {
  if (buttonStyle_ == style)
    return;
  buttonStyle_ = style;
  Changed(false);
}

QStringList& TDBGColumn::PickList() {
  if (!pickList_)
    pickList_ = std::make_unique<QStringList>();
  return *pickList_;
}

void TDBGColumn::setPickList(const QStringList* items) {
  if (!items)
    pickList_.reset();
  else
    PickList() = *items;
}

void TDBGColumn::setAutoFit(bool on) {
  if (autoFit_ == on)
    return;
  autoFit_ = on;
  if (on)
    referenceWidth_ = Width();
  TCustomMDBGrid* grid = Grid();
  if (grid && grid->AutoFitting() && !grid->IsLoading())
    SetWidth(referenceWidth_);
  Changed(true);
}

void TDBGColumn::setAlwaysShowEditButton(bool on) {
  if (alwaysShowEditButton_ == on)
    return;
  alwaysShowEditButton_ = on;
  Changed(false);
}

void TDBGColumn::setEndEllipsis(bool on) {
  if (endEllipsis_ == on)
    return;
  endEllipsis_ = on;
  Changed(false);
}

void TDBGColumn::Changed(bool allColumns) {
  if (collection_)
    collection_->Update(allColumns ? nullptr : this);
}

void TDBGColumn::RestoreDefaults() {
  const bool fontWasAssigned = IsAssigned(cvFont);
  if (title_)
    title_->RestoreDefaults();
  if (footer_)
    footer_->RestoreDefaults();
  if (checkbox_)
    checkbox_->RestoreDefaults();
  const bool keepCheckbox = IsAssigned(cvCheckboxActive);
  assigned_ = {};
  if (keepCheckbox)
    assigned_ += cvCheckboxActive;
  if (TCustomMDBGrid* grid = Grid())
    font_ = grid->font();
  pickList_.reset();
  buttonStyle_ = cbsAuto;
  Changed(fontWasAssigned);
}

void TDBGColumn::Assign(const TDBGColumn& source) {
  if (collection_)
    collection_->BeginUpdate();
  try {
    RestoreDefaults();
    setFieldName(source.fieldName_);
    if (source.IsAssigned(cvColor))
      setColor(source.color_);
    if (source.IsAssigned(cvWidth))
      SetWidth(source.width_);
    if (source.IsAssigned(cvFont))
      setFont(source.font_);
    if (source.IsAssigned(cvAlignment))
      SetAlignment(source.alignment_);
    if (source.IsAssigned(cvReadOnly))
      SetReadOnly(source.readOnly_);
    title_->Assign(*source.title_);
    footer_->Assign(*source.footer_);
    checkbox_->Assign(*source.checkbox_);
    dropDownRows_ = source.dropDownRows_;
    buttonStyle_ = source.buttonStyle_;
    setPickList(source.pickList_.get());
    popupMenu_ = source.popupMenu_;
    referenceWidth_ = source.referenceWidth_;
    endEllipsis_ = source.endEllipsis_;
    dropDownWidth_ = source.dropDownWidth_;
    if (source.IsAssigned(cvLookupDisplayFields))
      SetLookupDisplayFields(source.lookupDisplayFields_);
    autoDropDown_ = source.autoDropDown_;
    alwaysShowEditButton_ = source.alwaysShowEditButton_;
    SetWordWrap(source.WordWrap());
  } catch (...) {
    if (collection_)
      collection_->EndUpdate();
    throw;
  }
  if (collection_)
    collection_->EndUpdate();
}
