#include "admintool/common/image_source.h"
#include "admintool/common/message_boxes.h"
#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/server/tests/server_fixture.h"
#include "admintool/server/wnd_wyn_grant_man.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QPixmap>
#include <QTreeWidget>

using namespace wyn;
using GM = Twnd_wyn_GrantMan;

namespace {

// Installs itself as the handler of all message boxes for its lifetime and removes itself at the
// end, so no box waits for a click. Every question is answered with no, and its text goes into the
// same list as plain messages; an empty list therefore proves that nothing was asked or shown.
class RecordedBoxes : public MessageBoxes {
public:
    RecordedBoxes() { MessageBoxes::install(this); }
    ~RecordedBoxes() override { MessageBoxes::install(nullptr); }
    bool confirm(const QString& message, const QString&) override
    {
        shown << message;
        return false;
    }
    void show(Kind, const QString& message, const QString&) override { shown << message; }
    QStringList shown;
};

// One icon per image number, so that a cell tells which image it shows.
class NumberedImages {
public:
    // The provider keeps each icon it makes, because a QIcon built anew would have another
    // cacheKey. Copies of one stored icon share their key, which is what the tests compare.
    NumberedImages()
    {
        ImageSource::setProvider([this](int index) {
            if (!icons.contains(index)) {
                QPixmap pixmap(16, 16);
                pixmap.fill(QColor::fromHsv((index * 37) % 360, 200, 200));
                icons.insert(index, QIcon(pixmap));
            }
            return icons.value(index);
        });
    }
    // The provider captures this object's address, so it must be replaced before the icons go.
    ~NumberedImages() { ImageSource::setProvider({}); }
    qint64 key(int index) { return ImageSource::icon(index).cacheKey(); }
    QMap<int, QIcon> icons;
};

class GrantManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window member was built before these roles, procedures and the view existed, so it
        // is filled again after they are created.
        fixture.execute({"create role CLERKS", "create role AUDITORS",
                         "create procedure P_ONE returns (R integer) as begin R = 1; suspend; end",
                         "create procedure P_TWO returns (R integer) as begin R = 2; suspend; end",
                         "create view V_SMALL as select * from SMALL_T"});
        window.fill();
    }

    // The privilege rows the server holds for a grantee: "type:privilege:object".
    QStringList privilegesOf(const QString& grantee)
    {
        // Rows are matched by grantee name alone, so a role and a procedure of one name both
        // appear; the type in front of each entry tells them apart (13 for a role, 5 for a
        // procedure). Sorting by object and then privilege gives the tests a fixed order to
        // compare with.
        const QueryRows rows = fixture.dataModule().systemQuery().select(
            "select RDB$USER_TYPE, RDB$PRIVILEGE, RDB$RELATION_NAME from RDB$USER_PRIVILEGES where RDB$USER = ? "
            "order by 3, 2",
            {grantee});
        QStringList result;
        for (size_t row = 0; row < rows.rows.size(); ++row)
            result << QStringLiteral("%1:%2:%3").arg(rows.text(row, 0), rows.text(row, 1), rows.text(row, 2));
        return result;
    }

    // Order matters: the images and boxes are in place before the window is built, and since
    // members are destroyed in reverse, the window goes before the data module it refers to.
    NumberedImages images;
    RecordedBoxes boxes;
    test::ServerFixture fixture;
    Twnd_wyn_GrantMan window{fixture.dataModule()};
};

} // namespace

TEST_F(GrantManagerTest, FillingListsEveryKindAndFocusesSysdba)
{
    ASSERT_EQ(window.tvGrantees->topLevelItemCount(), 5);
    // The role was created as CLERKS, so this also checks that a lookup ignores case when no name
    // matches exactly.
    EXPECT_NE(window.granteeNode(otRole, "clerks"), nullptr);
    EXPECT_NE(window.granteeNode(otProcedure, "P_TWO"), nullptr);
    EXPECT_NE(window.objectNode(otView, "V_SMALL"), nullptr);
    EXPECT_EQ(window.tvObjects->topLevelItemCount(), 3);
    EXPECT_EQ(window.tvGrantees->currentItem(), window.granteeNode(otUser, "SYSDBA"));
    EXPECT_TRUE(window.lbStatus->text().startsWith("Count: "));
    // Six agrees with the objects that can be granted on: the fixture's three tables, the view and
    // the two procedures from SetUp.
    EXPECT_TRUE(window.lbStatus->text().endsWith(" / 6")) << window.lbStatus->text().toStdString();
}

