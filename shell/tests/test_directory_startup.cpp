/*
 * Runs the main window's start-up, FormShow, on a database set to log in through a directory, and
 * checks which login dialog appears, how often, and what remains afterwards: session, journal
 * rows, saved user name and exit code. The splash calls the fixture's preparer for each dialog;
 * the preparer takes the next password from the attempts list and queues the typing and the click.
 * An empty list closes the dialog instead. Tests therefore fill the arguments and attempts before
 * they call FormShow. The last test opens the dialog directly.
 */
#include "shell_test_support.h"

#include "core/framework/UAM012A.h"
#include "shell/UDirectoryBind.h"
#include "shell/UMainRUO.h"
#include "shell/USplash.h"

#include "db/testing/embedded_test_database.h"

#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

namespace {

using shelltest::ShellEnvironment;

// Accepts one password whatever the path and the user, so the outcome of an attempt depends on the
// typed password.
class AcceptingDirectory : public TDirectoryBind {
public:
    bool bind(const QString&, const QString&, const QString& password) override { return password == "annuaire"; }
};

// The start-up of a database whose users log in through the directory; the
// dialog is answered as a user would type, attempt after attempt.
class DirectoryStartupTest : public ::testing::Test {
protected:
    DirectoryStartupTest()
    {
        // Comes before the file's path is asked for: a path under QStandardPaths would otherwise
        // be the one of the person running the tests.
        QStandardPaths::setTestModeEnabled(true);
        // A name saved by an earlier run must not reach this one.
        QFile::remove(TFAM012A::ldapUserFile());
        qputenv("TAMRO_STARTUP_WAITS", "0");
        directoryPath = testdb::EmbeddedTestDatabase::freshCopy(testdb::DemoData::Without);
        auto directoryDatabase = testdb::EmbeddedTestDatabase::connect(directoryPath);
        db::Transaction transaction(directoryDatabase.get());
        transaction.start();
        for (const char* sql :
             {"insert into APP_LDAP (TYPE_LDAP, HOST_LDAP) values (0, 'ldap.demo.invalid')",
              "insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS, UID_CONS, GROUPS_CONS, DN_CONS) "
              "values (10, 'MARTIN', 'Claire', 'cmartin', 'Tamro', 'uid=cmartin,dc=demo')"}) {
            // Lives for one pass of the loop, so both statements are gone before the commit.
            db::Statement statement(directoryDatabase.get(), &transaction);
            statement.prepare(QString::fromLatin1(sql));
            statement.execute();
        }
        transaction.commit();
        env.data->SetParam("USE_LDAP", "OUI");
        env.data->SetParam("SLV_LDAP", directoryPath);
        env.data->SetParam("GROUP_LDAP", "Tamro");

        splash.setDirectoryBind(&directory);
        splash.setLoginPreparer([this](TFAM012A& dialog) {
            ++dialogs;
            modes << dialog.ModeLDAP;
            const QString password = attempts.isEmpty() ? QString() : attempts.takeFirst();
            // The dialog is not yet running when the preparer is called, so the answer waits for
            // its event loop. The password is copied because the local variable is gone by then;
            // the dialog as context drops the answer if the dialog dies first.
            QTimer::singleShot(0, &dialog, [&dialog, password] {
                if (password.isEmpty()) {
                    dialog.btFermer->click();
                    return;
                }
                // In directory mode the user types a name; in the ordinary dialog a user is
                // selected by number, here 2.
                if (dialog.ModeLDAP)
                    dialog.EdUser->setText("cmartin");
                else
                    dialog.selectUser(2);
                dialog.edPass->setText(password);
                dialog.Button1->click();
            });
        });
        window.setSplash(&splash);
        window.setSettingsStore(env.store.get());
        window.setProgramFolder(env.folder.path());
        // Notes the exit codes, so that a test can compare them with what it expects.
        window.setTerminator([this](int code) { endings << code; });
    }
    ~DirectoryStartupTest() override
    {
        // Removed while test mode is still on, so that the path is the same as in the constructor.
        QFile::remove(TFAM012A::ldapUserFile());
        QStandardPaths::setTestModeEnabled(false);
    }

