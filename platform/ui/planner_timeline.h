#pragma once
// The time-line: one row per resource, time across from a start date in slots
// of an hour with hidden hours at both ends of every day, or in the period
// mode two half-days a day from a first to a last day. Rows have a settable
// height, the whole view may be read-only, a line may mark the current time,
// and when overlapping is refused the items of a row are laid end to end and
// a move onto another item is not written.

#include "platform/ui/planner_date_format.h"
#include "platform/ui/planner_time_scale.h"
#include "platform/ui/planner_view.h"

#include <QList>

namespace ui {

class TimelinePlanner : public PlannerView {
    Q_OBJECT
public:
    struct Resource {
        QVariant key;
        QString name; // may hold a line break
    };

    explicit TimelinePlanner(QWidget* parent = nullptr);

    // Hourly mode from a date; the last displayed slot bounds the days shown.
    void setStartDate(QDate date);
    QDate startDate() const { return m_scale.startDate(); }
    void setHiddenHours(int atStart, int atEnd);
    void setLastSlot(int slot);
    int lastSlot() const { return plannerGeometry().lastSlot(); }
    // Period mode: two half-days a day over the days given, both included.
    void setPeriod(QDate first, QDate last);
    bool periodMode() const { return m_period; }

    const PlannerTimeScale& timeScale() const { return m_scale; }

    void setResources(const QList<Resource>& resources);
    const QList<Resource>& resources() const { return m_resources; }
    void setRowHeight(int pixels);
    void setDateFormat(const QString& pattern) { m_format.setPattern(pattern); }
    void setDayNames(const QStringList& sundayFirst) { m_format.setDayNames(sundayFirst); }
    void setOverlapAllowed(bool allowed);
    bool overlapAllowed() const { return m_overlap; }
    void setTimeIndicator(bool shown);
    // The time the indicator shows (the clock's when not set).
    void setCurrentTime(const QDateTime& time);

    QString headerText(int row) const override;
    QDateTime cellTime(int row, int minutes) const override;
    int resourceOfColumn(int row) const override { return row; }
    int columnShift(int, int) const override { return 0; }
    void placeItem(const PlannerItem& item, std::vector<Placement>& placements) const override;
    QVariantList resourceKeys() const override;
    QDateTime shiftTime(const QDateTime& time, int minutes, int fromRow, int toRow) const override;
    bool acceptsChange(int id, const QDateTime& start, const QDateTime& end, int resource) const override;
    int timeIndicatorMinutes() const override;

signals:
    void startDateChanged(QDate date);

protected:
    void stepDate(int direction) override;
    void fitToViewport(const QSize& area) override;
    void paintTimeBar(QPainter& painter, const QPoint& scroll, const QSize& size) const override;

private:
    void rowsChanged();

    PlannerTimeScale m_scale;
    QList<Resource> m_resources;
    PlannerDateFormat m_format{QStringLiteral("dddd dd/mm/yyyy")};
    QDate m_periodEnd;
    bool m_period = false;
    bool m_overlap = true;
    bool m_indicator = false;
    QDateTime m_now;
    int m_rowHeight = 75;
};

} // namespace ui
