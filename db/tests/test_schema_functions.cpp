// The date and text functions that list queries and views call.

#include "db/testing/embedded_test_database.h"

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

using testdb::EmbeddedTestDatabase;

namespace {

// One row of the table below: the expression goes into the query as written, and the text that
// comes back must equal expected character for character.
struct FunctionCase {
    const char* expression;
    const char* expected; // the value cast to VARCHAR; nullptr for NULL
};

TEST(SchemaFunctions, ComputeWhatTheirCallersExpect)
{
    auto database = EmbeddedTestDatabase::connect(EmbeddedTestDatabase::sharedPath());
    // Day 0 is 1899-12-30. Before it the whole part counts days backwards while the fraction still
    // counts forward from midnight, so 1899-12-29 06:00 is -1.25 and 18:00 is -1.75, not -0.75 and
    // -0.25. The round trips through both functions depend on the two sharing this rule.
    const FunctionCase cases[] = {
        {"ExtractYear(timestamp '2024-03-05 10:00:00')", "2024"},
        {"ExtractYear(date '1999-12-31')", "1999"},
        {"ExtractYear(cast(null as date))", nullptr},
        {"extractmonth(date '2024-03-05')", "3"},
        {"extractday(date '2024-03-05')", "5"},
        {"extractdate(timestamp '2024-03-05 23:59:59')", "2024-03-05"},
        {"extractdate(current_date) - current_date", "0"},
        {"extracttime(timestamp '2024-03-05 10:30:15')", "10:30:15.0000"},
        {"cast(datetodouble(timestamp '1899-12-30 00:00:00') as numeric(18,4))", "0.0000"},
        {"cast(datetodouble(timestamp '2000-01-01 12:00:00') as numeric(18,4))", "36526.5000"},
        {"cast(datetodouble(timestamp '1899-12-29 06:00:00') as numeric(18,4))", "-1.2500"},
        {"cast(datetodouble(timestamp '1899-12-29 18:00:00') as numeric(18,4))", "-1.7500"},
        {"cast(datetodouble(date '1900-01-01') as numeric(18,4))", "2.0000"},
        {"doubletodate(36526.5)", "2000-01-01 12:00:00.0000"},
        {"doubletodate(-1.25)", "1899-12-29 06:00:00.0000"},
        {"doubletodate(datetodouble(timestamp '2023-07-14 08:15:30'))", "2023-07-14 08:15:30.0000"},
        {"doubletodate(datetodouble(timestamp '2024-01-01 10:00:00') + 1.5)", "2024-01-02 22:00:00.0000"},
        {"doubletodate(null)", nullptr},
        {"strReplace('02.99.00.00.00', '.', '')", "0299000000"},
        {"strReplace('02 99 00', ' ', '')", "029900"},
        {"strReplace('abc', 'x', 'y')", "abc"},
        {"strReplace(null, '.', '')", nullptr},
    };
    db::Transaction transaction(database.get());
    for (const FunctionCase& c : cases) {
        db::Statement statement(database.get(), &transaction);
        // rdb$database holds exactly one row, so each query yields one value. The cast lets dates,
        // numbers and text be compared as strings, which is why times are expected with four
        // decimals of a second.
        statement.prepare(
            QStringLiteral("select cast(%1 as varchar(60)) from rdb$database").arg(QLatin1String(c.expression)));
        statement.execute();
        // Without a row there is no value to check, so this ends the whole test instead of going
        // on to the next case.
        ASSERT_TRUE(statement.fetch()) << c.expression;
        const QVariant value = statement.value(0);
        // The pointer is tested, not the text: nullptr stands for SQL NULL.
        if (c.expected)
            EXPECT_EQ(value.toString().toStdString(), c.expected) << c.expression;
        else
            EXPECT_TRUE(value.isNull()) << c.expression;
    }
    transaction.commit();
}

} // namespace
