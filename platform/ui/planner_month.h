#pragma once
// The month view: the weeks of a date's month, seven days each, the items of
// every day listed by start (their subject, then their text) up to a limit
// with a "+n" mark for the rest, the ISO week on the left and today marked.
// Items are selected and opened but never moved: the move gesture is refused
// and writes nothing.

#include "platform/ui/planner_date_format.h"
#include "platform/ui/planner_item_source.h"
#include "platform/ui/planner_month_grid.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace ui {

class MonthPlanner : public QWidget {
    Q_OBJECT
public:
    explicit MonthPlanner(QWidget* parent = nullptr);

    void setSource(PlannerItemSource* source);
    PlannerItemSource* source() const { return m_source; }

    void setDate(QDate date);
    QDate date() const { return m_date; }
    const PlannerMonthGrid& grid() const { return m_grid; }
    void setMaximumItemsPerDay(int count);
    void setDateFormat(const QString& pattern) { m_format.setPattern(pattern); }
    // Monday first, as the weeks are drawn.
    void setDayNames(const QStringList& mondayFirst) { m_dayNames = mondayFirst; }
    void setMonthNames(const QStringList& januaryFirst) { m_format.setMonthNames(januaryFirst); }
    void setWeekLabel(const QString& label) { m_weekLabel = label; }
    void setToday(QDate today);
    void setCaption(const QString& caption);
    QString caption() const { return m_caption; }

    // Items of a day in the order drawn, and how many of them are drawn.
    std::vector<int> itemsOfDay(QDate day) const;
    int shownItemsPerDay() const;
    int hiddenItemCount(QDate day) const;
    int itemAt(const QPoint& point) const;
    QRect dayRect(QDate day) const;
    QRect itemRect(int id) const;

    // Draws the view into a rectangle of a painter (the screen or a page).
    void render(QPainter& painter, const QRect& area) const;

signals:
    void itemDoubleClicked(const ui::PlannerItem& item);
    void itemMoveRefused(const ui::PlannerItem& item);
    void dateChanged(QDate date);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    struct Layout {
        QRect area;
        int header;
        int weekColumn;
        int cellWidth;
        int cellHeight;
        int lineHeight;
        int shownPerDay;
    };
    Layout layoutFor(const QRect& area) const;
    QRect dayRect(const Layout& layout, int cell) const;
    QRect lineRect(const Layout& layout, int cell, int line) const;
    void rebuildDays();
    QString itemText(const PlannerItem& item) const;

    QPointer<PlannerItemSource> m_source;
    QDate m_date = QDate::currentDate();
    QDate m_today = QDate::currentDate();
    PlannerMonthGrid m_grid;
    PlannerDateFormat m_format;
    QStringList m_dayNames;
    QString m_weekLabel = QStringLiteral("Sem.");
    QString m_caption;
    int m_maximumPerDay = 10;
    std::vector<std::vector<int>> m_days; // by cell, item ids by start
    QHash<int, QString> m_lines; // the line shown for each item id
    int m_pressed = -1;
    QPoint m_pressPoint;
};

} // namespace ui
