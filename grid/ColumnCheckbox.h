#pragma once
// Check-box presentation of a column: the cell shows a box, marked when the
// field's value equals ValueTrue (compared as variants, so the text "1"
// matches the number 1).

#include "grid/GridTypes.h"

#include <QColor>
#include <QVariant>

class TDBGColumn;

class TColumnCheckbox {
public:
    explicit TColumnCheckbox(TDBGColumn* column);
    virtual ~TColumnCheckbox() = default;

    bool Active() const;
    void setActive(bool active);
    QColor Color() const;
    void setColor(const QColor& color);
    TCheckType CheckType() const;
    void setCheckType(TCheckType type);
    QVariant ValueTrue() const;
    void setValueTrue(const QVariant& value);
    QVariant ValueFalse() const;
    void setValueFalse(const QVariant& value);

    // Variant comparison of a field value with a check value.
    static bool SameValue(const QVariant& fieldValue, const QVariant& checkValue);
    bool IsChecked(const QVariant& fieldValue) const { return SameValue(fieldValue, ValueTrue()); }

    virtual void RestoreDefaults();
    void Assign(const TColumnCheckbox& source);

private:
    TDBGColumn* m_column;
    bool m_active = false;
    QColor m_color = Qt::black;
    TCheckType m_checkType = ctCheck;
    QVariant m_valueTrue;
    QVariant m_valueFalse;
};
