// The demonstration database's follow-up types: tamro-db generated their
// attribute tables, so the views window builds their views at once and the
// views read the demonstration dossiers' values.

#include "modules/dossiers/UViews.h"

#include "core/framework/UAttribTableGenerator.h"

#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"

#include "platform/db/database.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using testdb::DemoData;
using testdb::EmbeddedTestDatabase;
using testdb::firstValue;

// Checks that the demonstration database arrives with its attribute tables generated, and that the
// views window can build its views on them without further work. The first test compares the table
// names and runs the generator again, expecting no change. The second starts the view builder,
// waits in an event loop for its end signal, then counts the rows of the new views through the
// fixture's own connection.
class DemoFollowUpsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = EmbeddedTestDatabase::freshCopy(DemoData::With);
        database = EmbeddedTestDatabase::connect(path);
    }

    // Trimmed because Firebird pads fixed-length text, such as system names, with blanks.
    QString value(const QString& sql) { return firstValue(*database, sql).toString().trimmed(); }

    QString path;
    std::unique_ptr<db::Database> database;
};

TEST_F(DemoFollowUpsTest, TheTypesAttributeTablesAreAlreadyInLineWithTheirItems)
{
    EXPECT_EQ(value(QStringLiteral("select list(LIBELLE_REF_SP, '|') from (select LIBELLE_REF_SP from REF_SP "
                                   "where NUM_CAT_REF_SP = 900 order by ORDER_REF_SP)")),
              QStringLiteral("Installation|Conseil en élevage"));
    EXPECT_EQ(value(QStringLiteral("select list(trim(RDB$RELATION_NAME), ' ') from (select RDB$RELATION_NAME "
                                   "from RDB$RELATIONS where RDB$RELATION_NAME starting with 'ATTR_' order by 1)")),
              QStringLiteral("ATTR_900001 ATTR_900002 ATTR_900002_C_14"));
    // The administrator's generator finds nothing left to do.
    const TAttribTableGenerator::Result again =
        TAttribTableGenerator::run(*database, {QStringLiteral("USERPUBLIC"), QString()});
    // Both signs are checked: the generator reports no change, and its list of executed statements
    // is empty. A failure prints the statements it ran.
    EXPECT_FALSE(again.changed);
    EXPECT_TRUE(again.executed.isEmpty()) << qPrintable(again.executed.join(u'\n'));
}

TEST_F(DemoFollowUpsTest, TheViewsWindowBuildsTheTypesViewsOverTheDemonstrationDossiers)
{
    // Takes the path and the connection parameters instead of the open connection, so the views it
    // makes must be committed before value() can see them.
    TViewsManager manager(nullptr, path, EmbeddedTestDatabase::params(), QStringLiteral("USERPUBLIC"));
    QStringList errors;
    QObject::connect(&manager, &TViewsManager::OnError,
                     [&errors](const QString& text, const QString&) { errors << text; });
    // Set to a failure in advance: if the timer ends the loop first, this text remains and the
    // assertion below stops the test.
    QString failure = QStringLiteral("not finished");
    QEventLoop loop;
    // Connected before the run starts, so the end signal can't be missed. An empty error text
    // means success.
    QObject::connect(&manager, &TViewsManager::runFinished, &loop, [&](const QString& error) {
        failure = error;
        loop.quit();
    });
    manager.CreateViews(TViewsManager::TViewType::vtDEP, -1);
    // A run that never ends fails the test instead of hanging it.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    // The run goes on after CreateViews returns; this loop delivers its signals until runFinished
    // or the 60-second limit ends it.
    loop.exec();
    ASSERT_TRUE(failure.isEmpty()) << qPrintable(failure);
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(u'\n'));

    // RDB$VIEW_BLR is filled for views and null for tables, so a plain table with such a name
    // would not count.
    EXPECT_EQ(value(QStringLiteral("select list(trim(RDB$RELATION_NAME), ' ') from (select RDB$RELATION_NAME "
                                   "from RDB$RELATIONS where RDB$VIEW_BLR is not null and RDB$RELATION_NAME "
                                   "starting with 'V_ATTR_DEP_' order by 1)"))
                  .toStdString(),
              "V_ATTR_DEP_ELEV V_ATTR_DEP_ELEV_VISITES V_ATTR_DEP_INST");
    // The visits view has three rows where its type's main view has two, so it is not limited to
    // one row per dossier.
    struct Case {
        const char* sql;
        const char* expected;
    } cases[] = {
        {"select count(*) from V_ATTR_DEP_INST", "2"},
        {"select count(*) from V_ATTR_DEP_ELEV", "2"},
        {"select count(*) from V_ATTR_DEP_ELEV_VISITES", "3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(value(QString::fromLatin1(c.sql)).toStdString(), c.expected) << c.sql;
}

} // namespace
