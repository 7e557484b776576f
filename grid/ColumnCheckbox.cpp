#include "grid/ColumnCheckbox.h"

#include "grid/DBGColumn.h"
#include "platform/db/decimal.h"

TColumnCheckbox::TColumnCheckbox(TDBGColumn* column) : column_(column) {}

bool TColumnCheckbox::Active() const { return column_->IsAssigned(cvCheckboxActive) && active_; }

void TColumnCheckbox::setActive(bool active) {
  if (column_->IsAssigned(cvCheckboxActive) && active_ == active)
    return;
  active_ = active;
  column_->Assigned(cvCheckboxActive);
  column_->Changed(false);
}

QColor TColumnCheckbox::Color() const { return column_->IsAssigned(cvCheckboxColor) ? color_ : QColor(Qt::black); }

void TColumnCheckbox::setColor(const QColor& color) {
  if (column_->IsAssigned(cvCheckboxColor) && color_ == color)
    return;
  color_ = color;
  column_->Assigned(cvCheckboxColor);
  column_->Changed(false);
}

TCheckType TColumnCheckbox::CheckType() const { return column_->IsAssigned(cvCheckboxType) ? checkType_ : ctCheck; }

void TColumnCheckbox::setCheckType(TCheckType type) {
  if (column_->IsAssigned(cvCheckboxType) && checkType_ == type)
    return;
  checkType_ = type;
  column_->Assigned(cvCheckboxType);
  column_->Changed(false);
}

QVariant TColumnCheckbox::ValueTrue() const {
  return column_->IsAssigned(cvCheckboxValueTrue) ? valueTrue_ : QVariant(QStringLiteral("1"));
}

void TColumnCheckbox::setValueTrue(const QVariant& value) {
  valueTrue_ = value;
  column_->Assigned(cvCheckboxValueTrue);
  column_->Changed(false);
}

QVariant TColumnCheckbox::ValueFalse() const {
  return column_->IsAssigned(cvCheckboxValueFalse) ? valueFalse_ : QVariant(QStringLiteral("0"));
}

void TColumnCheckbox::setValueFalse(const QVariant& value) {
  valueFalse_ = value;
  column_->Assigned(cvCheckboxValueFalse);
  column_->Changed(false);
}

bool TColumnCheckbox::SameValue(const QVariant& fieldValue, const QVariant& checkValue) {
  if (fieldValue.isNull() || checkValue.isNull())
    return false;
  auto text = [](const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<db::Decimal>())
      return value.value<db::Decimal>().toString();
    if (value.metaType().id() == QMetaType::Bool)
      return QString(value.toBool() ? "1" : "0");
    return value.toString().trimmed();
  };
  // Numbers compare by value so that "1", 1 and 1.00 are one value.
  bool leftNumber = false, rightNumber = false;
  const double left = text(fieldValue).replace(',', '.').toDouble(&leftNumber);
  const double right = text(checkValue).replace(',', '.').toDouble(&rightNumber);
  if (leftNumber && rightNumber)
    return left == right;
  return text(fieldValue) == text(checkValue);
}

void TColumnCheckbox::RestoreDefaults() {
  for (TColumnValue value : {cvCheckboxColor, cvCheckboxType, cvCheckboxValueTrue, cvCheckboxValueFalse})
    column_->Unassign(value);
  column_->Changed(false);
}

void TColumnCheckbox::Assign(const TColumnCheckbox& source) {
  const TDBGColumn* from = source.column_;
  if (from->IsAssigned(cvCheckboxActive))
    setActive(source.active_);
  if (from->IsAssigned(cvCheckboxColor))
    setColor(source.color_);
  if (from->IsAssigned(cvCheckboxType))
    setCheckType(source.checkType_);
  if (from->IsAssigned(cvCheckboxValueTrue))
    setValueTrue(source.valueTrue_);
  if (from->IsAssigned(cvCheckboxValueFalse))
    setValueFalse(source.valueFalse_);
}
