#pragma once
// What the planning window computes before and after it reads its elements,
// kept apart from the widgets so each rule can be checked on its own: the
// period each view reads, the element statement (also run by the
// recapitulation report, so it is written from numbers and dates only), the
// working hours read from the parameters, the hidden hours and shaded slots,
// the advisers' names per view, and how an element is written and drawn.

#include "platform/ui/planner_item.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace planning {

enum class PlanView { Day, Week, Agenda, Absences };

// The bounds of the element statement: an element is read when it starts
// between a and b, ends between a and b, or starts before a and ends after d.
struct PlanPeriod {
    QDate a;
    QDate b;
    QDate d;
};

PlanPeriod periodOf(PlanView view, QDate displayed, int days);

struct ElementQuery {
    PlanView view = PlanView::Day;
    QDate displayed;
    int days = 1;
    int adviser = -1; // -1: everyone
    int group = -1; // -1: no group restriction
    bool showWorks = true;
    int currentUser = 0;
};

// The statement's lines, as the planning's load writes them.
QStringList elementSql(const ElementQuery& query);

// The overlays of a load, each read once for the whole period and the shown
// advisers (bound parameters), their rows then placed in their columns:
// the tasks due from :PDATE_DEB to :PDATE_FIN that are the current user's
// (:PNUM_CONS) or that he asked for, finished ones only with :PACHEVEES 1;
// the pending invitations starting from :PDATE_DEB up to :PDATE_FIN.
QStringList dueTasksSql();
QStringList pendingInvitationsSql();

// The organisation's working day, as fractions of a day.
struct WorkingHours {
    double amStart = 8.5 / 24;
    double amEnd = 12.0 / 24;
    double pmStart = 13.5 / 24;
    double pmEnd = 17.5 / 24;
};

// Reads the four PLAN_* times ("08:30"); each one missing or not a time keeps
// the organisation's default and is named in the warning (empty when all read).
WorkingHours workingHours(const QString& amStart, const QString& amEnd, const QString& pmStart, const QString& pmEnd,
                          QString* warning);

// Day view: the active slots (half-hours counted from the first displayed
// slot) and the shaded lunch slots, both ends included.
struct SlotRange {
    int first;
    int last;
};
SlotRange activeSlots(const WorkingHours& hours, int firstSlot);
SlotRange lunchSlots(const WorkingHours& hours, int firstSlot);

// Week views: the hours hidden before and after each day (one hour of margin
// on each side), the visible hours a day and the last slot of five or seven days.
int hiddenHoursAtStart(const WorkingHours& hours);
int hiddenHoursAtEnd(const WorkingHours& hours);
int visibleHours(const WorkingHours& hours);
int weekLastSlot(const WorkingHours& hours, bool weekEnds);

// "MARTIN C." in the day view, "MARTIN\nClaire" in the week and absence views;
// the upper-cased name alone without a first name.
QString dayViewName(const QString& name, const QString& firstName);
QString lineViewName(const QString& name, const QString& firstName);

QString weekCaption(QDate displayed);
QString absenceCaption(QDate displayed);
// "Notes de mars 2011:"
QString monthNoteText(QDate displayed);
QString monthYearText(QDate displayed);

// The columns of a day view that get the week-end and holiday colour.
QList<int> dayOffColumns(QDate first, int days, int resources, const QSet<QDate>& holidays);

// An element's texts: "09:30-11:00" and its item text in the planner's text
// subset; every value typed by users is escaped before the tags are added.
struct ElementText {
    QString label;
    QString personFirstName;
    QString personName;
    QString followUp;
    QString place;
    QString programme, action, task, code;
    QString programme2, action2, task2, code2;
};
QString calcTime(const QDateTime& start, const QDateTime& end);
QString calcNotes(const ElementText& element, bool showWorks);
QString escapeMarkup(const QString& value);

// What decides an element's look.
struct ElementLook {
    int action = 0;
    QString actionObservation;
    int adviser = 0;
    bool timeValidated = false;
    bool inSeries = false;
    bool outside = false;
    int invitationsSent = 0;
    int fromInvitation = 0;
    bool isPrivate = false;
    bool locked = false;
    bool extranet = false;
    bool alert = false;
    int reservations = 0;
    bool synchronised = false;
    double expenses = 0;
    bool onExpenseNote = false;
};

struct LookContext {
    int currentUser = 0;
    QSet<int> authorisingAdvisers; // NUM_CONS2_PLAN of the current user's LIA_CONS_PLAN rows
    bool showValidations = false;
};

QList<int> elementIcons(const ElementLook& element, bool showValidations);
// The caption colour an action's observation holds (0xBBGGRR), invalid when
// it is not a whole number.
QColor observationColour(const QString& observation);
void decorateElement(const ElementLook& element, const LookContext& context, ui::PlannerItem& item);

// Item colours of the window.
namespace colours {
inline const QColor RDV{0x7C, 0xA4, 0xE4};
inline const QColor FORM{0x80, 0x80, 0x40};
inline const QColor REU{0xFF, 0xFF, 0x80};
inline const QColor AUTRE{0x80, 0x80, 0xFF};
inline const QColor REPOS{0xC0, 0xC0, 0xC0};
inline const QColor TRV{0xFF, 0x80, 0x40};
inline const QColor PANEL{0xDD, 0xEE, 0xFF};
inline const QColor Demande{0xF0, 0xE9, 0x8E};
inline const QColor EnCours{0xB0, 0xCC, 0xDB};
inline const QColor Refuse{0xE9, 0x8B, 0x8D};
inline const QColor Report{0xCC, 0xB5, 0xD7};
inline const QColor Accept{0xAB, 0xDC, 0xBA};
inline const QColor DayOff{0xFF, 0xF5, 0xB8};
} // namespace colours

} // namespace planning
