// The first-launch wizard on a new database of the loopback server, driven
// as its user would, under the pre-login account it runs with.

#include "core/framework/Session.h"
#include "core/framework/UGlobalFunction.h"
#include "shell/UFirstLaunch.h"
#include "shell/UFirstLaunchStep.h"

#include "db/testing/committed_statement.h"
#include "db/testing/server_test_database.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/services.h"
#include "platform/db/sql_quoting.h"
#include "platform/os/ini_file.h"
#include "platform/ui/message_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Compared with the result of publicError where a test must show that a privilege was lacking, and
// not just that the statement failed.
constexpr long NoPermission = 335544352L;

// Two connections run side by side in each test: admin prepares the database and reads results as
// the administrator, while functions holds the pre-login connection the wizard works through. The
// session is process-wide, so SetUp resets its user and installation settings before filling in
// its own values.
class FirstLaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // May end SetUp here, before server exists. GoogleTest still calls TearDown after that,
        // hence the null check there.
        TAMRO_SKIP_WITHOUT_SERVER();
        server = std::make_unique<testdb::ServerTestDatabase>(testdb::DemoData::Without);
        Session& session = Session::current();
        session.clearUser();
        session.installation = InstallationSettings();
        session.installation.passwordPassPhrase = QStringLiteral("first-launch-phrase");
        session.installation.filePassPhrase = QStringLiteral("FIRSTFILES");
        session.installation.legacyPasswordKey = QStringLiteral("firstlegacy");
        session.installation.preLoginPassword = testdb::ServerTestDatabase::uniqueName(QStringLiteral("pre"));
        session.installation.serverAdminUser = server->settings().adminUser;
        session.installation.serverAdminPassword = server->settings().adminPassword;
        // A database number of its own: the wizard's account synchronisation
        // reaches every account of the number, which no other test program uses.
        databaseNumber = 900 + int(QCoreApplication::applicationPid() % 90);
        // The number falls between 900 and 989: process id 12345 gives 12345 % 90 = 15, hence 915.
        // The session and the fixture must hold the same one, because the tests and TearDown build
        // account names from the fixture's copy.
        session.databaseNumber = databaseNumber;

        admin = server->connectAdmin();
        // "create or alter" works whether or not an earlier run left the account on the server,
        // and gives it this run's password. It has to run before ConnectDataBase below, which logs
        // in with that password.
        testdb::execute(*admin,
                        QStringLiteral("create or alter user USERPUBLIC password ")
                            + db::quoteLiteral(session.installation.preLoginPassword));
        functions = std::make_unique<TGlobalFunction>();
        functions->DBBrelac->setDatabaseName(server->connectionString());
        // A failed login is fatal here, so GoogleTest skips the test body instead of driving the
        // wizard over a closed connection.
        ASSERT_TRUE(
            functions->ConnectDataBase(session.installation.preLoginUser, session.installation.preLoginPassword));
        // A plain pointer to the object owned by functions. TearDown sets it back to null before
        // the fixture destroys that object.
        GlobalFunction = functions.get();
        // The file lives in the test's own temporary folder, so each test starts on a workstation
        // that carries no first-launch mark.
        serverIni = std::make_unique<os::IniFile>(folder.filePath(QStringLiteral("Tamro_Server.ini")));
    }

    void TearDown() override
    {
        if (!server)
            return;
        GlobalFunction = nullptr;
        if (functions->DBBrelac->connected())
            functions->DBBrelac->disconnect();
        // Server accounts are not part of the test database and would outlive it, so those made
        // under this database number are dropped one by one. The prefix is compared without regard
        // to case, so an account is found however the server spells its name.
        QList<TUtilisateur> accounts;
        functions->GetRegisteredUsers(accounts);
        for (const TUtilisateur& account : accounts)
            if (account.UserName.startsWith(Session::accountPrefix(databaseNumber), Qt::CaseInsensitive))
                dropAccount(account.UserName);
        admin->disconnect();
        // The session outlives the fixture, so the number and alias are put back for whichever
        // test runs next in this process.
        Session::current().databaseNumber = 0;
        Session::current().databaseAlias.clear();
    }

    void dropAccount(const QString& name)
    {
        db::Services services;
        services.setServer(server->connectionString());
        services.setParams({QStringLiteral("user_name=") + server->settings().adminUser,
                            QStringLiteral("password=") + server->settings().adminPassword});
        services.attach();
        // A failed deletion is swallowed so that the service connection is still detached below
        // and TearDown goes on to the next account.
        try {
            services.deleteUser(name);
        } catch (const db::DatabaseError&) {}
        services.detach();
    }

    // Reads through the administrator's connection, not the wizard's. Firebird never shows
    // uncommitted rows to another connection, so a value seen here has really been committed.
    QVariant adminValue(const QString& sql, const QVariantList& params = {})
    {
        return testdb::firstValue(*admin, sql, params);
    }

    // Runs a statement as the pre-login account; the server's error code, 0 when it ran.
    long publicError(const QString& sql, const QVariantList& params = {})
    {
        // The prefix is matched with its case, so callers must write "select" in lower case for
        // their rows to be fetched.
        try {
            // A selectable procedure runs its body as its rows are fetched.
            if (sql.startsWith(QLatin1String("select")))
                testdb::firstValue(*functions->DBBrelac, sql, params);
            else
                testdb::execute(*functions->DBBrelac, sql, params);
            return 0;
        } catch (const db::DatabaseError& error) {
            // An error that carries no Firebird code becomes -1, because 0 is kept for success and
            // would hide the failure.
            return error.firebirdCode() ? error.firebirdCode() : -1;
        }
    }

    // QLineEdit::setText() does not emit editingFinished, so it is emitted by hand to run what the
    // wizard does when the user leaves a box.
    static void type(QLineEdit* edit, const QString& text)
    {
        edit->setText(text);
        emit edit->editingFinished();
    }

    // The page shown, beside the test program for a reviewer to look at.
    static void picture(TFFirstLaunch& wizard)
    {
        // Lets pending layout and paint events run first, so that the picture shows the page as it
        // stands now.
        QCoreApplication::processEvents();
        // The name depends only on the page index, so a later test that reaches the same page
        // overwrites the picture.
        const QString name = QStringLiteral("first-launch-page%1.png").arg(wizard.Pager->currentIndex());
        EXPECT_TRUE(wizard.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(name)));
    }

    // Fills every page the way a user would and stops on the last page.
    static void fillToTheEnd(TFFirstLaunch& wizard)
    {
        // Expects a wizard that is shown and still on its welcome page. The page index is not
        // checked on the way: if a page refused to move on, the callers' checks on the outcome
        // would fail.
        picture(wizard);
        wizard.btNext->click();
        // The apostrophe is useful: the completion test reads this name back from both the
        // database and the ini file, so it must survive both.
        type(wizard.edRaison, QStringLiteral("Chambre d'agriculture du Lot"));
        type(wizard.edADRESSE_ENT, QStringLiteral("430 avenue Jean Jaurès"));
        type(wizard.edCODE_POSTAL_ENT, QStringLiteral("46000"));
        type(wizard.edCOMMUNE_ENT, QStringLiteral("CAHORS"));
        picture(wizard);
        wizard.btNext->click();
        type(wizard.edNom, QStringLiteral("DURAND"));
        // Typed in lower case on purpose: the completion test expects "Marc" in the stored row.
        type(wizard.edPnom, QStringLiteral("marc"));
        type(wizard.edPass1, QStringLiteral("s3cret"));
        type(wizard.edPass2, QStringLiteral("s3cret"));
        type(wizard.edMAIL_CONS, QStringLiteral("marc.durand@example.org"));
        picture(wizard);
        wizard.btNext->click();
        picture(wizard);
    }

    // Members are destroyed in reverse order of declaration, so the server database declared first
    // goes last, after the connections that use it.
    std::unique_ptr<testdb::ServerTestDatabase> server;
    std::unique_ptr<db::Database> admin;
    std::unique_ptr<TGlobalFunction> functions;
    std::unique_ptr<os::IniFile> serverIni;
    QTemporaryDir folder;
    // Stands in for the user at the message boxes: a test puts the replies in answers and
    // inputAnswers beforehand, then reads what was displayed from shown, prompts and lastText().
    ui::MessageRecorder recorder;
    int databaseNumber = 0;
};

