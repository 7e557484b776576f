// Times the query assistant's value list: entering the value cell of a row on
// a 'Texte' item, then on a 'Référentiel' item, of a follow-up type whose
// attribute table holds 100,000 rows, until the drop-down list is filled;
// beside it the server's own time to prepare, run and fetch the same
// statement in the same run.
#include "bench/common/bench_services.h"
#include "bench/common/bench_sql.h"
#include "bench/common/bench_timing.h"
#include "bench/common/quick_mode.h"
#include "core/framework/UAttribTableGenerator.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormServices.h"
#include "core/framework/UStandInMainWindow.h"
#include "db/testing/embedded_test_database.h"
#include "grid/BMDBGrid.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "modules/dossiers/UAM018C.h"
#include "modules/dossiers/UConditionGrid.h"
#include "platform/db/field.h"
#include "platform/db/memtable.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHash>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::BenchServices;
using bench::exec;
using bench::milliseconds;

// The demonstration type 'Installation' gets a 'Référentiel' item over 20
// labels, and its attribute table the rows.
void fill(db::Database& database, int rows)
{
    // The number 77 ties the inserts together: it is the category here, the category of the labels
    // below, and the category the item refers to.
    exec(database,
         QStringLiteral("insert into REF_CATEGORIE_SP (NUM_CAT, MASTER_CAT, LIBELLE_CAT, ICON_CAT) "
                        "values (77, 0, 'Labels', 2)"));
    // The labels get the numbers 77001 to 77020. The rows added last use only 77001 to 77015, so
    // five labels are in the category without any row naming them.
    exec(database,
         QStringLiteral("execute block as declare i integer = 1; begin while (i <= 20) do begin "
                        "insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP, ORDER_REF_SP) "
                        "values (77000 + :i, 77, 'Label ' || :i, :i); i = i + 1; end end"));
    exec(database,
         QStringLiteral("insert into REF_MODELE_DON (NUM_MOD_DON, ACTIVITE_MOD_DON, LIB_MOD_DON, "
                        "TYPE_MOD_DON, ORDER_MOD_DON, NUM_CAT_REF_MOD_DON) values (96, 900001, 'Label', "
                        "'Référentiel', 96, 77)"));
    // The rows below are written to C_96, the column of the item numbered 96, so the generator
    // runs after that item is added and before the rows.
    TAttribTableGenerator::run(database, {QStringLiteral("USERPUBLIC"), QString()});
    // The texts in C_3 take 400 different values, since 7 and 400 share no factor: row 1 gets
    // 'Production 7' and row 58 gets 'Production 6' (406 mod 400). Even the smallest fill of 1,000
    // rows holds them all, so a larger table adds rows to scan but no new values.
    exec(database,
         QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                        "insert into ATTR_900001 (NUM_SUIV, C_2, C_3, C_96) values (1000 + :i, mod(:i, 90), "
                        "'Production ' || mod(:i * 7, 400), 77001 + mod(:i, 15)); i = i + 1; end end")
             .arg(rows));
}

// The clock covers the whole exchange: starting the transaction, preparing, executing, fetching to
// the last row and committing.
double serverTime(db::Database& database, const QString& sql)
{
    QElapsedTimer timer;
    timer.start();
    db::Transaction transaction(&database);
    transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
    transaction.start();
    {
        // The inner block ends the statement's life before the transaction it points at is
        // committed.
        db::Statement statement(&database, &transaction);
        statement.prepare(sql);
        statement.execute();
        // The loop drains the result without using a value, so that the time covers the complete
        // list and not just its first row.
        while (statement.fetch()) {}
    }
    transaction.commit();
    return milliseconds(timer);
}

} // namespace

int main(int argc, char* argv[])
{
    // Qt chooses its platform plugin when the application object is built, so the variable must be
    // set before that. A value already present is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // An argument wins over the small-size mode and is raised to at least 1,000; text that is not
    // a number reads as 0 and so gives 1,000 too.
    const int rowCount = argc > 1 ? std::max(1000, atoi(argv[1])) : bench::sized(100000, 1000);
    const int rounds = bench::sized(9, 2);

    std::printf("Filling %d rows...\n", rowCount);
    std::fflush(stdout);
    const QString path = testdb::EmbeddedTestDatabase::freshCopy(testdb::DemoData::With);
    std::unique_ptr<db::Database> database = testdb::EmbeddedTestDatabase::connect(path);
    fill(*database, rowCount);

    BenchServices services(database.get());
    TStandInMainWindow main;
    // The environment holds plain pointers to locals of this function; they are set before the
    // dialog is built and cleared before the locals go.
    TFormEnvironment::current().mainWindow = &main;
    TFormEnvironment::current().services = &services;

    TFAM018C dialog;
    dialog.FromFiche = QStringLiteral("22A");
    dialog.show();
    // 900001 is the type whose extra item and rows fill() has added.
    dialog.cbSuivi->setCurrentIndex(dialog.cbSuivi->findData(900001));
    dialog.cbSuiviChange();
    TConditionGrid* conditions = dialog.conditions;
    // Both items are tried on this one appended row; only its item field changes between them.
    conditions->table()->append();

    for (const char* label : {"Production principale", "Label"}) {
        const QString item = QString::fromUtf8(label);
        conditions->table()->fieldByName(TConditionGrid::DONNEE)->setAsString(item);
        // Built from the same type and item as the row being edited, so that the two medians can
        // be compared.
        const QString sql = TConditionSql::assistantValueStatement(dialog.type(), item);
        std::vector<double> ours;
        std::vector<double> server;
        int entries = 0;
        for (int round = 0; round < rounds; ++round) {
            // Leaves the value column first, outside the timed part. Without this step the second
            // round would find column 2 already selected and there would be no entry to time.
            conditions->grid()->SetSelectedIndex(0);
            QElapsedTimer timer;
            timer.start();
            // Entering the column rebuilds its list (the grid's OnColEnter).
            conditions->grid()->SetSelectedIndex(2);
            // The time is taken before the entries are counted and before the server's run, so
            // neither is part of it.
            ours.push_back(milliseconds(timer));
            entries = int(conditions->grid()->Columns()[2]->PickList().size());
            server.push_back(serverTime(*database, sql));
        }
        std::printf("%-22s %5d entries: drop-down filled %.1f ms median, server alone %.1f ms median\n", label, entries,
                    bench::median(ours), bench::median(server));
    }
    dialog.reject();
    TFormEnvironment::current().mainWindow = nullptr;
    TFormEnvironment::current().services = nullptr;
    return 0;
}
