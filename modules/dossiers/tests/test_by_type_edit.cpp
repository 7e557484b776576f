// The edit mode of the follow-up list by type on real databases: the copy's
// texts written back as bound values of the column's type, a floating-point
// value surviving a round trip bit for bit, the header fields found by their
// labels, the stop at a failing row, and the locks of every listed follow-up
// taken all or none under two users on the loopback server.

#include "modules/dossiers/UByTypeEdit.h"

#include "FormTestSupport.h"
#include "core/framework/UStandInMainWindow.h"
#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "db/testing/server_test_database.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/memtable.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QDate>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using testdb::DemoData;
using testdb::EmbeddedTestDatabase;
using testdb::firstValue;

// The SQL texts of the fixture spell this number out, so a change here has to be made there too.
constexpr int kType = 900001; // C_1 date, C_2 float, C_3 text, C_4 yes/no, C_10 integer

TEST(ByTypeEditValues, EachTextReadsAsAValueOfItsColumnsType)
{
    // A null expected value means that the text must read as null, whatever the column's type.
    struct Case {
        const char* text;
        db::FieldType type;
        QVariant expected;
    };
    // An empty text is null even for a text column. Dates are read with slashes or points, and a
    // blank mask, 00/00/0000 and 30/12/1899 all count as no date. Floats are read with a comma or
    // a point, so "3,5" gives 3.5.
    const Case cases[] = {
        {"", db::FieldType::String, QVariant()},
        {"", db::FieldType::Integer, QVariant()},
        {"25/12/2014", db::FieldType::Date, QDate(2014, 12, 25)},
        {"25.12.2014", db::FieldType::Date, QDate(2014, 12, 25)},
        {"00/00/0000", db::FieldType::Date, QVariant()},
        {"30/12/1899", db::FieldType::Date, QVariant()},
        {"  /  /    ", db::FieldType::Date, QVariant()},
        {"3,5", db::FieldType::Float, 3.5},
        {"0.30000000000000004", db::FieldType::Float, 0.1 + 0.2},
        {"l'an", db::FieldType::String, QStringLiteral("l'an")},
        {"1", db::FieldType::SmallInt, 1},
        {"0", db::FieldType::SmallInt, 0},
        {"65", db::FieldType::Integer, 65},
    };
    for (const Case& c : cases) {
        const QVariant value = bytype::valueOfText(QString::fromUtf8(c.text), c.type);
        SCOPED_TRACE(c.text);
        // Nullness is compared apart from the value, so a null that carries a type still matches
        // the plain empty QVariant of the table.
        EXPECT_EQ(value.isNull(), c.expected.isNull());
        if (!c.expected.isNull())
            EXPECT_EQ(value, c.expected) << qPrintable(value.toString());
    }
    // A text that can't be read raises an error instead of becoming null, which would erase the
    // stored value on a typing mistake. 31/02/2014 has the right shape but is no day of the
    // calendar.
    EXPECT_THROW(bytype::valueOfText(QStringLiteral("douze"), db::FieldType::Integer), db::DatabaseError);
    EXPECT_THROW(bytype::valueOfText(QStringLiteral("31/02/2014"), db::FieldType::Date), db::DatabaseError);
}

TEST(ByTypeEditValues, AFloatIsCopiedAsTheTextThatReadsBackToTheSameDouble)
{
    // 0.1 + 0.2 needs 17 significant digits to read back as itself, 1/3 has no finite decimal
    // form, and 1e-300 has an extreme exponent; 48.5 is exact and must survive as well.
    for (double number : {0.1 + 0.2, 1.0 / 3.0, 48.5, 1e-300, 6.2}) {
        const QString text = bytype::textOfValue(number, db::FieldType::Float);
        const double back = bytype::valueOfText(text, db::FieldType::Float).toDouble();
        // The bytes are compared, so the loss of even the last bit on the way through text is
        // noticed.
        EXPECT_EQ(std::memcmp(&back, &number, sizeof number), 0) << qPrintable(text);
    }
}

