/*
 * Drives the user manager window against a live server and reads the outcome back from its own
 * lists. Callbacks assigned to the window stand in for its dialogs, and AnsweringBoxes for the
 * message boxes, so no test waits for input. The tests declare the boxes first, then the fixture,
 * then the window; destruction runs in reverse, so the window is gone before the boxes are
 * uninstalled. Users are stored outside the fixture's database, which is why their names are made
 * per run.
 */
#include "admintool/common/image_source.h"
#include "admintool/common/message_boxes.h"
#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/server/tests/server_fixture.h"
#include "admintool/server/wnd_wyn_user_man.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QListWidget>
#include <QPixmap>
#include <QTabWidget>
#include <QTreeWidget>

using namespace wyn;

namespace {

// Says yes to every question and records each text, so a test can check which boxes appeared as
// well as their number. It is the installed instance for exactly as long as it lives; the
// destructor puts nullptr back so that no pointer to a dead object remains.
class AnsweringBoxes : public MessageBoxes {
public:
    AnsweringBoxes() { MessageBoxes::install(this); }
    ~AnsweringBoxes() override { MessageBoxes::install(nullptr); }
    bool confirm(const QString& message, const QString&) override
    {
        shown << message;
        return true;
    }
    void show(Kind, const QString& message, const QString&) override { shown << message; }
    QStringList shown;
};

// The embedded engine's security database is shared by every test run: names of this run only.
QString runName(const QString& prefix)
{
    // The remainder keeps the last eight digits of the millisecond clock: 1700000012345 gives
    // 12345, so "joe" becomes "joe12345". The suffix repeats after about 28 hours.
    return prefix + QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000);
}

QStringList column(QTreeWidget* list, int index)
{
    QStringList texts;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        texts << list->topLevelItem(row)->text(index);
    return texts;
}

// Compares the whole text with its case, and gives nullptr for a missing name; the tests use that
// both to assert presence and to prove a deletion.
QTreeWidgetItem* rowOf(QTreeWidget* list, const QString& name)
{
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        if (list->topLevelItem(row)->text(0) == name)
            return list->topLevelItem(row);
    return nullptr;
}

QListWidgetItem* itemOf(QListWidget* list, const QString& name)
{
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->text() == name)
            return list->item(row);
    return nullptr;
}

} // namespace

TEST(UserManager, UsersAreAddedChangedAndDeleted)
{
    AnsweringBoxes boxes;
    test::ServerFixture fixture(false);
    Twnd_wyn_UserMan window(fixture.dataModule());
    window.open();
    const QString typed = runName("joe");
    // The apostrophe makes the password pass only if the statement doubles quotes in its literals.
    const QString password = "it's-" + typed;
    window.userDialog = [&](TUserRec& user) {
        // Filled in declaration order: Name, Password, First, Middle, Last. Returning true stands
        // for OK.
        user = {typed, password, "Joe", "", "Black"};
        return true;
    };
    window.addUser();
    // The typed name is a regular identifier, so the server holds it in upper case and the list
    // must show it that way.
    QTreeWidgetItem* joe = rowOf(window.lvUsers, typed.toUpper());
    ASSERT_NE(joe, nullptr);
    EXPECT_EQ(joe->text(1), "Joe");
    EXPECT_EQ(joe->text(3), "Black");
    // A new user has to reach the membership page's list too, not just the user list.
    EXPECT_NE(itemOf(window.lbMembers, typed.toUpper()), nullptr);

    window.lvUsers->setCurrentItem(joe);
    TUserRec offered;
    window.userDialog = [&](TUserRec& user) {
        // Copied before the fields are overwritten, so the checks below see what the window
        // offered and not what the callback answered.
        offered = user;
        user.Password = "new'" + password;
        user.First = "Joseph";
        user.Middle = "M";
        user.Last = "O'Black";
        return true;
    };
    window.editUser();
    EXPECT_EQ(offered.Name, typed.toUpper());
    EXPECT_TRUE(offered.Password.isEmpty());
    // Looked up afresh, because the edit may have rebuilt the list and left the old pointer
    // dangling.
    joe = rowOf(window.lvUsers, typed.toUpper());
    ASSERT_NE(joe, nullptr);
    EXPECT_EQ(joe->text(1), "Joseph");
    EXPECT_EQ(joe->text(2), "M");
    EXPECT_EQ(joe->text(3), "O'Black");

    window.lvUsers->setCurrentItem(joe);
    window.deleteUser();
    EXPECT_EQ(rowOf(window.lvUsers, typed.toUpper()), nullptr);
    // One box in all: adding and editing asked nothing, and deleting asked once.
    EXPECT_EQ(boxes.shown, QStringList{"Delete selected user?"});
    for (const QString& message : boxes.shown)
        EXPECT_FALSE(message.contains(password));
}

