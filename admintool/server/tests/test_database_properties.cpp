/*
 * Checks the database properties in two layers. The text tests feed hand-made facts to the
 * functions that build the lines and need no database; the dialog tests open the window on a
 * fixture's database and compare the texts its lists show. The size calculation runs while the
 * event loop turns, so those tests start it and then wait for its button or its finished signal
 * before looking at results.
 */
#include "admintool/server/database_properties_text.h"
#include "admintool/server/dlg_db_info.h"
#include "admintool/server/tests/server_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace wyn;
using Usage = DatabasePropertiesText::UserUsage;

namespace {

// Takes the rows in the order shown, so comparing a column also checks the sorting.
QStringList column(QTreeWidget* list, int index)
{
    QStringList texts;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        texts << list->topLevelItem(row)->text(index);
    return texts;
}

QStringList lines(QListWidget* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

// Matched by its beginning because a root's text ends in a count that varies. Without a match the
// result is null, which children() turns into an empty list, so a missing root fails a check
// instead of crashing.
QTreeWidgetItem* countRoot(QTreeWidget* tree, const QString& start)
{
    for (int row = 0; row < tree->topLevelItemCount(); ++row)
        if (tree->topLevelItem(row)->text(0).startsWith(start))
            return tree->topLevelItem(row);
    return nullptr;
}

QStringList children(QTreeWidgetItem* node)
{
    QStringList texts;
    for (int row = 0; node && row < node->childCount(); ++row)
        texts << node->child(row)->text(0);
    return texts;
}

bool waitFor(const std::function<bool()>& condition)
{
    // At most 6000 rounds of 10 ms, about a minute. Each wait processes events, without which
    // timers and queued signals would not arrive; the condition is asked once more at the end, so
    // a last-moment success counts.
    for (int round = 0; round < 6000 && !condition(); ++round)
        QTest::qWait(10);
    return condition();
}

} // namespace

TEST(DatabasePropertiesText, UsersMergeOnEqualNamesIgnoringCase)
{
    struct Case {
        QStringList attached;
        QList<Usage> users;
    };
    // Whole names are compared, so AB does not merge into ABC. With AB, ABC, ab the third joins
    // the first: AB gets 2 and keeps its place and its spelling.
    const Case cases[] = {
        {{"SYSDBA", "SYSDBA"}, {{"SYSDBA", 2}}},
        {{"ABC", "AB"}, {{"ABC", 1}, {"AB", 1}}},
        {{"AB", "ABC", "ab"}, {{"AB", 2}, {"ABC", 1}}},
        {{}, {}},
    };
    for (const Case& item : cases)
        EXPECT_EQ(DatabasePropertiesText::connectedUsers(item.attached), item.users)
            << item.attached.join(',').toStdString();
}

TEST(DatabasePropertiesText, CountRootsComeInTheirOrderWithTableNames)
{
    db::DatabaseInfo info;
    // A root counts tables, not operations: two entries give "Database inserts: 2" although 3 + 1
    // records went in. Relation 999 has no name in the map below, so its child reads "=1".
    info.inserts = {{128, 3}, {999, 1}};
    info.backouts = {{128, 2}};
    const auto roots = DatabasePropertiesText::countRoots(info, {{128, "SMALL_T"}});
    // All eight roots are present even when a counter is empty; those show 0.
    ASSERT_EQ(roots.size(), 8);
    EXPECT_EQ(roots[0].text, "Removals of a version of a record: 1");
    EXPECT_EQ(roots[0].children, QStringList{"SMALL_T=2"});
    EXPECT_EQ(roots[4].text, "Sequential table scans: 0");
    EXPECT_EQ(roots[6].text, "Database inserts: 2");
    EXPECT_EQ(roots[6].children, (QStringList{"SMALL_T=3", "=1"}));
    EXPECT_EQ(roots[7].text, "Database deletes: 0");
}

TEST(DatabasePropertiesText, GeneralLinesForALocalAndARemoteSite)
{
    DatabasePropertiesText::GeneralFacts facts;
    facts.info.siteName = "dbhost";
    facts.info.serverVersion = "LI-V3.0.11 Firebird 3.0";
    facts.info.odsMajor = 12;
    facts.info.pageSize = 8192;
    // 300 pages of 8192 bytes make 2457600 bytes, about 2.34 MB, which is shown cut to 2 MB.
    facts.info.pages = 300;
    facts.info.currentMemory = 4096 * 1024;
    facts.info.numBuffers = 2048;
    facts.userName = "SYSDBA";
    facts.clientDescription = "Firebird Client";
    facts.clientProduct = "Firebird 3.0";
    facts.clientVersion = "3.0.11.33703";
    // The trailing blanks must not reach the line, which is expected to end in UTF8.
    facts.defaultCharset = "UTF8   ";
    // Differs from the site name only in case and still counts as the same computer.
    facts.localComputerName = "DBHOST";
    const QStringList local = DatabasePropertiesText::generalLines(facts, LocaleFormat::invariant());
    EXPECT_EQ(local,
              (QStringList{"Site: dbhost (Local)", "Username: SYSDBA", "Implementation: LI-V3.0.11 Firebird 3.0",
                           "Client: Firebird Client Firebird 3.0 (3.0.11.33703)", "ODS Version: 12.0",
                           "Page size: 8192 B", "Default charset: UTF8", "Current memory: 4096 KB",
                           "Allocated pages: 300", "Allocated size: 2457600 B (2 MB)", "Number of buffers: 2048"}));
    facts.localComputerName = "workstation";
    // With server properties the single Implementation line gives way to three lines for version,
    // implementation and service. That is why the remote list is two lines longer, 13 instead of
    // 11.
    facts.serverProps =
        DatabasePropertiesText::ServerProps{"LI-V3.0.11 Firebird 3.0", "Firebird/Linux/AMD/Intel/x64", 2};
    const QStringList remote = DatabasePropertiesText::generalLines(facts, LocaleFormat::invariant());
    EXPECT_EQ(remote.mid(0, 5),
              (QStringList{"Site: dbhost", "Username: SYSDBA", "Server Version: LI-V3.0.11 Firebird 3.0",
                           "Server Implementation: Firebird/Linux/AMD/Intel/x64", "Service Version: 2"}));
    EXPECT_EQ(remote.size(), local.size() + 2);
}

TEST(DatabaseProperties, TheDialogShowsTheConnectedDatabase)
{
    test::ServerFixture fixture;
    const QString secondary = QDir(fixture.folder()).filePath("server.fd2");
    fixture.execute({QStringLiteral("alter database add file '%1' starting at page 2000").arg(secondary)});
    fixture.execute({"update SMALL_T set NAME = 'uno' where ID = 1"});
    // The attachments are held in variables to the end of the test, since dropping one would take
    // its user off the list. With the data module's own that makes SYSDBA twice, AB and ABC once
    // each, four in all.
    const auto other = fixture.attachAs("SYSDBA");
    const auto ab = fixture.attachAs("AB");
    const auto abc = fixture.attachAs("ABC");

    TdlgDBInfo dialog(fixture.context());
    dialog.load();
    // The database first, then its secondary file, both as the server names them.
    EXPECT_EQ(column(dialog.lvFiles, 0), (QStringList{fixture.path(), secondary}));

    const QStringList general = lines(dialog.lbGeneral);
    // The fixture's computer name does not match the site, so this is the longer, remote form of
    // the list, and the indexes below follow its order.
    ASSERT_EQ(general.size(), 13);
    EXPECT_TRUE(general[0].startsWith("Site: ")) << general[0].toStdString();
    EXPECT_FALSE(general[0].endsWith("(Local)"));
    EXPECT_EQ(general[1], "Username: SYSDBA");
    EXPECT_TRUE(general[2].startsWith("Server Version: ")) << general[2].toStdString();
    EXPECT_EQ(general[4], "Service Version: 2");
    EXPECT_EQ(general[8], "Default charset: UTF8");
    EXPECT_EQ(lines(dialog.lbPrefs),
              (QStringList{"SQL dialect: 3", "Sweep interval: 20000", "Forced writes: True", "Read only: False"}));

    // One row was changed by the update above, made on the data module's own attachment.
    EXPECT_TRUE(children(countRoot(dialog.tvCounts, "Database updates")).contains("SMALL_T=1"));
    EXPECT_EQ(dialog.pages->tabText(2), "Connected users (4)");
    QStringList users;
    for (int row = 0; row < dialog.lvUsers->topLevelItemCount(); ++row)
        users << dialog.lvUsers->topLevelItem(row)->text(0) + '=' + dialog.lvUsers->topLevelItem(row)->text(1);
    // Sorted here so that the check does not depend on the order in which the server lists the
    // attachments.
    users.sort();
    EXPECT_EQ(users, (QStringList{"AB=1", "ABC=1", "SYSDBA=2"}));
    EXPECT_EQ(column(dialog.lvSpace, 0), (QStringList{"Database", "Table Data", "Other stuff"}));
    // The sizes of the last two rows are unknown until a calculation has run; the database's own
    // size in the first row is left out of the comparison.
    EXPECT_EQ(column(dialog.lvSpace, 1).mid(1), (QStringList{"?", "?"}));
}

TEST(DatabaseProperties, ALocalSiteIsMarkedLocal)
{
    test::ServerFixture fixture(false);
    // Lower case on purpose: the mark must appear whatever the case of the two names. The name is
    // set before the dialog loads, as the lines are built there.
    fixture.context().localComputerName = fixture.dataModule().IBDB->info().siteName.toLower();
    TdlgDBInfo dialog(fixture.context());
    dialog.load();
    EXPECT_TRUE(lines(dialog.lbGeneral).value(0).endsWith("(Local)")) << lines(dialog.lbGeneral).value(0).toStdString();
}

TEST(DatabaseProperties, CalculateFillsTheSizesWhileTheWindowKeepsTicking)
{
    test::ServerFixture fixture;
    TdlgDBInfo dialog(fixture.context());
    dialog.load();
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // A timer of 1 ms stands for the rest of the window: if the calculation blocked the event
    // loop, the waiting below would see no ticks.
    timer.start(1);
    dialog.Calculate();
    ASSERT_NE(dialog.calculation(), nullptr);
    EXPECT_FALSE(dialog.btnCalculate->isEnabled());
    // The button is disabled for the length of the calculation, so its coming back serves as the
    // sign that the end has been reached.
    ASSERT_TRUE(waitFor([&] { return dialog.btnCalculate->isEnabled(); }));
    EXPECT_GT(ticks, 0);
    const QStringList tables = column(dialog.lvDataSizes, 0);
    EXPECT_TRUE(tables.contains("WIDE_T"));
    const int wide = int(tables.indexOf("WIDE_T"));
    // 40960 bytes are 5 data pages of the fixture's 8192 bytes, and 200 is the number of rows it
    // inserts into WIDE_T. A different page size or row width in the fixture changes this figure.
    EXPECT_EQ(dialog.lvDataSizes->topLevelItem(wide)->text(1), "40960");
    EXPECT_EQ(dialog.lvDataSizes->topLevelItem(wide)->text(2), "200");
    const QStringList space = column(dialog.lvSpace, 1);
    // The database's size is the sum of table data and the rest. The texts convert directly
    // because the fixture's number format puts no separators into them.
    EXPECT_EQ(space[0].toLongLong(), space[1].toLongLong() + space[2].toLongLong());
    EXPECT_GT(space[1].toLongLong(), 0);
    dialog.resize(560, 520);
    dialog.show();
    dialog.pages->setCurrentIndex(1);
    dialog.statisticsPages->setCurrentIndex(1);
    // Pending events are handled before each grab so that the newly chosen page is laid out and
    // painted. The images are only saved for looking at; nothing compares them.
    QApplication::processEvents();
    dialog.grab().save(QDir::temp().filePath("wyn-database-properties-data-sizes.png"));
    dialog.statisticsPages->setCurrentIndex(0);
    dialog.pages->setCurrentIndex(0);
    QApplication::processEvents();
    dialog.grab().save(QDir::temp().filePath("wyn-database-properties-general.png"));
}

TEST(DatabaseProperties, CancelEndsTheCalculation)
{
    test::ServerFixture fixture;
    QStringList many;
    // Three hundred more tables lengthen the report, which leaves the calculation work to do when
    // the cancel arrives.
    for (int i = 0; i < 300; ++i)
        many << QStringLiteral("create table MANY_%1 (ID integer)").arg(i);
    fixture.execute(many);
    TdlgDBInfo dialog(fixture.context());
    dialog.load();
    dialog.Calculate();
    ASSERT_NE(dialog.calculation(), nullptr);
    // The spy is in place before the cancel is requested, so the signal that the request brings
    // about cannot be missed.
    QSignalSpy finished(dialog.calculation(), &job::Job::finished);
    dialog.calculation()->requestCancel();
    ASSERT_TRUE(waitFor([&] { return !finished.isEmpty(); }));
    EXPECT_EQ(finished.first().first().value<job::Job::Status>(), job::Job::Status::Cancelled);
    EXPECT_TRUE(dialog.btnCalculate->isEnabled());
    // A cancelled calculation leaves the table data size at "?" and not at a partial sum.
    EXPECT_EQ(column(dialog.lvSpace, 1).value(1), "?");
}

TEST(DatabaseProperties, SizesSortAsNumbersWithTheLocalesSeparators)
{
    test::ServerFixture fixture(false);
    LocaleFormat commas = LocaleFormat::invariant();
    commas.thousandSeparator = u',';
    fixture.context().numberFormat = commas;
    TdlgDBInfo dialog(fixture.context());
    // Put in by hand and out of order in each column, so neither sort can pass by leaving the rows
    // alone. Compared as text, "1,234" would come before "12"; as numbers it is the largest.
    dialog.lvDataSizes->addTopLevelItems({new QTreeWidgetItem(QStringList{"B", "1,234", "1"}),
                                          new QTreeWidgetItem(QStringList{"A", "999", "2"}),
                                          new QTreeWidgetItem(QStringList{"C", "12", "3"})});
    dialog.sortBy(1);
    EXPECT_EQ(column(dialog.lvDataSizes, 1), (QStringList{"12", "999", "1,234"}));
    // The same column again reverses the order, while changing to another column, as below, starts
    // ascending.
    dialog.sortBy(1);
    EXPECT_EQ(column(dialog.lvDataSizes, 1), (QStringList{"1,234", "999", "12"}));
    dialog.sortBy(0);
    EXPECT_EQ(column(dialog.lvDataSizes, 0), (QStringList{"A", "B", "C"}));
}
