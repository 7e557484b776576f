/*
 * Checks the user manager's building blocks without a server: the text of its SQL statements, the
 * reading of copied privilege entries, and the user dialog. The first two are plain calls compared
 * with expected values. The dialog tests fill its boxes from code and press OK, either on a dialog
 * that is not shown or, where the modal loop matters, from a timer that fires inside that loop.
 */
#include "admintool/common/message_boxes.h"
#include "admintool/server/dlg_user.h"
#include "admintool/server/grant_paste.h"
#include "admintool/server/user_statements.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace wyn;
using Grant = GrantPaste::Grant;

namespace {

// Records each text and answers no to questions. It is installed for its own lifetime only, so a
// test that declares none has no recorder in place.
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

} // namespace

TEST(UserStatements, TypedNamesAreQuotedAndRegularOnesUpperCased)
{
    struct Case {
        QString typed;
        QString quoted;
    };
    // The check for a regular identifier is made on the upper-cased name. "Joe" passes and becomes
    // JOE; a space, a quote or a leading digit fails it, and the name then keeps its case, so
    // "2nd" does not turn into 2ND.
    const Case cases[] = {
        {"sales", "\"SALES\""},
        {"Joe", "\"JOE\""},
        {"SALES_2$", "\"SALES_2$\""},
        {"Sales Team", "\"Sales Team\""},
        {"O\"Neil", "\"O\"\"Neil\""},
        {"2nd", "\"2nd\""},
        {"", "\"\""},
    };
    for (const Case& item : cases)
        EXPECT_EQ(UserStatements::typedName(item.typed), item.quoted) << item.typed.toStdString();
    // A stored name is the server's already.
    EXPECT_EQ(UserStatements::storedName("sales"), "\"sales\"");
}

TEST(UserStatements, PasswordsAndNamePartsAreLiteralsWithQuotesDoubled)
{
    // A literal doubles only the apostrophe, so the double quote in O"Brien stays single, while
    // the empty middle name still gets its clause.
    const TUserRec joe{"Joe", "it's", "Jo'e", "", "O\"Brien"};
    EXPECT_EQ(UserStatements::createUser(joe),
              "CREATE USER \"JOE\" PASSWORD 'it''s' FIRSTNAME 'Jo''e' MIDDLENAME '' LASTNAME 'O\"Brien'");
    // The name is taken as stored here, with no upper-casing on the way.
    const TUserRec stored{"JOE", "new'pw", "A", "B", "C"};
    EXPECT_EQ(UserStatements::alterUser(stored),
              "ALTER USER \"JOE\" PASSWORD 'new''pw' FIRSTNAME 'A' MIDDLENAME 'B' LASTNAME 'C'");
    EXPECT_EQ(UserStatements::dropUser("JOE"), "DROP USER \"JOE\"");
}

TEST(UserStatements, RolesAndMembershipNameEveryoneQuoted)
{
    EXPECT_EQ(UserStatements::createRole("sales"), "CREATE ROLE \"SALES\"");
    // Not a regular identifier because of the quote, which is doubled inside the delimited name.
    EXPECT_EQ(UserStatements::createRole("R\"Q"), "CREATE ROLE \"R\"\"Q\"");
    EXPECT_EQ(UserStatements::grantMembership("SALES", "JOE"), "GRANT \"SALES\" TO USER \"JOE\"");
    EXPECT_EQ(UserStatements::revokeMembership("SALES", "JOE"), "REVOKE \"SALES\" FROM USER \"JOE\"");
}

TEST(GrantPaste, LettersBecomeWordsInTheirOrder)
{
    struct Case {
        QStringList copied;
        QList<Grant> grants;
    };
    // An entry reads kind*name=letters, with 0 for a table, 1 for a view and 5 for a procedure. G
    // becomes the grant option flag and not a word: "SG" gives SELECT with true. An entry without
    // a kind that has none before it counts as a table. Names come out unquoted, as O'Brien "Q"
    // shows.
    const Case cases[] = {
        {{"0*CUSTOMERS=SIUD"}, {{otTable, "CUSTOMERS", "SELECT,INSERT,UPDATE,DELETE", false}}},
        {{"1*V_ACTIVE=SG"}, {{otView, "V_ACTIVE", "SELECT", true}}},
        {{"5*P_ADD=X"}, {{otProcedure, "P_ADD", "EXECUTE", false}}},
        {{"0*T=DRM"}, {{otTable, "T", "DELETE,REFERENCES", false}}},
        // Letters other than the six and G are ignored; nothing left, nothing granted.
        {{"0*T=MZ", "0*T2=G"}, {}},
        // Without a kind, the kind of the entry before.
        {{"5*P1=X", "P2=XG"}, {{otProcedure, "P1", "EXECUTE", false}, {otProcedure, "P2", "EXECUTE", true}}},
        {{"T=S"}, {{otTable, "T", "SELECT", false}}},
        {{"0*O'Brien \"Q\"=S"}, {{otTable, "O'Brien \"Q\"", "SELECT", false}}},
        {{}, {}},
    };
    for (const Case& item : cases)
        EXPECT_EQ(GrantPaste::grants(item.copied), item.grants) << item.copied.join('|').toStdString();
}

