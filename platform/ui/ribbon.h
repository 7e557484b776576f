#pragma once
// An office-style ribbon: a caption line (a banner or an announcement, with
// settable colours and weight) beside the application button and a
// quick-access bar of small buttons, a row of page tabs, and the current
// page's groups. A page's tab can be hidden whatever its content. The ribbon
// collapses to its tabs (a double click on the current tab, or
// setCollapsed); collapsed, a tab click shows its page as a drop-down that
// closes once a command has run.

#include "platform/ui/style_scheme.h"

#include <QElapsedTimer>
#include <QList>
#include <QWidget>

class QAction;
class QFrame;
class QHBoxLayout;
class QIcon;
class QLabel;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;

namespace ui {

class RibbonPage;

class Ribbon : public QWidget {
    Q_OBJECT
public:
    explicit Ribbon(QWidget* parent = nullptr);

    // The caption's text without its accelerator marks ("&&" gives one "&").
    static QString plainText(const QString& caption);

    RibbonPage* addPage(const QString& name, const QString& caption, const QIcon& icon);
    QList<RibbonPage*> pages() const { return m_pages; }
    int indexOf(RibbonPage* page) const { return int(m_pages.indexOf(page)); }
    void setPageTabVisible(RibbonPage* page, bool visible);
    bool isPageTabVisible(RibbonPage* page) const;
    void setCurrentPage(RibbonPage* page);
    RibbonPage* currentPage() const;
    QTabBar* tabBar() const { return m_tabs; }

    void setCollapsed(bool collapsed);
    bool isCollapsed() const { return m_collapsed; }
    bool isDropDownShown() const;

    QLabel* captionLabel() const { return m_caption; }
    void setCaptionText(const QString& text);
    void setCaptionColours(const QColor& text, const QColor& background, const QColor& backgroundEnd);
    void setCaptionBold(bool bold);
    // A widget at the right end of the caption line.
    void setCaptionCornerWidget(QWidget* widget);

    QToolButton* applicationButton() const { return m_applicationButton; }
    QWidget* quickAccessBar() const { return m_quickBar; }
    QToolButton* addQuickButton(const QString& name, const QString& text, const QIcon& icon);
    QToolButton* addQuickAction(QAction* action);

    void setStyleScheme(const StyleScheme& scheme);
    // The caption colour of the selected tab under scheme, readable on its background.
    static QColor selectedTabText(const StyleScheme& scheme);
    const StyleScheme& styleScheme() const { return m_scheme; }

signals:
    void collapsed();
    void expanded();

private:
    void tabClicked(int index);
    void showDropDown();
    void closeDropDown();
    void applyCaptionSheet();

    QList<RibbonPage*> m_pages;
    QTabBar* m_tabs;
    QStackedWidget* m_stack;
    QVBoxLayout* m_layout;
    QFrame* m_dropDown;
    QLabel* m_caption;
    QHBoxLayout* m_captionLine;
    QToolButton* m_applicationButton;
    QWidget* m_quickBar;
    StyleScheme m_scheme;
    QColor m_captionText;
    QColor m_captionBackground;
    QColor m_captionBackgroundEnd;
    QElapsedTimer m_sinceToggle;
    bool m_collapsed = false;
};

} // namespace ui
