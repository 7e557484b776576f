/*
 * Lays ribbon groups out in one row and relays each group's commandRun as the page's own signal,
 * so a listener needs to connect only to the page.
 */
#include "platform/ui/ribbon_page.h"

#include "platform/ui/ribbon_group.h"

#include <QHBoxLayout>

namespace ui {

RibbonPage::RibbonPage(const QString& name, const QString& caption, const QIcon& icon, QWidget* parent)
    : QWidget(parent),
      m_caption(caption),
      m_icon(icon)
{
    setObjectName(name);
    setProperty("ribbonPart", QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(3, 3, 3, 3);
    m_row->setSpacing(3);
    // This stretch must stay the last item: addGroup() inserts at count() - 1, so the first group
    // lands at index 0 and the second at 1.
    m_row->addStretch(1);
}

RibbonGroup* RibbonPage::addGroup(const QString& name, const QString& caption)
{
    auto* group = new RibbonGroup(name, caption, this);
    // Before the closing stretch: groups stay packed to the left.
    m_row->insertWidget(m_row->count() - 1, group);
    m_groups << group;
    connect(group, &RibbonGroup::commandRun, this, &RibbonPage::commandRun);
    return group;
}

} // namespace ui
