#include "admintool/common/message_boxes.h"
#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/server/tests/server_fixture.h"
#include "admintool/server/wnd_wyn_grant_man.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTreeWidget>

using namespace wyn;
using GM = Twnd_wyn_GrantMan;

namespace {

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

class GrantManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture.execute({"create role CLERKS", "create role AUDITORS",
                         "create procedure P_ONE returns (R integer) as begin R = 1; suspend; end",
                         "create procedure P_TWO returns (R integer) as begin R = 2; suspend; end",
                         "create view V_SMALL as select * from SMALL_T"});
        window.fill();
    }

    // The privilege rows the server holds for a grantee: "type:privilege:object".
    QStringList privilegesOf(const QString& grantee)
    {
        const QueryRows rows = fixture.dataModule().systemQuery().select(
            "select RDB$USER_TYPE, RDB$PRIVILEGE, RDB$RELATION_NAME from RDB$USER_PRIVILEGES where RDB$USER = ? "
            "order by 3, 2",
            {grantee});
        QStringList result;
        for (size_t row = 0; row < rows.rows.size(); ++row)
            result << QStringLiteral("%1:%2:%3").arg(rows.text(row, 0), rows.text(row, 1), rows.text(row, 2));
        return result;
    }

    RecordedBoxes boxes;
    test::ServerFixture fixture;
    Twnd_wyn_GrantMan window{fixture.dataModule()};
};

} // namespace

TEST_F(GrantManagerTest, FillingListsEveryKindAndFocusesSysdba)
{
    ASSERT_EQ(window.tvGrantees->topLevelItemCount(), 5);
    EXPECT_NE(window.granteeNode(otRole, "clerks"), nullptr);
    EXPECT_NE(window.granteeNode(otProcedure, "P_TWO"), nullptr);
    EXPECT_NE(window.objectNode(otView, "V_SMALL"), nullptr);
    EXPECT_EQ(window.tvObjects->topLevelItemCount(), 3);
    EXPECT_EQ(window.tvGrantees->currentItem(), window.granteeNode(otUser, "SYSDBA"));
    EXPECT_TRUE(window.lbStatus->text().startsWith("Count: "));
    EXPECT_TRUE(window.lbStatus->text().endsWith(" / 6")) << window.lbStatus->text().toStdString();
}

TEST_F(GrantManagerTest, AGranteeWithoutPrivilegesShowsEmptyCells)
{
    window.focusGrantee(window.granteeNode(otRole, "AUDITORS"));
    QTreeWidgetItem* small = window.objectNode(otTable, "SMALL_T");
    EXPECT_EQ(GM::flagsOf(small), 0);
    for (int column = 1; column <= 7; ++column)
        EXPECT_TRUE(small->text(column).isEmpty());
}

TEST_F(GrantManagerTest, ToggledSelectIsGrantedToTheRoleAndRevokedAgain)
{
    window.focusGrantee(window.granteeNode(otRole, "CLERKS"));
    QTreeWidgetItem* small = window.objectNode(otTable, "SMALL_T");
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
    window.toggle(small, 7);
    EXPECT_EQ(boxes.shown, QStringList{"Cannot set this privileges for this object."});
    EXPECT_EQ(GM::flagsOf(small), 0);
}

TEST_F(GrantManagerTest, ExecuteForAProcedureGranteeNamesTheProcedure)
{
    window.focusGrantee(window.granteeNode(otProcedure, "P_ONE"));
    window.toggle(window.objectNode(otProcedure, "P_TWO"), 5);
    EXPECT_EQ(privilegesOf("P_ONE"), QStringList{"5:X:P_TWO"});
}

TEST_F(GrantManagerTest, ATableGranteeSendsNothing)
{
    window.focusGrantee(window.granteeNode(otTable, "MEDIUM_T"));
    window.toggle(window.objectNode(otTable, "SMALL_T"), 1);
    window.grantAll(true);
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
    EXPECT_EQ(GM::flagsOf(window.objectNode(otTable, "SMALL_T")) & GM::Select, GM::Select);
    window.grantAll(false);
    EXPECT_TRUE(privilegesOf("AUDITORS").isEmpty());
}

TEST_F(GrantManagerTest, PasteGrantsWhatTheCopiedGranteeHeld)
{
    window.focusGrantee(window.granteeNode(otRole, "AUDITORS"));
    window.copyPrivileges();
    EXPECT_FALSE(window.canPaste()); // nothing held, nothing to paste

    fixture.execute({"grant execute on procedure P_TWO to procedure P_ONE"});
    window.focusGrantee(window.granteeNode(otProcedure, "P_ONE"));
    window.copyPrivileges();
    EXPECT_TRUE(window.canPaste());
    window.focusGrantee(window.granteeNode(otRole, "CLERKS"));
    window.pastePrivileges();
    EXPECT_EQ(privilegesOf("CLERKS"), QStringList{"13:X:P_TWO"});
    EXPECT_EQ(GM::flagsOf(window.objectNode(otProcedure, "P_TWO")), GM::Execute);

    window.resize(760, 480);
    window.show();
    QApplication::processEvents();
    window.grab().save(QDir::temp().filePath("wyn-grant-manager.png"));
}