// The cases follow one path: load copies the joined list into memory, edit changes texts in that
// copy, save writes the copy back, and stored or header reads the database again. The rows come in
// the order 1, 2, 50, on which the tests of a failure or a stop between rows depend.
class ByTypeEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        database = EmbeddedTestDatabase::connect(EmbeddedTestDatabase::freshCopy(DemoData::With));
        // A third follow-up of the type, so that a failure can fall between rows.
        testdb::execute(*database,
                        QStringLiteral("insert into GEN_SUIVI_INDIV (NUM_SUIV, DATE_DEB_SUIV, NUM_CONS_SUIV, "
                                       "NUM_ACT_SUIV, NUM_INDIV_SUIV) values (50, DATE '2024-05-01', 2, "
                                       "900001, 4)"));
        // The list is an inner join, so follow-up 50 would not appear without a row in the
        // attribute table too.
        testdb::execute(*database, QStringLiteral("insert into ATTR_900001 (NUM_SUIV, C_3) values (50, 'Ovins')"));
    }

    // The list the window shows, and its copy.
    void load()
    {
        transaction = std::make_unique<db::Transaction>(database.get());
        list = std::make_unique<db::Query>(database.get(), transaction.get());
        // The order by clause fixes the order in which the rows are copied and later saved.
        list->setSql(QStringList{QStringLiteral("select * from V_GEN_SUIV_ENTETE_ALL inner join  ATTR_900001 ATTR on "
                                                "V_GEN_SUIV_ENTETE_ALL.NUM_SUIV_ET=ATTR.NUM_SUIV"),
                                 QStringLiteral("ORDER BY NUM_SUIV_ET")});
        list->open();
        copy = std::make_unique<db::MemTable>();
        // The layout names the copied columns; saveCopy and attributeUpdate need it together with
        // the copy, so load must come before any edit or save.
        layout = bytype::makeCopy(*list, *copy);
        // The copy is in memory by now, so the reading transaction can end before the save begins
        // its own work.
        transaction->commit();
    }
    void edit(int numSuiv, const QString& field, const QString& text)
    {
        // Places the copy on the row before editing; without a match the edit would fall on
        // whichever row is current.
        ASSERT_TRUE(copy->locate(QStringLiteral("NUM_SUIV"), QString::number(numSuiv)));
        copy->edit();
        // The value is set as text whatever the column's type, and is converted only when the save
        // reads it.
        copy->fieldByName(field)->setValue(text);
        copy->post();
    }
    bytype::SaveOutcome save()
    {
        // The lookups from labels to numbers are read anew for each save. The save covers every
        // row of the copy, edited or not.
        return bytype::saveCopy(*database, kType, layout, *copy, bytype::HeaderLookups::read(*database));
    }
    QVariant stored(const QString& column, int numSuiv)
    {
        // A column name can't be a bound parameter, so it is put into the text; the number is
        // bound.
        return firstValue(*database, QStringLiteral("select %1 from ATTR_900001 where NUM_SUIV = ?").arg(column),
                          {numSuiv});
    }
    QVariant header(const QString& column, int numSuiv)
    {
        return firstValue(*database, QStringLiteral("select %1 from GEN_SUIVI_INDIV where NUM_SUIV = ?").arg(column),
                          {numSuiv});
    }

    std::unique_ptr<db::Database> database;
    std::unique_ptr<db::Transaction> transaction;
    std::unique_ptr<db::Query> list;
    std::unique_ptr<db::MemTable> copy;
    bytype::EditCopy layout;
};

