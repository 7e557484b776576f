// Times the edit mode of the follow-up list by type: entering it (the list
// read and copied as text, one record lock per follow-up) and leaving it
// (every row of the copy written back in its own transaction, the locks
// released), beside the same lock calls and updates sent bare.
#include "bench/common/bench_timing.h"
#include "bench/common/quick_mode.h"
#include "core/framework/UAttribKinds.h"
#include "core/framework/UAttribTableGenerator.h"
#include "core/framework/UStandInMainWindow.h"
#include "db/testing/embedded_test_database.h"
#include "modules/dossiers/UByTypeEdit.h"
#include "platform/db/database.h"
#include "platform/db/memtable.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

using bench::milliseconds;

// The number is also spelled out in the SQL below, in ATTR_900003 and PK_ATTR_900003, so changing
// it here alone would part the type from its table.
constexpr int kType = 900003;
constexpr int kItems = 20;
const int kFollowUps = bench::sized(2000, 40);
// Indexed by item number modulo five in both fillType and bareSaves, so a column gets the same
// kind in each: item 1 is Entier, item 5 Texte. The spelling matters, since sample compares these
// strings.
const char* const kKinds[] = {"Texte", "Entier", "Flottant", "Date", "Oui/Non"};

// Commits its single statement before returning, so a table or row made by one call is there for
// the next. Parameters bind by position from 0.
void run(db::Database& database, const QString& sql, const QVariantList& params = {})
{
    db::Transaction transaction(&database);
    transaction.start();
    db::Statement statement(&database, &transaction);
    statement.prepare(sql);
    for (int i = 0; i < params.size(); ++i)
        statement.setParam(i, params[i]);
    statement.execute();
    transaction.commit();
}

// The value depends only on kind and row, so fillType and bareSaves produce the same data. As a
// Date, row 364 gives 30 December 2024 and row 365 starts again at 1 January. A kind that matches
// no test, such as Oui/Non, gets 0 or 1.
QVariant sample(const char* kind, int row)
{
    const QString k = QString::fromUtf8(kind);
    if (k == QStringLiteral("Texte"))
        return QStringLiteral("Valeur %1").arg(row);
    if (k == QStringLiteral("Entier"))
        return row;
    if (k == QStringLiteral("Flottant"))
        return row / 7.0;
    if (k == QStringLiteral("Date"))
        return QDate(2024, 1, 1).addDays(row % 365);
    return row % 2;
}

// Creates the type, its items and the table, each committed, before the rows that need them. An
// item and its column share a number: item 1 is NUM_MOD_DON 1001 and column C_1001.
void fillType(db::Database& database)
{
    run(database,
        QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) values (?, 900, "
                       "'Mesure')"),
        {kType});
    QStringList columns{QStringLiteral("NUM_SUIV INTEGER NOT NULL")};
    for (int n = 1; n <= kItems; ++n) {
        const char* kind = kKinds[n % std::size(kKinds)];
        run(database,
            QStringLiteral("insert into REF_MODELE_DON (NUM_MOD_DON, ACTIVITE_MOD_DON, LIB_MOD_DON, TYPE_MOD_DON, "
                           "ORDER_MOD_DON, VISIBLE_DON) values (?, ?, ?, ?, ?, 1)"),
            {1000 + n, kType, QStringLiteral("Donnée %1").arg(n), QString::fromUtf8(kind), n});
        columns << QStringLiteral("C_%1 %2").arg(1000 + n).arg(TAttribKinds::columnType(QString::fromUtf8(kind)));
    }
    run(database,
        QStringLiteral("create table ATTR_900003 (") + columns.join(QStringLiteral(", "))
            + QStringLiteral(", constraint PK_ATTR_900003 primary key (NUM_SUIV))"));
    TAttribTableGenerator::run(database, {QStringLiteral("USERPUBLIC"), QString()});
    // All rows share one transaction and two prepared statements, so filling 2000 follow-ups costs
    // one commit for 4000 inserts.
    db::Transaction transaction(&database);
    transaction.start();
    db::Statement followUp(&database, &transaction);
    followUp.prepare(QStringLiteral("insert into GEN_SUIVI_INDIV (NUM_SUIV, DATE_DEB_SUIV, NUM_CONS_SUIV, "
                                    "NUM_ACT_SUIV, NUM_INDIV_SUIV) values (?, current_date, 2, ?, 4)"));
    // Both lists grow together to 21 entries; the key takes parameter 0 and item n parameter n.
    QStringList names{QStringLiteral("NUM_SUIV")}, marks{QStringLiteral("?")};
    for (int n = 1; n <= kItems; ++n) {
        names << QStringLiteral("C_%1").arg(1000 + n);
        marks << QStringLiteral("?");
    }
    db::Statement values(&database, &transaction);
    values.prepare(QStringLiteral("insert into ATTR_900003 (") + names.join(u',') + QStringLiteral(") values (")
                   + marks.join(u',') + u')');
    for (int row = 0; row < kFollowUps; ++row) {
        const int number = 100000 + row;
        followUp.setParam(0, number);
        followUp.setParam(1, kType);
        followUp.execute();
        values.setParam(0, number);
        for (int n = 1; n <= kItems; ++n)
            values.setParam(n, sample(kKinds[n % std::size(kKinds)], row));
        values.execute();
    }
    transaction.commit();
}

