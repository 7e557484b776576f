// Series of planning elements on the embedded engine: a daily series of 999
// occurrences and a weekly one of 500 weeks on Monday to Friday, made as the
// recurrence dialog makes them (the walk of the dates, the head's marker and
// one P_PLAN_PAST_PERIOD call per copy in one transaction, then the commit),
// printed next to the server's own time for the same calls run in one
// EXECUTE BLOCK. Target: within that time + 500 ms, and under 2 s each.

#include "bench/common/quick_mode.h"
#include "modules/planning/URecurrence.h"

#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

double milliseconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void addHead(db::Database& database, int number)
{
    testdb::execute(database,
                    QStringLiteral("insert into GEN_PLANNING (NUM_PLAN, NUM_CONS_PLAN, DATE_TIME_DEB_PLAN, "
                                   "DATE_TIME_FIN_PLAN, NUM_ACTION_PLAN, LIBELLE_PLAN) values (?, 1, "
                                   "'2027-01-04 09:00', '2027-01-04 10:00', 920001, 'Série')"),
                    {number});
}

// What OK does once the dates are known.
double asTheDialog(db::Database& database, int head, const planning::RecurrenceRule& rule,
                   const planning::RecurrenceEnd& end, int& copies)
{
    QElapsedTimer timer;
    timer.start();
    const QList<QDateTime> starts =
        planning::recurrenceCopies(QDate(2027, 1, 4), QTime(9, 0), QDate(2027, 1, 4), rule, end);
    db::Transaction transaction(&database);
    transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    transaction.start();
    db::Query mark(&database, &transaction);
    mark.setSql(QStringLiteral("update GEN_PLANNING set NUM_PERIODICITE_PLAN = :NUM_PLAN where NUM_PLAN = :NUM_PLAN"));
    mark.setParam(QStringLiteral("NUM_PLAN"), head);
    mark.execSQL();
    db::Query paste(&database, &transaction);
    paste.setSql(QStringLiteral("execute procedure P_PLAN_PAST_PERIOD(:NUM_PLAN, :NUM_CONS, :NEW_DATE)"));
    for (const QDateTime& start : starts) {
        paste.setParam(QStringLiteral("NUM_PLAN"), head);
        paste.setParam(QStringLiteral("NUM_CONS"), 1);
        paste.setParam(QStringLiteral("NEW_DATE"), start);
        paste.execSQL();
    }
    transaction.commit();
    copies = int(starts.size());
    return milliseconds(timer);
}

// The same calls on the server alone: one block, one day per copy.
double onTheServer(db::Database& database, int head, int copies, int stepDays)
{
    QElapsedTimer timer;
    timer.start();
    testdb::execute(database,
                    QStringLiteral("execute block as declare i integer = 1; begin "
                                   "while (i <= %1) do begin "
                                   "execute procedure P_PLAN_PAST_PERIOD %2, 1, "
                                   "dateadd(%3 * i day to timestamp '2027-01-04 09:00'); "
                                   "i = i + 1; end end")
                        .arg(copies)
                        .arg(head)
                        .arg(stepDays));
    return milliseconds(timer);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QString path = testdb::EmbeddedTestDatabase::freshCopy();
    auto database = testdb::EmbeddedTestDatabase::connect(path);
    for (int head : {900001, 900002, 900003, 900004})
        addHead(*database, head);

    struct Series {
        const char* what;
        planning::RecurrenceRule rule;
        int occurrences;
        int stepDays;
    } series[] = {
        {"daily", {planning::RecurrenceKind::EveryNDays, 1, {}}, bench::sized(999, 20), 1},
        {"weekly, five days",
         {planning::RecurrenceKind::Weekly, 1, {true, true, true, true, true, false, false}},
         bench::sized(500, 4),
         1},
    };
    int head = 900001;
    for (const Series& s : series) {
        int copies = 0;
        const double dialog = asTheDialog(*database, head, s.rule, {false, {}, s.occurrences}, copies);
        const double server = onTheServer(*database, head + 1, copies, s.stepDays);
        std::printf("%s series, %d occurrences: %d copies, %.0f ms as the dialog makes them, %.0f ms on the server "
                    "alone (target: within %.0f ms and under 2000 ms)\n",
                    s.what, s.occurrences, copies, dialog, server, server + 500);
        head += 2;
    }
    return 0;
}
