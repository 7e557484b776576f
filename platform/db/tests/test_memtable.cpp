/*
 * Exercises the general data set behaviour through MemTable, which needs no server: moving,
 * editing, searching, bookmarks, events, calculated fields and cached updates. The fixture refills
 * four people before each test and stands on the first, and num() tells which row is current. Much
 * of it concerns the state machine: insert and edit open a row, post or cancel closes it, and a
 * handler that throws must leave the state and the typed values as they were. Fields can be added
 * while the table is closed, and closing it drops its rows.
 */
#include "platform/db/database_error.h"
#include "platform/db/memtable.h"

#include <gtest/gtest.h>

using namespace db;

namespace {

// A small table of people: (NUM, NOM, VILLE).
class MemTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        table.setObjectName("mtPeople");
        table.addField("NUM", FieldType::Integer);
        table.addField("NOM", FieldType::String, 40);
        table.addField("VILLE", FieldType::String, 40);
        table.open();
        // Two rows share the name Martin and two the town Brest, so row 3 can be told apart by the
        // pair but not by either column.
        add(1, "Martin", "Rennes");
        add(2, "Durand", "Brest");
        add(3, "Martin", "Brest");
        add(4, "Petit", "Vannes");
        // The last append leaves the table on row 4; the tests start from row 1.
        table.first();
    }
    void add(int number, const char* name, const char* town)
    {
        table.append();
        table.fieldByName("NUM")->setValue(number);
        table.fieldByName("NOM")->setValue(QString::fromUtf8(name));
        table.fieldByName("VILLE")->setValue(QString::fromUtf8(town));
        table.post();
    }
    int num() const { return table.fieldByName("NUM")->asInteger(); }

    MemTable table;
};

TEST_F(MemTableTest, NavigatesWithBofEofAndOneBasedRecordNumbers)
{
    EXPECT_EQ(table.recordCount(), 4);
    EXPECT_TRUE(table.bof());
    EXPECT_EQ(table.recNo(), 1);
    table.next();
    table.next();
    EXPECT_EQ(num(), 3);
    EXPECT_EQ(table.recNo(), 3);
    // The result is the distance really covered: from row 3 there is one row left, so 10 gives 1.
    // The table stays on row 4 and eof is set.
    EXPECT_EQ(table.moveBy(10), 1);
    EXPECT_TRUE(table.eof());
    EXPECT_EQ(num(), 4);
    table.prior();
    EXPECT_FALSE(table.eof());
    // The step back went from row 4 to row 3, so two rows remain before the first.
    EXPECT_EQ(table.moveBy(-10), -2);
    EXPECT_TRUE(table.bof());
    table.setRecNo(2);
    EXPECT_EQ(num(), 2);
    int visited = 0;
    // Reaching the last row does not set eof; trying to go past it does. That is why the loop also
    // visits row 4.
    for (table.first(); !table.eof(); table.next())
        ++visited;
    EXPECT_EQ(visited, 4);
}

TEST_F(MemTableTest, InsertGoesBeforeTheCurrentRowAndCancelRemovesIt)
{
    table.setRecNo(2);
    table.insert();
    EXPECT_EQ(table.state(), DataSetState::Insert);
    // The new row counts as soon as it is inserted, before any post.
    EXPECT_EQ(table.recordCount(), 5);
    table.fieldByName("NUM")->setValue(9);
    EXPECT_TRUE(table.modified());
    table.cancel();
    EXPECT_EQ(table.recordCount(), 4);
    // Cancelling returns to the row that was current before the insert.
    EXPECT_EQ(num(), 2);
    table.insert();
    table.fieldByName("NUM")->setValue(9);
    table.post();
    // The new row takes place 2 and the former row 2 moves to place 3, as the next step confirms.
    EXPECT_EQ(table.recNo(), 2);
    table.next();
    EXPECT_EQ(num(), 2);
}

TEST_F(MemTableTest, EditPostCancelAndCheckBrowseMode)
{
    table.edit();
    table.fieldByName("NOM")->setValue("Leroy");
    table.cancel();
    EXPECT_EQ(table.fieldByName("NOM")->asString(), "Martin");
    table.edit();
    table.fieldByName("NOM")->setValue("Leroy");
    table.next(); // a move posts the pending edit
    table.first();
    EXPECT_EQ(table.fieldByName("NOM")->asString(), "Leroy");
    EXPECT_EQ(table.state(), DataSetState::Browse);
    EXPECT_THROW(table.fieldByName("NOM")->setValue("X"), DatabaseError); // browse state
    table.remove();
    EXPECT_EQ(table.recordCount(), 3);
    // After a delete the following row becomes current.
    EXPECT_EQ(num(), 2);
}

