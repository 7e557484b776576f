// Times the attribute table generator on a fresh copy of the schema holding
// 100 follow-up types of 30 items: 21 columns of the type table and 3 table
// items with 2 columns each. Prints the first, creating run and the median of
// the idle runs, which read the definitions and the catalogue and execute nothing.
#include "bench/common/bench_timing.h"
#include "bench/common/quick_mode.h"
#include "core/framework/UAttribTableGenerator.h"
#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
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

const int kTypes = bench::sized(100, 3);
constexpr int kTableItemsPerType = 3;
constexpr int kColumnsPerType = 21;
constexpr int kColumnsPerTableItem = 2;
const int kIdleRuns = bench::sized(5, 1);

// Taken in turn for the columns of a type. Table columns index it directly from 0, so
// kColumnsPerTableItem may not exceed its length.
const char* const kKinds[] = {"Texte", "Entier", "Flottant", "Date", "Oui/Non", "Conseiller", "Individu"};

// Makes the definitions in one transaction, with both statements prepared once. A column of a
// table points to its table item through the parent number; other items have a null parent.
void fillDefinitions(db::Database& database)
{
    db::Transaction transaction(&database);
    transaction.start();
    db::Statement type(&database, &transaction);
    type.prepare(QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) values (?, 900, ?)"));
    db::Statement item(&database, &transaction);
    item.prepare(QStringLiteral("insert into REF_MODELE_DON (NUM_MOD_DON, ACTIVITE_MOD_DON, NUM_PARENT_MOD_DON, "
                                "LIB_MOD_DON, TYPE_MOD_DON) values (?, ?, ?, ?, ?)"));
    // Shared by all types, so item numbers run on from 1 and stay unique across the whole table.
    int number = 0;
    // Returns the number it has just given, which the caller needs as the parent of a table's
    // columns.
    const auto addItem = [&](int typeNumber, const QVariant& parent, const char* kind) {
        ++number;
        item.setParam(0, number);
        item.setParam(1, typeNumber);
        item.setParam(2, parent);
        item.setParam(3, QStringLiteral("Donnée %1").arg(number));
        item.setParam(4, QString::fromUtf8(kind));
        item.execute();
        return number;
    };
    for (int t = 0; t < kTypes; ++t) {
        // Type numbers are consecutive from 900001 and are repeated in each item, tying it to its
        // type.
        const int typeNumber = 900001 + t;
        type.setParam(0, typeNumber);
        type.setParam(1, QStringLiteral("Suivi %1").arg(t + 1));
        type.execute();
        // 21 columns over seven kinds give each kind three times.
        for (int c = 0; c < kColumnsPerType; ++c)
            addItem(typeNumber, QVariant(), kKinds[c % std::size(kKinds)]);
        // Each table item adds itself and its two columns, so a type has 21 + 3 * (1 + 2) = 30
        // items, or 3,000 for 100 types.
        for (int i = 0; i < kTableItemsPerType; ++i) {
            const int table = addItem(typeNumber, QVariant(), "Tableau");
            for (int c = 0; c < kColumnsPerTableItem; ++c)
                addItem(typeNumber, table, kKinds[c]);
        }
    }
    // Committed before the generator is run, so that its reads find the definitions.
    transaction.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    auto database = testdb::EmbeddedTestDatabase::connect(testdb::EmbeddedTestDatabase::freshCopy());
    fillDefinitions(*database);
    // The same options serve the first run and the idle ones; with others, a later run might find
    // something to change.
    const TAttribTableGenerator::Options options{QStringLiteral("USERPUBLIC"), QString()};

    QElapsedTimer timer;
    timer.start();
    // Meets a schema without the tables for these types, so this is the run that creates them.
    const TAttribTableGenerator::Result first = TAttribTableGenerator::run(*database, options);
    const double firstMs = milliseconds(timer);

    std::vector<double> idle;
    for (int run = 0; run < kIdleRuns; ++run) {
        timer.restart();
        const TAttribTableGenerator::Result result = TAttribTableGenerator::run(*database, options);
        idle.push_back(milliseconds(timer));
        // An idle run has to leave the schema alone. If it changed or executed anything, its time
        // is not an idle time and the benchmark ends with an error.
        if (result.changed || !result.executed.isEmpty()) {
            std::fprintf(stderr, "idle run %d executed %lld statements\n", run, qint64(result.executed.size()));
            return 1;
        }
    }
    // Sorted in place so that the middle entry is the median: index 2 of five runs, index 0 of a
    // single one.
    std::sort(idle.begin(), idle.end());
    std::printf("types %d, items %d (table items %d)\n", kTypes,
                kTypes * (kColumnsPerType + kTableItemsPerType * (1 + kColumnsPerTableItem)),
                kTypes * kTableItemsPerType);
    std::printf("first run: %lld statements in %.0f ms\n", qint64(first.executed.size()), firstMs);
    std::printf("idle run: median %.1f ms of %d (target under 1000 ms)\n", idle[idle.size() / 2], kIdleRuns);
    // Uses 2 for a missed target, apart from the 1 returned when an idle run executed something.
    return idle[idle.size() / 2] < 1000.0 ? 0 : bench::missedTarget(2);
}