// Must follow fillType's numbering: 100000 for row 0, up to 101999 with 2000 rows. bareSaves
// counts rows in this order to recompute each row's values.
QList<int> numbers()
{
    QList<int> all;
    for (int row = 0; row < kFollowUps; ++row)
        all << 100000 + row;
    return all;
}

// The lock procedure called once per follow-up, each call committed, as the
// main window's lock does.
void bareLocks(db::Database& database, bool take)
{
    for (int number : numbers()) {
        db::Transaction transaction(&database);
        transaction.start();
        db::Statement call(&database, &transaction);
        // The two procedures take the lock id at different positions: last when taking, second
        // when releasing. The leading 3 matches the one main gives setLockDatabase.
        if (take) {
            call.prepare(QStringLiteral("select O_NOM_CONS, O_PNOM_CONS from P_APP_GET_VERROU(?, ?, ?)"));
            call.setParam(0, 3);
            call.setParam(1, QString());
            call.setParam(2, bytype::lockId(number));
            call.execute();
            // A Firebird selectable procedure runs as its rows are fetched, so execute alone may
            // not have run the body that takes the lock.
            call.fetch();
        } else {
            call.prepare(QStringLiteral("execute procedure P_APP_DEL_VERROU(?, ?, ?)"));
            call.setParam(0, 3);
            call.setParam(1, bytype::lockId(number));
            call.setParam(2, QString());
            call.execute();
        }
        transaction.commit();
    }
}