// The security database keeps names in UTF-8: "Loïc" reads as "Loïc" on
// every connection character set, NONE among them (no "LoÃ¯c").
TEST(UserManager, NamesAreReadInTheSecurityDatabasesCharacterSet)
{
    AnsweringBoxes boxes;
    test::ServerFixture fixture(false);
    // Upper case already, since the create statement below names the user unquoted and the server
    // folds such names to upper case.
    const QString user = runName("LOIC");
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    const QIcon userImage(pixmap);
    // Only index 33 yields the image, so a matching cache key further down shows that the row
    // asked for that very index.
    ImageSource::setProvider([&](int index) { return index == 33 ? userImage : QIcon(); });
    fixture.execute({"create user " + user + " password 'pw' firstname 'Lo\u00efc' lastname 'M\u00fcller'"});
    for (const QString& charset : {QString("NONE"), QString(), QString("ISO8859_1"), QString("UTF8")}) {
        Tdm_wyn_Main reader;
        TIBConnection connection = fixture.dataModule().ActiveConnection;
        // Set before ConnectDatabase, because the character set is settled when the connection is
        // made.
        connection.Charset = charset;
        reader.ActiveConnection = connection;
        reader.ConnectDatabase();
        {
            // The inner block ends the window's life before its data module disconnects.
            Twnd_wyn_UserMan window(reader);
            window.open();
            QTreeWidgetItem* row = rowOf(window.lvUsers, user);
            ASSERT_NE(row, nullptr) << charset.toStdString();
            EXPECT_EQ(row->text(1), QString("Lo\u00efc")) << charset.toStdString();
            EXPECT_EQ(row->text(3), QString("M\u00fcller")) << charset.toStdString();
            // Every user row carries the user image.
            EXPECT_EQ(row->icon(0).cacheKey(), userImage.cacheKey());
        }
        reader.DisconnectDatabase();
    }
    // As Latin-1 bytes this is 4C 6F EF 63. EF opens a three-byte sequence but 63 does not
    // continue it, so the text is no valid UTF-8 and stays as read.
    EXPECT_EQ(UserStatements::securityText("Lo\u00efc", "NONE"), QString("Lo\u00efc"));
    // The bytes C3 AF are the UTF-8 form of U+00EF and become one letter. The literal is split
    // because "\xafc" would take the c as a further hex digit.
    EXPECT_EQ(UserStatements::securityText(QString::fromLatin1("Lo\xc3\xaf"
                                                               "c"),
                                           "NONE"),
              QString("Lo\u00efc"));
    // The same bytes on a connection with a real character set stay two letters: there the server
    // has already translated them.
    EXPECT_EQ(UserStatements::securityText(QString::fromLatin1("Lo\xc3\xaf"
                                                               "c"),
                                           "WIN1252"),
              QString::fromLatin1("Lo\xc3\xaf"
                                  "c"));
    // The provider refers to the local userImage, so it has to go before that image does.
    ImageSource::setProvider({});
    // The account lives in the shared security database and would outlast this test's own
    // database.
    fixture.execute({"drop user " + user});
}

