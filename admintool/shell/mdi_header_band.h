#pragma once
// The gradient band at the top of the tool's MDI windows (SQL editor,
// history, object windows, monitors). A maximised child loses its own title
// bar into the main window's, so the band shows the window's icon and
// caption then, and only then; a double click restores the window.

#include <QIcon>
#include <QWidget>

namespace wyn {

class MdiHeaderBand : public QWidget {
    Q_OBJECT
public:
    // window: the MDI child's own widget, which the band sits in.
    explicit MdiHeaderBand(QWidget* window);

    QIcon icon() const { return m_icon; }
    QString caption() const { return m_caption; }
    // Copies the window's icon and caption when the band has no icon yet;
    // later changes of the window keep the band as it was.
    void takeFromWindow();
    // Shows the band while the window is maximised, hides it otherwise.
    void followWindowState();
    bool isWindowMaximised() const;

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // The frame whose state counts: the MDI sub-window around the window, else its top-level window.
    QWidget* frame() const;
    void watchFrame();

    QWidget* m_window;
    QWidget* m_watchedFrame = nullptr;
    QIcon m_icon;
    QString m_caption;
};

} // namespace wyn
