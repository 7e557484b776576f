// The pre-login account on the loopback server: its password is in the
// installation file every workstation reads, so it may read what the login
// dialog shows and write only through the login's procedures.

#include "framework_test_support.h"

#include "core/framework/UAM012A.h"
#include "core/framework/USessionJournal.h"

#include "db/testing/committed_statement.h"
#include "db/testing/server_test_database.h"

#include "platform/crypto/password_cipher.h"
#include "platform/crypto/vigenere_coder.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/sql_quoting.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/os/ini_file.h"
#include "platform/os/qt_settings_store.h"
#include "platform/ui/message_service.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr long NoPermission = 335544352L;

class PreLoginAccountTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TAMRO_SKIP_WITHOUT_SERVER();
        server = std::make_unique<testdb::ServerTestDatabase>(testdb::DemoData::With);
        frameworktest::useTestInstallation();
        InstallationSettings& installation = Session::current().installation;
        installation.preLoginPassword = testdb::ServerTestDatabase::uniqueName(QStringLiteral("pre"));
        admin = server->connectAdmin();
        // The account is the server's, not one database's: other test programs
        // keep it too, so it is made or given this installation's password.
        run(QStringLiteral("create or alter user USERPUBLIC password ")
            + db::quoteLiteral(installation.preLoginPassword));
        // The server's accounts are not kept in step here: a refused
        // administrator makes every synchronisation fail, which the login
        // must survive.
        installation.serverAdminUser = server->settings().adminUser;
        installation.serverAdminPassword = QStringLiteral("not-the-administrator-password");
        run(QStringLiteral("update GEN_CONSEILLER set PASS_CONS = ?, ENCODED_CONS = 2"), {stored("mosu")});

        functions = std::make_unique<TGlobalFunction>();
        functions->DBBrelac->setDatabaseName(server->connectionString());
        ASSERT_TRUE(functions->ConnectDataBase(installation.preLoginUser, installation.preLoginPassword));
        GlobalFunction = functions.get();
        serverIni = std::make_unique<os::IniFile>(folder.filePath(QStringLiteral("Tamro_Server.ini")));
        serverIni->writeString(QStringLiteral("SERVER"), QStringLiteral("Pathperso0"), server->connectionString());
        serverIni->writeString(QStringLiteral("SERVER"), QStringLiteral("Aliasperso0"), QStringLiteral("Serveur"));
        store = std::make_unique<os::QtSettingsStore>(folder.filePath(QStringLiteral("user-settings.ini")));
        Session::current().clearUser();
        Session::current().databaseNumber = 0;
    }

    void TearDown() override
    {
        GlobalFunction = nullptr;
        if (functions && functions->DBBrelac->connected())
            functions->DBBrelac->disconnect();
        functions.reset();
        if (admin)
            admin->disconnect();
        Session::current().clearUser();
    }

    // The stored form of a clear password, as the users table holds it.
    static QString stored(const char* clear)
    {
        const QByteArray phrase = Session::current().installation.passwordPassPhrase.toLatin1();
        return QString::fromLatin1(crypto::PasswordCipher(phrase).encode(QByteArray(clear)));
    }

    void run(const QString& sql, const QVariantList& params = {}) { testdb::execute(*admin, sql, params); }

    // The token of the user's checked login (password "mosu"), for journal rows written as another program would.
    QString tokenOf(int user)
    {
        return adminValue(QStringLiteral("select O_TOKEN from P_APP_LOGIN_CHECK(?, ?)"), {user, stored("mosu")})
            .toString();
    }

    QVariant adminValue(const QString& sql, const QVariantList& params = {})
    {
        return testdb::firstValue(*admin, sql, params);
    }

    // The first column of the first row, read as the pre-login account.
    QVariant publicValue(const QString& sql, const QVariantList& params = {})
    {
        return testdb::firstValue(*functions->DBBrelac, sql, params);
    }

    std::unique_ptr<TFAM012A> shownDialog()
    {
        auto dialog = std::make_unique<TFAM012A>();
        dialog->setArguments({QStringLiteral("Tamro_Core")});
        dialog->setSettingsStore(store.get());
        dialog->setServerIni(serverIni.get());
        dialog->show();
        QCoreApplication::processEvents();
        return dialog;
    }

    std::unique_ptr<testdb::ServerTestDatabase> server;
    std::unique_ptr<db::Database> admin;
    std::unique_ptr<TGlobalFunction> functions;
    QTemporaryDir folder;
    std::unique_ptr<os::IniFile> serverIni;
    std::unique_ptr<os::QtSettingsStore> store;
    ui::MessageRecorder recorder;
};