TEST_F(GrantManagerTest, AGranteeWithoutPrivilegesShowsEmptyCells)
{
    window.focusGrantee(window.granteeNode(otRole, "AUDITORS"));
    QTreeWidgetItem* small = window.objectNode(otTable, "SMALL_T");
    EXPECT_EQ(GM::flagsOf(small), 0);
    // Columns 1 to 6 stand for single privileges and are blank when not held. Column 7 is the
    // grant option, which shows an image in both states.
    for (int column = 1; column <= 6; ++column)
        EXPECT_TRUE(small->icon(column).isNull()) << column;
    EXPECT_EQ(small->icon(7).cacheKey(), images.key(GM::kNoOptionImage));
}

TEST_F(GrantManagerTest, HeldPrivilegesShowTheirImagesAndTheGrantOptionItsOwn)
{
    fixture.execute({"grant select, update on SMALL_T to role CLERKS with grant option",
                     "grant delete on MEDIUM_T to role CLERKS"});
    window.focusGrantee(window.granteeNode(otRole, "CLERKS"));
    QTreeWidgetItem* small = window.objectNode(otTable, "SMALL_T");
    QTreeWidgetItem* medium = window.objectNode(otTable, "MEDIUM_T");
    // Select is column 1, update column 2 and delete column 3. With the grant option the privilege
    // cells themselves change image, in addition to column 7.
    EXPECT_EQ(small->icon(1).cacheKey(), images.key(GM::kHeldWithOptionImage));
    EXPECT_EQ(small->icon(2).cacheKey(), images.key(GM::kHeldWithOptionImage));
    EXPECT_TRUE(small->icon(3).isNull());
    EXPECT_EQ(small->icon(7).cacheKey(), images.key(GM::kOptionImage));
    EXPECT_EQ(medium->icon(3).cacheKey(), images.key(GM::kHeldImage));
    EXPECT_EQ(medium->icon(7).cacheKey(), images.key(GM::kNoOptionImage));
    // Every object row carries its kind's image; categories their count, not in their caption.
    EXPECT_EQ(small->icon(0).cacheKey(), images.key(GetObjectImageIndex(otTable)));
    // The caption must equal the bare type caption, so a count appended to it would fail here.
    EXPECT_EQ(small->parent()->text(0), GetObjectTypeCaption(otTable));
    EXPECT_TRUE(small->parent()->font(0).bold());
}

TEST_F(GrantManagerTest, AHeaderClickSortsTheObjectsOfEachCategoryAndASecondOneReversesThem)
{
    fixture.execute({"create table \"aa_low\" (A integer)", "create table ZZ_T (A integer)"});
    window.fill();
    const auto tableNames = [this] {
        QStringList names;
        QTreeWidgetItem* tables = window.tvObjects->topLevelItem(0);
        for (int row = 0; row < tables->childCount(); ++row)
            names << tables->child(row)->text(0);
        return names;
    };
    // The signal is emitted directly instead of simulating a mouse click. The section is the
    // delete column, yet the rows come out in order of their names.
    window.tvObjects->header()->sectionClicked(3);
    QStringList ascending = tableNames();
    // The order ignores case: by character code the lower case name would come after ZZ_T, not
    // first.
    EXPECT_EQ(ascending.first(), QStringLiteral("aa_low"));
    EXPECT_EQ(ascending.last(), QStringLiteral("ZZ_T"));
    window.tvObjects->header()->sectionClicked(3);
    std::reverse(ascending.begin(), ascending.end());
    EXPECT_EQ(tableNames(), ascending);
    // Sorting must leave the categories in place, because tableNames reads the tables from
    // top-level item 0.
    EXPECT_EQ(window.tvObjects->topLevelItem(2)->data(0, Qt::UserRole).toInt(), int(otProcedure));
}

