#pragma once
// The chart's toolbar: marks on or off, legend on or off, and a copy of the
// chart to the clipboard as a picture.

#include <QToolBar>

namespace cube {

class ChartBinding;

class ChartToolBar : public QToolBar {
    Q_OBJECT
public:
    ChartToolBar(ChartBinding& chart, QWidget* parent = nullptr);

    QAction* marksAction() const { return m_marks; }
    QAction* legendAction() const { return m_legend; }
    QAction* copyAction() const { return m_copy; }
    // The size of the copied picture: the view's when it is given one.
    void setPictureSize(const QSize& size) { m_pictureSize = size; }

private:
    void syncChecks();
    void copyPicture();

    ChartBinding& m_chart;
    QAction* m_marks = nullptr;
    QAction* m_legend = nullptr;
    QAction* m_copy = nullptr;
    QSize m_pictureSize{800, 500};
};

} // namespace cube
