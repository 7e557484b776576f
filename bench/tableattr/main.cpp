// Times the table attributes of a follow-up on the loopback server: showing
// a table tab of 2,000 rows and 20 columns, four of them lookups (two
// advisers, an individual, a production reference), printed next to the
// time the tab's statements take alone; then the median time of a row change
// over the first 200 rows of a two-level table, whose nested grid is rebuilt
// for each row. Targets: showing under 200 ms and within 1.5 times the
// statements; a row change under 30 ms. Needs the TAMRO_FB_ variables of the
// test server (scripts/firebird-server.sh).
#include "bench/common/quick_mode.h"
#include "modules/dossiers/UAttribTableJob.h"
#include "modules/dossiers/UFrmTableAttr.h"

#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormServices.h"
#include "db/testing/server_settings.h"
#include "db/testing/server_test_database.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/job/progress.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// These numbers also build table and column names: the rows go to ATTR_900001_C_1000 with columns
// C_1001 to C_1020, the nested rows to ATTR_900001_C_2000 with C_2001 to C_2003. Nested must stay
// above Table + 20, or the two sets of items would share keys.
constexpr int Type = 900001;
constexpr int Table = 1000;
constexpr int Nested = 2000;
constexpr int FollowUp = 1;

// Lets the table job run without a display. Cancellation is always answered with false, so the job
// is never asked to stop halfway.
struct Silent : job::Progress {
    void setProgress(qint64, qint64) override {}
    void setText(const QString&) override {}
    bool cancelRequested() const override { return false; }
};

// Values bind by position from 0, in the order of the question marks. The statement is prepared
// afresh on each call and nothing is committed here, so the caller decides when the work becomes
// visible to other transactions.
void execute(db::Database& database, db::Transaction& transaction, const QString& sql, const QVariantList& values = {})
{
    db::Statement statement(&database, &transaction);
    statement.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        statement.setParam(i, values.at(i));
    statement.execute();
}

// The column kinds: four lookups among twenty.
QString kindOf(int column)
{
    // fill asks this both when it defines a column and when it picks a row's value, so the
    // declared kind and the data stay in step. Columns 2, 5, 9 and 13 are the lookups; eleven of
    // the twenty fall to the default, text.
    switch (column) {
    case 2:
    case 9: return QStringLiteral("Conseiller");
    case 5: return QStringLiteral("Individu");
    case 13: return QString::fromUtf8("Référentiel");
    case 3:
    case 11: return QStringLiteral("Date");
    case 7: return QStringLiteral("Oui/Non");
    case 4:
    case 15: return QStringLiteral("Entier");
    default: return QStringLiteral("Texte");
    }
}