// One update of every attribute column and a read of the header per row,
// each row committed.
void bareSaves(db::Database& database)
{
    QStringList sets;
    for (int n = 1; n <= kItems; ++n)
        sets << QStringLiteral("C_%1 = ?").arg(1000 + n);
    const QString update = QStringLiteral("update ATTR_900003 set ") + sets.join(QStringLiteral(", "))
        + QStringLiteral(" where NUM_SUIV = ?");
    int row = 0;
    for (int number : numbers()) {
        db::Transaction transaction(&database);
        transaction.start();
        db::Statement statement(&database, &transaction);
        statement.prepare(update);
        for (int n = 1; n <= kItems; ++n)
            statement.setParam(n - 1, sample(kKinds[n % std::size(kKinds)], row));
        // The columns occupy parameters 0 to 19, so the key comes at 20, unlike fillType's insert,
        // where it comes first.
        statement.setParam(kItems, number);
        statement.execute();
        db::Statement header(&database, &transaction);
        header.prepare(QStringLiteral("select DATE_DEB_SUIV, DATE_FIN_SUIV, NUM_MOTIF_FIN_SUIV, NUM_CONS_SUIV from "
                                      "GEN_SUIVI_INDIV where NUM_SUIV = ?"));
        header.setParam(0, number);
        header.execute();
        header.fetch();
        header.close();
        transaction.commit();
        ++row;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Starts from a fresh copy, so the fixed keys fillType inserts cannot collide with those of an
    // earlier run.
    auto database =
        testdb::EmbeddedTestDatabase::connect(testdb::EmbeddedTestDatabase::freshCopy(testdb::DemoData::With));
    fillType(*database);
    TStandInMainWindow main;
    main.setLockDatabase(database.get(), 3);

    QElapsedTimer timer;
    timer.start();
    bareLocks(*database, true);
    const double bareEnter = milliseconds(timer);
    bareLocks(*database, false);

    timer.restart();
    bareSaves(*database);
    const double bareLeave = milliseconds(timer);
    timer.restart();
    bareLocks(*database, false);
    const double bareUnlock = milliseconds(timer);

    // Entering: the list read whole and copied, then every lock taken.
    timer.restart();
    db::Transaction read(database.get());
    read.setParams({QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("rec_version")});
    db::Query list(database.get(), &read);
    list.setSql(QStringList{QStringLiteral("select * from V_GEN_SUIV_ENTETE_ALL inner join  ATTR_900003 ATTR on "
                                           "V_GEN_SUIV_ENTETE_ALL.NUM_SUIV_ET=ATTR.NUM_SUIV"),
                            QStringLiteral("ORDER BY NOM_INDIV_SUIV")});
    list.open();
    QList<int> all;
    // fetchAll brings in the whole list before the loop, so its cost counts as entering; first
    // then returns to the top row. NUM_SUIV is the attribute table's key, equal through the join
    // to the view's NUM_SUIV_ET.
    for (list.fetchAll(), list.first(); !list.eof(); list.next())
        all << list.fieldByName(QStringLiteral("NUM_SUIV"))->asInteger();
    // Comes between reading the rows and copying them into memory, all three inside the enter
    // time.
    const bytype::LockOutcome locks = bytype::lockAll(main, all);
    db::MemTable copy;
    const bytype::EditCopy layout = bytype::makeCopy(list, copy);
    const double enter = milliseconds(timer);
    // The inner join keeps only follow-ups with a row in ATTR_900003, so the demonstration's own
    // cannot raise the count above kFollowUps.
    if (!locks.ok() || copy.recordCount() != kFollowUps) {
        std::fprintf(stderr, "edit mode not entered: %lld rows copied\n", qlonglong(copy.recordCount()));
        return 1;
    }

    // Leaving: every row written back, then every lock released.
    timer.restart();
    // layout and copy come from the same makeCopy call and belong together. The header lookups are
    // read as an argument, so their cost counts in the leave time.
    const bytype::SaveOutcome saved =
        bytype::saveCopy(*database, kType, layout, copy, bytype::HeaderLookups::read(*database));
    // Runs before the save is checked, so a save that stops partway still gives back the locks
    // taken.
    bytype::unlockAll(main, locks.taken);
    const double leave = milliseconds(timer);
    if (!saved.ok() || saved.saved != kFollowUps) {
        std::fprintf(stderr, "save stopped after %d rows: %s\n", saved.saved, qPrintable(saved.error));
        return 1;
    }

    std::printf("follow-ups: %d of a type with %d items\n", kFollowUps, kItems);
    std::printf("enter edit mode (copy and %d locks): %.1f ms, the lock calls alone: %.1f ms (%.3f ms per row)\n",
                kFollowUps, enter, bareEnter, enter / kFollowUps);
    std::printf("leave edit mode (%d rows saved, locks released): %.1f ms, the updates and unlocks alone: %.1f ms "
                "(%.3f ms per row)\n",
                kFollowUps, leave, bareLeave + bareUnlock, leave / kFollowUps);
    return 0;
}
