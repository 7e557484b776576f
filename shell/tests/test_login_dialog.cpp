/*
 * Drives the login dialog through logins on a test database and checks what each leaves behind:
 * the session's user, the rows of APP_SESSION and the remembered user and password. A test first
 * prepares the settings store and the server ini, then has makeDialog hand both to a new dialog,
 * shows it and acts as the user would. Message texts and answers go through env's recorder, and
 * launcher starts are caught in a list, so the tests neither wait for a person nor start a
 * program.
 */
#include "shell_test_support.h"

#include "core/framework/UAM012A.h"
#include "core/framework/USessionJournal.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

using shelltest::ShellEnvironment;

class LoginDialogTest : public ::testing::Test {
protected:
    // The dialog gets plain pointers to stores that env owns, so it must not outlive the fixture;
    // a dialog held in a test body is gone by then.
    std::unique_ptr<TFAM012A> makeDialog(const QStringList& arguments = {"Tamro_Core"})
    {
        auto dialog = std::make_unique<TFAM012A>();
        dialog->setArguments(arguments);
        dialog->setSettingsStore(env.store.get());
        dialog->setServerIni(env.serverIni.get());
        // Program and arguments are kept as one text, the application folder followed by "Tamro
        // /restart" for instance, and the answer true stands for a launcher that started.
        dialog->setLauncherStarter([this](const QString& program, const QStringList& arguments) {
            started << program + ' ' + arguments.join(' ');
            return true;
        });
        return dialog;
    }
    // Events are processed once so that work queued while the dialog is being shown is done before
    // a test reads its state.
    void showAndSettle(TFAM012A& dialog)
    {
        dialog.show();
        QCoreApplication::processEvents();
    }
    int rows(const QString& type, int user)
    {
        return env.count("select count(*) from APP_SESSION where TYPE_SES = ? and NUM_CONS_SES = ?", {type, user});
    }
    ShellEnvironment env;
    QStringList started;
};

TEST_F(LoginDialogTest, ListsTheUsersWhoMayLogInButNotTheSupervisor)
{
    auto dialog = makeDialog();
    showAndSettle(*dialog);
    ASSERT_EQ(dialog->users().size(), 4);
    EXPECT_EQ(dialog->JvDBLookupCombo1->itemText(0), "GUILLOU Anne");
    EXPECT_EQ(dialog->JvDBLookupCombo1->findData(1), -1);
    EXPECT_EQ(dialog->cbBase->count(), 1);
    EXPECT_EQ(dialog->cbBase->currentText(), "Démonstration");
}

TEST_F(LoginDialogTest, WithAUserChosenTypingGoesToThePassword)
{
    auto dialog = makeDialog();
    showAndSettle(*dialog);
    ASSERT_GE(dialog->selectedUser(), 2);
    // focusWidget tells which child has or would take the focus, so the check does not depend on
    // the desktop activating the test window.
    EXPECT_EQ(dialog->focusWidget(), dialog->edPass);

    env.execute("update GEN_CONSEILLER set VISU_LOGGIN_CONS = 0");
    auto empty = makeDialog();
    showAndSettle(*empty);
    EXPECT_NE(empty->focusWidget(), empty->edPass); // nobody to type a password for
}

TEST_F(LoginDialogTest, DemonstrationHintFollowsTheDemoKey)
{
    // The last entry stands for a missing key: the key is deleted instead of written, and the hint
    // must stay hidden as it does for "0".
    for (const auto& [value, visible] : {std::pair<QString, bool>{"1", true}, {"0", false}, {"", false}}) {
        if (value.isEmpty())
            env.serverIni->deleteKey("SERVER", "Demo0");
        else
            env.serverIni->writeString("SERVER", "Demo0", value);
        auto dialog = makeDialog();
        showAndSettle(*dialog);
        EXPECT_EQ(dialog->lbDemo->isVisible(), visible) << value.toStdString();
    }
}