TEST(UserDialog, OkNeedsANameAndBothPasswords)
{
    // An empty record means adding, so the name can be typed.
    TdlgUser dialog(TUserRec{});
    EXPECT_EQ(dialog.windowTitle(), "Add User");
    EXPECT_TRUE(dialog.edName->isEnabled());
    EXPECT_FALSE(dialog.btnOK->isEnabled());
    dialog.edName->setText("joe");
    dialog.edPassword->setText("pw");
    // Name and password are there, but the confirmation is still empty.
    EXPECT_FALSE(dialog.btnOK->isEnabled());
    dialog.edConfirm->setText("pw");
    EXPECT_TRUE(dialog.btnOK->isEnabled());
    EXPECT_EQ(dialog.edPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.edConfirm->echoMode(), QLineEdit::Password);
}

TEST(UserDialog, EditingKeepsTheCaptionLocksTheNameAndAsksForNewPasswords)
{
    // A record that already has a name means editing: the name is the key of the ALTER statement
    // and cannot be changed.
    TdlgUser dialog(TUserRec{"JOE", "", "Joe", "M", "Black"});
    EXPECT_EQ(dialog.windowTitle(), "Add User");
    EXPECT_FALSE(dialog.edName->isEnabled());
    EXPECT_EQ(dialog.edFirst->text(), "Joe");
    EXPECT_EQ(dialog.edLast->text(), "Black");
    EXPECT_TRUE(dialog.edPassword->text().isEmpty());
    // The name is given, so it is the empty passwords that keep OK disabled.
    EXPECT_FALSE(dialog.btnOK->isEnabled());
}

TEST(UserDialog, ADifferentConfirmationIsEmptiedAndTheDialogStays)
{
    RecordedBoxes boxes;
    TUserRec user;
    bool stayedOpen = false;
    // ShowUserDialog blocks until the dialog closes, so the steps are queued beforehand. The zero
    // timer fires once the event loop runs, and having the dialog as its context cancels it if the
    // dialog is gone.
    const bool accepted = ShowUserDialog(user, nullptr, [&](TdlgUser& dialog) {
        QTimer::singleShot(0, &dialog, [&dialog, &stayedOpen] {
            dialog.edName->setText("joe");
            dialog.edPassword->setText("secret'1");
            dialog.edConfirm->setText("secret'2");
            dialog.btnOK->click();
            // Noted between the two clicks, since by the time ShowUserDialog returns the dialog is
            // closed either way.
            stayedOpen = dialog.isVisible() && dialog.edConfirm->text().isEmpty();
            dialog.edConfirm->setText("secret'1");
            dialog.btnOK->click();
        });
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(boxes.shown, QStringList{"Password does not match."});
    // The record is worth checking only if the dialog was accepted.
    ASSERT_TRUE(accepted);
    EXPECT_EQ(user.Name, "joe");
    EXPECT_EQ(user.Password, "secret'1");
    for (const QString& message : boxes.shown)
        EXPECT_FALSE(message.contains("secret"));
}

TEST(UserDialog, TheBoxesAreEmptiedWhenTheDialogCloses)
{
    TdlgUser dialog(TUserRec{});
    dialog.edName->setText("joe");
    dialog.edPassword->setText("pw");
    dialog.edConfirm->setText("pw");
    // click() does nothing on a disabled button, so all three boxes have to be filled before it.
    dialog.btnOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The password has to be taken over before the boxes are emptied, or the caller would get an
    // empty one.
    EXPECT_EQ(dialog.user().Password, "pw");
    EXPECT_TRUE(dialog.edPassword->text().isEmpty());
    EXPECT_TRUE(dialog.edConfirm->text().isEmpty());
}
