/*
 * Puts a planner on paper by calling the view's own render() with a painter scaled to 96 units per
 * inch, so that sizes meant for the screen keep their proportions. The time range and the columns
 * are cut into page-sized tiles, and each tile becomes one render() call with its own scroll
 * offset. The month overload needs a single call, as the month is drawn into the rectangle of the
 * page.
 */
#include "platform/ui/planner_printer.h"

#include "platform/ui/planner_month.h"
#include "platform/ui/planner_view.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace ui {

namespace {

// Screen pixels per inch the view's sizes are meant for.
constexpr double kScreenResolution = 96.0;
constexpr int kCaptionHeight = 28;

} // namespace

int PlannerPrinter::print(PlannerView& view, QPrinter& printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    const double scale = printer.resolution() / kScreenResolution;
    const QRectF pageArea = printer.pageRect(QPrinter::DevicePixel);
    // At 1200 dots per inch the scale is 12.5, and a page 9600 dots wide measures 768 units.
    const QSize page(int(pageArea.width() / scale), int(pageArea.height() / scale));
    painter.scale(scale, scale);

    const PlannerGeometry& geometry = view.plannerGeometry();
    const bool timeLeft = geometry.axis() == PlannerAxis::TimeLeft;
    const int header = geometry.headerExtent();
    const int timeBar = geometry.timeBarExtent();
    // Room for the columns and the slotTotal on one page, the caption's line kept on every page.
    const int columnRoom = (timeLeft ? page.width() - timeBar : page.height() - kCaptionHeight - timeBar);
    const int timeRoom = (timeLeft ? page.height() - kCaptionHeight - header : page.width() - header);
    // At least one column and one slot go on a page, since a step of 0 would keep the loops below
    // from ending.
    const int columnsPerPage = std::max(1, columnRoom / geometry.columnSize());
    const int slotsPerPage = std::max(1, timeRoom / geometry.slotSize());
    const int columns = std::max(1, view.columnCount());
    const int slotTotal = geometry.slotCount();

    int pages = 0;
    // Time is the outer loop: the pages run through the columns for one stretch of time before the
    // next stretch begins. Ten columns at four a page give tiles of 4, 4 and 2.
    for (int firstSlot = 0; firstSlot < slotTotal; firstSlot += slotsPerPage) {
        for (int firstColumn = 0; firstColumn < columns; firstColumn += columnsPerPage) {
            if (pages > 0)
                printer.newPage();
            if (pages == 0) {
                QFont font = view.font();
                font.setBold(view.captionBold());
                font.setPixelSize(QFontInfo(view.font()).pixelSize() * 6 / 5);
                painter.setFont(font);
                painter.drawText(QRect(0, 0, page.width(), kCaptionHeight), Qt::AlignCenter, view.caption());
            }
            painter.save();
            painter.translate(0, kCaptionHeight);
            const int columnCount = std::min(columnsPerPage, columns - firstColumn);
            const int slotCount = std::min(slotsPerPage, slotTotal - firstSlot);
            const int columnPosition = geometry.columnPosition(firstColumn);
            const int timePosition = firstSlot * geometry.slotSize();
            const int columnLength = columnCount * geometry.columnSize();
            const int timeLength = slotCount * geometry.slotSize();
            // The axis decides which of x and y is time, in the offset as in the size.
            const QPoint scroll =
                timeLeft ? QPoint(columnPosition, timePosition) : QPoint(timePosition, columnPosition);
            const QSize size = timeLeft ? QSize(timeBar + columnLength, header + timeLength)
                                        : QSize(header + timeLength, timeBar + columnLength);
            painter.setClipRect(QRect(QPoint(0, 0), size));
            view.render(painter, scroll, size);
            painter.restore();
            ++pages;
        }
    }
    painter.end();
    return pages;
}

int PlannerPrinter::print(const MonthPlanner& view, QPrinter& printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    const double scale = printer.resolution() / kScreenResolution;
    const QRectF pageArea = printer.pageRect(QPrinter::DevicePixel);
    painter.scale(scale, scale);
    view.render(painter, QRect(0, 0, int(pageArea.width() / scale), int(pageArea.height() / scale)));
    painter.end();
    return 1;
}

} // namespace ui
