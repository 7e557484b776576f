#pragma once
// What the planning's time tally computes without its window: the period of
// each entry of its period chooser and the statements of its four lists.

#include <QDate>
#include <QStringList>

namespace planning {

enum class TallyPeriod {
    Planning,
    Today,
    Yesterday,
    ThisWeek,
    LastWeek,
    ThisMonth,
    LastMonth,
    ThisYear,
    LastYear,
    Custom
};

// The chooser's entries, in the order of TallyPeriod.
QStringList tallyPeriodNames();

// The first and last days (both included) of a period; the planning's period
// runs from its displayed date over its number of days and one more. False for
// the custom period, which keeps the dates as they are.
bool tallyPeriod(TallyPeriod period, QDate planDate, int planDays, QDate today, QDate& from, QDate& to);

// The elements of one adviser's period, then the totals by kind (RANG 5 to
// 1), then by programme of either level ("Non défini" for none); all over
// :pDateDeb, :pDateFin and :pNumCons.
QStringList tallyElementsSql();
QStringList tallyTotalsSql();
QStringList tallyProgrammeSql(int level);

} // namespace planning
