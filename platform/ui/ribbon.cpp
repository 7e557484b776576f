/*
 * Keeps three sequences in step: m_pages, the tabs and the stacked widget, so that one index means
 * the same page in all of them. Changing the current tab switches the stack through
 * currentChanged. The same stack serves both states: setCollapsed moves it between the ribbon's
 * layout and a popup frame, tabClicked opens that popup, and a command run on a page closes it.
 * Colours come from one style sheet built by setStyleScheme, whose selectors match the object
 * names and the ribbonPart property given to the widgets; the caption label has a sheet of its
 * own.
 */
#include "platform/ui/ribbon.h"

#include "platform/ui/colour_contrast.h"

#include "platform/ui/action_link.h"
#include "platform/ui/ribbon_group.h"
#include "platform/ui/ribbon_page.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

constexpr int kQuickIcon = 16;
constexpr int kApplicationIcon = 24;

} // namespace

// Builds the caption line, tabs and stack from top to bottom, then the popup, which stays empty
// until the ribbon is collapsed. The style sheet comes last and relies on the object names set
// here.
Ribbon::Ribbon(QWidget* parent) : QWidget(parent), m_scheme(StyleScheme::defaultScheme())
{
    setObjectName(QStringLiteral("ribbon"));
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    auto* captionLine = new QWidget(this);
    captionLine->setObjectName(QStringLiteral("ribbonCaptionLine"));
    captionLine->setProperty("ribbonPart", QStringLiteral("captionLine"));
    captionLine->setAttribute(Qt::WA_StyledBackground);
    m_captionLine = new QHBoxLayout(captionLine);
    m_captionLine->setContentsMargins(2, 1, 6, 1);
    m_applicationButton = new QToolButton(captionLine);
    m_applicationButton->setObjectName(QStringLiteral("applicationButton"));
    m_applicationButton->setIconSize(QSize(kApplicationIcon, kApplicationIcon));
    m_applicationButton->setAutoRaise(true);
    m_quickBar = new QWidget(captionLine);
    m_quickBar->setObjectName(QStringLiteral("quickAccessBar"));
    auto* quickLayout = new QHBoxLayout(m_quickBar);
    quickLayout->setContentsMargins(0, 0, 0, 0);
    quickLayout->setSpacing(1);
    m_caption = new QLabel(captionLine);
    m_caption->setAlignment(Qt::AlignCenter);
    m_captionLine->addWidget(m_applicationButton);
    m_captionLine->addWidget(m_quickBar);
    // The stretch gives the caption all spare width, which pushes a corner widget added later to
    // the right end.
    m_captionLine->addWidget(m_caption, 1);
    m_layout->addWidget(captionLine);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("ribbonTabs"));
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(false);
    m_layout->addWidget(m_tabs);

    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("ribbonPages"));
    m_layout->addWidget(m_stack);

    m_dropDown = new QFrame(this, Qt::Popup);
    m_dropDown->setObjectName(QStringLiteral("ribbonDropDown"));
    m_dropDown->setFrameShape(QFrame::StyledPanel);
    auto* dropLayout = new QVBoxLayout(m_dropDown);
    dropLayout->setContentsMargins(0, 0, 0, 0);

    connect(m_tabs, &QTabBar::currentChanged, m_stack, &QStackedWidget::setCurrentIndex);
    connect(m_tabs, &QTabBar::tabBarClicked, this, &Ribbon::tabClicked);
    connect(m_tabs, &QTabBar::tabBarDoubleClicked, this, [this](int index) {
        // The index is -1 for a double click beside the tabs.
        if (index < 0 || index != m_tabs->currentIndex())
            return;
        setCollapsed(!m_collapsed);
        // The second press of the double click is not a request for the drop-down.
        m_sinceToggle.start();
    });
    setStyleScheme(m_scheme);
}

// Walks the text once. In "Cut && &Paste" the pair gives one "&" and its second half is skipped,
// then the single mark before "P" is dropped, leaving "Cut & Paste". A lone "&" at the end is
// dropped too.
QString Ribbon::plainText(const QString& caption)
{
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == u'&') {
            if (i + 1 < caption.size() && caption.at(i + 1) == u'&') {
                text += u'&';
                ++i;
            }
            continue;
        }
        text += caption.at(i);
    }
    return text;
}