TEST_F(PreLoginAccountTest, EveryStatementOutsideTheLoginIsRefusedByTheServer)
{
    const char* const forbidden[] = {
        "insert into LIA_CONS_GRP (NUM_CONS_LIA, NUM_GRP_LIA) values (3, 1)",
        "update GEN_CONSEILLER set PASS_CONS = 'x' where NUM_CONS = 3",
        "update GEN_CONSEILLER set NICKNAME_CONS = 'SYSDBA' where NUM_CONS = 3",
        "select PASS_CONS from GEN_CONSEILLER where NUM_CONS = 2",
        "select PASS_CONS from V_GEN_CONSEILLER where NUM_CONS = 2",
        "update APP_PARAM set VALUE_PARAM = 'x'",
        "insert into APP_PARAM (ID_PARAM, VALUE_PARAM) values ('USE_LDAP', 'OUI')",
        "update APP_ENTREPRISE set NOM_ENT = 'x'",
        "insert into APP_SESSION (ID_LOG_SES, NUM_CONS_SES, TYPE_SES) values ('Tamro', 2, 'O')",
        "update APP_SESSION set KILL_SES = 1",
    };
    for (const char* sql : forbidden) {
        SCOPED_TRACE(sql);
        try {
            publicValue(QLatin1String(sql));
            ADD_FAILURE() << "the pre-login account ran it";
        } catch (const db::DatabaseError& error) {
            EXPECT_EQ(error.firebirdCode(), NoPermission) << error.what();
        }
    }
    EXPECT_EQ(adminValue(QStringLiteral("select count(*) from LIA_CONS_GRP where NUM_CONS_LIA = 3 and NUM_GRP_LIA = 1"))
                  .toInt(),
              0);
}

TEST_F(PreLoginAccountTest, ReadsWhatTheStartUpAndTheLoginDialogShow)
{
    EXPECT_EQ(publicValue(QStringLiteral("select LOG_VERSION from APP_VERSION where LOG_NOM = 'DBBRELAC'")).toString(),
              QStringLiteral("420"));
    EXPECT_EQ(publicValue(QStringLiteral("select MAINTENANCE from APP_MAINTENANCE")).toInt(), 0);
    EXPECT_EQ(publicValue(QStringLiteral("select IDENT_INSTALL_ENT from APP_ENTREPRISE")).toString(),
              QStringLiteral("DEMO"));
    EXPECT_EQ(publicValue(QStringLiteral("select count(*) from V_APP_LOGIN_USERS")).toInt(), 4);
}

