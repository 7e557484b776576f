// Times the attribute values of a follow-up whose type has 300 items in 12
// groups, of every kind (lookups on advisers, contacts, farms and reference
// rows included): the load the "Données" page shows (values, labels of the
// lookups, tabs, the rows of every item), and the write of every value the
// save runs; each beside the bare statements it sends, run alone.
#include "bench/common/bench_timing.h"
#include "bench/common/quick_mode.h"
#include "core/framework/UAttribKinds.h"
#include "core/framework/UAttribTableGenerator.h"
#include "db/testing/embedded_test_database.h"
#include "modules/dossiers/UFollowUpAttrValues.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::milliseconds;

// The same number is written out in the SQL texts below, also as the table name ATTR_900001, so
// they have to change together.
constexpr int kType = 900001;
// Must stay at or above kGroups: with fewer items some groups would stay empty and the tab count
// checked in main wouldn't be reached.
const int kItems = bench::sized(300, 24);
constexpr int kGroups = 12;
const int kRuns = bench::sized(5, 1);

// Item n takes entry n % 9, so item 1 is "Entier" and item 9 is "Texte". fillType() uses this rule
// twice, for the item's definition and for its column, and the two must agree for the column type
// to fit the kind.
const char* const kKinds[] = {"Texte",      "Entier",   "Flottant",     "Date",       "Oui/Non",
                              "Conseiller", "Individu", "Exploitation", "Référentiel"};

// Runs one statement in its own transaction, binding the parameters by position from 0. The commit
// at the end matters for the table creation, as Firebird lets rows go into a new table only once
// its creation is committed.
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

// Builds the data from the outside in: the type, farm, adviser and contact, then the item
// definitions, the value table, and last the follow-up with its row of values. The follow-up
// refers to adviser 2, contact 1 and the type, so they come first.
void fillType(db::Database& database)
{
    run(database,
        QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) values (900001, 900, "
                       "'Suivi de mesure')"));
    run(database, QStringLiteral("insert into GEN_EXPLOIT (NUM_EXP, SEQ_EXP, NOM_EXP) values (1, 0, 'Ferme')"));
    run(database,
        QStringLiteral("insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS) values (2, 'MARTIN', 'Paul')"));
    run(database,
        QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, EST_SOC_INDIV, NOM_INDIV, ARCHIVE_INDIV, "
                       "A_VALID_INDIV) values (1, 0, 0, 'DURAND', 0, 0)"));
    // All the definitions share one transaction and one prepared statement; run() would prepare
    // and commit once for each of them.
    db::Transaction transaction(&database);
    transaction.start();
    db::Statement item(&database, &transaction);
    item.prepare(QStringLiteral("insert into REF_MODELE_DON (NUM_MOD_DON, ACTIVITE_MOD_DON, LIB_MOD_DON, TYPE_MOD_DON, "
                                "ORDER_MOD_DON, ONGLET_MOD_DON, NUM_CAT_REF_MOD_DON, VISIBLE_DON) "
                                "values (?, 900001, ?, ?, ?, ?, ?, 1)"));
    for (int n = 1; n <= kItems; ++n) {
        const char* kind = kKinds[n % std::size(kKinds)];
        item.setParam(0, n);
        item.setParam(1, QStringLiteral("Donnée %1").arg(n));
        item.setParam(2, QString::fromUtf8(kind));
        item.setParam(3, n);
        // Items go round the groups: item 11 falls in "Groupe 12" and item 12 in "Groupe 01". The
        // leading zero makes the order of the texts match that of the numbers, since the tabs are
        // sorted by text in the bare statement.
        item.setParam(4, QStringLiteral("Groupe %1").arg(n % kGroups + 1, 2, 10, QLatin1Char('0')));
        // Only the reference kind names a category; the others store null. bareLoad() looks up the
        // same category 201.
        item.setParam(5, QString::fromUtf8(kind) == QStringLiteral("Référentiel") ? QVariant(201) : QVariant());
        item.execute();
    }
    transaction.commit();
    // One statement for the 300 columns: a table takes at most 255 changes
    // of its format, which the generator's column-by-column additions to a
    // new type's table would pass. It then adds what it adds to every table.
    QStringList columns{QStringLiteral("NUM_SUIV INTEGER NOT NULL")};
    // The column number is the item's own number, so item 7 keeps its value in C_7.
    for (int n = 1; n <= kItems; ++n)
        columns << QStringLiteral("C_%1 %2").arg(n).arg(
            TAttribKinds::columnType(QString::fromUtf8(kKinds[n % std::size(kKinds)])));
    run(database,
        QStringLiteral("create table ATTR_900001 (") + columns.join(QStringLiteral(", "))
            + QStringLiteral(", constraint PK_ATTR_900001 primary key (NUM_SUIV))"));
    TAttribTableGenerator::run(database, {QStringLiteral("USERPUBLIC"), QString()});
    run(database,
        QStringLiteral("insert into GEN_SUIVI_INDIV (NUM_SUIV, DATE_DEB_SUIV, NUM_CONS_SUIV, NUM_ACT_SUIV, "
                       "NUM_INDIV_SUIV) values (1, current_date, 2, 900001, 1)"));
    // Only the key is given, so every C_ column starts as null.
    run(database, QStringLiteral("insert into ATTR_900001 (NUM_SUIV) values (1)"));
}

