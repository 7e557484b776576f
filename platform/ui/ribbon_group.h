#pragma once
// One group of a ribbon page: a row of large buttons, each an icon over its
// caption, with the group's caption underneath. A button either shows an
// action (and follows its visibility and enablement) or opens a drop-down
// menu, with or without an action of its own.

#include <QFrame>
#include <QList>

class QAction;
class QHBoxLayout;
class QIcon;
class QLabel;
class QMenu;
class QToolButton;

namespace ui {

class RibbonGroup : public QFrame {
    Q_OBJECT
public:
    RibbonGroup(const QString& name, const QString& caption, QWidget* parent = nullptr);

    QString caption() const { return m_caption; }
    QToolButton* addLargeButton(QAction* action);
    // With own set, a click on the button runs it and its arrow opens the menu;
    // without, a click opens the menu.
    QToolButton* addMenuButton(const QString& name, const QString& caption, const QIcon& icon, QMenu* menu,
                               QAction* own = nullptr);
    QList<QToolButton*> buttons() const { return m_buttons; }

    // Set by the caller; the page showing the group does not change it.
    bool isGroupVisible() const { return !isHidden(); }

signals:
    // A button or menu item of the group ran its command.
    void commandRun();

private:
    QToolButton* newButton();

    QString m_caption;
    QHBoxLayout* m_row;
    QLabel* m_captionLabel;
    QList<QToolButton*> m_buttons;
};

} // namespace ui
