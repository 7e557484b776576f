#pragma once
// What the planning window's resource views compute, apart from the widgets:
// the reservation and resource statements of the day and week views (written
// from numbers and dates only: the filters are numbers, the bounds dates),
// the status colours and the legend, and a reservation's text and look.

#include "platform/ui/planner_item.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace planning {

// The period a resource view reads: the week view S = Monday and E = Sunday
// of the displayed date's week, the day view S = the date and E = S + days.
struct ResourcePeriod {
    QDate start;
    QDate end;
};
ResourcePeriod resourceWeekPeriod(QDate displayed);
ResourcePeriod resourceDayPeriod(QDate displayed, int days);

// The filters of the resource views, -1 = all.
struct ResourceFilter {
    int type = -1;
    int site = -1;
};

// The reservations starting, ending or spanning the period, of resources
// valid on its first or its last day. The week view reads up to the day
// after E and spans past E; the day view reads up to E and spans past S.
QStringList reservationWeekSql(QDate displayed, const ResourceFilter& filter);
QStringList reservationDaySql(QDate displayed, int days, const ResourceFilter& filter);
// The resources valid on the first or the last day of the period, by name.
QStringList resourceListSql(const ResourcePeriod& period, const ResourceFilter& filter);

QString resourceWeekCaption(QDate displayed);

// Height of the week view's rows: none to show gives rows of one pixel.
int resourceRowHeight(int resources, bool zoomed);

// The status of a request and its colour (929000 and 929003 are accepted);
// any other value has the panel colour.
QColor reservationStatusColour(int status);
struct LegendEntry {
    QString text;
    QColor colour;
};
QList<LegendEntry> reservationLegend();

// The reservation's text in the planner's text subset; every value typed by
// users is escaped before the tags are added.
struct ReservationText {
    QString use; // LIB_NUM_TYPE_RES
    QString observation;
    QString adviser; // FULL_NOM_CONS_RES
    QString status; // LIB_STATUT_RESERVATION_RES
};
QString reservationNote(const ReservationText& reservation);

struct ReservationLook {
    int status = 0; // 0: none
    QString useObservation; // OBS_NUM_TYPE_RES, a colour number 0xBBGGRR
    int element = 0; // NUM_PLAN_INDIV_RES
};
constexpr int ReservationOfElementImage = 157;
void decorateReservation(const ReservationLook& reservation, ui::PlannerItem& item);

} // namespace planning
