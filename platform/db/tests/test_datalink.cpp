/*
 * Checks what a DataLink tells its control while the data set behind it is edited, scrolled,
 * closed or muted. The fixture chains a ten-row MemTable to a DataSource and that source to a
 * RecordingLink, whose overrides turn notifications into strings in one ordered list. Tests act on
 * the table or the source and mostly compare the whole list, so a missing, extra or reordered
 * notification fails them. Others read the link's window, which maps a few consecutive rows of the
 * table to the lines a grid would show.
 */
#include "platform/db/datalink.h"
#include "platform/db/datasource.h"
#include "platform/db/memtable.h"

#include <gtest/gtest.h>

using namespace db;

namespace {

// Writes down every notification, the way a grid would receive them.
class RecordingLink : public DataLink {
public:
    std::vector<std::string> calls;
    // Plays a control that still holds typed text: it runs inside updateData, so a test can write
    // a field while a post is under way.
    std::function<void()> onUpdateData;
    bool takesFocus = false;

protected:
    void activeChanged() override { calls.push_back(active() ? "active" : "inactive"); }
    void editingChanged() override { calls.push_back(editing() ? "editing" : "not editing"); }
    void dataSetChanged() override { calls.push_back("changed"); }
    void dataSetScrolled(int distance) override { calls.push_back("scrolled " + std::to_string(distance)); }
    void layoutChanged() override { calls.push_back("layout"); }
    void recordChanged(Field* field) override
    {
        calls.push_back("record " + (field ? field->fieldName().toStdString() : std::string("*")));
    }
    void focusControl(Field*& field) override
    {
        // The name is read before the pointer may be set to null; the null is how a link reports
        // that it took the request.
        calls.push_back("focus " + field->fieldName().toStdString());
        if (takesFocus)
            field = nullptr;
    }
    void updateData() override
    {
        calls.push_back("update data");
        if (onUpdateData)
            onUpdateData();
    }
};

class DataLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        table.addField("NUM", FieldType::Integer);
        table.addField("NOM", FieldType::String, 20);
        table.open();
        for (int i = 1; i <= 10; ++i) {
            table.append();
            table.fieldByName("NUM")->setValue(i);
            table.post();
        }
        // The appends leave the table on row 10, while the tests count their moves from row 1.
        table.first();
        source.setDataSet(&table);
        link.setDataSource(&source);
        // Drops whatever the attachment itself reported, so the expected lists hold just what the
        // test does.
        link.calls.clear();
    }
    int num() const { return table.fieldByName("NUM")->asInteger(); }

    MemTable table;
    DataSource source;
    RecordingLink link;
};

TEST_F(DataLinkTest, NotificationsOnEditPostAndScroll)
{
    // NOM is written during the post, yet the list below has no "record NOM".
    link.onUpdateData = [this] { table.fieldByName("NOM")->setValue("typed"); };
    EXPECT_TRUE(link.edit());
    table.fieldByName("NUM")->setValue(100);
    table.post();
    table.next();
    table.moveBy(-1);
    EXPECT_EQ(link.calls,
              (std::vector<std::string>{
                  "editing", "record *", "record NUM",
                  "update data", // the link writes its pending text on post; its own change is not echoed
                  "not editing", "changed", "scrolled 1", "scrolled -1"})); // a one-row window moves with the row
    EXPECT_EQ(table.fieldByName("NOM")->asString(), "typed");
}

TEST_F(DataLinkTest, ActiveChangesAndLayout)
{
    table.close();
    table.open();
    // Disabling the source makes the link inactive although the table stays open, so the control
    // sees the same pair as for a close and an open.
    source.setEnabled(false);
    source.setEnabled(true);
    EXPECT_EQ(link.calls, (std::vector<std::string>{"inactive", "active", "inactive", "active"}));
    DataLink quiet;
    quiet.setDataSource(&source);
    EXPECT_TRUE(quiet.active());
    source.setDataSet(nullptr);
    EXPECT_FALSE(quiet.active());
}

TEST_F(DataLinkTest, WindowFollowsTheCurrentRow)
{
    link.setBufferCount(4);
    EXPECT_EQ(link.recordCount(), 4);
    EXPECT_EQ(link.activeRecord(), 0);
    // Row 4 is still inside the four-row window, so the active line goes from 0 to 3 and the first
    // row stays at 0.
    table.moveBy(3);
    EXPECT_EQ(link.activeRecord(), 3);
    EXPECT_EQ(link.firstRow(), 0);
    link.calls.clear();
    table.moveBy(2); // two rows past the bottom of the window
    EXPECT_EQ(link.calls, (std::vector<std::string>{"scrolled 2"}));
    // The current row has index 5 and must be the last of four lines, so the window starts at 5 -
    // 3 = 2; the reported distance is that shift.
    EXPECT_EQ(link.firstRow(), 2);
    EXPECT_EQ(link.activeRecord(), 3);
    table.last();
    // Ten rows less four lines: the last window starts at index 6.
    EXPECT_EQ(link.firstRow(), 6);
    EXPECT_EQ(link.activeRecord(), 3);
    table.first();
    EXPECT_EQ(link.firstRow(), 0);
}

TEST_F(DataLinkTest, ReadingARowOfTheWindowDoesNotMoveTheDataSet)
{
    link.setBufferCount(5);
    table.setRecNo(2);
    const int active = link.activeRecord();
    std::vector<int> shown;
    for (int record = 0; record < link.recordCount(); ++record) {
        link.setActiveRecord(record);
        shown.push_back(table.fieldByName("NUM")->asInteger());
    }
    link.setActiveRecord(active);
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(table.recNo(), 2);
    EXPECT_EQ(num(), 2);
}

TEST_F(DataLinkTest, DisabledControlsTellOnceWhenEnabled)
{
    table.disableControls();
    table.next();
    table.next();
    table.edit();
    table.fieldByName("NUM")->setValue(33);
    table.post();
    EXPECT_TRUE(link.calls.empty());
    table.enableControls();
    // Two moves, an edit, a field change and a post collapse into one general notice.
    EXPECT_EQ(link.calls, (std::vector<std::string>{"changed"}));
}

TEST_F(DataLinkTest, DataSourceEventsAndReadOnlyLinks)
{
    int stateChanges = 0;
    std::vector<Field*> dataChanges;
    source.onStateChange = [&](DataSource&) { ++stateChanges; };
    source.onDataChange = [&](DataSource&, Field* field) { dataChanges.push_back(field); };
    table.edit();
    table.fieldByName("NUM")->setValue(5);
    table.cancel();
    EXPECT_EQ(stateChanges, 2);
    // A null field stands for the whole record: once on edit, then NUM for its new value, then
    // null again on cancel.
    EXPECT_EQ(dataChanges, (std::vector<Field*>{nullptr, table.fieldByName("NUM"), nullptr}));

    link.setReadOnly(true);
    EXPECT_FALSE(link.edit());
    EXPECT_EQ(table.state(), DataSetState::Browse);
    source.setAutoEdit(false);
    link.setReadOnly(false);
    // The link is writable again here, but with automatic editing off it may not start an edit.
    EXPECT_FALSE(link.edit());
}

TEST_F(DataLinkTest, OneControlTakesAFocusRequest)
{
    RecordingLink second;
    second.setDataSource(&source);
    // This link was attached in SetUp, before the second one, so it is asked first and its answer
    // ends the request.
    link.takesFocus = true;
    second.calls.clear();
    table.fieldByName("NOM")->focusControl();
    EXPECT_EQ(link.calls, (std::vector<std::string>{"focus NOM"}));
    EXPECT_TRUE(second.calls.empty());
}

} // namespace
