/*
 * Draws a month as rows of weeks and answers mouse hits from the same measurements. rebuildDays
 * sorts the source's items into a list of ids for each cell and prepares their text; it runs when
 * the date or the source is set and when the source emits itemsChanged. Painting, itemAt and
 * itemRect take their sizes from layoutFor, so a click finds what is drawn there. An id is an
 * index into the source's items() and holds only until that list changes. Selection is kept in the
 * source, not here: a press calls selectItem, and render reads currentItem().
 */
#include "platform/ui/planner_month.h"

#include "platform/ui/planner_text.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTextDocumentFragment>

#include <algorithm>

namespace ui {

namespace {

constexpr int kCaptionHeight = 24;
constexpr int kHeaderHeight = 20;
constexpr int kWeekColumnWidth = 56;
constexpr int kDragThreshold = 4;

} // namespace

MonthPlanner::MonthPlanner(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    m_dayNames = {QStringLiteral("lun."), QStringLiteral("mar."), QStringLiteral("mer."), QStringLiteral("jeu."),
                  QStringLiteral("ven."), QStringLiteral("sam."), QStringLiteral("dim.")};
    m_format.setPattern(QStringLiteral("dd/mm/yyyy"));
    m_format.setMonthNames({QStringLiteral("janv."), QStringLiteral("févr."), QStringLiteral("mars"),
                            QStringLiteral("avr."), QStringLiteral("mai"), QStringLiteral("juin"),
                            QStringLiteral("juil."), QStringLiteral("aout"), QStringLiteral("sept."),
                            QStringLiteral("oct."), QStringLiteral("nov."), QStringLiteral("déc.")});
    // Needed even without a source: render indexes m_days by cell without a check, so it must have
    // an entry for each cell before the first paint.
    rebuildDays();
}

void MonthPlanner::setSource(PlannerItemSource* source)
{
    // Without this a replaced source that is still alive would go on triggering rebuilds. A source
    // destroyed meanwhile reads as null through the QPointer.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source) {
        connect(m_source, &PlannerItemSource::itemsChanged, this, &MonthPlanner::rebuildDays);
        // QWidget::update has several overloads; qOverload<> picks the one without arguments, and
        // the signal's index is dropped.
        connect(m_source, &PlannerItemSource::currentItemChanged, this, qOverload<>(&QWidget::update));
    }
    rebuildDays();
}

void MonthPlanner::setDate(QDate date)
{
    // Returning on an unchanged date also ends the loop when a dateChanged handler sets the same
    // date again.
    if (!date.isValid() || date == m_date)
        return;
    m_date = date;
    m_grid = PlannerMonthGrid(date);
    // Comes before the signal, so that handlers asking for itemsOfDay or itemAt already get the
    // new month.
    rebuildDays();
    emit dateChanged(date);
}

void MonthPlanner::setMaximumItemsPerDay(int count)
{
    // With a limit of 0, days that have items show only their "+n" mark.
    m_maximumPerDay = std::max(0, count);
    update();
}

void MonthPlanner::setToday(QDate today)
{
    m_today = today;
    update();
}

void MonthPlanner::setCaption(const QString& caption)
{
    m_caption = caption;
    update();
}