// Works in two transactions with the table job between them: the first commits the definitions of
// the table, its columns and the nested table, the second writes the follow-up and its rows.
void fill(db::Database& database, int rows, int nestedParents)
{
    db::Transaction transaction(&database);
    transaction.start();
    execute(database, transaction,
            QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) values (?, 900, 'Banc')"),
            {Type});
    execute(database, transaction,
            QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, NOM_INDIV) values (1, 0, 'Banc')"));
    execute(database, transaction,
            QStringLiteral("insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS) values (1, 'MARTIN', 'Paul')"));
    const QString item =
        QStringLiteral("insert into REF_MODELE_DON (NUM_MOD_DON, ACTIVITE_MOD_DON, NUM_PARENT_MOD_DON, "
                       "LIB_MOD_DON, TYPE_MOD_DON, ORDER_MOD_DON, NUM_CAT_REF_MOD_DON) values (?, ?, ?, "
                       "?, ?, ?, ?)");
    // A null parent puts this item at the top level. Its label must match the name main passes to
    // LoadTableAttr.
    execute(database, transaction, item,
            {Table, Type, QVariant(), QStringLiteral("Parcelles"), QStringLiteral("Tableau"), 1, QVariant()});
    // Only the reference column carries a category, 41, the same one the reference lookup in
    // statementsAlone starts from.
    for (int c = 1; c <= 20; ++c)
        execute(database, transaction, item,
                {Table + c, Type, Table, QStringLiteral("Colonne %1").arg(c), kindOf(c), c,
                 kindOf(c) == QString::fromUtf8("Référentiel") ? QVariant(41) : QVariant()});
    // Having Table as its parent makes this a nested table; order 30 places it after the twenty
    // columns.
    execute(database, transaction, item,
            {Nested, Type, Table, QStringLiteral("Interventions"), QStringLiteral("Tableau"), 30, QVariant()});
    for (int c = 1; c <= 3; ++c)
        execute(database, transaction, item,
                {Nested + c, Type, Nested, QStringLiteral("Détail %1").arg(c), QStringLiteral("Texte"), c, QVariant()});
    // The job receives the database but not this transaction, so the definitions must be committed
    // before it can see them. It has to run before the inserts below are prepared, as they name
    // ATTR_ tables that no statement in fill creates.
    transaction.commit();

    Silent progress;
    TAttribTableJob::run(database, {QStringLiteral("USERPUBLIC"), QString()}, progress);

    transaction.start();
    // Adviser 1 and individual 1 are the rows inserted above, and the activity is Type, which ties
    // the follow-up to the table defined under it.
    execute(database, transaction,
            QStringLiteral("insert into GEN_SUIVI_INDIV (NUM_SUIV, DATE_DEB_SUIV, NUM_CONS_SUIV, NUM_ACT_SUIV, "
                           "NUM_INDIV_SUIV) values (?, current_date, 1, ?, 1)"),
            {FollowUp, Type});
    QStringList columns, marks;
    for (int c = 1; c <= 20; ++c) {
        columns << QStringLiteral("C_%1").arg(Table + c);
        marks << QStringLiteral("?");
    }
    // Prepared once and executed for each row, which spares the server a new preparation of the
    // 22-parameter insert every time.
    db::Statement insert(&database, &transaction);
    insert.prepare(QStringLiteral("insert into ATTR_%1_C_%2 (NUM_SUIV, NUM_DON, %3) values (?, ?, %4)")
                       .arg(Type)
                       .arg(Table)
                       .arg(columns.join(u','), marks.join(u',')));
    for (int row = 1; row <= rows; ++row) {
        insert.setParam(0, FollowUp);
        insert.setParam(1, row);
        for (int c = 1; c <= 20; ++c) {
            const QString kind = kindOf(c);
            QVariant value;
            // The key 1 finds the adviser and the individual inserted above, so those lookups have
            // a row to show. For yes/no columns the same 1 is simply the stored value.
            if (kind == QLatin1String("Conseiller") || kind == QLatin1String("Individu")
                || kind == QLatin1String("Oui/Non"))
                value = 1;
            else if (kind == QLatin1String("Date"))
                value = QDate(2024, 1, 1).addDays(row % 365);
            else if (kind == QLatin1String("Entier"))
                value = row * c;
            else if (kind == QString::fromUtf8("Référentiel"))
                value = QVariant();
            else
                value = QStringLiteral("Valeur %1-%2").arg(row).arg(c);
            // Parameters 0 and 1 are the follow-up and the row number, so column 1 binds at 2 and
            // column 20 at 21.
            insert.setParam(c + 1, value);
        }
        insert.execute();
    }
    db::Statement nested(&database, &transaction);
    nested.prepare(
        QStringLiteral("insert into ATTR_%1_C_%2 (NUM_SUIV, NUM_DON, NUM_DON_PARENT, C_%3, C_%4, C_%5) values "
                       "(?, ?, ?, 'a', 'b', 'c')")
            .arg(Type)
            .arg(Nested)
            .arg(Nested + 1)
            .arg(Nested + 2)
            .arg(Nested + 3));
    // Nested numbers continue after the table's own. With 2,000 rows the counter starts at 2001
    // and is raised before use, so the first nested row is 2002; 201 parents of three rows end at
    // 2604, and 2604 - 2000 - 1 gives the 603 printed below.
    int number = rows + 1;
    for (int parent = 1; parent <= nestedParents; ++parent)
        for (int n = 0; n < 3; ++n) {
            nested.setParam(0, FollowUp);
            nested.setParam(1, ++number);
            nested.setParam(2, parent);
            nested.execute();
        }
    transaction.commit();
    std::printf("%d rows of 20 columns, %d nested rows\n", rows, number - rows - 1);
}

