#pragma once
// The day view: one column per day and resource, day-major (column j shows
// day j div resources and resource j mod resources), time slots down the side
// or across the top, column headers written from a date format and the
// owner's day names with the resource's name under the date. Serves both the
// people's day planning and the resources' day view.

#include "platform/ui/planner_date_format.h"
#include "platform/ui/planner_view.h"

#include <QDate>
#include <QList>

namespace ui {

class DayPlanner : public PlannerView {
    Q_OBJECT
public:
    struct Resource {
        QVariant key;
        QString name;
    };

    explicit DayPlanner(QWidget* parent = nullptr);

    void setDate(QDate date);
    QDate date() const { return m_date; }
    void setDayCount(int days);
    int dayCount() const { return m_days; }
    // Hides the view when there is none.
    void setResources(const QList<Resource>& resources);
    const QList<Resource>& resources() const { return m_resources; }
    void setDateFormat(const QString& pattern) { m_format.setPattern(pattern); }
    void setDayNames(const QStringList& sundayFirst) { m_format.setDayNames(sundayFirst); }

    QDate dateOfColumn(int column) const { return m_date.addDays(plannerGeometry().dayOfColumn(column)); }

    QString headerText(int column) const override;
    QDateTime cellTime(int column, int minutes) const override;
    void placeItem(const PlannerItem& item, std::vector<Placement>& placements) const override;
    QVariantList resourceKeys() const override;

signals:
    void dateChanged(QDate date);

protected:
    void stepDate(int direction) override;

private:
    void columnsChanged();

    QDate m_date = QDate::currentDate();
    int m_days = 1;
    QList<Resource> m_resources;
    bool m_hiddenWithoutResources = false;
    PlannerDateFormat m_format{QStringLiteral("ddd dd/mm/yyyy")};
};

} // namespace ui