TEST_F(MemTableTest, LocateOnOneAndTwoFields)
{
    // Field names are separated by semicolons and matched with the values in order. Row 1 is also
    // a Martin, but in Rennes, so the search goes on to row 3.
    EXPECT_TRUE(table.locate("NOM;VILLE", {QString("Martin"), QString("Brest")}));
    EXPECT_EQ(num(), 3);
    // With both options on, case is ignored and the beginning of the value is enough: "pet" finds
    // Petit.
    EXPECT_TRUE(table.locate("NOM", QString("pet"), {true, true}));
    EXPECT_EQ(num(), 4);
    // Both values occur in the table but not in the same row.
    EXPECT_FALSE(table.locate("NOM;VILLE", {QString("Durand"), QString("Rennes")}));
    EXPECT_EQ(num(), 4); // a failed locate does not move
    // The column is an integer and the value a 64-bit one; they are compared as numbers, not by
    // type.
    EXPECT_TRUE(table.locate("NUM", QVariant(qlonglong(2))));
    // Several result fields come back as a list, in the order they are named.
    EXPECT_EQ(table.lookup("NUM", {3}, "NOM;VILLE").toList(), QVariantList({QString("Martin"), QString("Brest")}));
    EXPECT_EQ(num(), 2); // lookup does not move
}

TEST_F(MemTableTest, BookmarksFindTheirRowAndCompareByOrder)
{
    table.setRecNo(3);
    const Bookmark third = table.bookmark();
    table.first();
    const Bookmark first = table.bookmark();
    table.insert(); // rows shift; bookmarks follow their rows
    table.fieldByName("NUM")->setValue(0);
    table.post();
    EXPECT_TRUE(table.bookmarkValid(third));
    // The row numbered 1 is now at place 2 and the one numbered 3 at place 4, so the first
    // bookmark still sorts before the third.
    EXPECT_EQ(table.compareBookmarks(first, third), -1);
    EXPECT_EQ(table.compareBookmarks(third, third), 0);
    ASSERT_TRUE(table.gotoBookmark(third));
    EXPECT_EQ(num(), 3);
    table.remove();
    EXPECT_FALSE(table.bookmarkValid(third));
    // A bookmark whose row is gone gives false; it does not throw.
    EXPECT_FALSE(table.gotoBookmark(third));
}

TEST_F(MemTableTest, AbortInAHandlerStopsTheOperationSilently)
{
    table.events.beforePost = [](DataSet&) { throw Abort(); };
    table.edit();
    table.fieldByName("NOM")->setValue("Leroy");
    EXPECT_THROW(table.post(), Abort);
    // The exception leaves the row open with its typed text, so the user can correct it or cancel.
    EXPECT_EQ(table.state(), DataSetState::Edit);
    EXPECT_EQ(table.fieldByName("NOM")->asString(), "Leroy");
    table.cancel();
    table.events.beforePost = nullptr;

    table.events.beforeDelete = [](DataSet&) { throw Abort(); };
    EXPECT_THROW(table.remove(), Abort);
    // The handler runs before the row is taken out, so nothing has to be put back.
    EXPECT_EQ(table.recordCount(), 4);
    table.events.beforeDelete = nullptr;

    table.events.beforeInsert = [](DataSet&) { throw Abort(); };
    EXPECT_THROW(table.append(), Abort);
    // Stopped before a row was made: the state is still Browse and no empty row is left behind.
    EXPECT_EQ(table.state(), DataSetState::Browse);
    EXPECT_EQ(table.recordCount(), 4);
}

TEST_F(MemTableTest, OtherErrorsPropagateAndKeepTheEditState)
{
    table.events.beforePost = [](DataSet& set) {
        // Refuses just the empty name, so that the same insert can be completed and posted further
        // down.
        if (set.fieldByName("NOM")->asString().isEmpty())
            throw DatabaseError("Le nom est obligatoire");
    };
    table.append();
    table.fieldByName("NUM")->setValue(5);
    EXPECT_THROW(table.post(), DatabaseError);
    EXPECT_EQ(table.state(), DataSetState::Insert);
    // The row refused by the handler is still current and keeps what was typed.
    EXPECT_EQ(num(), 5);
    table.fieldByName("NOM")->setValue("Roux");
    table.post();
    EXPECT_EQ(table.recordCount(), 5);
}

TEST_F(MemTableTest, NewRecordDefaultsAreNotModifications)
{
    // Values set by this handler are defaults. They leave modified() false, which is what lets
    // checkBrowseMode drop the untouched row where it would post a changed one.
    table.events.onNewRecord = [](DataSet& set) { set.fieldByName("VILLE")->setValue("Quimper"); };
    std::vector<QString> order;
    table.events.afterInsert = [&](DataSet&) { order.push_back("afterInsert"); };
    table.events.afterScroll = [&](DataSet&) { order.push_back("afterScroll"); };
    table.append();
    EXPECT_FALSE(table.modified());
    EXPECT_EQ(table.fieldByName("VILLE")->asString(), "Quimper");
    EXPECT_EQ(order, (std::vector<QString>{"afterInsert", "afterScroll"}));
    table.checkBrowseMode(); // nothing typed: the new row goes away
    EXPECT_EQ(table.recordCount(), 4);
}