TEST_F(ByTypeEditTest, TheSaveStatementBindsEveryAttributeColumnOfTheRow)
{
    load();
    edit(1, QStringLiteral("C_1"), QStringLiteral("25/12/2014"));
    edit(1, QStringLiteral("C_2"), QStringLiteral("3,5"));
    edit(1, QStringLiteral("C_3"), QStringLiteral("l'an"));
    edit(1, QStringLiteral("C_4"), QStringLiteral("0"));
    edit(1, QStringLiteral("C_10"), QString());
    // attributeUpdate builds the statement for the copy's current row, so the row is chosen
    // explicitly before the call.
    ASSERT_TRUE(copy->locate(QStringLiteral("NUM_SUIV"), QStringLiteral("1")));
    const auto statement = bytype::attributeUpdate(kType, layout, *copy);
    ASSERT_TRUE(statement);
    EXPECT_TRUE(statement->sql.startsWith(QStringLiteral("UPDATE ATTR_900001 SET C_1 = :P0, C_2 = :P1, ")))
        << qPrintable(statement->sql);
    // Parameters are numbered from P0 and the follow-up's number comes last: with n parameters the
    // condition uses P(n-1).
    EXPECT_TRUE(statement->sql.endsWith(QStringLiteral(" WHERE NUM_SUIV = :P%1").arg(statement->params.size() - 1)));
    // The text l'an was typed into C_3; no quote in the statement shows that it travels as a bound
    // value.
    EXPECT_FALSE(statement->sql.contains(u'\''));
    EXPECT_EQ(statement->params.last(), 1);

    // An edit mask left blank, underscores included, must clear the date instead of failing as an
    // unreadable one.
    edit(2, QStringLiteral("C_1"), QStringLiteral("__/__/____"));
    const bytype::SaveOutcome outcome = save();
    EXPECT_TRUE(outcome.ok()) << qPrintable(outcome.error);
    // Rows 1 and 2 were edited, but row 50 is written and counted as well.
    EXPECT_EQ(outcome.saved, 3);
    EXPECT_EQ(stored(QStringLiteral("C_1"), 1).toDate(), QDate(2014, 12, 25));
    EXPECT_EQ(stored(QStringLiteral("C_2"), 1).toDouble(), 3.5);
    EXPECT_EQ(stored(QStringLiteral("C_3"), 1).toString(), QStringLiteral("l'an"));
    EXPECT_EQ(stored(QStringLiteral("C_4"), 1).toInt(), 0);
    EXPECT_TRUE(stored(QStringLiteral("C_10"), 1).isNull());
    EXPECT_TRUE(stored(QStringLiteral("C_1"), 2).isNull());
    // Untouched values come back as they were.
    EXPECT_EQ(stored(QStringLiteral("C_3"), 2).toString(), QStringLiteral("Maraîchage"));
    // C_4 was not touched on row 2: its 0 must come back as 0 and not as a null.
    EXPECT_EQ(stored(QStringLiteral("C_4"), 2).toInt(), 0);
    EXPECT_EQ(stored(QStringLiteral("C_3"), 50).toString(), QStringLiteral("Ovins"));
}

TEST_F(ByTypeEditTest, AnUntouchedFloatIsWrittenBackBitIdentical)
{
    const double number = 0.1 + 0.2;
    // Bound as a double, so the stored number starts with exactly these bits and owes nothing to a
    // decimal literal in the SQL.
    testdb::execute(*database, QStringLiteral("update ATTR_900001 set C_2 = ? where NUM_SUIV = 1"), {number});
    load();
    // Nothing was edited, yet the save writes each attribute column again, so the number passes
    // through its text form and back.
    ASSERT_TRUE(save().ok());
    const double back = stored(QStringLiteral("C_2"), 1).toDouble();
    EXPECT_EQ(std::memcmp(&back, &number, sizeof number), 0);
}

TEST_F(ByTypeEditTest, HeaderFieldsAreStoredByTheirLabelsAndAnUnknownLabelKeepsTheRecordsValue)
{
    // The label is read from the view instead of being written out, so it is the very text the
    // lookup has to find.
    const QString claire = firstValue(*database,
                                      QStringLiteral("select FULL_NOM_CONS from V_GEN_CONSEILLER where "
                                                     "NUM_CONS = 2"))
                               .toString();
    load();
    edit(1, QStringLiteral("NOM_CONS_SUIV"), claire);
    edit(1, QStringLiteral("DATE_FIN_SUIV"), QStringLiteral("31/12/2025"));
    // A known label is stored as its number, here 910002.
    edit(1, QStringLiteral("LIB_MOTIF_FIN_SUIV"), QStringLiteral("Abandon du projet"));
    // This label and the adviser's on the next line match nothing. The save does not fail on them:
    // the record keeps its reason 910001 and its adviser 3.
    edit(2, QStringLiteral("LIB_MOTIF_FIN_SUIV"), QStringLiteral("Motif inventé"));
    edit(2, QStringLiteral("NOM_CONS_SUIV"), QStringLiteral("Personne"));
    // The two dates differ when emptied: an empty end date is stored as null, while an empty start
    // date leaves the record's own date in place.
    edit(2, QStringLiteral("DATE_FIN_SUIV"), QString());
    edit(2, QStringLiteral("DATE_DEB_SUIV"), QString());
    ASSERT_TRUE(save().ok());
    EXPECT_EQ(header(QStringLiteral("NUM_CONS_SUIV"), 1).toInt(), 2);
    EXPECT_EQ(header(QStringLiteral("DATE_FIN_SUIV"), 1).toDate(), QDate(2025, 12, 31));
    EXPECT_EQ(header(QStringLiteral("NUM_MOTIF_FIN_SUIV"), 1).toInt(), 910002);
    EXPECT_EQ(header(QStringLiteral("NUM_MOTIF_FIN_SUIV"), 2).toInt(), 910001);
    EXPECT_EQ(header(QStringLiteral("NUM_CONS_SUIV"), 2).toInt(), 3);
    EXPECT_TRUE(header(QStringLiteral("DATE_FIN_SUIV"), 2).isNull());
    EXPECT_EQ(header(QStringLiteral("DATE_DEB_SUIV"), 2).toDate(), QDate(2019, 3, 4));
}