TEST_F(FirstLaunchTest, EachPageChecksItsFieldsBeforeMovingOnAndNothingIsWritten)
{
    // Built directly and not through TFirstLaunchStep::run, so the test can step back and forth
    // between the pages and look at the buttons after each move.
    TFFirstLaunch wizard(*functions, *serverIni, databaseNumber);
    wizard.FModeWizard = true;
    wizard.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(wizard.Pager->currentIndex(), TFFirstLaunch::PageWelcome);
    EXPECT_FALSE(wizard.btPrev->isEnabled());
    EXPECT_FALSE(wizard.btFinish->isEnabled());

    // Enter anywhere acts as "&Suivant".
    QTest::keyClick(&wizard, Qt::Key_Return);
    EXPECT_EQ(wizard.Pager->currentIndex(), TFFirstLaunch::PageCompany);
    wizard.btNext->click();
    // The company box is still empty, so the page warns and stays where it is.
    EXPECT_EQ(recorder.lastText(), TFFirstLaunch::CompanyMissingText);
    EXPECT_EQ(wizard.Pager->currentIndex(), TFFirstLaunch::PageCompany);

    wizard.edRaison->setText(QStringLiteral("Ferme du Causse"));
    // This time Enter goes to the text box and not to the window, which shows that the key also
    // works while a field has the focus.
    QTest::keyClick(wizard.edRaison, Qt::Key_Return);
    // Fatal, because the cases below make sense only on the supervisor page.
    ASSERT_EQ(wizard.Pager->currentIndex(), TFFirstLaunch::PageSupervisor);

    struct Case {
        const char* name;
        const char* firstName;
        const char* pass1;
        const char* pass2;
        QString warning;
    };
    // The last two columns show which password warning wins. Two empty boxes give the "missing"
    // text, but an empty first box with "b" in the second gives the "mismatch" text: the password
    // counts as missing only when both are empty.
    const Case cases[] = {
        {"", "Marc", "a", "a", TFFirstLaunch::NamesMissingText},
        {"DURAND", "", "a", "a", TFFirstLaunch::NamesMissingText},
        {"DURAND", "Marc", "", "", TFFirstLaunch::PasswordMissingText},
        {"DURAND", "Marc", "a", "b", TFFirstLaunch::PasswordMismatchText},
        {"DURAND", "Marc", "", "b", TFFirstLaunch::PasswordMismatchText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1/%2/%3/%4").arg(c.name, c.firstName, c.pass1, c.pass2).toStdString());
        // Emptied for each case, so a size of 1 proves that this click raised exactly one message.
        recorder.shown.clear();
        wizard.edNom->setText(QString::fromUtf8(c.name));
        wizard.edPnom->setText(QString::fromUtf8(c.firstName));
        wizard.edPass1->setText(QString::fromUtf8(c.pass1));
        wizard.edPass2->setText(QString::fromUtf8(c.pass2));
        wizard.btNext->click();
        ASSERT_EQ(recorder.shown.size(), 1);
        EXPECT_EQ(recorder.shown.first().text, c.warning);
        EXPECT_EQ(wizard.Pager->currentIndex(), TFFirstLaunch::PageSupervisor);
    }

    // The name is typed in upper case; a first name gets its a-z first letter in upper case.
    wizard.edNom->clear();
    // Sent key by key, because the upper-casing is checked on typed input; the cases above filled
    // the box with setText().
    QTest::keyClicks(wizard.edNom, QStringLiteral("durand"));
    EXPECT_EQ(wizard.edNom->text(), QStringLiteral("DURAND"));
    type(wizard.edPnom, QStringLiteral("élise"));
    EXPECT_EQ(wizard.edPnom->text(), QStringLiteral("élise"));
    type(wizard.edPnom, QStringLiteral("marc"));
    EXPECT_EQ(wizard.edPnom->text(), QStringLiteral("Marc"));

    wizard.edPass1->setText(QStringLiteral("x"));
    wizard.edPass2->setText(QStringLiteral("x"));
    wizard.btNext->click();
    EXPECT_EQ(wizard.Pager->currentIndex(), TFFirstLaunch::PageEnd);
    EXPECT_FALSE(wizard.btNext->isEnabled());
    EXPECT_TRUE(wizard.btFinish->isEnabled());
    // Going back must disable "Terminer" again, so that it can be used on the last page alone.
    wizard.btPrev->click();
    EXPECT_EQ(wizard.Pager->currentIndex(), TFFirstLaunch::PageSupervisor);
    EXPECT_FALSE(wizard.btFinish->isEnabled());

    // "Annuler": No stays, Yes leaves and says the application is to end.
    recorder.answers = {ui::MessageAnswer::No};
    wizard.btCancel->click();
    EXPECT_EQ(recorder.lastText(), TFFirstLaunch::LeaveQuestionText);
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_FALSE(wizard.abandoned());
    recorder.answers = {ui::MessageAnswer::Yes};
    // Leaves by closing the window instead of "Annuler": a Yes must lead to the same abandoned
    // state by either way.
    wizard.close();
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_TRUE(wizard.abandoned());

    EXPECT_EQ(adminValue(QStringLiteral("select count(*) from GEN_CONSEILLER")).toInt(), 0);
    // A null column reads as an empty string, so this holds as long as no company name has been
    // stored.
    EXPECT_EQ(adminValue(QStringLiteral("select NOM_ENT from APP_ENTREPRISE")).toString(), QString());
}

TEST_F(FirstLaunchTest, AnAbandonedWizardEndsTheApplicationWithoutMarkingTheWorkstation)
{
    recorder.answers = {ui::MessageAnswer::Yes};
    // The last argument takes the place of the modal dialog: run() hands over the wizard, the
    // callback plays the user and returns the dialog's result code, and run() turns that into an
    // outcome.
    const auto outcome =
        TFirstLaunchStep::run(*functions, *serverIni, databaseNumber, nullptr, [](TFFirstLaunch& wizard) {
            wizard.show();
            wizard.btCancel->click();
            return wizard.result();
        });
    EXPECT_EQ(outcome, TFirstLaunchStep::Outcome::EndApplication);
    // With false as the default, an absent key and a false one both count as unmarked, so the
    // wizard would be offered again at the next start.
    EXPECT_FALSE(serverIni->readBool(QStringLiteral("SERVER"), QStringLiteral("AL%1").arg(databaseNumber), false));
}

TEST_F(FirstLaunchTest, ARefusedServerAccountStillCompletesTheWizardAndSaysWhy)
{
    // Everything is written in one transaction before the server accounts are
    // made: a refusal there cannot leave the wizard open on a database whose
    // second "Terminer" is refused for ever.
    Session::current().installation.serverAdminPassword = QStringLiteral("not-the-administrator-password");
    // Answers the closing question about updates, which still comes after the warning.
    recorder.answers = {ui::MessageAnswer::No};
    const auto outcome =
        TFirstLaunchStep::run(*functions, *serverIni, databaseNumber, nullptr, [this](TFFirstLaunch& wizard) {
            wizard.show();
            fillToTheEnd(wizard);
            // Called directly and not through click(), so that an exception would reach
            // EXPECT_NO_THROW without crossing Qt's signal delivery, which does not support
            // exceptions.
            EXPECT_NO_THROW(wizard.btFinishClick());
            return wizard.result();
        });
    // Put back before the first ASSERT, which would leave the test at once, so that TearDown finds
    // the right password in any case.
    Session::current().installation.serverAdminPassword = server->settings().adminPassword;
    ASSERT_EQ(outcome, TFirstLaunchStep::Outcome::Continue);
    ASSERT_GE(recorder.shown.size(), 2);
    // The last message is the closing question, so the warning is the one before it: with two
    // messages shown, index 0.
    const ui::MessageRecorder::Shown warning = recorder.shown.at(recorder.shown.size() - 2);
    EXPECT_EQ(warning.kind, ui::MessageKind::Warning);
    EXPECT_TRUE(warning.text.startsWith(TFFirstLaunch::AccountNotMadeText)) << warning.text.toStdString();
    // Longer than the fixed text, so a reason must follow it.
    EXPECT_GT(warning.text.size(), TFFirstLaunch::AccountNotMadeText.size());
    // The refusal of the server account did not undo the user's row, and the workstation is marked
    // below as after a normal completion.
    EXPECT_EQ(adminValue(QStringLiteral("select count(*) from GEN_CONSEILLER")).toInt(), 1);
    EXPECT_TRUE(serverIni->readBool(QStringLiteral("SERVER"), QStringLiteral("AL%1").arg(databaseNumber), false));
}

TEST_F(FirstLaunchTest, WithoutTheAdministratorsFileTheWizardAsksForHisPasswordToMakeTheAccount)
{
    // An empty password plays the part of the absent file; the reply queued on the next line is
    // what the wizard gets when it asks.
    Session::current().installation.serverAdminPassword.clear();
    recorder.inputAnswers = {server->settings().adminPassword};
    recorder.answers = {ui::MessageAnswer::No};
    const auto outcome =
        TFirstLaunchStep::run(*functions, *serverIni, databaseNumber, nullptr, [this](TFFirstLaunch& wizard) {
            wizard.show();
            fillToTheEnd(wizard);
            EXPECT_NO_THROW(wizard.btFinishClick());
            return wizard.result();
        });
    ASSERT_EQ(outcome, TFirstLaunchStep::Outcome::Continue);
    // Asked once only: the first reply is the right password and must be enough.
    ASSERT_EQ(recorder.prompts.size(), 1);
    EXPECT_EQ(recorder.prompts.first(),
              TGlobalFunction::administratorPasswordPrompt(Session::current().installation.serverAdminUser));
    const int user = adminValue(QStringLiteral("select NUM_CONS from GEN_CONSEILLER")).toInt();
    // Logging in is the proof that the account exists with the password typed in the wizard. Its
    // name is the database prefix followed by the user's number.
    EXPECT_NO_THROW(
        server->connect(Session::accountPrefix(databaseNumber) + QString::number(user), QStringLiteral("s3cret"), {}));
}

// The boxes take what the stored form of the password holds once enciphered,
// as the user record's do: typing more stops at 21 and "Terminer" goes through.
TEST_F(FirstLaunchTest, ThePasswordBoxesTakeWhatTheStoredFormHoldsAndSayWhy)
{
    EXPECT_EQ(TGlobalFunction::longestClearPassword(TFFirstLaunch::StoredPasswordWidth), 21);
    const QString typed = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123"); // 30 characters
    // Of the 30 characters typed, the first 21 remain: "a" to "u".
    const QString kept = typed.left(21);
    recorder.answers = {ui::MessageAnswer::No};
    const auto outcome =
        TFirstLaunchStep::run(*functions, *serverIni, databaseNumber, nullptr, [&](TFFirstLaunch& wizard) {
            wizard.show();
            fillToTheEnd(wizard);
            // fillToTheEnd has already filled both boxes and moved on to the last page, so they
            // are emptied and retyped here, just before "Terminer" reads them.
            for (QLineEdit* box : {wizard.edPass1, wizard.edPass2}) {
                EXPECT_EQ(box->maxLength(), 21);
                EXPECT_EQ(box->toolTip(), TFFirstLaunch::passwordLengthText());
                box->selectAll();
                box->del();
                // QLineEdit cuts text set by setText() at maxLength, so the excess is dropped as
                // it would be at the keyboard.
                type(box, typed);
                EXPECT_EQ(box->text(), kept);
            }
            wizard.btFinish->click();
            return wizard.result();
        });
    ASSERT_EQ(outcome, TFirstLaunchStep::Outcome::Continue) << recorder.lastText().toStdString();
    EXPECT_TRUE(TFFirstLaunch::passwordLengthText().startsWith(QStringLiteral("21 caractères au plus")));
    // Equality with the enciphered 21 characters shows that the column kept the whole stored form.
    // The comparison relies on EncodedPass giving the same result each time for the same password.
    EXPECT_EQ(adminValue(QStringLiteral("select PASS_CONS from GEN_CONSEILLER")).toString(),
              QString::fromLatin1(functions->EncodedPass(kept)));
}

TEST_F(FirstLaunchTest, CompletionMakesTheSupervisorAndThenClosesTheWayBehindIt)
{
    recorder.answers = {ui::MessageAnswer::No}; // the closing question: no automatic updates
    const auto outcome =
        TFirstLaunchStep::run(*functions, *serverIni, databaseNumber, nullptr, [this](TFFirstLaunch& wizard) {
            wizard.show();
            fillToTheEnd(wizard);
            // Every page is filled by now, yet no user exists: the writing waits for "Terminer".
            EXPECT_EQ(adminValue(QStringLiteral("select count(*) from GEN_CONSEILLER")).toInt(), 0);
            wizard.btFinish->click();
            return wizard.result();
        });
    ASSERT_EQ(outcome, TFirstLaunchStep::Outcome::Continue);
    const QString section = QStringLiteral("SERVER");
    EXPECT_TRUE(serverIni->readBool(section, QStringLiteral("AL%1").arg(databaseNumber), false));
    // The company name typed in the wizard also becomes the display name of the database on this
    // workstation.
    EXPECT_EQ(serverIni->readString(section, QStringLiteral("AliasPerso%1").arg(databaseNumber), {}),
              QStringLiteral("Chambre d'agriculture du Lot"));
    EXPECT_EQ(recorder.lastText(), QString::fromUtf8(TFirstLaunchStep::UpdatesQuestionText));
    // The No given to the closing question is stored as "NON"; the end of the test reads it again
    // to show that it cannot be changed from outside.
    EXPECT_EQ(
        adminValue(QStringLiteral("select VALUE_PARAM from APP_PARAM where ID_PARAM = 'OPT_MAJ_AUTO'")).toString(),
        QStringLiteral("NON"));
    EXPECT_EQ(adminValue(QStringLiteral("select NOM_ENT || '|' || COMMUNE_ENT from APP_ENTREPRISE")).toString(),
              QStringLiteral("Chambre d'agriculture du Lot|CAHORS"));

    // Number 1, the supervisor's, is never listed at the login: the new user takes the next one.
    const int user = adminValue(QStringLiteral("select NUM_CONS from GEN_CONSEILLER")).toInt();
    EXPECT_EQ(user, 2);
    const QString nickname = Session::accountPrefix(databaseNumber) + QString::number(user);
    // The columns are joined so that one read checks the whole row. In Firebird a null operand
    // makes the entire concatenation null, so a column left unset fails the comparison too. "111"
    // is the three display options side by side, and %1 is the nickname.
    EXPECT_EQ(adminValue(
                  QStringLiteral("select NOM_CONS || '|' || PNOM_CONS || '|' || NICKNAME_CONS || '|' || "
                                 "VISU_LOGGIN_CONS || VISU_PLAN_CONS || OPT_PLANNING_VUE_CONS || '|' || "
                                 "cast(HEURE_DAY_CONS as integer) || '/' || cast(HEURE_WEEK_CONS as integer) || '/' || "
                                 "cast(HEURE_MONTH_CONS as integer) || '/' || cast(HEURE_YEAR_CONS as integer) || '|' "
                                 "|| OPT_STYLE_CONS || '|' || ENCODED_CONS "
                                 "from GEN_CONSEILLER"))
                  .toString(),
              QStringLiteral("DURAND|Marc|%1|111|8/35/151/1820|14|2").arg(nickname));
    EXPECT_EQ(adminValue(QStringLiteral("select PASS_CONS from GEN_CONSEILLER")).toString(),
              QString::fromLatin1(functions->EncodedPass(QStringLiteral("s3cret"))));
    // The new user must be linked to group 1, and only once.
    EXPECT_EQ(adminValue(QStringLiteral("select count(*) from LIA_CONS_GRP where NUM_CONS_LIA = ? and NUM_GRP_LIA = 1"),
                         {user})
                  .toInt(),
              1);
    // His own server account, with the password he chose.
    EXPECT_NO_THROW(server->connect(nickname, QStringLiteral("s3cret"), QString()));

    // From now on the pre-login account can write nothing of it.
    const QVariantList again{QStringLiteral("Autre"),
                             {},
                             {},
                             {},
                             {},
                             {},
                             {},
                             {},
                             {},
                             QStringLiteral("PIRATE"),
                             QStringLiteral("Pierre"),
                             QStringLiteral("x"),
                             {},
                             {},
                             databaseNumber};
    // Any error will do here, since the procedure itself may refuse. The direct writes that follow
    // must fail for want of a privilege.
    EXPECT_NE(publicError(QStringLiteral("select O_NUM_CONS from P_APP_FIRST_LAUNCH(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                         "?, ?, ?, ?)"),
                          again),
              0);
    EXPECT_EQ(publicError(QStringLiteral("insert into LIA_CONS_GRP (NUM_CONS_LIA, NUM_GRP_LIA) values (?, 2)"), {user}),
              NoPermission);
    EXPECT_EQ(publicError(QStringLiteral("update APP_ENTREPRISE set NOM_ENT = 'x'")), NoPermission);
    // The user's number is the right one and only the second argument is wrong, so knowing a
    // number is not enough to change the update setting.
    EXPECT_NE(publicError(QStringLiteral("execute procedure P_APP_FIRST_LAUNCH_UPDATES(?, 'wrong', 'OUI')"), {user}),
              0);
    // Reads the data back as the administrator: the refused calls left neither a second user nor
    // "OUI" behind.
    EXPECT_EQ(adminValue(QStringLiteral("select count(*) from GEN_CONSEILLER")).toInt(), 1);
    EXPECT_EQ(
        adminValue(QStringLiteral("select VALUE_PARAM from APP_PARAM where ID_PARAM = 'OPT_MAJ_AUTO'")).toString(),
        QStringLiteral("NON"));

    // Another workstation starting on this database gets no wizard.
    QTemporaryDir other;
    os::IniFile otherIni(other.filePath(QStringLiteral("Tamro_Server.ini")));
    bool shown = false;
    // The callback must not run at all. If it did, it would set the flag and return Rejected, as
    // an abandoned wizard does.
    EXPECT_EQ(TFirstLaunchStep::run(*functions, otherIni, databaseNumber, nullptr,
                                    [&shown](TFFirstLaunch&) {
                                        shown = true;
                                        return int(QDialog::Rejected);
                                    }),
              TFirstLaunchStep::Outcome::Continue);
    EXPECT_FALSE(shown);
    // The step marks this workstation as well, although no wizard was shown on it.
    EXPECT_TRUE(otherIni.readBool(QStringLiteral("SERVER"), QStringLiteral("AL%1").arg(databaseNumber), false));
}

TEST_F(FirstLaunchTest, TheFirstLaunchHappensOncePerDatabaseWhateverTheUsersLeftBehind)
{
    // Calls the stored procedure without the wizard, to test the rule the database keeps by
    // itself. Of the fifteen arguments five are bound: company, surname, first name, stored
    // password and database number.
    const QString firstLaunch = QStringLiteral(
        "select O_NUM_CONS from P_APP_FIRST_LAUNCH(?, null, null, null, null, null, null, null, null, ?, ?, ?, null, "
        "null, ?)");
    const QString open = QStringLiteral("select O_OPEN from P_APP_FIRST_LAUNCH_OPEN");
    // The cases run in order on one database and each builds on the state left by the one before,
    // so they cannot be reordered.
    const struct {
        const char* what;
        const char* before; // run as the administrator before the call
        bool accepted;
    } cases[] = {
        {"on the new database", nullptr, true},
        {"a second time", nullptr, false},
        {"after the users' passwords are cleared", "update GEN_CONSEILLER set PASS_CONS = null", false},
        {"after every user is deleted", "delete from GEN_CONSEILLER", false},
    };
    int call = 0;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        if (testCase.before)
            testdb::execute(*admin, QLatin1String(testCase.before));
        EXPECT_EQ(testdb::firstValue(*functions->DBBrelac, open).toInt(), testCase.accepted ? 1 : 0);
        // A new surname for each call, SUPERVISEUR1 to SUPERVISEUR4, so that the count below tells
        // whether this very call wrote its user.
        const QString surname = QStringLiteral("SUPERVISEUR%1").arg(++call);
        const long error = publicError(firstLaunch,
                                       {QStringLiteral("Organisation"), surname, QStringLiteral("Marc"),
                                        QStringLiteral("stored"), databaseNumber});
        EXPECT_EQ(error == 0, testCase.accepted) << error;
        EXPECT_EQ(
            adminValue(QStringLiteral("select count(*) from GEN_CONSEILLER where NOM_CONS = ?"), {surname}).toInt(),
            testCase.accepted ? 1 : 0);
        // Closed after each call, whether it was accepted or refused.
        EXPECT_EQ(testdb::firstValue(*functions->DBBrelac, open).toInt(), 0);
    }
    // This row is still there after every user has been deleted, which is why the last call is
    // refused.
    EXPECT_EQ(adminValue(QStringLiteral("select count(*) from APP_FIRST_LAUNCH")).toInt(), 1);
    // The supervisor's group link went with the deleted user, and the refused call made no new
    // one.
    EXPECT_EQ(adminValue(QStringLiteral("select count(*) from LIA_CONS_GRP where NUM_GRP_LIA = 1")).toInt(), 0);
}

} // namespace
