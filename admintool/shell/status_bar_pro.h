#pragma once
// The main window's status bar: panels drawn by the bar itself, each with an
// image beside its text, a width that follows the text or shares the free
// room, its own look, hint, menu and click handlers, and possibly a hosted
// control. It also shows the application's hints in one panel.

#include "admintool/shell/status_panels_pro.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

class QSizeGrip;

namespace wyn {

class ObjectImages;
class TStatusPanelPro;

class TStatusBarPro : public QWidget {
    Q_OBJECT
public:
    using DrawPanelHandler = std::function<void(TStatusBarPro*, TStatusPanelPro*, const QRect&, QPainter&)>;
    using HintHandler = std::function<void(TStatusBarPro*, const QString&)>;

    explicit TStatusBarPro(QWidget* parent = nullptr);
    ~TStatusBarPro() override;

    TStatusPanelsPro& Panels() { return m_panels; }
    const TStatusPanelsPro& Panels() const { return m_panels; }

    bool SimplePanel() const { return m_simplePanel; }
    void setSimplePanel(bool on);
    QString SimpleText() const { return m_simpleText; }
    void setSimpleText(const QString& text);
    bool SizeGrip() const { return m_sizeGrip; }
    void setSizeGrip(bool on);
    bool AutoHint() const { return m_autoHint; }
    void setAutoHint(bool on) { m_autoHint = on; }
    int AutoHintPanelIndex() const { return m_autoHintPanelIndex; }
    // Values outside the panels are ignored.
    void setAutoHintPanelIndex(int index);
    void setImages(const ObjectImages* images);

    DrawPanelHandler OnDrawPanel;
    HintHandler OnHint;
    std::function<void(TStatusBarPro*)> OnClick;
    std::function<void(TStatusBarPro*)> OnDblClick;
    QMenu* PopupMenu = nullptr;

    // The application's hint: true when the bar showed it (no OnHint).
    bool ShowHint(const QString& hint);

    // Laid out again on every size change; open for the tests.
    void layoutParts();
    int partCount() const { return int(m_edges.size()); }
    QRect partRect(int index) const;
    // The panel under a point of the bar, or none.
    TStatusPanelPro* panelAt(const QPoint& point) const;
    bool sizeGripShown() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void panelChanged(TStatusPanelPro* panel, bool movesEdges);
    void placeControls();
    void drawPanel(QPainter& painter, TStatusPanelPro* panel, QRect rect, bool last);
    void drawBevel(QPainter& painter, const QRect& rect, int bevel) const;
    int imageWidth(const TStatusPanelPro* panel) const;
    bool showsImage(const TStatusPanelPro* panel) const;
    void followParentLook();

    TStatusPanelsPro m_panels;
    QList<int> m_edges;
    bool m_simplePanel = false;
    QString m_simpleText;
    bool m_sizeGrip = true;
    bool m_autoHint = false;
    int m_autoHintPanelIndex = 0;
    const ObjectImages* m_images = nullptr;
    QSizeGrip* m_grip = nullptr;
    TStatusPanelPro* m_pressedPanel = nullptr;
    bool m_layingOut = false;
};

} // namespace wyn
