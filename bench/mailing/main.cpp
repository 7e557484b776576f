// Times the members of a dynamic mailing list over many contacts and a static
// list filled from a query, on a fresh copy of the schema with the demo data,
// beside the server running the same query and the same insert alone.
#include "bench/common/bench_timing.h"
#include "bench/common/quick_mode.h"
#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "modules/sales/UMailingLists.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

using namespace sales::mailing;

namespace {

// Runs two comparisons on one database: a dynamic list loaded through the store against the bare
// query, then two static lists given the same addresses, one by the store and one by a plain
// insert. The new contacts are numbered upward from FirstContact, so the block that creates them,
// the store's condition and the reference insert can share the same bounds. The process returns 2
// when the member counts are wrong, what bench::missedTarget gives when a time is over its target,
// and 0 otherwise.
const int FirstContact = 100000;

int newStaticList(db::Database& database, const QString& label)
{
    // The returning clause makes the insert yield a row, from which firstValue reads the new key.
    // The doubled quote in the text is SQL's escape for one apostrophe.
    return testdb::firstValue(database,
                              QStringLiteral("insert into GEN_PUB_CAT (MASTER_PUB, LIBELLE_PUB, ICON_PUB, "
                                             "CONSEILLER_MOD_PUB, CAT_ADR_PUB) values (1, ?, 2, 'Banc d''essai', -1) "
                                             "returning NUM_PUB"),
                              {label})
        .toInt();
}

// The server alone: the query run and every row fetched.
double serverQuery(db::Database& database, const QString& sql, int* rows)
{
    // The clock starts before the transaction, so its start and commit count in the server's
    // figure, as well as prepare, execute and fetch.
    QElapsedTimer timer;
    timer.start();
    db::Transaction transaction(&database);
    transaction.start();
    db::Statement query(&database, &transaction);
    query.prepare(sql);
    // The SQL comes from the caller and may not name this parameter. When it does, it gets -1, the
    // argument the reference insert passes to P_V_GEN_ADRESSE.
    if (query.hasParam(QStringLiteral("pcat_adr")))
        query.setParam(QStringLiteral("pcat_adr"), -1);
    query.execute();
    *rows = 0;
    // A select does much of its work while rows are fetched, so timing execute alone would flatter
    // the server.
    while (query.fetch())
        ++*rows;
    query.close();
    transaction.commit();
    return bench::milliseconds(timer);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int contacts = bench::sized(100000, 200);
    const int added = bench::sized(20000, 50);
    auto database =
        testdb::EmbeddedTestDatabase::connect(testdb::EmbeddedTestDatabase::freshCopy(testdb::DemoData::With));
    // Contacts take the numbers F to F + N - 1: with 200 contacts, 100000 to 100199. EST_SOC_INDIV
    // alternates between 0 and 1 through mod(:i, 2).
    testdb::execute(*database,
                    QStringLiteral("execute block (F integer = ?, N integer = ?) as declare i integer = 0; begin "
                                   "while (i < N) do begin insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, "
                                   "COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV, PNOM_INDIV, NUM_TITRE_INDIV, SEXE_INDIV, "
                                   "NUM_STAT_ACT_INDIV, NUM_INSEE_COMMUNE_INDIV, COD_POS_INDIV, RUE_INDIV, "
                                   "NUM_TEL_INDIV, ARCHIVE_INDIV, A_VALID_INDIV) values (:F + :i, 0, 'A029', "
                                   "mod(:i, 2), 'CONTACT ' || :i, 'Banc', 106001, 'M', 602001, '29019', '29200', "
                                   ":i || ' rue du Banc', '0298000000', 0, 0); i = i + 1; end end"),
                    {FirstContact, contacts});
    TMailingListStore store(*database);

    // The dynamic list of every main address, as the demonstration stores it.
    const QString dynamicSql = defaultListSql();
    int serverRows = 0;
    // The bare query runs first, so the store's load meets a database that has already read these
    // rows once.
    const double loadServer = serverQuery(*database, dynamicSql, &serverRows);
    QElapsedTimer timer;
    timer.start();
    const int loaded = store.runStoredQuery(dynamicSql).size();
    const double loadTime = bench::milliseconds(timer);

    // The range is half open: with 50 added, 100000 to 100049. The condition is appended as text,
    // so it relies on the default SQL having the alias PVGA and no clause of its own after the
    // joins.
    const QString addSql = dynamicSql
        + QStringLiteral("\r\nWHERE PVGA.NUM_ADR >= %1 AND PVGA.NUM_ADR < %2")
              .arg(FirstContact)
              .arg(FirstContact + added);
    // Two separate lists, so that both fills start from an empty one and neither meets the other's
    // members.
    const int measured = newStaticList(*database, QStringLiteral("Mesurée"));
    const int reference = newStaticList(*database, QStringLiteral("Référence"));
    QueryAdd result;
    timer.restart();
    {
        // The commit is part of the timed work here and in the reference insert below; the block
        // also ends the transaction object before the clock is read.
        db::Transaction transaction(database.get());
        transaction.start();
        result = store.addQueryResult(transaction, measured, addSql);
        transaction.commit();
    }
    const double addTime = bench::milliseconds(timer);
    timer.restart();
    {
        db::Transaction transaction(database.get());
        transaction.start();
        db::Statement insert(database.get(), &transaction);
        insert.prepare(QStringLiteral("insert into GEN_PUB_DETAIL (NUM_PUB_PDET, NUM_ADR_PDET, SEQ_ADR_PDET, "
                                      "EST_SOCIETE_PDET) select distinct ?, NUM_ADR, 0, SOCIETE_ADR from "
                                      "P_V_GEN_ADRESSE(-1) where NUM_ADR >= ? and NUM_ADR < ?"));
        // Parameters go by position from zero: the list's number stands in the select list, ahead
        // of the two bounds.
        insert.setParam(0, reference);
        insert.setParam(1, FirstContact);
        insert.setParam(2, FirstContact + added);
        insert.execute();
        transaction.commit();
    }
    const double addServer = bench::milliseconds(timer);

    std::printf("dynamic list loaded: %d members in %.1f ms (server query %.1f ms for %d rows; target %.1f ms and "
                "1000 ms)\n",
                loaded, loadTime, loadServer, serverRows, loadServer + 300);
    std::printf("static list filled: %d members in %.1f ms (server insert %.1f ms; target %.1f ms and 5000 ms)\n",
                result.added, addTime, addServer, addServer * 1.3);
    // The demo data can bring addresses of its own, so the loaded list may exceed the contacts
    // created, but the added range must match exactly.
    if (loaded < contacts || result.added != added) {
        std::printf("the lists do not hold every contact\n");
        return 2;
    }
    // The fill has a relative and a fixed limit: a server time of 100 ms allows 130 ms. The floor
    // of 1 ms matters for tiny runs, where 0.5 ms would otherwise allow just 0.65 ms.
    const bool missed =
        loadTime > loadServer + 300 || loadTime > 1000 || addTime > std::max(addServer * 1.3, 1.0) || addTime > 5000;
    return missed ? bench::missedTarget(1) : 0;
}
