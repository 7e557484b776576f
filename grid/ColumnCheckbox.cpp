/*
 * Holds a column's check-box settings and decides whether a field value counts as checked. The
 * flags that say which settings are assigned live in the column: a getter returns its member only
 * while the matching flag is up, and otherwise a default (inactive, black, ctCheck, "1" and "0").
 * A setter stores the value first, then raises the flag, then calls Changed, so that whoever
 * reacts to the change reads the new value.
 */
#include "grid/ColumnCheckbox.h"

#include "grid/DBGColumn.h"
#include "platform/db/decimal.h"

TColumnCheckbox::TColumnCheckbox(TDBGColumn* column) : m_column(column) {}

bool TColumnCheckbox::Active() const
{
    return m_column->IsAssigned(cvCheckboxActive) && m_active;
}

void TColumnCheckbox::setActive(bool active)
{
    if (m_column->IsAssigned(cvCheckboxActive) && m_active == active)
        return;
    m_active = active;
    m_column->Assigned(cvCheckboxActive);
    m_column->Changed(false);
}

QColor TColumnCheckbox::Color() const
{
    return m_column->IsAssigned(cvCheckboxColor) ? m_color : QColor(Qt::black);
}

void TColumnCheckbox::setColor(const QColor& color)
{
    if (m_column->IsAssigned(cvCheckboxColor) && m_color == color)
        return;
    m_color = color;
    m_column->Assigned(cvCheckboxColor);
    m_column->Changed(false);
}

TCheckType TColumnCheckbox::CheckType() const
{
    return m_column->IsAssigned(cvCheckboxType) ? m_checkType : ctCheck;
}

void TColumnCheckbox::setCheckType(TCheckType type)
{
    // Testing the flag as well as the value matters: ctCheck on a fresh column equals the default,
    // yet it must still raise the flag to count as the column's own choice.
    if (m_column->IsAssigned(cvCheckboxType) && m_checkType == type)
        return;
    m_checkType = type;
    m_column->Assigned(cvCheckboxType);
    m_column->Changed(false);
}

QVariant TColumnCheckbox::ValueTrue() const
{
    return m_column->IsAssigned(cvCheckboxValueTrue) ? m_valueTrue : QVariant(QStringLiteral("1"));
}

void TColumnCheckbox::setValueTrue(const QVariant& value)
{
    m_valueTrue = value;
    m_column->Assigned(cvCheckboxValueTrue);
    m_column->Changed(false);
}

QVariant TColumnCheckbox::ValueFalse() const
{
    return m_column->IsAssigned(cvCheckboxValueFalse) ? m_valueFalse : QVariant(QStringLiteral("0"));
}

void TColumnCheckbox::setValueFalse(const QVariant& value)
{
    m_valueFalse = value;
    m_column->Assigned(cvCheckboxValueFalse);
    m_column->Changed(false);
}

// Null on either side is no match, not even null against null. A true field becomes "1", and
// "1,50" becomes 1.5 through the comma swap, so it equals 1.5. If either side is no number, the
// texts themselves are compared, case included.
bool TColumnCheckbox::SameValue(const QVariant& fieldValue, const QVariant& checkValue)
{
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

void TColumnCheckbox::RestoreDefaults()
{
    // cvCheckboxActive is not in the list, so the column goes on showing a box, now in the default
    // look.
    for (TColumnValue value : {cvCheckboxColor, cvCheckboxType, cvCheckboxValueTrue, cvCheckboxValueFalse})
        m_column->Unassign(value);
    m_column->Changed(false);
}

void TColumnCheckbox::Assign(const TColumnCheckbox& source)
{
    // Values the source has not assigned are skipped, so the target keeps its own.
    const TDBGColumn* from = source.m_column;
    if (from->IsAssigned(cvCheckboxActive))
        setActive(source.m_active);
    if (from->IsAssigned(cvCheckboxColor))
        setColor(source.m_color);
    if (from->IsAssigned(cvCheckboxType))
        setCheckType(source.m_checkType);
    if (from->IsAssigned(cvCheckboxValueTrue))
        setValueTrue(source.m_valueTrue);
    if (from->IsAssigned(cvCheckboxValueFalse))
        setValueFalse(source.m_valueFalse);
}
