/*
 * Keeps one panel's properties and reports changes to the bar. The setters here store a value and
 * call changed(), which goes through the owning list's notify() to the bar's handler; its flag
 * says whether the parts must be laid out again or only redrawn. Text, image, indent and font move
 * edges only on an auto-width panel. Auto-width and auto-size exclude each other, and while either
 * is on setWidth() does nothing. A panel without an owner keeps its values and notifies nobody.
 */
#include "admintool/shell/status_panel_pro.h"

#include "admintool/shell/status_panels_pro.h"

#include <QGuiApplication>
#include <QPalette>
#include <QWidget>

#include <algorithm>

namespace wyn {

TStatusPanelPro::TStatusPanelPro(TStatusPanelsPro* owner)
    : m_owner(owner),
      m_color(QGuiApplication::palette().color(QPalette::Button)),
      m_font(QGuiApplication::font())
{}

TStatusPanelPro::~TStatusPanelPro() = default;

// Searched for on each call rather than stored, so it stays right after panels before it are
// deleted; -1 without an owner.
int TStatusPanelPro::Index() const
{
    return m_owner ? m_owner->IndexOf(this) : -1;
}

void TStatusPanelPro::changed(bool movesEdges)
{
    if (m_owner)
        m_owner->notify(this, movesEdges);
}

void TStatusPanelPro::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    changed(textMovesEdges());
}

void TStatusPanelPro::setImageIndex(int index)
{
    if (index == m_imageIndex)
        return;
    m_imageIndex = index;
    changed(textMovesEdges());
}

void TStatusPanelPro::setWidth(int width)
{
    if (m_autoWidth || m_autoSize)
        return;
    // With limits 20 to 100, asking for 150 gives 100 and 5 gives 20. The upper bound is never
    // below the lower one, which std::clamp requires.
    const int limited = std::clamp(width, m_minWidth, std::max(m_minWidth, m_maxWidth));
    if (limited == m_width)
        return;
    m_width = limited;
    changed(true);
}

void TStatusPanelPro::setMinWidth(int width)
{
    m_minWidth = std::max(0, width);
    // The minimum pushes the maximum up: with a maximum of 100, a minimum of 120 makes both 120
    // and a fixed width of 50 becomes 120.
    if (m_maxWidth < m_minWidth)
        m_maxWidth = m_minWidth;
    if (!m_autoWidth && !m_autoSize)
        m_width = std::clamp(m_width, m_minWidth, m_maxWidth);
    changed(true);
}

void TStatusPanelPro::setMaxWidth(int width)
{
    // Here the minimum wins: with a minimum of 30, a maximum of 10 is stored as 30.
    m_maxWidth = std::max(m_minWidth, width);
    if (!m_autoWidth && !m_autoSize)
        m_width = std::clamp(m_width, m_minWidth, m_maxWidth);
    changed(true);
}

void TStatusPanelPro::setAutoWidth(bool on)
{
    if (on == m_autoWidth)
        return;
    m_autoWidth = on;
    if (on)
        m_autoSize = false;
    changed(true);
}

void TStatusPanelPro::setAutoSize(bool on)
{
    if (on == m_autoSize)
        return;
    m_autoSize = on;
    if (on)
        m_autoWidth = false;
    else
        m_width = std::clamp(m_width, m_minWidth, m_maxWidth);
    changed(true);
}

void TStatusPanelPro::setIndent(int indent)
{
    if (indent == m_indent)
        return;
    m_indent = indent;
    changed(textMovesEdges());
}

void TStatusPanelPro::setAlignment(TAlignment alignment)
{
    m_alignment = alignment;
    changed(false);
}

void TStatusPanelPro::setBevel(TBevel bevel)
{
    m_bevel = bevel;
    changed(false);
}

void TStatusPanelPro::setStyle(TStyle style)
{
    m_style = style;
    changed(false);
}

void TStatusPanelPro::setColor(const QColor& color)
{
    m_color = color;
    m_parentColor = false;
    changed(false);
}

void TStatusPanelPro::setParentColor(bool on)
{
    // Only the flag changes here; the colour stays until the next followParent().
    m_parentColor = on;
    changed(false);
}

void TStatusPanelPro::setFont(const QFont& font)
{
    m_font = font;
    m_parentFont = false;
    changed(textMovesEdges());
}

void TStatusPanelPro::setParentFont(bool on)
{
    m_parentFont = on;
    changed(textMovesEdges());
}

void TStatusPanelPro::setBiDiMode(Qt::LayoutDirection mode)
{
    m_biDiMode = mode;
    m_parentBiDiMode = false;
    changed(false);
}

void TStatusPanelPro::setParentBiDiMode(bool on)
{
    m_parentBiDiMode = on;
    changed(false);
}

void TStatusPanelPro::setControl(QWidget* control)
{
    if (control == m_control)
        return;
    // A control sits in one panel at a time. The other panel only forgets it, without hiding it,
    // because it is about to appear here.
    if (control && m_owner)
        if (TStatusPanelPro* other = m_owner->panelOfControl(control))
            other->releaseControl();
    if (m_control)
        m_control->hide();
    m_control = control;
    changed(true);
}

// Does not call changed(), so the caller has to see to the redraw or layout.
void TStatusPanelPro::followParent(const QColor& color, const QFont& font, Qt::LayoutDirection direction)
{
    if (m_parentColor)
        m_color = color;
    if (m_parentFont)
        m_font = font;
    if (m_parentBiDiMode)
        m_biDiMode = direction;
}

// Writes the fields directly, since setColor(), setFont() and setBiDiMode() would turn the parent
// flags off, and notifies once at the end.
void TStatusPanelPro::Assign(const TStatusPanelPro& other)
{
    m_text = other.m_text;
    m_hint = other.m_hint;
    m_imageIndex = other.m_imageIndex;
    m_minWidth = other.m_minWidth;
    m_maxWidth = other.m_maxWidth;
    m_width = other.m_width;
    m_autoWidth = other.m_autoWidth;
    m_autoSize = other.m_autoSize;
    m_alignment = other.m_alignment;
    m_bevel = other.m_bevel;
    m_style = other.m_style;
    m_color = other.m_color;
    m_parentColor = other.m_parentColor;
    m_font = other.m_font;
    m_parentFont = other.m_parentFont;
    m_biDiMode = other.m_biDiMode;
    m_parentBiDiMode = other.m_parentBiDiMode;
    m_popupMenu = other.m_popupMenu;
    OnClick = other.OnClick;
    OnDblClick = other.OnDblClick;
    changed(true);
}

// The limits, auto flags, colour, font and image keep their present values.
void TStatusPanelPro::Assign(const PlainPanel& plain)
{
    m_text = plain.text;
    m_width = plain.width;
    m_alignment = plain.alignment;
    m_bevel = plain.bevel;
    m_biDiMode = plain.biDiMode;
    m_parentBiDiMode = plain.parentBiDiMode;
    changed(true);
}

} // namespace wyn
