/*
 * Turns a chosen period into two dates and builds the statements that list and add up an adviser's
 * planning times between them. The statements carry no values of their own: they share the
 * parameters pDateDeb, pDateFin and pNumCons, which the caller has to bind. Both dates are
 * included, in the periods as in the SQL comparisons.
 */
#include "modules/planning/UTimeTally.h"

namespace planning {

namespace {

const QString Period =
    QStringLiteral("where DATE_PLAN>=:pDateDeb and DATE_PLAN<=:pDateFin and NUM_CONS_PLAN=:pNumCons");

// One branch of the totals' union. The label goes between SQL quotes as it is, so it must not
// contain an apostrophe. The cast gives TYP the same type in every branch, whatever the label's
// length.
QString totalLine(int rank, const QString& label, const QString& condition)
{
    return QStringLiteral("select %1 RANG, cast('%2' as varchar(100)) TYP, sum(TPS_REEL_PLAN) REEL, "
                          "sum(TPS_ALLOUE_PLAN) ALLOUE from v_gen_planning_times %3%4")
        .arg(rank)
        .arg(label, Period, condition.isEmpty() ? QString() : QStringLiteral(" and ") + condition);
}

} // namespace

QStringList tallyPeriodNames()
{
    return {QStringLiteral("Période du planning"), QStringLiteral("Aujourd'hui"),      QStringLiteral("Hier"),
            QStringLiteral("Semaine en cours"),    QStringLiteral("Semaine dernière"), QStringLiteral("Mois en cours"),
            QStringLiteral("Mois dernier"),        QStringLiteral("Année en cours"),   QStringLiteral("Année dernière"),
            QStringLiteral("Personnalisée")};
}

bool tallyPeriod(TallyPeriod period, QDate planDate, int planDays, QDate today, QDate& from, QDate& to)
{
    // dayOfWeek runs from 1 for Monday to 7 for Sunday: a Wednesday goes back 2 days, a Sunday 6.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const QDate firstOfMonth(today.year(), today.month(), 1);
    switch (period) {
    case TallyPeriod::Planning:
        from = planDate;
        to = planDate.addDays(planDays);
        return true;
    case TallyPeriod::Today: from = to = today; return true;
    case TallyPeriod::Yesterday: from = to = today.addDays(-1); return true;
    case TallyPeriod::ThisWeek:
        from = monday;
        to = monday.addDays(6);
        return true;
    case TallyPeriod::LastWeek:
        from = monday.addDays(-7);
        to = monday.addDays(-1);
        return true;
    case TallyPeriod::ThisMonth:
        from = firstOfMonth;
        // Going through the first of the next month finds the last day whatever the month's
        // length: from 1 February 2024 to 1 March, then back to 29 February.
        to = firstOfMonth.addMonths(1).addDays(-1);
        return true;
    case TallyPeriod::LastMonth:
        from = firstOfMonth.addMonths(-1);
        to = firstOfMonth.addDays(-1);
        return true;
    case TallyPeriod::ThisYear:
        from = QDate(today.year(), 1, 1);
        to = QDate(today.year(), 12, 31);
        return true;
    case TallyPeriod::LastYear:
        from = QDate(today.year() - 1, 1, 1);
        to = QDate(today.year() - 1, 12, 31);
        return true;
    // from and to are left untouched, so the caller must already hold valid dates.
    case TallyPeriod::Custom: return false;
    }
    return false;
}

QStringList tallyElementsSql()
{
    return {QStringLiteral("select * "),
            QStringLiteral("from V_GEN_PLANNING_TIMES"),
            QStringLiteral("where DATE_PLAN>=:pDateDeb"),
            QStringLiteral("and DATE_PLAN<=:pDateFin"),
            QStringLiteral("and NUM_CONS_PLAN=:pNumCons"),
            QStringLiteral("order by DATE_PLAN")};
}

// The totals overlap: rank 5 takes in everything, rank 4 leaves out absences, and ranks 3 and 2
// split rank 4 into office and travel, so 6 hours and 2 hours there make 8 in rank 4. The coalesce
// matters because a null flag compared with 1 would drop the row from both. Rank 1 has one line
// per action, sorted by name after the totals.
QStringList tallyTotalsSql()
{
    // An element without the outside flag is an office one.
    return {totalLine(5, QStringLiteral("Cumul période"), QString()),
            QStringLiteral("union all"),
            totalLine(4, QStringLiteral("Cumul hors absence"), QStringLiteral("EST_ABSENCE_PLAN=0")),
            QStringLiteral("union all"),
            totalLine(3, QStringLiteral("Cumul bureau"),
                      QStringLiteral("coalesce(RDV_EXT_PLAN,0)<>1 and EST_ABSENCE_PLAN=0")),
            QStringLiteral("union all"),
            totalLine(2, QStringLiteral("Cumul déplacement"), QStringLiteral("RDV_EXT_PLAN=1 and EST_ABSENCE_PLAN=0")),
            QStringLiteral("union all"),
            QStringLiteral("select 1 RANG, cast(LIB_ACTION_PLAN as varchar(100)) TYP, sum(TPS_REEL_PLAN) REEL, "
                           "sum(TPS_ALLOUE_PLAN) ALLOUE from v_gen_planning_times ")
                + Period + QStringLiteral(" group by LIB_ACTION_PLAN"),
            QStringLiteral("order by 1 desc, 2")};
}

QStringList tallyProgrammeSql(int level)
{
    // Any level other than 2 reads the first programme column. Rows without a programme form a
    // single group, named by the coalesce.
    const QString column = level == 2 ? QStringLiteral("FULL_LIB_PRG2_PLAN") : QStringLiteral("FULL_LIB_PRG_PLAN");
    return {QStringLiteral("select COALESCE(%1,'Non défini') TYPE,sum(TPS_REEL_PLAN) REEL,SUM(TPS_ALLOUE_PLAN) ALLOUE")
                .arg(column),
            QStringLiteral("from v_gen_planning_times"), Period, QStringLiteral("group by %1").arg(column),
            QStringLiteral("order by 1")};
}

} // namespace planning