// What the load sends: the row check, the definitions, the values, the four
// lookup lists, one contact, the tabs.
void bareLoad(db::Database& database)
{
    db::Transaction transaction(&database);
    transaction.start();
    const QStringList selects = {
        QStringLiteral("select NUM_SUIV from ATTR_900001 where NUM_SUIV = 1"),
        QStringLiteral("select * from REF_MODELE_DON where ACTIVITE_MOD_DON = 900001 and NUM_PARENT_MOD_DON is null "
                       "and TYPE_MOD_DON <> 'Tableau' order by ORDER_MOD_DON, LIB_MOD_DON"),
        QStringLiteral("select * from ATTR_900001 where NUM_SUIV = 1"),
        QStringLiteral("select num_cons, full_nom_cons from v_gen_conseiller"),
        QStringLiteral("select num_exp, nom_exp from v_gen_exploit_all"),
        QStringLiteral("select num_ref_sp, libelle_ref_sp from ref_sp where num_cat_ref_sp = 201"),
        QStringLiteral("select NOM_ADR from V_GEN_ADRESSE where num_adr = 1"),
        QStringLiteral("select distinct ONGLET_MOD_DON from REF_MODELE_DON where ACTIVITE_MOD_DON = 900001 and "
                       "visible_don = 1 and ONGLET_MOD_DON is not null and NUM_PARENT_MOD_DON is null and "
                       "TYPE_MOD_DON <> 'Tableau' order by ONGLET_MOD_DON"),
    };
    // Each statement is prepared, run and fetched to its end, so the time covers bringing all the
    // rows over, not just starting the queries.
    for (const QString& sql : selects) {
        db::Statement statement(&database, &transaction);
        statement.prepare(sql);
        statement.execute();
        while (statement.fetch()) {}
    }
    transaction.commit();
}

// Sends one update per item, in one transaction. The column name is part of the text, so each
// update needs its own prepare and the statement can't be shared by changing parameters.
void bareSave(db::Database& database)
{
    db::Transaction transaction(&database);
    transaction.start();
    for (int n = 1; n <= kItems; ++n) {
        db::Statement update(&database, &transaction);
        update.prepare(QStringLiteral("update ATTR_900001 set C_%1 = ? where NUM_SUIV = ?").arg(n));
        // An empty QVariant is bound as null, which is what the columns already hold, so the data
        // stays the same from round to round.
        update.setParam(0, QVariant());
        update.setParam(1, 1);
        update.execute();
    }
    transaction.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    auto database = testdb::EmbeddedTestDatabase::connect(testdb::EmbeddedTestDatabase::freshCopy());
    fillType(*database);

    std::vector<double> loads, saves, bareLoads, bareSaves;
    for (int r = 0; r < kRuns; ++r) {
        // Each round gets a new transaction and a new values object, so nothing loaded by the
        // previous round is reused.
        db::Transaction transaction(database.get());
        TFollowUpAttrValues values(*database, transaction);
        QElapsedTimer timer;
        timer.start();
        values.LoadAttr(kType, 1);
        const QStringList tabs = values.tabs();
        // Filtering on the last tab is part of the load time. The check below expects that tab to
        // show every item, so the work covers all the rows and not those of one group.
        const auto shown = values.FilterAttr(tabs.last());
        loads.push_back(milliseconds(timer));
        timer.restart();
        values.SaveAttr(kType, 1);
        // The commit counts in the save time, as it does in bareSave(). It also has to come before
        // bareSave(), which updates the same row from another transaction and would conflict with
        // uncommitted changes.
        transaction.commit();
        saves.push_back(milliseconds(timer));
        // Guards the measurement: all the items must be shown, and the tabs must be the twelve
        // groups plus one more. Anything else ends the run with code 1 and no times printed.
        if (shown.size() != size_t(kItems) || tabs.size() != kGroups + 1) {
            std::fprintf(stderr, "unexpected rows %zu or tabs %lld\n", shown.size(), qlonglong(tabs.size()));
            return 1;
        }
        timer.restart();
        bareLoad(*database);
        bareLoads.push_back(milliseconds(timer));
        timer.restart();
        bareSave(*database);
        bareSaves.push_back(milliseconds(timer));
    }
    std::printf("items: %d in %d groups\n", kItems, kGroups);
    // Medians keep a single slow round, such as the first one with cold caches, from setting the
    // printed figure.
    std::printf("load (Données shown): %.1f ms, its statements alone: %.1f ms\n", bench::median(loads),
                bench::median(bareLoads));
    std::printf("save (every value written): %.1f ms, its statements alone: %.1f ms\n", bench::median(saves),
                bench::median(bareSaves));
    return 0;
}