void MonthPlanner::rebuildDays()
{
    m_grid = PlannerMonthGrid(m_date);
    // Sized from the grid just built; the two must change together, as cells computed from m_grid
    // index this list.
    m_days.assign(size_t(m_grid.weekCount() * 7), {});
    m_lines.clear();
    if (m_source) {
        const std::vector<PlannerItem>& items = m_source->items();
        const QDate first = m_grid.firstDisplayedDay();
        const QDate last = first.addDays(qint64(m_days.size()) - 1);
        for (size_t id = 0; id < items.size(); ++id) {
            const PlannerItem& item = items[id];
            if (!item.visible || !item.hasValidTimes() || item.kind == PlannerItemKind::Background)
                continue;
            // An item ending at midnight does not reach into the next day.
            QDate end = item.end.date();
            // The date test keeps an item that starts and ends at the same midnight on its day;
            // without it the end would fall before the start and the item would vanish.
            if (item.end.time() == QTime(0, 0) && end > item.start.date())
                end = end.addDays(-1);
            bool shown = false;
            // An item over several days is listed in each of them, so one id can stand in several
            // cells. Clipping to the displayed days keeps cellOf within m_days.
            for (QDate day = std::max(first, item.start.date()); day <= std::min(last, end); day = day.addDays(1)) {
                m_days[size_t(m_grid.cellOf(day))].push_back(int(id));
                shown = true;
            }
            if (shown)
                m_lines.insert(int(id), itemText(item)); // made once, not at every paint
        }
        // Items were added in the source's order; the stable sort keeps that order among equal
        // starts.
        for (std::vector<int>& day : m_days)
            std::stable_sort(day.begin(), day.end(),
                             [&](int a, int b) { return items[size_t(a)].start < items[size_t(b)].start; });
    }
    update();
}

std::vector<int> MonthPlanner::itemsOfDay(QDate day) const
{
    const int cell = m_grid.cellOf(day);
    return cell >= 0 && cell < int(m_days.size()) ? m_days[size_t(cell)] : std::vector<int>();
}

MonthPlanner::Layout MonthPlanner::layoutFor(const QRect& area) const
{
    Layout layout;
    layout.area = area;
    layout.header = kCaptionHeight + kHeaderHeight;
    layout.weekColumn = kWeekColumnWidth;
    const int weeks = std::max(1, m_grid.weekCount());
    // Whole pixels only: a width of 766 leaves 710 for the days, 101 each, with 3 unused at the
    // right. The minimum of 1 keeps cells from vanishing in a tiny widget.
    layout.cellWidth = std::max(1, (area.width() - layout.weekColumn) / 7);
    layout.cellHeight = std::max(1, (area.height() - layout.header) / weeks);
    layout.lineHeight = QFontMetrics(font()).height() + 2;
    // The date line, then as many item lines as fit, the last kept for the mark.
    const int lines = std::max(0, layout.cellHeight / layout.lineHeight - 1);
    // A cell 100 high with lines of 18 has 5 lines, one of them for the date, so 4 remain even if
    // the limit is 10.
    layout.shownPerDay = std::min(m_maximumPerDay, lines);
    return layout;
}

int MonthPlanner::shownItemsPerDay() const
{
    return layoutFor(rect()).shownPerDay;
}

int MonthPlanner::hiddenItemCount(QDate day) const
{
    const int count = int(itemsOfDay(day).size());
    const int shown = shownItemsPerDay();
    // When the items do not all fit, the mark takes one line. With room for 10, 12 items mean 9
    // drawn and 3 hidden, while 10 items are all drawn.
    return count > shown ? count - (shown > 0 ? shown - 1 : 0) : 0;
}

QRect MonthPlanner::dayRect(const Layout& layout, int cell) const
{
    return QRect(layout.area.left() + layout.weekColumn + (cell % 7) * layout.cellWidth,
                 layout.area.top() + layout.header + (cell / 7) * layout.cellHeight, layout.cellWidth,
                 layout.cellHeight);
}

QRect MonthPlanner::lineRect(const Layout& layout, int cell, int line) const
{
    const QRect day = dayRect(layout, cell);
    return QRect(day.left() + 2, day.top() + (line + 1) * layout.lineHeight, day.width() - 4, layout.lineHeight - 1);
}

QRect MonthPlanner::dayRect(QDate day) const
{
    const int cell = m_grid.cellOf(day);
    return cell >= 0 ? dayRect(layoutFor(rect()), cell) : QRect();
}

