/*
 * Builds a panel from a caption bar above a content area and folds it sideways down to the bar's
 * width. The button toggles setExpanded, which hides or shows the body, limits or frees the
 * panel's width and, inside a splitter, moves the difference to or from one other part. The width
 * noted on collapsing is what expanding later tries to regain.
 */
#include "admintool/shell/header_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace wyn {

THeaderPanel::THeaderPanel(const QString& caption, QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = m_bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("header"));
    bar->setAutoFillBackground(true);
    bar->setBackgroundRole(QPalette::Mid);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 2, 2, 2);
    m_caption = new QLabel(caption, bar);
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    barLayout->addWidget(m_caption, 1);
    m_collapse = new QToolButton(bar);
    m_collapse->setObjectName(QStringLiteral("btnCollapse"));
    m_collapse->setAutoRaise(true);
    m_collapse->setArrowType(Qt::UpArrow);
    barLayout->addWidget(m_collapse);
    layout->addWidget(bar);
    m_body = new QWidget(this);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(0);
    layout->addWidget(m_body, 1);
    connect(m_collapse, &QToolButton::clicked, this, [this] { setExpanded(!m_expanded); });
}

QString THeaderPanel::caption() const
{
    return m_caption->text();
}

void THeaderPanel::setCaption(const QString& caption)
{
    m_caption->setText(caption);
}

void THeaderPanel::addContent(QWidget* widget, int stretch)
{
    m_bodyLayout->addWidget(widget, stretch);
}

void THeaderPanel::setExpanded(bool expanded)
{
    // Collapsing twice must not get past here, or the narrow width would overwrite m_expandedWidth
    // and the old width would be lost.
    if (expanded == m_expanded)
        return;
    // Without a splitter as parent the list of sizes stays empty and no neighbour is found, so
    // only the body and the width limit change.
    auto* splitter = qobject_cast<QSplitter*>(parentWidget());
    const int index = splitter ? splitter->indexOf(this) : -1;
    QList<int> sizes = splitter ? splitter->sizes() : QList<int>();
    // The neighbour that takes or gives the width: the splitter's widest other part.
    int neighbour = -1;
    for (int part = 0; part < sizes.size(); ++part)
        if (part != index && (neighbour < 0 || sizes.at(part) > sizes.at(neighbour)))
            neighbour = part;
    m_expanded = expanded;
    m_body->setVisible(expanded);
    m_collapse->setArrowType(expanded ? Qt::UpArrow : Qt::DownArrow);
    if (!expanded) {
        // Read before the maximum is lowered, since setMaximumWidth can shrink the widget at once.
        m_expandedWidth = width();
        const int narrow = m_bar->sizeHint().width();
        setMaximumWidth(narrow);
        if (index >= 0 && neighbour >= 0) {
            // The sum stays the same: sizes 250 and 800 with a narrow width of 90 become 90 and
            // 960.
            sizes[neighbour] += sizes.at(index) - narrow;
            sizes[index] = narrow;
            splitter->setSizes(sizes);
        }
    } else {
        // The limit goes first, otherwise the splitter would hold the panel at its narrow width.
        setMaximumWidth(QWIDGETSIZE_MAX);
        if (index >= 0 && neighbour >= 0 && m_expandedWidth > sizes.at(index)) {
            // Expanding leaves the neighbour at least 100 if it had that much: to get from 90 back
            // to 250, a neighbour of 960 gives 160, one of 200 gives only 100.
            const int taken = std::min(m_expandedWidth - sizes.at(index), std::max(0, sizes.at(neighbour) - 100));
            sizes[neighbour] -= taken;
            sizes[index] += taken;
            splitter->setSizes(sizes);
        }
    }
}

} // namespace wyn