TEST_F(PreLoginAccountTest, FailedAndSuccessfulLoginWriteTheJournalAndTakeOverOpenSessions)
{
    const qint64 open = TSessionJournal(admin.get()).writeConnection(2, QStringLiteral("Claire MARTIN"), tokenOf(2));
    auto dialog = shownDialog();
    ASSERT_EQ(dialog->users().size(), 4);
    ASSERT_TRUE(dialog->selectUser(2));
    dialog->edPass->setText(QStringLiteral("wrong"));
    QTest::mouseClick(dialog->Button1, Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(recorder.lastText(), TFAM012A::WrongPasswordText);
    EXPECT_EQ(adminValue(QStringLiteral("select count(*) from APP_SESSION where TYPE_SES = 'E' and NUM_CONS_SES = 2"))
                  .toInt(),
              1);
    EXPECT_EQ(adminValue(QStringLiteral("select KILL_SES from APP_SESSION where ID_SES = ?"), {open}).toInt(), 0);

    dialog->edPass->setText(QStringLiteral("mosu"));
    QTest::mouseClick(dialog->Button1, Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(Session::current().userNumber, 2);
    EXPECT_EQ(Session::current().serverAccount, QStringLiteral("TAM_0_2"));
    EXPECT_EQ(Session::current().userPassword, QStringLiteral("mosu"));
    EXPECT_EQ(adminValue(QStringLiteral("select KILL_SES from APP_SESSION where ID_SES = ?"), {open}).toInt(), 1);

    // The connection row of the start-up, still under the pre-login account.
    const qint64 session = TSessionJournal(functions->DBBrelac)
                               .writeConnection(2, QStringLiteral("Claire MARTIN"), Session::current().loginToken);
    EXPECT_GT(session, open);
    EXPECT_EQ(adminValue(QStringLiteral("select ONLINE_CONS from GEN_CONSEILLER where NUM_CONS = 2")).toInt(), 1);
}

TEST_F(PreLoginAccountTest, ProceduresWriteOnlyWhatTheirConditionAllows)
{
    const qint64 open = TSessionJournal(admin.get()).writeConnection(3, QStringLiteral("Yann LE BRETON"), tokenOf(3));
    // No takeover without the user's password, no journal row of another kind.
    EXPECT_EQ(TSessionJournal(functions->DBBrelac).takeOverOpenSessions(3, stored("wrong")), 0);
    EXPECT_EQ(adminValue(QStringLiteral("select KILL_SES from APP_SESSION where ID_SES = ?"), {open}).toInt(), 0);
    EXPECT_THROW(
        publicValue(QStringLiteral("select O_ID_SES from P_APP_SESSION_ROW('Tamro', 3, 'x', 'K', 'x', null, null)")),
        db::DatabaseError);
    EXPECT_EQ(publicValue(QStringLiteral("select O_MATCH from P_APP_LOGIN_CHECK(3, ?)"), {stored("wrong")}).toInt(), 0);
    EXPECT_TRUE(
        publicValue(QStringLiteral("select O_NICKNAME_CONS from P_APP_LOGIN_CHECK(3, ?)"), {stored("wrong")}).isNull());

    // A converted row is never converted again.
    EXPECT_EQ(publicValue(QStringLiteral("select O_CONVERTED from P_APP_CONVERT_PASSWORDS(3, 'x', null, null, null, "
                                         "null)"))
                  .toInt(),
              0);
    EXPECT_EQ(adminValue(QStringLiteral("select PASS_CONS from GEN_CONSEILLER where NUM_CONS = 3")).toString(),
              stored("mosu"));

    // The directory login's user, only while the database logs in through the directory.
    const QString directoryUser = QStringLiteral("select O_NUM_CONS from P_APP_DIRECTORY_USER('cmartin', 'MARTIN', "
                                                 "'Claire', ?)");
    EXPECT_THROW(publicValue(directoryUser, {stored("directory")}), db::DatabaseError);
    EXPECT_EQ(adminValue(QStringLiteral("select PASS_CONS from GEN_CONSEILLER where NUM_CONS = 2")).toString(),
              stored("mosu"));
    run(QStringLiteral("update or insert into APP_PARAM (ID_PARAM, VALUE_PARAM) values ('USE_LDAP', 'OUI') "
                       "matching (ID_PARAM)"));
    // Her row has a password of its own: the directory's word does not take it over.
    EXPECT_THROW(publicValue(directoryUser, {stored("directory")}), db::DatabaseError);
    EXPECT_EQ(publicValue(QStringLiteral("select O_MATCH from P_APP_LOGIN_CHECK(2, ?)"), {stored("directory")}).toInt(),
              0);
    EXPECT_TRUE(adminValue(QStringLiteral("select UID_CONS from GEN_CONSEILLER where NUM_CONS = 2")).isNull());
    EXPECT_GT(publicValue(QStringLiteral("select O_NUM_CONS from P_APP_DIRECTORY_USER('pnouveau', 'NOUVEAU', "
                                         "'Paul', ?)"),
                          {stored("directory")})
                  .toInt(),
              5);
}

TEST_F(PreLoginAccountTest, TheDirectoryLoginNeverGivesAPasswordToAPrivilegedOrTakenRow)
{
    run(QStringLiteral("update or insert into APP_PARAM (ID_PARAM, VALUE_PARAM) values ('USE_LDAP', 'OUI') "
                       "matching (ID_PARAM)"));
    // Claire (2), an administrator, Yann (3), an ordinary adviser, and Loïc
    // (5), whom the supervisors' group is given, are linked to their directory
    // identities; Anne (4) has another identity and no password; Marc (6) has
    // neither an identity nor a password.
    run(QStringLiteral("update GEN_CONSEILLER set UID_CONS = 'cmartin' where NUM_CONS = 2"));
    run(QStringLiteral("update GEN_CONSEILLER set UID_CONS = 'ylebreton' where NUM_CONS = 3"));
    run(QStringLiteral("update GEN_CONSEILLER set UID_CONS = 'aguillou', PASS_CONS = null where NUM_CONS = 4"));
    run(QStringLiteral("update GEN_CONSEILLER set UID_CONS = 'lprigent' where NUM_CONS = 5"));
    run(QStringLiteral("insert into LIA_CONS_GRP (NUM_CONS_LIA, NUM_GRP_LIA) values (5, 1)"));
    run(QStringLiteral("insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS, VISU_LOGGIN_CONS) "
                       "values (6, 'DURAND', 'Marc', 1)"));
    // Luc (7), an ordinary adviser, has a password of his own and no identity.
    run(QStringLiteral("insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS, VISU_LOGGIN_CONS, PASS_CONS, "
                       "ENCODED_CONS) values (7, 'BERNARD', 'Luc', 1, ?, 2)"),
        {stored("mosu")});
    const struct {
        const char* what;
        const char* setUp;
        const char* uid;
        const char* surname;
        const char* firstName;
        int user; // the row the call aims at; 0 for a new one
        bool accepted;
    } cases[] = {
        {"the supervisor by his names", nullptr, "x", "SUPERVISEUR", "Tamro", 1, false},
        {"the supervisor by his names, without a password",
         "update GEN_CONSEILLER set PASS_CONS = null where NUM_CONS = 1", "x", "superviseur", "tamro", 1, false},
        {"a supervisors' group member by his identity", nullptr, "lprigent", "PRIGENT", "Loïc", 5, false},
        {"an administrator by her identity", nullptr, "cmartin", "MARTIN", "Claire", 2, false},
        {"a row with another identity, by its names", nullptr, "anne", "GUILLOU", "Anne", 4, false},
        {"a row with a password of its own, by its names", nullptr, "lbernard", "BERNARD", "Luc", 7, false},
        {"an ordinary user by his identity", nullptr, "YLEBRETON", "LE BRETON", "Yann", 3, true},
        {"a row with neither identity nor password, by its names", nullptr, "mdurand", "Durand", "Marc", 6, true},
        {"a new identity", nullptr, "pnouveau", "NOUVEAU", "Paul", 0, true},
    };
    for (const auto& call : cases) {
        SCOPED_TRACE(call.what);
        if (call.setUp)
            run(QLatin1String(call.setUp));
        const QString uid = QString::fromUtf8(call.uid);
        const QVariant before = call.user
            ? adminValue(QStringLiteral("select PASS_CONS from GEN_CONSEILLER where NUM_CONS = ?"), {call.user})
            : QVariant();
        const int users = adminValue(QStringLiteral("select count(*) from GEN_CONSEILLER")).toInt();
        int number = 0;
        bool accepted = true;
        try {
            number =
                publicValue(QStringLiteral("select O_NUM_CONS from P_APP_DIRECTORY_USER(?, ?, ?, ?)"),
                            {uid, QString::fromUtf8(call.surname), QString::fromUtf8(call.firstName), stored("known")})
                    .toInt();
        } catch (const db::DatabaseError& error) {
            accepted = false;
            EXPECT_NE(error.firebirdCode(), NoPermission) << error.what();
        }
        EXPECT_EQ(accepted, call.accepted);
        if (!call.accepted) {
            EXPECT_EQ(
                adminValue(QStringLiteral("select PASS_CONS from GEN_CONSEILLER where NUM_CONS = ?"), {call.user}),
                before);
            EXPECT_EQ(adminValue(QStringLiteral("select count(*) from GEN_CONSEILLER")).toInt(), users);
            EXPECT_EQ(
                publicValue(QStringLiteral("select O_MATCH from P_APP_LOGIN_CHECK(?, ?)"), {call.user, stored("known")})
                    .toInt(),
                0);
            continue;
        }
        if (call.user)
            EXPECT_EQ(number, call.user);
        else
            EXPECT_GT(number, 7);
        EXPECT_EQ(publicValue(QStringLiteral("select O_MATCH from P_APP_LOGIN_CHECK(?, ?)"), {number, stored("known")})
                      .toInt(),
                  1);
    }
    // The new user is an ordinary one: no group, hence no right.
    EXPECT_EQ(adminValue(QStringLiteral("select count(*) from LIA_CONS_GRP L join GEN_CONSEILLER C "
                                        "on C.NUM_CONS = L.NUM_CONS_LIA where C.UID_CONS = 'pnouveau'"))
                  .toInt(),
              0);
    EXPECT_EQ(adminValue(QStringLiteral("select UID_CONS from GEN_CONSEILLER where NUM_CONS = 4")).toString(),
              QStringLiteral("aguillou"));
    // A privileged user whose application password is the directory's logs in, and nothing is written.
    run(QStringLiteral("update GEN_CONSEILLER set PASS_CONS = ? where NUM_CONS = 2"), {stored("known")});
    EXPECT_EQ(
        publicValue(QStringLiteral("select O_NUM_CONS from P_APP_DIRECTORY_USER('cmartin', 'PIRATE', 'Pierre', ?)"),
                    {stored("known")})
            .toInt(),
        2);
    EXPECT_EQ(adminValue(QStringLiteral("select NOM_CONS from GEN_CONSEILLER where NUM_CONS = 2")).toString(),
              QStringLiteral("MARTIN"));
}

TEST_F(PreLoginAccountTest, OnlyACheckedLoginWritesItsOwnConnectionRows)
{
    const QString row = QStringLiteral("select O_ID_SES from P_APP_SESSION_ROW('Tamro', ?, 'x', ?, 'x', ?, ?)");
    const auto token = [this](int user, const char* clear) {
        return publicValue(QStringLiteral("select O_TOKEN from P_APP_LOGIN_CHECK(?, ?)"), {user, stored(clear)});
    };
    const QVariant yann = token(3, "mosu");
    const QVariant refused = token(3, "wrong");
    ASSERT_FALSE(yann.toString().isEmpty());
    EXPECT_TRUE(refused.isNull());
    const QVariant claire = token(2, "mosu");
    EXPECT_NE(claire, yann);

    qint64 opened = 0;
    const auto openRow = [&opened] { return QVariant(opened); };
    const struct {
        const char* what;
        int user;
        const char* type;
        std::function<QVariant()> endOf;
        QVariant token;
        bool accepted;
    } cases[] = {
        {"a connection without a token", 3, "O", [] { return QVariant(); }, QVariant(), false},
        {"a connection with a made-up token", 3, "O", [] { return QVariant(); },
         QVariant(QStringLiteral("00000000-0000-0000-0000-000000000000")), false},
        {"a connection with another user's token", 3, "O", [] { return QVariant(); }, claire, false},
        {"a connection with the user's own token", 3, "O", [] { return QVariant(); }, yann, true},
        {"a second connection with the same token", 3, "O", [] { return QVariant(); }, yann, false},
        {"a disconnection of the session without its token", 3, "F", openRow, QVariant(), false},
        {"a disconnection of the session with another token", 2, "F", openRow, claire, false},
        {"a disconnection of another session with the token", 3, "F", [&opened] { return QVariant(opened + 1000); },
         yann, false},
        {"the session's own disconnection", 3, "F", openRow, yann, true},
        {"a second disconnection with the same token", 3, "F", openRow, yann, false},
        {"a refused password, which has no token", 4, "E", [] { return QVariant(); }, QVariant(), true},
    };
    for (const auto& call : cases) {
        SCOPED_TRACE(call.what);
        const int rows = adminValue(QStringLiteral("select count(*) from APP_SESSION")).toInt();
        qint64 id = 0;
        bool accepted = true;
        try {
            id = publicValue(row, {call.user, QString::fromLatin1(call.type), call.endOf(), call.token}).toLongLong();
        } catch (const db::DatabaseError& error) {
            accepted = false;
            EXPECT_NE(error.firebirdCode(), NoPermission) << error.what();
        }
        EXPECT_EQ(accepted, call.accepted);
        EXPECT_EQ(adminValue(QStringLiteral("select count(*) from APP_SESSION")).toInt(), rows + (accepted ? 1 : 0));
        if (accepted && QLatin1String(call.type) == QLatin1String("O"))
            opened = id;
    }
    ASSERT_GT(opened, 0);
    EXPECT_EQ(adminValue(QStringLiteral("select TYPE_SES || NUM_CONS_SES from APP_SESSION where FIN_SES = ?"), {opened})
                  .toString(),
              QStringLiteral("F3"));
    EXPECT_EQ(adminValue(QStringLiteral("select count(*) from APP_SESSION where TYPE_SES = 'E' and NUM_CONS_SES = 4"))
                  .toInt(),
              1);
}

TEST_F(PreLoginAccountTest, TheFirstLaunchStaysClosedOnADatabaseInUseWhateverThePasswords)
{
    run(QStringLiteral("update GEN_CONSEILLER set PASS_CONS = null"));
    EXPECT_EQ(publicValue(QStringLiteral("select O_OPEN from P_APP_FIRST_LAUNCH_OPEN")).toInt(), 0);
    EXPECT_THROW(publicValue(QStringLiteral("select O_NUM_CONS from P_APP_FIRST_LAUNCH('Autre', null, null, null, "
                                            "null, null, null, null, null, 'PIRATE', 'Pierre', ?, null, null, 0)"),
                             {stored("known")}),
                 db::DatabaseError);
    EXPECT_EQ(adminValue(QStringLiteral("select count(*) from GEN_CONSEILLER where NOM_CONS = 'PIRATE'")).toInt(), 0);
    EXPECT_EQ(adminValue(QStringLiteral("select count(*) from LIA_CONS_GRP where NUM_GRP_LIA = 1")).toInt(), 1);
}

TEST_F(PreLoginAccountTest, LegacyPasswordsAreConvertedAtLoginEvenWhenTheAccountsCannotFollow)
{
    const crypto::VigenereCoder legacy("legacytestkey");
    run(QStringLiteral("update GEN_CONSEILLER set ENCODED_CONS = 1, PASS_CONS = ? where NUM_CONS = 3"),
        {QString::fromLatin1(legacy.encode("mosu"))});
    auto dialog = shownDialog();
    EXPECT_EQ(adminValue(QStringLiteral("select ENCODED_CONS from GEN_CONSEILLER where NUM_CONS = 3")).toInt(), 2);
    EXPECT_EQ(adminValue(QStringLiteral("select PASS_CONS from GEN_CONSEILLER where NUM_CONS = 3")).toString(),
              stored("mosu"));
    // The refused synchronisation after the conversion keeps nobody out.
    ASSERT_EQ(dialog->users().size(), 4);
    ASSERT_TRUE(dialog->selectUser(3));
    dialog->edPass->setText(QStringLiteral("mosu"));
    QTest::mouseClick(dialog->Button1, Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(Session::current().userNumber, 3);
}

} // namespace