QRect MonthPlanner::itemRect(int id) const
{
    const Layout layout = layoutFor(rect());
    for (size_t cell = 0; cell < m_days.size(); ++cell) {
        const std::vector<int>& day = m_days[cell];
        // Must give the same number as in itemAt and render, or clicks and rectangles would not
        // match the drawing. With no room it becomes -1 and the loop does not run.
        const int drawn = int(day.size()) > layout.shownPerDay ? layout.shownPerDay - 1 : int(day.size());
        // The first match wins: an item over several days gives its place on the earliest day
        // where it is drawn, and one hidden behind the marks gives an empty rectangle.
        for (int line = 0; line < drawn; ++line)
            if (day[size_t(line)] == id)
                return lineRect(layout, int(cell), line);
    }
    return {};
}

int MonthPlanner::itemAt(const QPoint& point) const
{
    const Layout layout = layoutFor(rect());
    for (size_t cell = 0; cell < m_days.size(); ++cell) {
        if (!dayRect(layout, int(cell)).contains(point))
            continue;
        const std::vector<int>& day = m_days[cell];
        const int drawn = int(day.size()) > layout.shownPerDay ? layout.shownPerDay - 1 : int(day.size());
        for (int line = 0; line < drawn; ++line)
            if (lineRect(layout, int(cell), line).contains(point))
                return day[size_t(line)];
        // Cells do not overlap, so no other day can match. The date line and the mark belong to no
        // item.
        return -1;
    }
    return -1;
}

QString MonthPlanner::itemText(const PlannerItem& item) const
{
    // Going through a document fragment drops the markup and turns line breaks into newlines,
    // which become spaces below because an item has a single line.
    const QString text = QTextDocumentFragment::fromHtml(PlannerText::toHtml(item.text)).toPlainText();
    return item.subject + QLatin1Char(' ') + QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

void MonthPlanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    render(painter, rect());
}

