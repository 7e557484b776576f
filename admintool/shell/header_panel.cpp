#include "admintool/shell/header_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace wyn {

THeaderPanel::THeaderPanel(const QString& caption, QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QFrame(this);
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
    m_expanded = expanded;
    m_body->setVisible(expanded);
    m_collapse->setArrowType(expanded ? Qt::UpArrow : Qt::DownArrow);
}

} // namespace wyn