TEST_F(ByTypeEditTest, AFailingRowStopsTheSaveAfterTheRowsBeforeItWereCommitted)
{
    load();
    edit(1, QStringLiteral("C_3"), QStringLiteral("Bovins"));
    // Longer than the column: the server refuses the second row's statement.
    edit(2, QStringLiteral("C_3"), QString(200, u'x'));
    // A valid edit on the last row, there only to show that the save never gets that far.
    edit(50, QStringLiteral("C_3"), QStringLiteral("Caprins"));
    const bytype::SaveOutcome outcome = save();
    // Counts the rows written before the failure: row 1 alone.
    EXPECT_EQ(outcome.saved, 1);
    EXPECT_EQ(outcome.failedNumber, 2);
    EXPECT_FALSE(outcome.error.isEmpty());
    // Only the beginning is fixed; the rest depends on the error that the server gave.
    EXPECT_TRUE(bytype::saveFailedText(2, outcome.error).startsWith(QStringLiteral("L'enregistrement du suivi n°2 ")));
    // Row 1 stays saved although row 2 failed, so the rows are not saved in one common
    // transaction.
    EXPECT_EQ(stored(QStringLiteral("C_3"), 1).toString(), QStringLiteral("Bovins"));
    EXPECT_EQ(stored(QStringLiteral("C_3"), 2).toString(), QStringLiteral("Maraîchage"));
    EXPECT_EQ(stored(QStringLiteral("C_3"), 50).toString(), QStringLiteral("Ovins"));
}

TEST_F(ByTypeEditTest, ATableWithoutAttributeColumnsGivesNoAttributeStatementButTheHeaderIsSaved)
{
    load();
    // Works on a second layout, so the one filled by load keeps its attribute columns.
    bytype::EditCopy headerOnly = layout;
    headerOnly.names.erase(std::remove_if(headerOnly.names.begin(), headerOnly.names.end(),
                                          [](const QString& name) { return name.startsWith(QStringLiteral("C_")); }),
                           headerOnly.names.end());
    edit(1, QStringLiteral("DATE_DEB_SUIV"), QStringLiteral("01/02/2024"));
    ASSERT_TRUE(copy->locate(QStringLiteral("NUM_SUIV"), QStringLiteral("1")));
    // With no C_ column there is nothing to set, and an UPDATE without assignments is not valid
    // SQL, so no statement is returned.
    EXPECT_FALSE(bytype::attributeUpdate(kType, headerOnly, *copy));
    // The missing attribute statement must not be taken for a failure: the header of the same row
    // is still written.
    const auto outcome = bytype::saveCopy(*database, kType, headerOnly, *copy, bytype::HeaderLookups::read(*database));
    EXPECT_TRUE(outcome.ok()) << qPrintable(outcome.error);
    EXPECT_EQ(header(QStringLiteral("DATE_DEB_SUIV"), 1).toDate(), QDate(2024, 2, 1));
}

TEST_F(ByTypeEditTest, AStopHalfWayLeavesTheRowsSavedSoFarSaved)
{
    load();
    edit(1, QStringLiteral("C_3"), QStringLiteral("Bovins"));
    edit(2, QStringLiteral("C_3"), QStringLiteral("Porcins"));
    // The function receives the number of rows done, and false stops the save: 0 < 1 goes on, 1 <
    // 1 stops after row 1.
    const auto outcome = bytype::saveCopy(*database, kType, layout, *copy, bytype::HeaderLookups::read(*database),
                                          [](int done) { return done < 1; });
    // A stop is reported apart from an error, and the count still tells how many rows are already
    // in the database.
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.saved, 1);
    EXPECT_EQ(stored(QStringLiteral("C_3"), 1).toString(), QStringLiteral("Bovins"));
    EXPECT_EQ(stored(QStringLiteral("C_3"), 2).toString(), QStringLiteral("Maraîchage"));
}