TEST_F(MemTableTest, CalculatedAndLookupFields)
{
    MemTable towns;
    towns.addField("VILLE", FieldType::String, 40);
    towns.addField("DEPT", FieldType::String, 2);
    towns.open();
    for (auto [town, dept] : {std::pair{"Rennes", "35"}, {"Brest", "29"}, {"Vannes", "56"}}) {
        towns.append();
        towns.fieldByName("VILLE")->setValue(town);
        towns.fieldByName("DEPT")->setValue(dept);
        towns.post();
    }
    // Fields cannot be added to an open table. Closing also empties it, hence the two people added
    // again after the open.
    table.close();
    Field* label = table.addField("LIBELLE", FieldType::String, 80, FieldKind::Calculated);
    Field* dept = table.addField("DEPT", FieldType::String, 2, FieldKind::Lookup);
    // The row's VILLE is searched in the VILLE column of towns, and the DEPT found there becomes
    // the value: Rennes gives 35. The towns table must stay open while this field is read.
    dept->setLookup(&towns, "VILLE", "VILLE", "DEPT");
    int calculations = 0;
    table.events.onCalcFields = [&](DataSet& set) {
        ++calculations;
        // A calculated field accepts a value inside this handler; the same assignment outside it
        // is refused at the end of the test.
        set.fieldByName("LIBELLE")->setValue(set.fieldByName("NOM")->asString() + " ("
                                             + set.fieldByName("VILLE")->asString() + ")");
    };
    table.open();
    add(1, "Martin", "Rennes");
    add(2, "Durand", "Brest");
    table.first();
    EXPECT_EQ(label->asString(), "Martin (Rennes)");
    EXPECT_EQ(dept->asString(), "35");
    // Measured, not assumed: filling the table and moving may already have run the handler, and
    // the point is that a second read adds nothing.
    const int afterFirstRead = calculations;
    EXPECT_EQ(label->asString(), "Martin (Rennes)");
    EXPECT_EQ(calculations, afterFirstRead); // computed once per row until it changes
    table.edit();
    table.fieldByName("VILLE")->setValue("Vannes");
    // Both derived fields follow the new town at once, without waiting for the post.
    EXPECT_EQ(label->asString(), "Martin (Vannes)");
    EXPECT_EQ(dept->asString(), "56");
    // The lookup works backwards here: 29 belongs to Brest in towns, so VILLE becomes Brest.
    dept->setValue("29"); // choosing a lookup value sets the key field
    EXPECT_EQ(table.fieldByName("VILLE")->asString(), "Brest");
    table.post();
    EXPECT_THROW(label->setValue("x"), DatabaseError);
}

TEST_F(MemTableTest, CachedUpdatesRevertRowsOneByOne)
{
    // From here on, posted rows keep their original values and a status until they are applied or
    // reverted.
    table.setCachedUpdates(true);
    table.edit();
    table.fieldByName("NOM")->setValue("Leroy");
    table.post();
    EXPECT_EQ(table.updateStatus(), UpdateStatus::Modified);
    table.revertRecord();
    EXPECT_EQ(table.fieldByName("NOM")->asString(), "Martin");
    EXPECT_FALSE(table.updatesPending());

    table.setRecNo(2);
    table.remove();
    // The deleted row is hidden, not gone: it still counts as a pending update and shows again
    // once deleted rows are made visible.
    EXPECT_EQ(table.recordCount(), 3);
    EXPECT_TRUE(table.updatesPending());
    table.setShowDeleted(true);
    ASSERT_EQ(table.recordCount(), 4);
    // The deleted row kept its place, so it can be made current and reverted there.
    table.setRecNo(2);
    EXPECT_EQ(table.updateStatus(), UpdateStatus::Deleted);
    EXPECT_EQ(num(), 2);
    table.revertRecord(); // the deleted row comes back
    table.setShowDeleted(false);
    EXPECT_EQ(table.recordCount(), 4);
    EXPECT_FALSE(table.updatesPending());

    table.append();
    table.fieldByName("NUM")->setValue(5);
    table.post();
    EXPECT_EQ(table.updateStatus(), UpdateStatus::Inserted);
    table.revertRecord(); // the inserted row disappears
    EXPECT_EQ(table.recordCount(), 4);
    EXPECT_FALSE(table.updatesPending());
}