TEST_F(LoginDialogTest, WrongPasswordWritesAnERowAndKeepsTheDialog)
{
    auto dialog = makeDialog();
    showAndSettle(*dialog);
    ASSERT_TRUE(dialog->selectUser(2));
    dialog->edPass->setText("wrong");
    QTest::mouseClick(dialog->Button1, Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(env.recorder.lastText(), TFAM012A::WrongPasswordText);
    EXPECT_EQ(rows("E", 2), 1);
    EXPECT_EQ(env.count("select count(*) from APP_SESSION where LIBELLE_SES = 'Echec mot de passe'"), 1);
    EXPECT_EQ(dialog->edPass->text(), "wrong");
    // Zero is also the value of QDialog::Rejected, so this alone would not show that the dialog is
    // still open; the visibility check above does.
    EXPECT_EQ(dialog->result(), 0);

    // The second attempt runs on the same dialog, which shows that a refusal leaves it usable.
    dialog->edPass->setText(ShellEnvironment::DemoPassword);
    QTest::mouseClick(dialog->Button1, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(Session::current().userNumber, 2);
    EXPECT_EQ(Session::current().userFullName, "Claire MARTIN");
    EXPECT_EQ(Session::current().serverAccount, "TAM_0_2");
    EXPECT_EQ(Session::current().userPassword, ShellEnvironment::DemoPassword);
    EXPECT_EQ(env.functions->consOptUser(), 2);
}

// Ticked with the right password stores user 2 and the encoded password. Ticked with a wrong one
// leaves the old "3" untouched. Not ticked removes both keys, whether or not the password is
// right.
TEST_F(LoginDialogTest, RememberMeMatrix)
{
    const struct {
        bool ticked;
        QString password;
        bool written;
    } cases[] = {{true, "wrong", false}, {true, "mosu", true}, {false, "mosu", false}, {false, "wrong", false}};
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.ticked);
        SCOPED_TRACE(testCase.password.toStdString());
        // Written again in each pass, with a user other than the one selected below, so that a
        // write, a removal and no change can be told apart.
        env.store->writeString("user", "3");
        env.store->writeString("pass", "stale");
        auto dialog = makeDialog();
        showAndSettle(*dialog);
        dialog->selectUser(2);
        dialog->cbMemo->setChecked(testCase.ticked);
        dialog->edPass->setText(testCase.password);
        dialog->Button1Click();
        if (testCase.written) {
            EXPECT_EQ(env.store->readString("user"), "2");
            EXPECT_EQ(env.functions->DecodedPassText(env.store->readString("pass")), "mosu");
        } else if (testCase.ticked) {
            EXPECT_EQ(env.store->readString("user"), "3"); // a refused password writes nothing
        } else {
            EXPECT_FALSE(env.store->contains("user"));
            EXPECT_FALSE(env.store->contains("pass"));
        }
    }
}

TEST_F(LoginDialogTest, RememberedUserIsSelectedWithHisPassword)
{
    env.store->writeString("user", "4");
    env.store->writeString("pass", QString::fromLatin1(env.functions->EncodedPass(QStringLiteral("mosu"))));
    auto dialog = makeDialog();
    showAndSettle(*dialog);
    EXPECT_EQ(dialog->selectedUser(), 4);
    EXPECT_EQ(dialog->edPass->text(), "mosu");
    EXPECT_TRUE(dialog->cbMemo->isChecked());
}

// Sets up two open sessions of user 2, one already closed and one of another user. Only the first
// two may be killed, and only by a login that succeeds.
TEST_F(LoginDialogTest, SuccessfulLoginTakesOverTheUsersOpenSessions)
{
    TSessionJournal journal(env.functions->DBBrelac);
    // Each connection row needs the token of a checked login, as each program's start-up has.
    const auto token = [this](int user) {
        return env
            .value("select O_TOKEN from P_APP_LOGIN_CHECK(?, ?)",
                   {user, QString::fromLatin1(env.functions->EncodedPass(ShellEnvironment::DemoPassword))})
            .toString();
    };
    const qint64 first = journal.writeConnection(2, "Claire MARTIN", token(2));
    const qint64 second = journal.writeConnection(2, "Claire MARTIN", token(2));
    // Kept in a variable because the disconnection is written with the token of its own
    // connection.
    const QString closedToken = token(2);
    const qint64 closed = journal.writeConnection(2, "Claire MARTIN", closedToken);
    journal.writeDisconnection(2, "Claire MARTIN", closed, closedToken);
    const qint64 other = journal.writeConnection(3, "Yann LE BRETON", token(3));

    auto dialog = makeDialog();
    showAndSettle(*dialog);
    dialog->selectUser(2);
    dialog->edPass->setText("wrong");
    dialog->Button1Click();
    EXPECT_EQ(journal.openSessions(2).size(), 2); // a failed login kills nothing

    dialog->edPass->setText("mosu");
    dialog->Button1Click();
    EXPECT_TRUE(journal.openSessions(2).isEmpty());
    EXPECT_TRUE(journal.isKilled(first));
    EXPECT_TRUE(journal.isKilled(second));
    EXPECT_FALSE(journal.isKilled(closed));
    EXPECT_FALSE(journal.isKilled(other));
    // Each forced end is a row of type F under user -1 whose FIN_SES holds the number of the
    // session it ended, so two killed sessions give two rows.
    EXPECT_EQ(env.count("select count(*) from APP_SESSION where TYPE_SES = 'F' and NUM_CONS_SES = -1 "
                        "and NOM_CONS_SES = 'System' and ID_LOG_SES = 'RUO' and LIBELLE_SES = 'Deconnexion forcée' "
                        "and FIN_SES in (?, ?)",
                        {first, second}),
              2);
    EXPECT_EQ(journal.openSessions(3).size(), 1);
}

