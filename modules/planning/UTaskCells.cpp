/*
 * Paints a task's priority image and progress bar directly into a list cell. Both drawing
 * functions first clear the cell to the palette's base colour, then ask priorityImage or
 * progressBar what to show, and stop there when the answer is nothing.
 */
#include "modules/planning/UTaskCells.h"

#include "platform/ui/menu_images.h"

#include <QPainter>
#include <QPalette>

#include <cmath>

namespace TaskCells {

int priorityImage(const QVariant& priority)
{
    // Without this test a null priority would convert to 0 and get the low priority image.
    if (priority.isNull() || !priority.isValid())
        return -1;
    switch (priority.toInt()) {
    case 0: return LowPriorityImage;
    case 2: return HighPriorityImage;
    default: return -1;
    }
}

QRect progressBar(const QRect& cell, int percent)
{
    // In a cell 100 wide at left 0, 50 percent gives a reach of 50 and a right of 48, so the bar
    // covers x = 2 to 47.
    const int reach = int(std::lround(double(percent) * cell.width() / 100.0));
    const int right = percent <= 0 ? cell.left() + 4 : cell.left() + reach - 2;
    // From (left + 2, top + 2) to (right, bottom - 2), corners as a GDI
    // rectangle gives them: the right and bottom edges are excluded.
    return QRect(QPoint(cell.left() + 2, cell.top() + 2), QPoint(right - 1, cell.top() + cell.height() - 3));
}

void drawPriority(QPainter& painter, const QRect& cell, const QVariant& priority)
{
    painter.fillRect(cell, QPalette().color(QPalette::Base));
    const int image = priorityImage(priority);
    if (image < 0)
        return;
    const int side = qMin(16, cell.height());
    ui::MenuImages::instance().icon(image).paint(
        &painter, QRect(cell.left() + (cell.width() - side) / 2, cell.top(), side, side));
}

void drawProgress(QPainter& painter, const QRect& cell, int percent)
{
    painter.fillRect(cell, QPalette().color(QPalette::Base));
    const QRect bar = progressBar(cell, percent);
    if (bar.width() <= 0)
        return;
    painter.save();
    painter.setBrush(QColor(98, 216, 95));
    painter.setPen(Qt::gray);
    // The pen's outline adds a pixel on the right and at the bottom, hence the reduced rectangle.
    painter.drawRect(bar.adjusted(0, 0, -1, -1));
    painter.restore();
}

} // namespace TaskCells
