#pragma once
// A scroll area for the content of a window: it scrolls only when the window
// is smaller than what its content needs (a record card on a small screen),
// and otherwise asks for the whole size of its content, as the content alone
// would (QScrollArea caps its size hint at a few dozen lines of text).

#include <QScrollArea>

namespace ui {

class ContentScrollArea : public QScrollArea {
    Q_OBJECT
public:
    // Takes content as its resizable widget.
    ContentScrollArea(QWidget* content, QWidget* parent);

    QSize sizeHint() const override;
    // Scrolls so that child, a descendant of the content, is shown whole where it fits.
    void showWidget(QWidget* child);
};

} // namespace ui