TEST_F(MemTableTest, DisableControlsIsACounter)
{
    table.disableControls();
    table.disableControls();
    EXPECT_TRUE(table.controlsDisabled());
    table.enableControls();
    // Two disables need two enables; after the first enable the controls are still off.
    EXPECT_EQ(table.disableCount(), 1);
    table.enableControls();
    EXPECT_FALSE(table.controlsDisabled());
    table.enableControls(); // never below zero
    EXPECT_EQ(table.disableCount(), 0);
}

TEST_F(MemTableTest, FieldsMadeAtRunTimeOnlyWhileClosed)
{
    EXPECT_THROW(table.addField("AUTRE", FieldType::Integer), DatabaseError);
    table.close();
    EXPECT_EQ(table.recordCount(), 0);
    Field* extra = table.addField("AUTRE", FieldType::Integer);
    EXPECT_TRUE(extra->isPersistent());
    table.open();
    EXPECT_TRUE(table.isEmpty());
    // An empty table is at its beginning and at its end at once, so a loop that tests eof first
    // does not run.
    EXPECT_TRUE(table.bof() && table.eof());
    table.edit(); // editing an empty table inserts
    EXPECT_EQ(table.state(), DataSetState::Insert);
}

TEST_F(MemTableTest, FieldRulesChangeAndValidation)
{
    Field* name = table.fieldByName("NOM");
    Field* town = table.fieldByName("VILLE");
    std::vector<QString> changes;
    name->onChange = [&](Field& field) { changes.push_back(field.asString()); };
    name->onValidate = [](Field& field) {
        // The handler already reads the new value through the field, so a refusal has to bring the
        // former one back.
        if (field.asString().contains('!'))
            throw DatabaseError("Caractère interdit");
    };
    table.edit();
    name->setValue("Leroy");
    EXPECT_THROW(name->setValue("Le!roy"), DatabaseError);
    EXPECT_EQ(name->asString(), "Leroy"); // the refused value is not kept
    // Validation comes before the change notice, so the refused text is missing from the list.
    EXPECT_EQ(changes, (std::vector<QString>{"Leroy"}));

    town->setReadOnly(true);
    EXPECT_FALSE(town->canModify());
    // A read-only field refuses values even though the row is being edited.
    EXPECT_THROW(town->setValue("Dinan"), DatabaseError);
    town->setReadOnly(false);

    town->setRequired(true);
    town->clear();
    EXPECT_TRUE(town->isNull());
    // A required field may be emptied while editing; the rule is applied on post, which leaves the
    // row open for correction.
    EXPECT_THROW(table.post(), DatabaseError);
    EXPECT_EQ(table.state(), DataSetState::Edit);
    town->setValue("Dinan");
    table.post();
    // Posting makes the new value the old one, the base that the next edit is compared with.
    EXPECT_EQ(town->oldValue().toString(), "Dinan");
}

TEST_F(MemTableTest, OpeningRunsItsHandlersInOrderAndAnAbortKeepsItClosed)
{
    table.close();
    std::vector<std::string> order;
    table.events.beforeOpen = [&](DataSet&) { order.push_back("beforeOpen"); };
    table.events.afterOpen = [&](DataSet&) { order.push_back("afterOpen"); };
    table.events.afterScroll = [&](DataSet&) { order.push_back("afterScroll"); };
    table.open();
    EXPECT_EQ(order, (std::vector<std::string>{"beforeOpen", "afterOpen", "afterScroll"}));
    table.close();
    table.events.beforeOpen = [](DataSet&) { throw Abort(); };
    EXPECT_THROW(table.open(), Abort);
    // The exception comes before anything is opened, so the table is left closed.
    EXPECT_FALSE(table.active());
}

} // namespace

namespace {

TEST_F(MemTableTest, AMovedFieldTakesItsPlaceWithItsValuesAndRefusesAnEditedRow)
{
    Field* town = table.fieldByName("VILLE");
    table.moveField(town, 0);
    ASSERT_EQ(table.field(0), town);
    EXPECT_EQ(table.field(1)->fieldName(), "NUM");
    EXPECT_EQ(table.field(2)->fieldName(), "NOM");
    // A field's own index must agree with its place after the move, since both are used to reach
    // it.
    for (int index = 0; index < table.fieldCount(); ++index)
        EXPECT_EQ(table.field(index)->index(), index);
    // Reading another row after the move shows that the stored rows still match the new field
    // order: row 3 must give Brest, Martin and 3.
    table.setRecNo(3);
    EXPECT_EQ(town->asString(), "Brest");
    EXPECT_EQ(table.fieldByName("NOM")->asString(), "Martin");
    EXPECT_EQ(num(), 3);
    table.moveField(town, 99); // past the end: the last place
    EXPECT_EQ(table.field(2), town);
    EXPECT_EQ(town->asString(), "Brest");
    table.edit();
    // The order of the fields cannot change under a row that is being edited.
    EXPECT_THROW(table.moveField(town, 0), DatabaseError);
    table.cancel();
}

} // namespace