// Two connections to one server database stand for two users, each with its own main window that
// takes locks. The test acts as "me" and uses "other" both to hold a lock in the way and to find
// out which locks are free.
class ByTypeLocksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first, since the rest of the setup needs the server to connect to.
        TAMRO_SKIP_WITHOUT_SERVER();
        formtest::ensureApplication();
        server = std::make_unique<testdb::ServerTestDatabase>(DemoData::With);
        mine = server->connectAdmin();
        theirs = server->connectAdmin();
        // Adviser 3 locks through one connection and adviser 2 through the other; the name in the
        // refusal below belongs to number 2.
        me.setLockDatabase(mine.get(), 3);
        other.setLockDatabase(theirs.get(), 2);
    }
    // Whether the other user could take the lock now (and gives it back).
    bool freeForTheOther(int numSuiv)
    {
        // Lock returns an empty text when the lock was obtained and otherwise the holder, so an
        // empty answer means free. The probe gives back what it took and can be repeated without
        // changing the state.
        const bool free = other.Lock(bytype::lockId(numSuiv), QString(), false).isEmpty();
        if (free)
            other.UnLock(bytype::lockId(numSuiv), QString());
        return free;
    }

    std::unique_ptr<testdb::ServerTestDatabase> server;
    std::unique_ptr<db::Database> mine;
    std::unique_ptr<db::Database> theirs;
    // Declared after the connections, so destroyed before them: each window was given a plain
    // pointer to its database.
    TStandInMainWindow me;
    TStandInMainWindow other;
};

TEST_F(ByTypeLocksTest, AFollowUpHeldByTheOtherUserRefusesTheEditModeAndReleasesTheLocksTaken)
{
    ASSERT_TRUE(other.Lock(bytype::lockId(3), QString(), false).isEmpty());
    // Follow-ups 1 and 2 can be locked, 3 is held by the other user. All or none means that the
    // locks on 1 and 2 are given back before the refusal is returned.
    const bytype::LockOutcome refused = bytype::lockAll(me, {1, 2, 3, 4});
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.refusedNumber, 3);
    EXPECT_EQ(bytype::lockRefusedText(3, refused.holder), QStringLiteral("Le suivi n°3 est utilisé par Claire MARTIN"));
    // Empty after a refusal, so the caller has nothing left to unlock.
    EXPECT_TRUE(refused.taken.isEmpty());
    EXPECT_TRUE(freeForTheOther(1));
    EXPECT_TRUE(freeForTheOther(2));
    // Follow-up 4 comes after the refused one and must not stay locked either.
    EXPECT_TRUE(freeForTheOther(4));

    other.UnLock(bytype::lockId(3), QString());
    // The same call succeeds once 3 is free, which also shows that the refused attempt left
    // nothing in its own way.
    const bytype::LockOutcome taken = bytype::lockAll(me, {1, 2, 3, 4});
    ASSERT_TRUE(taken.ok());
    EXPECT_EQ(taken.taken, (QList<int>{1, 2, 3, 4}));
    for (int number : {1, 2, 3, 4})
        EXPECT_FALSE(freeForTheOther(number)) << number;
    // The list of locks taken is what the caller has to keep: it is handed back here to release
    // them.
    bytype::unlockAll(me, taken.taken);
    for (int number : {1, 2, 3, 4})
        EXPECT_TRUE(freeForTheOther(number)) << number;
}

TEST_F(ByTypeLocksTest, AStopWhileLockingLeavesNoLockHeld)
{
    QList<int> numbers;
    for (int number = 1; number <= 40; ++number)
        numbers << number;
    // The function receives the number done so far and refuses from 20 on, so the stop falls in
    // the middle of the 40 numbers with locks already taken.
    const bytype::LockOutcome outcome = bytype::lockAll(me, numbers, [](int done) { return done < 20; });
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_TRUE(outcome.taken.isEmpty());
    // Counted through the other user's connection, so the release must really have reached the
    // database and not only the window that held the locks.
    EXPECT_EQ(testdb::firstValue(*theirs, QStringLiteral("select count(*) from APP_VERROU")).toInt(), 0);
}

} // namespace