    ShellEnvironment env;
    QString directoryPath;
    AcceptingDirectory directory;
    // Declared before the window, which holds a pointer to it, and so destroyed after it.
    TFSplash splash;
    TFMainRUO window;
    QStringList attempts;
    QList<bool> modes;
    int dialogs = 0;
    QList<int> endings;
};

TEST_F(DirectoryStartupTest, RefusedPasswordAsksAgainThenLogsInAndKeepsTheUserName)
{
    // An adviser's record the administrator linked to the directory identity
    // in the users form (a row with a password of its own is never taken
    // over by its names).
    env.execute("update GEN_CONSEILLER set UID_CONS = 'CMARTIN' where NUM_CONS = 3");
    window.setArguments({"Tamro_Core", "APPLIPATH=" + env.folder.path() + "/"});
    // One password for each expected dialog: the first is refused, the second accepted.
    attempts = {"faux", "annuaire"};
    ASSERT_TRUE(window.FormShow()) << env.recorder.lastText().toStdString();
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(modes, (QList<bool>{true, true}));
    EXPECT_EQ(env.recorder.lastText(), "Utilisateur ou mot de passe incorrect !");
    EXPECT_EQ(Session::current().userNumber, 3);
    // The record held "CMARTIN"; the login replaces it with the directory's spelling and leaves
    // the name alone.
    EXPECT_EQ(env.value("select UID_CONS || '|' || NOM_CONS from GEN_CONSEILLER where NUM_CONS = 3").toString(),
              "cmartin|MARTIN");
    QFile saved(TFAM012A::ldapUserFile());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "cmartin\n");
    // The refused attempt adds no opening row, so two dialogs leave a single one.
    EXPECT_EQ(env.count("select count(*) from APP_SESSION where TYPE_SES = 'O'"), 1);
}

TEST_F(DirectoryStartupTest, CancelledDirectoryDialogEndsWithoutAJournalRow)
{
    window.setArguments({"Tamro_Core", "APPLIPATH=" + env.folder.path() + "/"});
    // No attempt was listed, so the preparer clicks btFermer; start-up then reports false and ends
    // with code 1.
    EXPECT_FALSE(window.FormShow());
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(endings, QList<int>{1});
    EXPECT_EQ(env.count("select count(*) from APP_SESSION"), 0);
}

TEST_F(DirectoryStartupTest, NoLdapInAnyCaseGivesTheLoginDialog)
{
    // USE_LDAP still says "OUI" here: the argument overrides the database's parameter.
    window.setArguments({"Tamro_Core", "noldap", "APPLIPATH=" + env.folder.path() + "/"});
    attempts = {"mosu"};
    ASSERT_TRUE(window.FormShow()) << env.recorder.lastText().toStdString();
    EXPECT_EQ(modes, QList<bool>{false});
    EXPECT_EQ(Session::current().userNumber, 2);
}

TEST_F(DirectoryStartupTest, DirectoryDialogOffersTheLastUserName)
{
    QFile saved(TFAM012A::ldapUserFile());
    // QFile does not create missing folders, and the test location may not exist yet.
    QDir().mkpath(QFileInfo(saved).absolutePath());
    ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
    saved.write("pnouveau\n");
    saved.close();
    TFAM012A dialog;
    dialog.setSettingsStore(env.store.get());
    dialog.setServerIni(env.serverIni.get());
    // The mode is set before the dialog is shown, and it decides which fields appear: the typed
    // name replaces the user list, cbMemo is hidden and cbBase stays empty.
    dialog.SetModeLDAP();
    dialog.show();
    EXPECT_EQ(dialog.EdUser->text(), "pnouveau");
    EXPECT_TRUE(dialog.EdUser->isVisible());
    EXPECT_FALSE(dialog.JvDBLookupCombo1->isVisible());
    EXPECT_FALSE(dialog.cbMemo->isVisible());
    EXPECT_EQ(dialog.cbBase->count(), 0);
}

} // namespace
