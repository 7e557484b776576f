/*
 * Keeps a column's footer text, alignment and font as overrides of defaults. The assigned flags
 * belong to the column, and a stored member counts only while its flag is up. Setters store, raise
 * the flag and then notify the column, so the notification finds the new state in place.
 */
#include "grid/ColumnFooter.h"

#include "grid/CustomMDBGrid.h"
#include "grid/DBGColumn.h"

TColumnFooter::TColumnFooter(TDBGColumn* column) : m_column(column) {}

QString TColumnFooter::Text() const
{
    return m_column->IsAssigned(cvFooterText) ? m_text : QString();
}

void TColumnFooter::setText(const QString& text)
{
    if (m_column->IsAssigned(cvFooterText) && m_text == text)
        return;
    m_text = text;
    m_column->Assigned(cvFooterText);
    m_column->Changed(false);
}

Qt::Alignment TColumnFooter::Alignment() const
{
    return m_column->IsAssigned(cvFooterAlignment) ? m_alignment : Qt::AlignLeft;
}

void TColumnFooter::setAlignment(Qt::Alignment alignment)
{
    if (m_column->IsAssigned(cvFooterAlignment) && m_alignment == alignment)
        return;
    m_alignment = alignment;
    m_column->Assigned(cvFooterAlignment);
    m_column->Changed(false);
}

QFont TColumnFooter::Font() const
{
    if (m_column->IsAssigned(cvFooterFont))
        return m_font;
    // Without a font of its own the footer follows the grid's title font, or the column's font
    // while the column is in no grid.
    if (TCustomMDBGrid* grid = m_column->Grid())
        return grid->TitleFont();
    return m_column->Font();
}

void TColumnFooter::setFont(const QFont& font)
{
    m_font = font;
    m_column->Assigned(cvFooterFont);
    m_column->Changed(true);
}

void TColumnFooter::RestoreDefaults()
{
    // Read before Unassign drops the flag: Changed gets true only if a font was really given up,
    // the same value setFont passes.
    const bool fontWasAssigned = m_column->IsAssigned(cvFooterFont);
    for (TColumnValue value : {cvFooterText, cvFooterAlignment, cvFooterFont})
        m_column->Unassign(value);
    m_text.clear();
    m_column->Changed(fontWasAssigned);
}

void TColumnFooter::Assign(const TColumnFooter& source)
{
    const TDBGColumn* from = source.m_column;
    if (from->IsAssigned(cvFooterText))
        setText(source.m_text);
    if (from->IsAssigned(cvFooterAlignment))
        setAlignment(source.m_alignment);
    if (from->IsAssigned(cvFooterFont))
        setFont(source.m_font);
}
