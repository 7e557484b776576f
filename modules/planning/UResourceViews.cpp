/*
 * Prepares the resource pages of the planning: the periods they show, the statements that read
 * resources and reservations, and the look and text of each reservation. The week and day
 * statements share reservationSql and differ only in the bounds they hand it. Dates and numbers
 * are written straight into the SQL, with no parameters to bind. Once the rows are read,
 * reservationNote gives an item's text and decorateReservation its look, with the status colours
 * that the legend also uses.
 */
#include "modules/planning/UResourceViews.h"

#include "modules/planning/UPlanningBuild.h"
#include "platform/text/french_date.h"

namespace planning {

namespace {

QString quotedDate(QDate date)
{
    // The server reads day.month.year whatever its own settings.
    return QLatin1Char('\'') + text::FrenchDate::parameterDate(date) + QLatin1Char('\'');
}

// A resource is valid on a date between its first and last day; an open
// bound counts as 1800 or 2800.
QString validOn(QDate date)
{
    return QStringLiteral("(cast(%1 as Date) between COALESCE(DATE_DEB_RES,cast('01.01.1800' as Date)) and "
                          "COALESCE(DATE_FIN_RES,cast('01.01.2800' as Date)))")
        .arg(quotedDate(date));
}

// Being valid on either the first or the last day is enough. The outer brackets keep the OR apart
// from the conditions joined to it.
QString validInPeriod(const ResourcePeriod& period)
{
    return QLatin1Char('(') + validOn(period.start) + QStringLiteral(" OR ") + validOn(period.end) + QLatin1Char(')');
}

// The lines start with "and", so a where condition must already be there; -1 leaves a filter out.
void addFilters(QStringList& lines, const ResourceFilter& filter, const QString& typeWord)
{
    if (filter.type != -1)
        lines << typeWord + QStringLiteral(" TYPE_RES=") + QString::number(filter.type);
    if (filter.site != -1)
        lines << QStringLiteral("AND NUM_ANTENNE_RES=") + QString::number(filter.site);
}

// A reservation is read when it starts or ends between the period's start and upTo, or when it
// starts before that start and ends after spanFrom. The two last bounds are separate because the
// week view and the day view do not place them on the same day.
QStringList reservationSql(const ResourcePeriod& period, QDate upTo, QDate spanFrom, const ResourceFilter& filter)
{
    const QString s = quotedDate(period.start), to = quotedDate(upTo), span = quotedDate(spanFrom);
    QStringList lines{QStringLiteral("select * from V_GEN_PLAN_RESSOURCE"),
                      QStringLiteral("WHERE (((DATE_DEB_PLAN_RES BETWEEN %1 AND %2)").arg(s, to),
                      QStringLiteral("OR (DATE_FIN_PLAN_RES BETWEEN %1 AND %2)").arg(s, to),
                      QStringLiteral("OR (DATE_DEB_PLAN_RES <%1 AND DATE_FIN_PLAN_RES >%2)))").arg(s, span),
                      QStringLiteral("AND ") + validInPeriod(period)};
    addFilters(lines, filter, QStringLiteral("AND"));
    return lines;
}

} // namespace

ResourcePeriod resourceWeekPeriod(QDate displayed)
{
    // dayOfWeek runs from 1 for Monday to 7 for Sunday: a Wednesday goes back 2 days, a Sunday 6.
    const QDate monday = displayed.addDays(1 - displayed.dayOfWeek());
    return {monday, monday.addDays(6)};
}

ResourcePeriod resourceDayPeriod(QDate displayed, int days)
{
    // The end is the day after the last one shown: 7 March with 1 day gives 7 to 8 March.
    return {displayed, displayed.addDays(days)};
}

QStringList reservationWeekSql(QDate displayed, const ResourceFilter& filter)
{
    const ResourcePeriod week = resourceWeekPeriod(displayed);
    // A bare date means midnight, so stopping at Sunday would lose reservations that start and end
    // during that Sunday; the upper bound is therefore the next Monday.
    return reservationSql(week, week.end.addDays(1), week.end, filter);
}

QStringList reservationDaySql(QDate displayed, int days, const ResourceFilter& filter)
{
    const ResourcePeriod period = resourceDayPeriod(displayed, days);
    // With the start as spanFrom, a reservation from 6 to 9 March is read for 7 March: it began
    // before that day and ends after its first instant.
    return reservationSql(period, period.end, period.start, filter);
}

QStringList resourceListSql(const ResourcePeriod& period, const ResourceFilter& filter)
{
    QStringList lines{QStringLiteral("select * from V_GEN_RESSOURCE"),
                      QStringLiteral("where ") + validInPeriod(period)};
    addFilters(lines, filter, QStringLiteral("and"));
    lines << QStringLiteral("order by LIBELLE_RES");
    return lines;
}

QString resourceWeekCaption(QDate displayed)
{
    // This is the ISO week number, so 1 January 2011 is shown as week 52.
    return QStringLiteral("Planning des ressources pour la semaine ") + QString::number(displayed.weekNumber());
}

int resourceRowHeight(int resources, bool zoomed)
{
    if (resources == 0)
        return 1;
    return zoomed ? 175 : 75;
}

QColor reservationStatusColour(int status)
{
    switch (status) {
    case 929001: return colours::Demande;
    case 929002: return colours::EnCours;
    case 929004: return colours::Refuse;
    case 929000:
    case 929003: return colours::Accept;
    case 929005: return colours::Report;
    // A status outside the list, 0 included, gets the panel's colour, which has no entry in the
    // legend.
    default: return colours::PANEL;
    }
}

QList<LegendEntry> reservationLegend()
{
    // These pairs must follow reservationStatusColour, or the legend would no longer match the
    // items.
    return {{QStringLiteral("Formulée"), colours::Demande},
            {QStringLiteral("En cours"), colours::EnCours},
            {QStringLiteral("Refusée"), colours::Refuse},
            {QStringLiteral("Acceptée"), colours::Accept},
            {QStringLiteral("Autre ressource allouée"), colours::Report}};
}

QString reservationNote(const ReservationText& reservation)
{
    // Escaping comes first; done after the replacements, it would turn the added <br> tags into
    // plain text.
    QString observation = escapeMarkup(reservation.observation);
    // The pair goes before the single characters, otherwise one "\r\n" would give two line breaks.
    observation.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    observation.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    observation.replace(QLatin1Char('\r'), QStringLiteral("<br>"));
    return escapeMarkup(reservation.use) + QStringLiteral("<br>") + observation + QStringLiteral("<BR>")
        + QStringLiteral("<b>Agent : </b>") + escapeMarkup(reservation.adviser) + QStringLiteral("<BR><b>Demande : ")
        + escapeMarkup(reservation.status) + QStringLiteral("</b>");
}

void decorateReservation(const ReservationLook& reservation, ui::PlannerItem& item)
{
    item.overlap = true;
    // Cleared first, so decorating the same item again does not pile up icons.
    item.icons.clear();
    ui::PlannerItemLook look;
    look.shape = ui::PlannerItemShape::Rounded;
    look.captionBar = false;
    look.shadow = true;
    const QColor fill = reservationStatusColour(reservation.status);
    look.fillFrom = look.fillTo = fill;
    look.flatFill = true;
    // The use's own colour marks the caption; the fill then fades to the panel's.
    if (const QColor own = observationColour(reservation.useObservation); own.isValid()) {
        look.captionFrom = look.captionTo = own;
        look.fillFrom = Qt::white;
        look.fillTo = colours::PANEL;
        look.flatFill = false;
    }
    item.look = look;
    if (reservation.element != 0)
        item.icons << ReservationOfElementImage;
}

} // namespace planning
