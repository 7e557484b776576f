#pragma once
// An outlook-style side bar: panels with a caption and an icon, one shown at
// a time under a header with its caption, and one button per panel stacked
// at the bottom to choose it. Hiding a panel hides its button too; when the
// shown panel is hidden the first visible one takes its place.

#include "platform/ui/style_scheme.h"

#include <QList>
#include <QWidget>

class QIcon;
class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace ui {

class NavigationPane : public QWidget {
    Q_OBJECT
public:
    explicit NavigationPane(QWidget* parent = nullptr);

    // The panel's content goes into the returned widget (named name).
    QWidget* addPanel(const QString& name, const QString& caption, const QIcon& icon);
    int count() const { return int(m_panels.size()); }
    QWidget* panel(int index) const { return m_panels.value(index); }
    int indexOf(const QWidget* panel) const;
    QToolButton* button(int index) const { return m_buttons.value(index); }
    QString caption(int index) const;

    void setPanelVisible(int index, bool visible);
    bool isPanelVisible(int index) const;
    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);

    void setStyleScheme(const StyleScheme& scheme);

signals:
    void currentChanged(int index);
    void resized();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int firstVisible() const;

    QLabel* m_header;
    QStackedWidget* m_stack;
    QVBoxLayout* m_buttonColumn;
    QList<QWidget*> m_panels;
    QList<QToolButton*> m_buttons;
    QList<bool> m_visible;
    QStringList m_captions;
    int m_current = -1;
};

} // namespace ui
