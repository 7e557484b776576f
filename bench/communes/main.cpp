// The commune list of a contact address rebuilt after a postal code is typed,
// over a generated France-wide commune table: 36,000 communes in 96
// departments and 39,000 postal codes (some communes have two, some codes
// serve several communes). Codes of the installation's department, of other
// departments, and unknown codes that fall back on their first three
// characters. Prints the median time of a rebuild. Target: under 20 ms.

#include "bench/common/quick_mode.h"
#include "bench/common/bench_timing.h"
#include "modules/contacts/UCommuneLookup.h"

#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const int kDepartments = bench::sized(96, 2);
constexpr int kPerDepartment = 375;
const int kCommunes = kDepartments * kPerDepartment; // 36,000 at full size

double milliseconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// One block on the server: commune i of department d gets the code
// d*1000 + (i mod 90)*10, so about 4 communes share a code, and every
// twelfth commune a second code.
void fill(db::Database& database)
{
    testdb::execute(database,
                    QStringLiteral(R"(execute block as
declare d integer = 1;
declare i integer;
declare insee varchar(5);
begin
  while (d <= %1) do
  begin
    i = 0;
    while (i < 375) do
    begin
      insee = lpad(d, 2, '0') || lpad(i, 3, '0');
      insert into REF_COMMUNE (NUM_INSEE_COM, LIBELLE_COM, NUM_INSEE_DEPT_COM)
        values (:insee, 'COMMUNE ' || :insee, lpad(:d, 2, '0'));
      insert into REF_COD_POSTAL (NUM_INSEE_COM_CP, CODE_POSTAL_CP) values (:insee, :d * 1000 + mod(:i, 90) * 10);
      if (mod(i, 12) = 0) then
        insert into REF_COD_POSTAL (NUM_INSEE_COM_CP, CODE_POSTAL_CP) values (:insee, :d * 1000 + 900 + mod(:i, 9));
      i = i + 1;
    end
    d = d + 1;
  end
end)")
                        .arg(kDepartments));
    testdb::execute(database, QStringLiteral("update APP_ENTREPRISE set CODE_POSTAL_ENT = '35000'"));
    testdb::execute(database, QStringLiteral("set statistics index IX_REF_COD_POSTAL_CP"));
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    std::printf("Generating %d communes...\n", kCommunes);
    const QString path = testdb::EmbeddedTestDatabase::freshCopy();
    auto database = testdb::EmbeddedTestDatabase::connect(path);
    QElapsedTimer fillTimer;
    fillTimer.start();
    fill(*database);
    std::printf("  filled in %.0f ms: %lld postal codes\n", milliseconds(fillTimer),
                testdb::firstValue(*database, QStringLiteral("select count(*) from REF_COD_POSTAL")).toLongLong());

    db::Transaction transaction(database.get());
    transaction.start();
    db::Query list(database.get(), &transaction);
    TCommuneLookup lookup(list, QStringLiteral("35"));
    const QStringList codes = {QStringLiteral("35120"), QStringLiteral("35900"), QStringLiteral("29200"),
                               QStringLiteral("01000"), QStringLiteral("75450"), QStringLiteral("35555"),
                               QStringLiteral("13999"), QStringLiteral("56030"), QStringLiteral("22905")};
    lookup.listForPostalCode(codes.first()); // the first run prepares the engine's caches
    std::vector<double> times;
    const int rounds = bench::sized(10, 1);
    for (int round = 0; round < rounds; ++round) {
        for (const QString& code : codes) {
            QElapsedTimer timer;
            timer.start();
            lookup.listForPostalCode(code);
            times.push_back(milliseconds(timer));
            if (round == 0)
                std::printf("  %s: %d communes in %.1f ms\n", qPrintable(code), list.recordCount(), times.back());
        }
    }
    std::printf("Commune list rebuilt for a typed postal code (median of %zu): %.1f ms (target < 20 ms)\n",
                times.size(), bench::median(times));
    return 0;
}