TEST_F(LoginDialogTest, AutomaticLoginOfTheOutsideAccount)
{
    env.setOutsideAccount(3, "ylebreton", "outside-secret");
    auto dialog = makeDialog({"Tamro_Core", "LOGIN", "ylebreton", "outside-secret", "APPLIPATH=/a/"});
    dialog->setClickDelay(0);
    // A way out for a failing run: exec would block for good if the automatic click never came.
    // The rejection then makes the check below fail. With the dialog as context, the timer does
    // nothing once the dialog is gone.
    QTimer::singleShot(5000, dialog.get(), [&] { dialog->reject(); });
    const int result = dialog->exec();
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(Session::current().userNumber, 3);
}

TEST_F(LoginDialogTest, AutomaticLoginWithUnknownCredentialsWaits)
{
    env.setOutsideAccount(3, "ylebreton", "outside-secret");
    // Only the last credential differs from the account, so an automatic login is asked for but
    // matches nobody: the click timer is not started and the dialog stays open.
    auto dialog = makeDialog({"Tamro_Core", "LOGIN", "ylebreton", "other", "APPLIPATH=/a/"});
    dialog->setClickDelay(0);
    showAndSettle(*dialog);
    EXPECT_FALSE(dialog->tmClick->isActive());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(LoginDialogTest, ChoosingAnotherDatabaseRestartsThroughTheLauncher)
{
    env.serverIni->writeString("SERVER", "Pathperso2", "/elsewhere/OTHER.FDB");
    env.serverIni->writeString("SERVER", "Aliasperso2", "Autre base");
    for (const bool confirmed : {false, true}) {
        started.clear();
        env.recorder.answers = {confirmed ? ui::MessageAnswer::Yes : ui::MessageAnswer::No};
        auto dialog = makeDialog();
        showAndSettle(*dialog);
        ASSERT_EQ(dialog->cbBase->count(), 2);
        dialog->cbBase->setCurrentIndex(1);
        dialog->cbBaseCloseUp();
        EXPECT_EQ(env.recorder.lastText(),
                  "Êtes vous sûr de vouloir vous connecter à la base Autre base ?\r\n"
                  "Si vous confirmer, l'application sera relancée.");
        if (confirmed) {
            // The stored value is the number ending Pathperso2, not the position 1 the entry has
            // in the list.
            EXPECT_EQ(env.store->readString("DB"), "2");
            EXPECT_EQ(started, QStringList{Session::current().applicationFolder + "Tamro /restart"});
            EXPECT_EQ(dialog->result(), QDialog::Rejected);
        } else {
            EXPECT_TRUE(started.isEmpty());
            EXPECT_TRUE(dialog->isVisible());
            // A refusal puts the list back on the database in use, so the box does not go on
            // showing one the program is not connected to.
            EXPECT_EQ(dialog->cbBase->currentData().toInt(), 0);
        }
    }
}

TEST_F(LoginDialogTest, ChoosingTheDatabaseInUseDoesNothing)
{
    auto dialog = makeDialog();
    showAndSettle(*dialog);
    // Compared with the count before the call, so messages shown while the dialog opened do not
    // matter.
    const int shownBefore = env.recorder.shown.size();
    dialog->cbBaseCloseUp();
    EXPECT_EQ(env.recorder.shown.size(), shownBefore);
    EXPECT_TRUE(started.isEmpty());
}

} // namespace