void MonthPlanner::render(QPainter& painter, const QRect& area) const
{
    const Layout layout = layoutFor(area);
    QFont font = this->font();
    // A size in pixels keeps the text in step with the line height, which layoutFor measures on
    // the widget's font; a size in points would grow with a printer's resolution.
    font.setPixelSize(QFontInfo(this->font()).pixelSize());
    QFont bold = font;
    bold.setBold(true);
    // Paired with the restore at the end, so the caller's painter gets its own pen and font back.
    painter.save();
    painter.fillRect(area, palette().base());
    painter.setFont(bold);
    painter.drawText(QRect(area.left(), area.top(), area.width(), kCaptionHeight), Qt::AlignCenter, m_caption);
    painter.setFont(font);
    const QRect header(area.left(), area.top() + kCaptionHeight, area.width(), kHeaderHeight);
    painter.fillRect(header, palette().button());
    for (int weekDay = 0; weekDay < 7; ++weekDay) {
        const QRect name(area.left() + layout.weekColumn + weekDay * layout.cellWidth, header.top(), layout.cellWidth,
                         kHeaderHeight);
        painter.drawText(name, Qt::AlignCenter, m_dayNames.value(weekDay));
    }
    const int selected = m_source ? m_source->currentItem() : -1;
    for (int week = 0; week < m_grid.weekCount(); ++week) {
        const QRect weekCell(area.left(), area.top() + layout.header + week * layout.cellHeight, layout.weekColumn,
                             layout.cellHeight);
        painter.fillRect(weekCell, palette().button());
        painter.setPen(palette().buttonText().color());
        painter.drawText(weekCell, Qt::AlignCenter,
                         m_weekLabel + QLatin1Char(' ') + QString::number(m_grid.isoWeek(week)));
        for (int weekDay = 0; weekDay < 7; ++weekDay) {
            const int cell = week * 7 + weekDay;
            const QDate day = m_grid.dayAt(week, weekDay);
            const QRect dayArea = dayRect(layout, cell);
            painter.fillRect(dayArea, m_grid.inMonth(day) ? palette().base().color() : QColor(0xEE, 0xEE, 0xEE));
            painter.setPen(QColor(0xA0, 0xA0, 0xA0));
            // drawRect strokes one pixel beyond the width and height, so the border is pulled in
            // to stay inside the cell.
            painter.drawRect(dayArea.adjusted(0, 0, -1, -1));
            const QRect dateLine(dayArea.left() + 2, dayArea.top(), dayArea.width() - 4, layout.lineHeight);
            if (day == m_today) {
                painter.fillRect(dateLine, palette().highlight());
                painter.setPen(palette().highlightedText().color());
                painter.setFont(bold);
            } else {
                painter.setPen(palette().text().color());
                painter.setFont(font);
            }
            painter.drawText(dateLine, Qt::AlignRight | Qt::AlignVCenter, m_format.format(day));
            // Stops the bold of today's date from carrying over to the item lines.
            painter.setFont(font);
            const std::vector<int>& items = m_days[size_t(cell)];
            const bool overflow = int(items.size()) > layout.shownPerDay;
            const int drawn = overflow ? std::max(0, layout.shownPerDay - 1) : int(items.size());
            for (int line = 0; line < drawn; ++line) {
                const PlannerItem& item = m_source->items()[size_t(items[size_t(line)])];
                const QRect lineArea = lineRect(layout, cell, line);
                painter.fillRect(lineArea, item.look.captionFrom.lighter(130));
                if (items[size_t(line)] == selected) {
                    painter.setPen(QPen(palette().highlight().color(), 2));
                    // Pulled in by one because the pen is two pixels wide and would otherwise
                    // spill over the neighbouring lines.
                    painter.drawRect(lineArea.adjusted(1, 1, -1, -1));
                }
                // The selection frame may have left the highlight colour in the pen.
                painter.setPen(Qt::black);
                painter.drawText(lineArea.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                                 painter.fontMetrics().elidedText(m_lines.value(items[size_t(line)]), Qt::ElideRight,
                                                                  lineArea.width() - 4));
            }
            if (overflow && layout.shownPerDay >= 0) {
                // The rest are counted, never drawn over the next day.
                const int hidden = int(items.size()) - drawn;
                // The mark takes the last line, which drawn leaves free, or the first one under
                // the date when there is no room for items.
                const QRect mark = lineRect(layout, cell, std::max(0, layout.shownPerDay - 1)) & dayArea;
                painter.setPen(palette().text().color());
                painter.drawText(mark, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("+%1").arg(hidden));
            }
        }
    }
    painter.restore();
}

void MonthPlanner::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressPoint = event->position().toPoint();
    // A press beside the items gives -1, which is passed on as well; the base selectItem then
    // clears the current item.
    m_pressed = itemAt(m_pressPoint);
    if (m_source)
        m_source->selectItem(m_pressed);
    update();
}

void MonthPlanner::mouseReleaseEvent(QMouseEvent* event)
{
    const int pressed = m_pressed;
    // Cleared before the checks, so that no way out leaves an old press pending.
    m_pressed = -1;
    // The source may have rebuilt a shorter list since the press, so the id is checked against it
    // again.
    if (pressed < 0 || !m_source || pressed >= int(m_source->items().size()))
        return;
    // Counts horizontal plus vertical distance: 2 right and 2 down make 4, a drag, while 3 in all
    // is still a click.
    if ((event->position().toPoint() - m_pressPoint).manhattanLength() >= kDragThreshold) {
        // A copy, since a handler may make the source replace its list, which would leave a
        // reference dangling.
        const PlannerItem item = m_source->items()[size_t(pressed)];
        emit itemMoveRefused(item); // items of this view never move
    }
}

void MonthPlanner::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int id = itemAt(event->position().toPoint());
    if (m_source && id >= 0 && id < int(m_source->items().size())) {
        // Copied for the same reason as on release: opening an item may well end in a rebuild
        // while the signal is still being handled.
        const PlannerItem item = m_source->items()[size_t(id)];
        emit itemDoubleClicked(item);
    }
}

} // namespace ui
