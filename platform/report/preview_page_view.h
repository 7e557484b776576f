#pragma once
// The page area of the report preview: one prepared page drawn at the
// preview's zoom on a grey desk, with the text found last outlined.

#include "platform/report/prepared_page.h"

#include <QRectF>
#include <QWidget>

namespace report {

class PreviewPageView : public QWidget {
    Q_OBJECT
public:
    explicit PreviewPageView(QWidget* parent = nullptr);

    void setPage(const PreparedPage* page);
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    void setHighlight(const QRectF& rect)
    {
        m_highlight = rect;
        update();
    }
    // Device pixels per template unit at the current zoom.
    double scale() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int desk = 12; // pixels of grey around the page
    const PreparedPage* m_page = nullptr;
    double m_zoom = 1;
    QRectF m_highlight;
};

} // namespace report