TEST(UserManager, TypedRoleNamesAreQuotedAndRegularOnesUpperCased)
{
    AnsweringBoxes boxes;
    test::ServerFixture fixture(false);
    Twnd_wyn_UserMan window(fixture.dataModule());
    window.open();
    QString next;
    // Reads next at the time of the call, so each addRole below gets the name assigned just before
    // it.
    window.roleNameInput = [&](QString& name) {
        name = next;
        return true;
    };
    next = "sales";
    window.addRole();
    // A space and quotes make this no regular identifier: case and quotes must survive, and the
    // list shows the quotes undoubled.
    next = "Odd \"Role\"";
    window.addRole();
    // Firebird 3's own RDB$ADMIN is listed with them.
    EXPECT_EQ(column(window.lvRoles, 0), (QStringList{"Odd \"Role\"", "RDB$ADMIN", "SALES"}));
    EXPECT_EQ(column(window.lvRoles, 2), (QStringList{"", "", ""}));

    // The server rejects an empty name; the list stays as it was.
    next = "";
    // Gives the failing call a current row to lose, and is also the row that deleteRole removes
    // afterwards.
    window.lvRoles->setCurrentItem(window.lvRoles->topLevelItem(0));
    EXPECT_ANY_THROW(window.addRole());
    EXPECT_EQ(window.lvRoles->currentItem(), window.lvRoles->topLevelItem(0));

    // Removes the current role, the one whose name needs its quotes doubled again in the
    // statement.
    window.deleteRole();
    EXPECT_EQ(column(window.lvRoles, 0), (QStringList{"RDB$ADMIN", "SALES"}));
}

TEST(UserManager, MembershipIsGrantedReadBackAndRevoked)
{
    AnsweringBoxes boxes;
    test::ServerFixture fixture(false);
    const QString user = runName("MEMBER");
    fixture.execute({"create role CLERKS", "create role AUDITORS"});
    Twnd_wyn_UserMan window(fixture.dataModule());
    window.open();
    // Only the list entry is made, no account: Firebird accepts a grant to a user name it does not
    // know.
    window.lbMembers->addItem(user);

    // No user selected: a tick does nothing.
    itemOf(window.clbRoles, "CLERKS")->setCheckState(Qt::Checked);
    QStringList held;
    window.GetMemberShip(user, held);
    EXPECT_TRUE(held.isEmpty());
    // Unticked again so that the next tick is a real change; an item set to the state it already
    // has reports nothing.
    itemOf(window.clbRoles, "CLERKS")->setCheckState(Qt::Unchecked);

    window.lbMembers->setCurrentItem(itemOf(window.lbMembers, user));
    itemOf(window.clbRoles, "CLERKS")->setCheckState(Qt::Checked);
    window.GetMemberShip(user, held);
    EXPECT_EQ(held, QStringList{"CLERKS"});

    itemOf(window.clbRoles, "CLERKS")->setCheckState(Qt::Unchecked);
    // held still contains CLERKS from the last call, so the check also proves that GetMemberShip
    // replaces the list instead of adding to it.
    window.GetMemberShip(user, held);
    EXPECT_TRUE(held.isEmpty());
}

// Roles whose names differ only in case are two roles: a member of one is
// shown ticked on that one only.
TEST(UserManager, AMembershipTicksTheRoleOfThatExactName)
{
    AnsweringBoxes boxes;
    test::ServerFixture fixture(false);
    const QString user = runName("CASED");
    // Unquoted CLERKS and quoted "clerks" are two roles to the server, and only the first is
    // granted.
    fixture.execute({"create role CLERKS", "create role \"clerks\"", "grant CLERKS to user " + user});
    Twnd_wyn_UserMan window(fixture.dataModule());
    window.open();
    window.lbMembers->addItem(user);
    window.lbMembers->setCurrentItem(itemOf(window.lbMembers, user));
    // Selecting an item from code does not emit itemClicked, so the click is sent by hand.
    emit window.lbMembers->itemClicked(itemOf(window.lbMembers, user));
    EXPECT_EQ(itemOf(window.clbRoles, "CLERKS")->checkState(), Qt::Checked);
    EXPECT_EQ(itemOf(window.clbRoles, "clerks")->checkState(), Qt::Unchecked);
}

TEST(UserManager, OpeningReportsAFailureAndStaysUsable)
{
    AnsweringBoxes boxes;
    test::ServerFixture fixture(false);
    Twnd_wyn_UserMan window(fixture.dataModule());
    // Disconnected after the window is built but before it opens, so that the failure happens
    // inside open().
    fixture.dataModule().DisconnectDatabase();
    window.open();
    // Reported in exactly one box, and no exception leaves open().
    EXPECT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(window.pages->currentIndex(), 0);
}