// What showing the tab reads, run alone: for the table and its nested table
// the items, their choices and the rows (the table's fetched whole), and the
// lookup rows.
double statementsAlone(db::Database& database)
{
    // The transaction is started before the timer and committed after the reading, so the figure
    // covers only preparing, running and fetching.
    db::Transaction transaction(&database);
    transaction.start();
    QElapsedTimer timer;
    timer.start();
    const auto readAll = [&](const QString& sql, const QVariantList& values) {
        db::Statement statement(&database, &transaction);
        statement.prepare(sql);
        for (int i = 0; i < values.size(); ++i)
            statement.setParam(i, values.at(i));
        statement.execute();
        // Rows are read to the end because execute alone would leave out the cost of fetching
        // them.
        while (statement.fetch()) {}
    };
    readAll(
        QStringLiteral("select * from ref_modele_don where NUM_parent_mod_don = ? order by order_mod_don,lib_mod_don"),
        {Table});
    const QString choices = QStringLiteral("select * from REF_MODELE_DON_CHOIX where NUM_MOD_DON_CH in (select "
                                           "NUM_MOD_DON from REF_MODELE_DON where NUM_PARENT_MOD_DON = ?) order by "
                                           "NUM_MOD_DON_CH, ORDER_MOD_DON_CH, LIB_MOD_DON_CH");
    readAll(choices, {Table});
    readAll(QStringLiteral("select * from attr_%1_C_%2 where NUM_SUIV = ?").arg(Type).arg(Table), {FollowUp});
    // This looks up which nested tables the table has. Its result is not used here, since the
    // number of the nested table is already known.
    readAll(QStringLiteral("select * from ref_modele_don where type_mod_don = 'Tableau' and num_parent_mod_don = ? "
                           "AND VISIBLE_DON = 1 order by lib_mod_don"),
            {Table});
    readAll(
        QStringLiteral("select * from ref_modele_don where NUM_parent_mod_don = ? order by order_mod_don,lib_mod_don"),
        {Nested});
    readAll(choices, {Nested});
    // Only the nested rows of parent 1 are read, as the nested grid holds the rows of a single
    // parent at a time.
    readAll(QStringLiteral("select * from attr_%1_C_%2 where NUM_DON_PARENT = ?").arg(Type).arg(Nested), {1});
    readAll(QStringLiteral("select num_cons,full_nom_cons from v_gen_conseiller order by order_cons,full_nom_cons"),
            {});
    readAll(QStringLiteral("select * from V_GEN_ADRESSE order by NOM_ADR"), {});
    // Takes the references whose category lies two levels below 41: the inner select finds the
    // children of 41, the next one their children.
    readAll(QStringLiteral("select * from ref_sp where num_cat_ref_sp in (select num_cat from ref_categorie_sp where "
                           "master_cat in (select num_cat from ref_categorie_sp where master_cat = 41)) order by "
                           "order_ref_sp,libelle_ref_sp"),
            {});
    const double elapsed = timer.nsecsElapsed() / 1e6;
    transaction.commit();
    return elapsed;
}

} // namespace

int main(int argc, char* argv[])
{
    // The platform plugin is chosen when QApplication is built, so the default must be set before
    // it; a value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (!testdb::ServerSettings::fromEnvironment()) {
        std::printf("benchmark skipped: no test server; start one with scripts/firebird-server.sh.\n");
        // A missing server counts as a skip, not a failure, hence exit code 0.
        return 0;
    }
    testdb::ServerTestDatabase server(testdb::DemoData::Without);
    std::unique_ptr<db::Database> database = server.connectAdmin();
    const int rows = bench::sized(2000, 50);
    const int moves = bench::sized(200, 10);
    // One parent more than the moves: the first row plus each row that next reaches, 201 for 200
    // moves. The row count must not be smaller than that, which holds for both sizes (2000 against
    // 201, 50 against 11).
    fill(*database, rows, moves + 1);

    const double alone = statementsAlone(*database);
    // Declared before the frame, which keeps a pointer to it, so that it is destroyed after the
    // frame.
    db::Transaction trDetail(database.get());
    TFrmTableAttr frame(nullptr, database.get(), &trDetail);
    frame.resize(1200, 700);
    frame.show();
    // The first display of the empty frame is dealt with before the timer starts, so the figure
    // covers the tab and not the window.
    QApplication::processEvents();
    frame.setFollowUp(FollowUp, Type);
    QElapsedTimer timer;
    timer.start();
    frame.LoadTableAttr(QStringLiteral("Parcelles"));
    const double loaded = timer.nsecsElapsed() / 1e6;
    // Fetching every row matches what statementsAlone does with the same table, which keeps the
    // two figures comparable.
    frame.QTabAttr->fetchAll();
    const double fetched = timer.nsecsElapsed() / 1e6;
    QApplication::processEvents();
    // The three readings come from one running timer, so the steps are differences: readings of
    // 40, 60 and 90 ms print as 40 built, 20 fetched and 30 painted.
    const double shown = timer.nsecsElapsed() / 1e6;
    std::printf("            (built and opened %6.1f ms, fetched %6.1f ms, painted %6.1f ms)\n", loaded,
                fetched - loaded, shown - fetched);
    std::printf("show tab:   %8.1f ms (statements alone %6.1f ms; targets < 200 ms and < %6.1f ms), %d rows\n", shown,
                alone, alone * 1.5, frame.QTabAttr->recordCount());

    std::vector<double> changes;
    frame.QTabAttr->first();
    for (int i = 0; i < moves; ++i) {
        timer.restart();
        frame.QTabAttr->next();
        // Pending events run inside the timed span, so work that the row change posts to the event
        // loop is counted too.
        QApplication::processEvents();
        changes.push_back(timer.nsecsElapsed() / 1e6);
    }
    // The median is the element at half the size, so for 200 changes it is index 100, the upper of
    // the two middle values.
    std::sort(changes.begin(), changes.end());
    std::printf("row change: %8.1f ms median over %d rows (target < 30 ms), %d nested rows shown\n",
                changes.at(changes.size() / 2), moves, frame.QTabAttr2->recordCount());
    // Nothing in main starts this transaction, so it is active only if the frame's work started
    // it. The benchmark has nothing to keep and ends it with a rollback.
    if (trDetail.active())
        trDetail.rollback();
    return 0;
}