// Two tables whose names differ only in case are two objects: each row
// shows its own privileges, and a name typed in another case still finds one.
TEST_F(GrantManagerTest, NamesDifferingInCaseShowTheirOwnPrivileges)
{
    fixture.execute({"create table \"aa_low\" (A integer)", "create table AA_LOW (A integer)",
                     "grant select on AA_LOW to role CLERKS", "grant delete on \"aa_low\" to role CLERKS"});
    window.fill();
    window.focusGrantee(window.granteeNode(otRole, "CLERKS"));
    // An exact match has to win over one that ignores case; otherwise both lookups could return
    // the same row and the flags below would be mixed up.
    QTreeWidgetItem* upper = window.objectNode(otTable, "AA_LOW");
    QTreeWidgetItem* lower = window.objectNode(otTable, "aa_low");
    ASSERT_NE(upper, lower);
    EXPECT_EQ(upper->text(0), "AA_LOW");
    EXPECT_EQ(lower->text(0), "aa_low");
    EXPECT_EQ(GM::flagsOf(upper), GM::Select);
    EXPECT_EQ(GM::flagsOf(lower), GM::Delete);
    EXPECT_NE(window.objectNode(otTable, "small_t"), nullptr);
}

TEST_F(GrantManagerTest, ToggledSelectIsGrantedToTheRoleAndRevokedAgain)
{
    window.focusGrantee(window.granteeNode(otRole, "CLERKS"));
    QTreeWidgetItem* small = window.objectNode(otTable, "SMALL_T");
    // The first toggle grants because nothing is held, the second revokes. The same item pointer
    // is used throughout, so a toggle must update the rows in place and not rebuild the tree.
    window.toggle(small, 1);
    EXPECT_EQ(privilegesOf("CLERKS"), QStringList{"13:S:SMALL_T"});
    EXPECT_EQ(GM::flagsOf(small), GM::Select);
    window.toggle(small, 1);
    EXPECT_TRUE(privilegesOf("CLERKS").isEmpty());
    EXPECT_EQ(GM::flagsOf(small), 0);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(GrantManagerTest, TheGrantOptionWithoutAPrivilegeGivesTheBoxAndKeepsTheDisplay)
{
    window.focusGrantee(window.granteeNode(otRole, "CLERKS"));
    QTreeWidgetItem* small = window.objectNode(otTable, "SMALL_T");
    // Column 7 alone names no privilege that could carry the option, so the window answers with a
    // box and the flags stay at 0.
    window.toggle(small, 7);
    EXPECT_EQ(boxes.shown, QStringList{"Cannot set this privileges for this object."});
    EXPECT_EQ(GM::flagsOf(small), 0);
}

TEST_F(GrantManagerTest, ExecuteForAProcedureGranteeNamesTheProcedure)
{
    window.focusGrantee(window.granteeNode(otProcedure, "P_ONE"));
    window.toggle(window.objectNode(otProcedure, "P_TWO"), 5);
    // The leading 5 is the type of the grantee, not of the object: the server recorded the grant
    // for a procedure.
    EXPECT_EQ(privilegesOf("P_ONE"), QStringList{"5:X:P_TWO"});
}

// A role and a procedure of one name are two grantees: each shows, revokes
// and copies only the privileges granted to its own kind.
TEST_F(GrantManagerTest, GranteesOfOneNameAndTwoKindsKeepTheirOwnPrivileges)
{
    fixture.execute(
        {"create role P_ONE", "grant select on SMALL_T to procedure P_ONE", "grant delete on MEDIUM_T to role P_ONE"});
    window.fill();
    struct Case {
        TObjectType kind;
        int small;
        int medium;
    };
    // Each grantee holds one privilege on a different table. If the kinds were merged, both cases
    // would show select on SMALL_T and delete on MEDIUM_T.
    const Case cases[] = {{otRole, 0, GM::Delete}, {otProcedure, GM::Select, 0}};
    for (const Case& c : cases) {
        window.focusGrantee(window.granteeNode(c.kind, "P_ONE"));
        EXPECT_EQ(GM::flagsOf(window.objectNode(otTable, "SMALL_T")), c.small) << int(c.kind);
        EXPECT_EQ(GM::flagsOf(window.objectNode(otTable, "MEDIUM_T")), c.medium) << int(c.kind);
    }
    // The role's copy holds the role's privilege only.
    window.focusGrantee(window.granteeNode(otRole, "P_ONE"));
    window.acCopy->trigger();
    window.focusGrantee(window.granteeNode(otRole, "AUDITORS"));
    window.acPaste->trigger();
    // Had the copy also picked up the procedure's select, a second entry for SMALL_T would follow
    // this one.
    EXPECT_EQ(privilegesOf("AUDITORS"), QStringList{"13:D:MEDIUM_T"});
    // A double click on the procedure's privilege revokes it from the procedure.
    window.focusGrantee(window.granteeNode(otProcedure, "P_ONE"));
    window.toggle(window.objectNode(otTable, "SMALL_T"), 1);
    // The query finds both kinds by name, so the remaining entry is the role's delete; the
    // procedure's select is gone and the role lost nothing.
    EXPECT_EQ(privilegesOf("P_ONE"), QStringList{"13:D:MEDIUM_T"});
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join(' ').toStdString();
}

TEST_F(GrantManagerTest, ATableGranteeSendsNothing)
{
    window.focusGrantee(window.granteeNode(otTable, "MEDIUM_T"));
    window.toggle(window.objectNode(otTable, "SMALL_T"), 1);
    window.grantAll(true);
    // One message comes from the toggle and one from grantAll, which refuses once for the whole
    // call and not once per object.
    EXPECT_EQ(
        boxes.shown,
        (QStringList{"Cannot set this privileges for this object.", "Cannot set this privileges for this object."}));
    EXPECT_TRUE(privilegesOf("MEDIUM_T").isEmpty());
}

TEST_F(GrantManagerTest, GrantAllAndRevokeAll)
{
    window.focusGrantee(window.granteeNode(otRole, "AUDITORS"));
    window.grantAll(true);
    EXPECT_EQ(GM::flagsOf(window.objectNode(otProcedure, "P_ONE")), GM::Execute);
    // A table can receive several privileges from grantAll, so only the select bit is tested; a
    // procedure has execute alone and is compared whole.
    EXPECT_EQ(GM::flagsOf(window.objectNode(otTable, "SMALL_T")) & GM::Select, GM::Select);
    window.grantAll(false);
    EXPECT_TRUE(privilegesOf("AUDITORS").isEmpty());
}

// A table dropped by someone else after the window filled stops Grant All
// midway: the error reaches the caller, and the display shows what the
// statements before it granted (each one is committed).
TEST_F(GrantManagerTest, GrantAllStoppedMidwayShowsWhatItGranted)
{
    // The window was filled in SetUp and still lists WIDE_T, so grantAll sends a statement for a
    // table that no longer exists.
    fixture.execute({"drop table WIDE_T"});
    window.focusGrantee(window.granteeNode(otRole, "AUDITORS"));
    EXPECT_THROW(window.grantAll(true), std::exception);
    EXPECT_FALSE(privilegesOf("AUDITORS").isEmpty());
    // MEDIUM_T comes before WIDE_T and was granted; the procedures come after the tables and were
    // not reached. The flags must be read again even though the call ends in an exception.
    EXPECT_EQ(GM::flagsOf(window.objectNode(otTable, "MEDIUM_T")) & GM::Select, GM::Select);
    EXPECT_EQ(GM::flagsOf(window.objectNode(otProcedure, "P_ONE")), 0);
}

TEST_F(GrantManagerTest, PasteGrantsWhatTheCopiedGranteeHeld)
{
    window.focusGrantee(window.granteeNode(otRole, "AUDITORS"));
    EXPECT_TRUE(window.acCopy->isEnabled());
    window.acCopy->trigger();
    // Copying from a grantee without privileges leaves the paste action disabled.
    EXPECT_FALSE(window.acPaste->isEnabled()); // nothing held, nothing to paste

    fixture.execute({"grant execute on procedure P_TWO to procedure P_ONE"});
    window.focusGrantee(window.granteeNode(otProcedure, "P_ONE"));
    window.acCopy->trigger();
    EXPECT_TRUE(window.acPaste->isEnabled());
    window.focusGrantee(window.granteeNode(otRole, "CLERKS"));
    window.acPaste->trigger();
    // The copied privilege was held by a procedure (5) and is granted to the role (13): paste
    // takes the objects and privileges from the copy, but the grantee from the focus.
    EXPECT_EQ(privilegesOf("CLERKS"), QStringList{"13:X:P_TWO"});
    EXPECT_EQ(GM::flagsOf(window.objectNode(otProcedure, "P_TWO")), GM::Execute);

    // The window is shown and pending events are handled first, so that layout is done before the
    // picture is written beside the test program.
    window.resize(760, 480);
    window.show();
    QApplication::processEvents();
    window.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath("wyn-grant-manager.png"));
}