// Appends the page to the stack, the list and the tabs, which keeps their indexes equal. The tab
// must come last: the first tab added becomes current at once and emits currentChanged(0), and the
// stack must already hold that page. The stack owns the page.
RibbonPage* Ribbon::addPage(const QString& name, const QString& caption, const QIcon& icon)
{
    auto* page = new RibbonPage(name, caption, icon, m_stack);
    m_stack->addWidget(page);
    m_pages << page;
    m_tabs->addTab(icon, caption);
    connect(page, &RibbonPage::commandRun, this, &Ribbon::closeDropDown);
    return page;
}

// Hides only the tab; the page keeps its place in the list and the stack, so the other indexes do
// not shift. A page that is not in this ribbon is ignored.
void Ribbon::setPageTabVisible(RibbonPage* page, bool visible)
{
    const int index = indexOf(page);
    if (index >= 0)
        m_tabs->setTabVisible(index, visible);
}

bool Ribbon::isPageTabVisible(RibbonPage* page) const
{
    const int index = indexOf(page);
    return index >= 0 && m_tabs->isTabVisible(index);
}

void Ribbon::setCurrentPage(RibbonPage* page)
{
    const int index = indexOf(page);
    if (index >= 0)
        m_tabs->setCurrentIndex(index);
}

// Null while there are no tabs, since the tab bar's current index is then -1.
RibbonPage* Ribbon::currentPage() const
{
    const int index = m_tabs->currentIndex();
    return index >= 0 ? m_pages.value(index) : nullptr;
}

// Moves the stack to its new home and signals the change; asking for the present state does
// nothing and emits nothing. The popup is closed first, so the stack is never taken out of an open
// one.
void Ribbon::setCollapsed(bool collapsed)
{
    if (collapsed == m_collapsed)
        return;
    m_collapsed = collapsed;
    closeDropDown();
    if (collapsed) {
        m_layout->removeWidget(m_stack);
        m_stack->setParent(m_dropDown);
        m_dropDown->layout()->addWidget(m_stack);
        // The parameter hides the signal of the same name, hence the explicit this.
        emit this->collapsed();
    } else {
        m_dropDown->layout()->removeWidget(m_stack);
        m_stack->setParent(this);
        m_layout->addWidget(m_stack);
        // setParent() hides a widget, so the stack has to be shown again after the move.
        m_stack->show();
        emit expanded();
    }
}

bool Ribbon::isDropDownShown() const
{
    return m_dropDown->isVisible();
}

// Acts only while collapsed; expanded, the tab bar's own change of tab is enough.
void Ribbon::tabClicked(int index)
{
    if (!m_collapsed || index < 0)
        return;
    // The timer is invalid until the first double click, so earlier clicks are never held back.
    // After a toggle, clicks within the system's double click interval are dropped.
    if (m_sinceToggle.isValid() && m_sinceToggle.elapsed() < QApplication::doubleClickInterval())
        return;
    // Selecting the tab before opening makes the popup appear on the clicked page.
    m_tabs->setCurrentIndex(index);
    showDropDown();
}

// The stack may still be hidden from its move into the popup, so it is shown first. The popup
// takes the ribbon's width and the stack's preferred height, and its top left corner goes to the
// bottom left of the tab bar in screen coordinates.
void Ribbon::showDropDown()
{
    m_stack->show();
    m_dropDown->resize(width(), m_stack->sizeHint().height());
    m_dropDown->move(m_tabs->mapToGlobal(QPoint(0, m_tabs->height())));
    m_dropDown->show();
}

// Does nothing when the popup is not open, so it can be called in either state, as commandRun
// does.
void Ribbon::closeDropDown()
{
    if (m_dropDown->isVisible())
        m_dropDown->hide();
}

void Ribbon::setCaptionText(const QString& text)
{
    m_caption->setText(text);
}

void Ribbon::setCaptionColours(const QColor& text, const QColor& background, const QColor& backgroundEnd)
{
    m_captionText = text;
    m_captionBackground = background;
    m_captionBackgroundEnd = backgroundEnd;
    applyCaptionSheet();
}

void Ribbon::setCaptionBold(bool bold)
{
    QFont font = m_caption->font();
    font.setBold(bold);
    m_caption->setFont(font);
}

