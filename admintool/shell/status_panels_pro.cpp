/*
 * Owns the panels in display order and passes their changes to one handler. Add, Delete and Clear
 * report that edges moved, after the list has changed, so the handler sees the new set. A removed
 * panel is detached first, and pointers to it become invalid.
 */
#include "admintool/shell/status_panels_pro.h"

#include "admintool/shell/status_panel_pro.h"

namespace wyn {

TStatusPanelsPro::TStatusPanelsPro(ChangeHandler onChange) : m_onChange(std::move(onChange)) {}

TStatusPanelsPro::~TStatusPanelsPro()
{
    for (auto& panel : m_items)
        panel->detach();
}

TStatusPanelPro* TStatusPanelsPro::Add()
{
    m_items.push_back(std::make_unique<TStatusPanelPro>(this));
    TStatusPanelPro* panel = m_items.back().get();
    notify(panel, true);
    return panel;
}

void TStatusPanelsPro::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    m_items[size_t(index)]->detach();
    m_items.erase(m_items.begin() + index);
    // The panel no longer exists, so the handler gets null and must not expect a panel with every
    // change.
    notify(nullptr, true);
}

void TStatusPanelsPro::Clear()
{
    for (auto& panel : m_items)
        panel->detach();
    m_items.clear();
    notify(nullptr, true);
}

TStatusPanelPro* TStatusPanelsPro::Items(int index) const
{
    return index >= 0 && index < Count() ? m_items[size_t(index)].get() : nullptr;
}

int TStatusPanelsPro::IndexOf(const TStatusPanelPro* panel) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_items[size_t(i)].get() == panel)
            return i;
    return -1;
}

TStatusPanelPro* TStatusPanelsPro::panelOfControl(const QWidget* control) const
{
    // The check for null keeps panels that host nothing from matching a null control.
    for (const auto& panel : m_items)
        if (control && panel->Control() == control)
            return panel.get();
    return nullptr;
}

void TStatusPanelsPro::notify(TStatusPanelPro* panel, bool movesEdges)
{
    if (m_onChange)
        m_onChange(panel, movesEdges);
}

} // namespace wyn
