/*
 * Keeps one styler per kind of form part and recolours them, and the form itself, from the linked
 * application style. A change of style runs applyStyle, which gives the parts the scheme, lets the
 * custom look dress them if there is one, and ends in refresh to paint.
 */
#include "platform/ui/form_styler.h"

#include "platform/ui/app_style.h"
#include "platform/ui/custom_look.h"

#include <QWidget>

namespace ui {

namespace {

struct PartName {
    Styler::Part part;
    const char* name;
};

// A part left out of this table gets no styler, and part() then returns null for it.
const PartName kParts[] = {
    {Styler::Part::Panel, "StylerPanel"},
    {Styler::Part::Bar, "StylerBar"},
    {Styler::Part::Pager, "StylerPager"},
    {Styler::Part::TabSet, "StylerTabSet"},
    {Styler::Part::PanelButton, "StylerPanelButton"},
};

} // namespace

FormStyler::FormStyler(QWidget* form, QObject* parent) : QObject(parent), m_form(form)
{
    for (const PartName& entry : kParts) {
        auto* styler = new Styler(entry.part, this);
        styler->setObjectName(QString::fromLatin1(entry.name));
        m_parts.insert(int(entry.part), styler);
    }
}

void FormStyler::setAppStyle(AppStyle* style)
{
    // Without this the form would go on following the former style, or follow the same one twice.
    if (m_style)
        disconnect(m_style, nullptr, this, nullptr);
    m_style = style;
    if (!style)
        return;
    connect(style, &AppStyle::changed, this, &FormStyler::applyStyle);
    applyStyle();
}

void FormStyler::applyStyle()
{
    if (!m_style || !m_style->isSet())
        return;
    CustomLook* look = m_style->customMode() ? m_style->customLook() : nullptr;
    m_custom = look != nullptr;
    for (Styler* styler : std::as_const(m_parts)) {
        styler->setActive(true);
        // The scheme comes first, so that the custom look's dressing is laid over it.
        styler->take(m_style->scheme());
        if (!look)
            continue;
        switch (styler->part()) {
        case Styler::Part::Panel: look->dressPanel(*styler); break;
        case Styler::Part::Bar: look->dressBar(*styler); break;
        case Styler::Part::Pager: look->dressPager(*styler); break;
        case Styler::Part::TabSet: look->dressTabSet(*styler); break;
        // Button panels keep the scheme's look even in custom mode; continue also skips setCustom.
        case Styler::Part::PanelButton: continue;
        }
        styler->setCustom(true);
    }
    refresh();
}

void FormStyler::refresh()
{
    for (Styler* styler : std::as_const(m_parts))
        styler->refresh();
    if (!m_form || !m_style || !m_style->isSet())
        return;
    // Starting from the form's own palette changes the background and leaves its other colours.
    QPalette palette = m_form->palette();
    palette.setColor(QPalette::Window, m_style->scheme().colours(ControlKind::Form).background);
    m_form->setPalette(palette);
}

} // namespace ui