// Without a valid background the sheet is cleared, and the text colour is then ignored as well. An
// invalid end colour repeats the first, giving a flat fill, and an invalid text colour becomes
// black.
void Ribbon::applyCaptionSheet()
{
    if (!m_captionBackground.isValid()) {
        m_caption->setStyleSheet({});
        return;
    }
    const QColor end = m_captionBackgroundEnd.isValid() ? m_captionBackgroundEnd : m_captionBackground;
    m_caption->setStyleSheet(
        QStringLiteral(
            "QLabel { color: %1; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %2, stop:1 %3); }")
            .arg(m_captionText.isValid() ? m_captionText.name() : QStringLiteral("black"), m_captionBackground.name(),
                 end.name()));
}

void Ribbon::setCaptionCornerWidget(QWidget* widget)
{
    widget->setParent(m_caption->parentWidget());
    m_captionLine->addWidget(widget);
}

QToolButton* Ribbon::addQuickButton(const QString& name, const QString& text, const QIcon& icon)
{
    auto* button = new QToolButton(m_quickBar);
    button->setObjectName(name);
    button->setProperty("ribbonPart", QStringLiteral("button"));
    button->setToolTip(text);
    button->setText(text);
    button->setIcon(icon);
    button->setIconSize(QSize(kQuickIcon, kQuickIcon));
    button->setAutoRaise(true);
    m_quickBar->layout()->addWidget(button);
    return button;
}

// The button is named after the action, so "Save" gives "btSave". setDefaultAction then makes the
// button take its text, icon and tooltip from the action.
QToolButton* Ribbon::addQuickAction(QAction* action)
{
    QToolButton* button = addQuickButton(QStringLiteral("bt") + action->objectName(), action->text(), action->icon());
    button->setDefaultAction(action);
    ActionLink::follow(button, action);
    return button;
}

// Static, so the colour can be had without a ribbon; setStyleScheme uses it for the selected tab.
QColor Ribbon::selectedTabText(const StyleScheme& scheme)
{
    // A light selected tab on a dark strip (the dark looks) takes the page's dark text.
    const ControlColours tabs = scheme.colours(ControlKind::RibbonTabs);
    return readableTextOn(tabs.checked, tabs.text);
}

// Replaces the whole sheet of the ribbon, which its child widgets inherit. The caption's colours
// survive, because they are in the label's own sheet.
void Ribbon::setStyleScheme(const StyleScheme& scheme)
{
    m_scheme = scheme;
    const ControlColours group = scheme.colours(ControlKind::RibbonGroup);
    const ControlColours tabs = scheme.colours(ControlKind::RibbonTabs);
    QString sheet = scheme.backgroundSheet(ControlKind::RibbonTabs, QStringLiteral("QWidget#ribbon"))
        + scheme.backgroundSheet(ControlKind::Caption, QStringLiteral("QWidget#ribbonCaptionLine"))
        + scheme.backgroundSheet(ControlKind::RibbonPage, QStringLiteral("QWidget[ribbonPart=\"page\"]"))
        + scheme.buttonSheet(ControlKind::Button, QStringLiteral("QToolButton[ribbonPart=\"button\"]"));
    // The first arg() call fills %1 to %9 in order and the second fills the one marker left, %10,
    // so a colour added in the middle means renumbering. The selected tab uses %6 for both its
    // fill and its bottom border, which leaves no visible line under it.
    sheet +=
        QStringLiteral("QFrame[ribbonPart=\"group\"] { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                       "stop:0 %1, stop:1 %2); border: 1px solid %3; border-radius: 3px; }\n"
                       "QLabel[ribbonPart=\"groupCaption\"] { color: %4; background: transparent; border: none; }\n"
                       "QTabBar#ribbonTabs::tab { color: %5; padding: 3px 12px; border: 1px solid transparent; }\n"
                       "QTabBar#ribbonTabs::tab:selected { background: %6; border-color: %7; "
                       "border-bottom-color: %6; color: %9; }\n"
                       "QTabBar#ribbonTabs::tab:hover:!selected { background: %8; color: %10; }\n")
            .arg(group.background.name(), group.backgroundEnd.name(), group.border.name(), group.text.name(),
                 readableTextOn(tabs.background, tabs.text).name(), tabs.checked.name(), tabs.border.name(),
                 tabs.hot.name(), selectedTabText(scheme).name())
            .arg(readableTextOn(tabs.hot, tabs.text).name());
    setStyleSheet(sheet);
}

} // namespace ui
