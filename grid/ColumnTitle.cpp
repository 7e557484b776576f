/*
 * Resolves what a column title shows: an assigned value comes from here, an unassigned one from
 * the field, the grid or the application palette at the moment of the call. Because defaults are
 * looked up and not stored, a later change of the grid's title font or fixed colour reaches
 * unassigned titles by itself. The assigned flags are kept in the column, and setters raise them
 * before they notify it.
 */
#include "grid/ColumnTitle.h"

#include "grid/CustomMDBGrid.h"
#include "grid/DBGColumn.h"
#include "platform/db/field.h"

#include <QApplication>
#include <QPalette>

TColumnTitle::TColumnTitle(TDBGColumn* column) : m_column(column) {}

// The field's display name comes first; the bare field name stands in while the column has no
// field, for example before the data is bound.
QString TColumnTitle::DefaultCaption() const
{
    if (db::Field* field = m_column->Field())
        return field->displayName();
    return m_column->FieldName();
}

QString TColumnTitle::Caption() const
{
    return m_column->IsAssigned(cvTitleCaption) ? m_caption : DefaultCaption();
}

void TColumnTitle::SetCaption(const QString& caption)
{
    if (m_column->IsAssigned(cvTitleCaption) && m_caption == caption)
        return;
    m_caption = caption;
    m_column->Assigned(cvTitleCaption);
    m_column->Changed(false);
}

Qt::Alignment TColumnTitle::Alignment() const
{
    return m_column->IsAssigned(cvTitleAlignment) ? m_alignment : Qt::AlignLeft;
}

void TColumnTitle::setAlignment(Qt::Alignment alignment)
{
    if (m_column->IsAssigned(cvTitleAlignment) && m_alignment == alignment)
        return;
    m_alignment = alignment;
    m_column->Assigned(cvTitleAlignment);
    m_column->Changed(false);
}

QColor TColumnTitle::Color() const
{
    if (m_column->IsAssigned(cvTitleColor))
        return m_color;
    if (TCustomMDBGrid* grid = m_column->Grid())
        return grid->FixedColor();
    return QApplication::palette().color(QPalette::Button);
}

void TColumnTitle::setColor(const QColor& color)
{
    if (m_column->IsAssigned(cvTitleColor) && m_color == color)
        return;
    m_color = color;
    m_column->Assigned(cvTitleColor);
    m_column->Changed(false);
}

QFont TColumnTitle::Font() const
{
    if (m_column->IsAssigned(cvTitleFont))
        return m_font;
    if (TCustomMDBGrid* grid = m_column->Grid())
        return grid->TitleFont();
    return m_column->Font();
}

void TColumnTitle::setFont(const QFont& font)
{
    m_font = font;
    m_column->Assigned(cvTitleFont);
    m_column->Changed(true);
}

// Title button, sort marker and end ellipsis have no assigned flag. RestoreDefaults therefore
// leaves them as they are, and Assign copies them every time.
void TColumnTitle::setTitleButton(bool on)
{
    if (m_titleButton == on)
        return;
    m_titleButton = on;
    m_column->Changed(false);
}

void TColumnTitle::setSortMarker(TSortMarker marker)
{
    if (m_sortMarker == marker)
        return;
    m_sortMarker = marker;
    m_column->Changed(false);
}

void TColumnTitle::setEndEllipsis(bool on)
{
    m_endEllipsis = on;
    m_column->Changed(false);
}

void TColumnTitle::RestoreDefaults()
{
    // Must be read before the loop, which clears the flag; it tells Changed whether the title font
    // went back to its default.
    const bool fontWasAssigned = m_column->IsAssigned(cvTitleFont);
    for (TColumnValue value : {cvTitleColor, cvTitleCaption, cvTitleAlignment, cvTitleFont})
        m_column->Unassign(value);
    m_caption.clear();
    m_column->Changed(fontWasAssigned);
}

void TColumnTitle::Assign(const TColumnTitle& source)
{
    // Overrides missing in the source are left alone in the target, so the result can mix both
    // columns' settings.
    const TDBGColumn* from = source.m_column;
    if (from->IsAssigned(cvTitleCaption))
        SetCaption(source.m_caption);
    if (from->IsAssigned(cvTitleAlignment))
        setAlignment(source.m_alignment);
    if (from->IsAssigned(cvTitleColor))
        setColor(source.m_color);
    if (from->IsAssigned(cvTitleFont))
        setFont(source.m_font);
    setTitleButton(source.m_titleButton);
    setSortMarker(source.m_sortMarker);
    setEndEllipsis(source.m_endEllipsis);
}
