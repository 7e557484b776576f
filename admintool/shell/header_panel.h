#pragma once
// A side panel of the main window with a caption bar that collapses it to
// the bar, and a content area for the explorer or the connection tree.

#include <QFrame>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace wyn {

class THeaderPanel : public QFrame {
    Q_OBJECT
public:
    THeaderPanel(const QString& caption, QWidget* parent = nullptr);

    QString caption() const;
    void setCaption(const QString& caption);
    // A widget under the caption bar, in order.
    void addContent(QWidget* widget, int stretch = 0);

    bool isExpanded() const { return m_expanded; }
    // Collapsed, the panel is as narrow as its caption bar and gives the rest
    // of its width to its neighbour in the splitter; expanded again, it takes
    // back the width it had.
    void setExpanded(bool expanded);

private:
    QFrame* m_bar;
    QLabel* m_caption;
    QToolButton* m_collapse;
    QWidget* m_body;
    QVBoxLayout* m_bodyLayout;
    bool m_expanded = true;
    int m_expandedWidth = 0;
};

} // namespace wyn
