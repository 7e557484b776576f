/*
 * Holds the planning's rules as functions that keep no state between calls. periodOf sets the
 * dates that elementSql writes into its statement. workingHours reads four times as fractions of a
 * day, which the slot and hidden-hour functions turn into grid positions. For the elements
 * themselves, calcTime and calcNotes make the texts, and decorateElement settles colours, icons,
 * visibility and whether the item can be moved.
 */
#include "modules/planning/UPlanningBuild.h"

#include "platform/text/french_date.h"

#include <QLocale>
#include <QTime>

#include <cmath>

namespace planning {

namespace {

QString sqlDate(QDate date)
{
    // Written from the date itself: the server reads day.month.year whatever
    // the workstation's locale.
    return text::FrenchDate::parameterDate(date);
}

QDate mondayOf(QDate date)
{
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Wednesday goes back two days and a
    // Sunday six, to the Monday before it.
    return date.addDays(1 - date.dayOfWeek());
}

QDate firstOfMonth(QDate date)
{
    return QDate(date.year(), date.month(), 1);
}

QDate lastOfMonth(QDate date)
{
    // Going through the first of the next month gives the right last day for any month length,
    // leap years and December included.
    return firstOfMonth(date).addMonths(1).addDays(-1);
}

// Minutes of a day fraction, so that 08:30 gives exactly 8.5 hours.
double hoursOf(double fraction)
{
    return std::round(fraction * 24 * 60) / 60.0;
}

QString upperInitial(const QString& firstName)
{
    return firstName.left(1).toUpper();
}

} // namespace

PlanPeriod periodOf(PlanView view, QDate displayed, int days)
{
    switch (view) {
    case PlanView::Agenda: {
        // The agenda reaches past the month on both sides: for any day of March 2024 it runs from
        // 19 February to 12 April.
        const QDate b = lastOfMonth(displayed).addDays(12);
        return {firstOfMonth(displayed).addDays(-11), b, b};
    }
    // In this view and the next two the second date is one day after the third. With 10 May and
    // days=0 the result is 10, 11 and 10 May: the second closes the BETWEEN ranges in elementSql,
    // the third serves its test for elements spanning the whole period.
    case PlanView::Day: return {displayed, displayed.addDays(days + 1), displayed.addDays(days)};
    case PlanView::Week: {
        const QDate monday = mondayOf(displayed);
        return {monday, monday.addDays(7), monday.addDays(6)};
    }
    case PlanView::Absences:
        return {firstOfMonth(displayed), lastOfMonth(displayed).addDays(1), lastOfMonth(displayed)};
    }
    return {};
}

QStringList elementSql(const ElementQuery& query)
{
    QStringList lines{QStringLiteral("select *"), QStringLiteral("from V_GEN_PLANNING")};
    // The agenda always shows one adviser.
    const int adviser = query.view == PlanView::Agenda && query.adviser == -1 ? query.currentUser : query.adviser;
    // -1 stands for all advisers. A WHERE is written in either case, so that each later condition
    // can simply begin with AND.
    lines << (adviser == -1 ? QStringLiteral("where NUM_CONS_PLAN<>-1")
                            : QStringLiteral("where NUM_CONS_PLAN=") + QString::number(adviser));
    if (query.group != -1)
        lines << QStringLiteral("AND  NUM_CONS_PLAN in (select NUM_CONS_LIA from LIA_CONS_GRP where NUM_GRP_LIA=")
                + QString::number(query.group) + QStringLiteral(")");
    const PlanPeriod period = periodOf(query.view, query.displayed, query.days);
    const QString a = sqlDate(period.a), b = sqlDate(period.b), d = sqlDate(period.d);
    // An element is kept if it starts in the period, ends in it, or covers it entirely. For the
    // week of 6 May 2024, leave from 1 to 20 May has neither end inside and is found only by the
    // third test. The outer brackets hold the three together, so that the conditions added below
    // apply to all of them.
    lines << QStringLiteral("AND ((DATE_TIME_DEB_PLAN BETWEEN '") + a + QStringLiteral("' AND '") + b
            + QStringLiteral("')");
    lines << QStringLiteral("OR (DATE_TIME_FIN_PLAN BETWEEN '") + a + QStringLiteral("' AND '") + b
            + QStringLiteral("')");
    lines << QStringLiteral("OR (DATE_TIME_DEB_PLAN <'") + a + QStringLiteral("' AND DATE_TIME_FIN_PLAN >'") + d
            + QStringLiteral("'))");
    if (query.view == PlanView::Absences)
        lines << QStringLiteral("AND NUM_ACTION_PLAN=920005");
    if (!query.showWorks)
        lines << QStringLiteral("and NUM_ACTION_PLAN<>920006");
    // User 1 sees every private element; anyone else gets the public ones and their own private
    // ones. decorateElement applies the same rule to the drawn item.
    if (query.currentUser != 1) {
        lines << QStringLiteral("and (PRIVEE_PLAN=0");
        lines << QStringLiteral("or (PRIVEE_PLAN=1 AND NUM_CONS_PLAN=") + QString::number(query.currentUser)
                + QStringLiteral("))");
    }
    lines << QStringLiteral("order by DATE_TIME_DEB_PLAN");
    return lines;
}

QStringList dueTasksSql()
{
    // Tasks with status 1 are left out unless PACHEVEES is 1. Both date bounds are included, and
    // the user may be either of the two advisers recorded on the task.
    return {QStringLiteral("select NUM_TAC, LIBELLE_TAC, DATE_ECH_TAC, STATUT_TAC, COMPLETION_TAC, NUM_CONS_TAC"),
            QStringLiteral("from GEN_TACHE"),
            QStringLiteral("where DATE_ECH_TAC>=:PDATE_DEB and DATE_ECH_TAC<=:PDATE_FIN"),
            QStringLiteral("and (STATUT_TAC<>1 or cast(:PACHEVEES as integer)=1)"),
            QStringLiteral("and (NUM_CONS_TAC=:PNUM_CONS or NUM_CONS_DEM_TAC=:PNUM_CONS)"),
            QStringLiteral("order by DATE_ECH_TAC, NUM_TAC")};
}

QStringList pendingInvitationsSql()
{
    // The end date is excluded, so two periods that follow each other never return the same
    // invitation twice.
    return {QStringLiteral("select NUM_CONS_PLAN, DATE_TIME_DEB_PLAN, DATE_TIME_FIN_PLAN"),
            QStringLiteral("from V_GEN_PLANNING_DISPLAY_INVIT"),
            QStringLiteral("where DATE_TIME_DEB_PLAN>=:PDATE_DEB and DATE_TIME_DEB_PLAN<:PDATE_FIN"),
            QStringLiteral("order by DATE_TIME_DEB_PLAN")};
}

WorkingHours workingHours(const QString& amStart, const QString& amEnd, const QString& pmStart, const QString& pmEnd,
                          QString* warning)
{
    // Starts from the structure's default hours; a text that cannot be read leaves its own default
    // in place and does not affect the other three.
    WorkingHours hours;
    QStringList unread;
    const auto read = [&unread](const QString& text, const char* name, double& into) {
        QTime time;
        for (const char* format : {"H:mm", "H:mm:ss", "HH:mm", "HH:mm:ss"}) {
            time = QTime::fromString(text.trimmed(), QString::fromLatin1(format));
            if (time.isValid())
                break;
        }
        if (time.isValid())
            into = time.msecsSinceStartOfDay() / (24.0 * 3600 * 1000);
        else
            unread << QString::fromLatin1(name);
    };
    read(amStart, "PLAN_AM_DEBUT", hours.amStart);
    read(amEnd, "PLAN_AM_FIN", hours.amEnd);
    read(pmStart, "PLAN_PM_DEBUT", hours.pmStart);
    read(pmEnd, "PLAN_PM_FIN", hours.pmEnd);
    if (warning) {
        // Cleared first, so that an empty text reliably means all four times were read, even if
        // the caller reuses the string.
        warning->clear();
        if (!unread.isEmpty())
            *warning = (unread.size() == 1 ? QStringLiteral("Le paramètre ") + unread.first()
                                + QStringLiteral(" est absent ou n'est pas une heure.")
                                           : QStringLiteral("Les paramètres ") + unread.join(QStringLiteral(", "))
                                + QStringLiteral(" sont absents ou ne sont pas des heures."))
                + QStringLiteral("\nLe planning utilise les horaires par défaut de l'organisation "
                                 "(08:30-12:00, 13:30-17:30).");
    }
    return hours;
}

SlotRange activeSlots(const WorkingHours& hours, int firstSlot)
{
    // Half-hour slots counted from firstSlot: 08:30 is slot 17 and 17:30 slot 35, so a firstSlot
    // of 16 gives 1 to 19. A time halfway between two slots goes to the even one under the default
    // rounding: 08:15 gives 16, 08:45 gives 18.
    return {int(std::nearbyint(hoursOf(hours.amStart) * 2)) - firstSlot,
            int(std::nearbyint(hoursOf(hours.pmEnd) * 2)) - firstSlot};
}

SlotRange lunchSlots(const WorkingHours& hours, int firstSlot)
{
    // Unlike activeSlots, the end here is the last slot inside the break, hence the extra -1. From
    // 12:00 to 13:30 with firstSlot 0 this gives 24 to 26, three half hours.
    return {int(std::nearbyint(hoursOf(hours.amEnd) * 2)) - firstSlot,
            int(std::nearbyint(hoursOf(hours.pmStart) * 2)) - firstSlot - 1};
}

int hiddenHoursAtStart(const WorkingHours& hours)
{
    // Whole hours hidden before the day begins, keeping at most one hour of margin: 08:00 hides 7
    // and 08:30 hides 8. hoursOf's rounding to the minute matters here, since a tiny excess over 8
    // would make ceil hide one hour more.
    return std::max(0, int(std::ceil(hoursOf(hours.amStart) - 1)));
}

int hiddenHoursAtEnd(const WorkingHours& hours)
{
    // The same margin at the other end: 17:30 leaves 5.5, so 5 hours are hidden and the grid stops
    // at 19:00.
    return std::max(0, int(std::floor(24 - hoursOf(hours.pmEnd) - 1)));
}

int visibleHours(const WorkingHours& hours)
{
    // With 08:30 and 17:30 this is 24 - 8 - 5 = 11. The minimum of 1 keeps the grid from being
    // empty when the times are inverted.
    return std::max(1, 24 - hiddenHoursAtStart(hours) - hiddenHoursAtEnd(hours));
}

// Counts one slot per visible hour, not per half hour as activeSlots does, and from zero: 11
// visible hours give 54 for five days and 76 for seven.
int weekLastSlot(const WorkingHours& hours, bool weekEnds)
{
    // Five or seven whole days, whatever the working hours.
    return (weekEnds ? 7 : 5) * visibleHours(hours) - 1;
}

QString dayViewName(const QString& name, const QString& firstName)
{
    if (firstName.isEmpty())
        return name.toUpper();
    return name.toUpper() + QLatin1Char(' ') + upperInitial(firstName) + QLatin1Char('.');
}

QString lineViewName(const QString& name, const QString& firstName)
{
    if (firstName.isEmpty())
        return name.toUpper();
    return name.toUpper() + QLatin1Char('\n') + upperInitial(firstName) + firstName.mid(1).toLower();
}

QString weekCaption(QDate displayed)
{
    // Qt numbers weeks by ISO 8601, so the last days of December can belong to week 1: 30 December
    // 2024 does.
    return QStringLiteral("Planning de la semaine ") + QString::number(displayed.weekNumber());
}

QString absenceCaption(QDate displayed)
{
    return QStringLiteral("Planning des absences : ") + QString::number(displayed.month()) + QLatin1Char('/')
        + QString::number(displayed.year());
}

QString monthYearText(QDate displayed)
{
    return QLocale(QLocale::French, QLocale::France).monthName(displayed.month(), QLocale::LongFormat)
        + QLatin1Char(' ') + QString::number(displayed.year());
}

QString monthNoteText(QDate displayed)
{
    return QStringLiteral("Notes de ") + monthYearText(displayed) + QLatin1Char(':');
}

// Columns run day by day, with the resources side by side within each day. From a Friday, with 3
// days and 2 resources, Saturday and Sunday give columns 2, 3, 4 and 5. A holiday falling on a
// weekend is listed once.
QList<int> dayOffColumns(QDate first, int days, int resources, const QSet<QDate>& holidays)
{
    QList<int> columns;
    for (int day = 0; day < days; ++day) {
        const QDate date = first.addDays(day);
        if (date.dayOfWeek() < 6 && !holidays.contains(date))
            continue;
        for (int resource = 0; resource < resources; ++resource)
            columns << day * resources + resource;
    }
    return columns;
}

QString calcTime(const QDateTime& start, const QDateTime& end)
{
    return start.toString(QStringLiteral("HH:mm")) + QLatin1Char('-') + end.toString(QStringLiteral("HH:mm"));
}

QString escapeMarkup(const QString& value)
{
    QString escaped;
    escaped.reserve(value.size());
    // One pass over the original characters, so the "&" of an entity just written is not escaped
    // again.
    for (QChar c : value) {
        if (c == QLatin1Char('&'))
            escaped += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            escaped += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            escaped += QStringLiteral("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

QString calcNotes(const ElementText& element, bool showWorks)
{
    // Escaping comes before the line breaks are turned into tags, or those tags would be escaped
    // too. "\r\n" is replaced before its single characters, so that it gives one break and not
    // two.
    QString label = escapeMarkup(element.label);
    label.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    label.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    label.replace(QLatin1Char('\r'), QStringLiteral("<br>"));
    QString notes = label + QStringLiteral("<BR><b>") + escapeMarkup(element.personFirstName) + QLatin1Char(' ')
        + escapeMarkup(element.personName.toUpper()) + QStringLiteral("</b>");
    if (!element.followUp.isEmpty())
        notes += QStringLiteral("<br>(<u>Suivi</u>: ") + escapeMarkup(element.followUp) + QLatin1Char(')');
    if (!element.place.isEmpty())
        notes += QStringLiteral("<br>(<u>Lieu</u>: ") + escapeMarkup(element.place) + QLatin1Char(')');
    if (showWorks) {
        // Joins the parts that are present, as in "programme/action/task (code)"; an empty part
        // takes its separator with it.
        const auto booking = [](const QString& programme, const QString& action, const QString& task,
                                const QString& code) {
            QString text = escapeMarkup(programme);
            if (!action.isEmpty())
                text += QLatin1Char('/') + escapeMarkup(action);
            if (!task.isEmpty())
                text += QLatin1Char('/') + escapeMarkup(task);
            if (!code.isEmpty())
                text += QStringLiteral(" (") + escapeMarkup(code) + QLatin1Char(')');
            return text;
        };
        notes += QStringLiteral("<br><b>-Act:</b> ")
            + booking(element.programme, element.action, element.task, element.code);
        notes += QStringLiteral("<br><b>-Prg:</b> ")
            + booking(element.programme2, element.action2, element.task2, element.code2);
    }
    return notes;
}

QList<int> elementIcons(const ElementLook& element, bool showValidations)
{
    // The icons appear in the order they are added. When validations are shown, the first one is
    // always present, in one of its two forms.
    QList<int> icons;
    if (showValidations)
        icons << (element.timeValidated ? 111 : 112);
    if (element.inSeries)
        icons << 163;
    if (element.outside)
        icons << 83;
    if (element.invitationsSent > 0)
        icons << 145;
    if (element.fromInvitation > 0)
        icons << 157;
    if (element.isPrivate)
        icons << 82;
    if (element.locked)
        icons << 42;
    if (element.extranet)
        icons << 93;
    if (element.alert)
        icons << 78;
    if (element.reservations > 0)
        icons << 81;
    if (element.synchronised)
        icons << 162;
    if (element.expenses > 0)
        icons << (element.onExpenseNote ? 131 : 180);
    return icons;
}

QColor observationColour(const QString& observation)
{
    bool whole = false;
    // The text must be a plain decimal number, with red in the lowest byte: 255 is red and
    // 16711680 is blue. Empty text, other words or a value above 0xFFFFFF give an invalid colour,
    // which decorateElement takes as "no override".
    const qlonglong value = observation.trimmed().toLongLong(&whole);
    if (!whole || value < 0 || value > 0xFFFFFF)
        return {};
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

void decorateElement(const ElementLook& element, const LookContext& context, ui::PlannerItem& item)
{
    item.overlap = true;
    ui::PlannerItemLook look;
    const auto captionAndPanel = [&look](const QColor& caption) {
        look.captionFrom = caption;
        look.captionTo = caption;
        look.fillFrom = Qt::white;
        look.fillTo = colours::PANEL;
    };
    switch (element.action) {
    case 920001: captionAndPanel(colours::RDV); break;
    case 920002: captionAndPanel(colours::FORM); break;
    case 920003: captionAndPanel(colours::REU); break;
    case 920004: captionAndPanel(colours::AUTRE); break;
    case 920005:
        look.captionFrom = look.captionTo = colours::REPOS;
        look.fillFrom = Qt::white;
        look.fillTo = QColor(0xDD, 0xDD, 0xDD);
        break;
    case 920006:
        look.shape = ui::PlannerItemShape::Rounded;
        look.captionFrom = look.captionTo = colours::TRV;
        look.fillFrom = look.fillTo = QColor(0xEA, 0xEA, 0xEA);
        look.flatFill = true;
        look.captionTextOnly = true;
        break;
    // An unlisted action keeps the default look of PlannerItemLook.
    default: break;
    }
    // Must follow the switch to win over the action's colours. It replaces only caption and fill
    // colours, so an element of action 920006 keeps its rounded shape and its flat fill setting.
    const QColor override = observationColour(element.actionObservation);
    if (override.isValid())
        captionAndPanel(override);

    const bool own = element.adviser == context.currentUser;
    const bool supervisor = context.currentUser == 1;
    item.visible = !element.isPrivate || own || supervisor;
    // Someone else's element is italic and fixed unless that adviser is among the authorising
    // ones. User 1 and the owner are exempt, here and from the lock below.
    if (!context.authorisingAdvisers.contains(element.adviser) && !supervisor && !own) {
        look.italicCaption = true;
        item.fixed = true;
    }
    // A lock fixes the element even where its adviser has given authorisation, but without the
    // italics. The flag is only ever raised here, so an item passed in as fixed stays fixed.
    if (element.locked && !own && !supervisor)
        item.fixed = true;
    item.look = look;
    item.icons = elementIcons(element, context.showValidations);
}

} // namespace planning
