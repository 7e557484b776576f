// The HILDA view's update on the loopback server as its administrator, its
// script check, its decipherment and its downloads from loopback servers.

#include "modules/analysis/HildaDefinitionUpdate.h"

#include "core/framework/InstallationSettings.h"
#include "db/testing/committed_statement.h"
#include "db/testing/server_test_database.h"
#include "loopback_server.h"
#include "platform/crypto/base64.h"
#include "platform/crypto/cfb8_cipher.h"
#include "platform/crypto/pass_phrase_key.h"
#include "platform/db/transaction.h"
#include "platform/db/view_definition.h"
#include "testing/test_files.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Kind = HildaDefinitionUpdate::MessageKind;

// Shared by encipher(), the stored fixture file and the settings of the update tests; a change
// here makes the stored file undecipherable.
const QString fixturePassPhrase = QStringLiteral("ABCDEF0123456789");

// The script enciphered once by another implementation of CAST-256 CFB-8
// (tests/data/hilda_definition.b64).
const QString fixtureScript = QStringLiteral(
    "/* Definition of the HILDA view; a \";\" here is no terminator */\n"
    "SET SQL DIALECT 3;\n"
    "DROP VIEW V_EXPORT_HILDA_JA;\n"
    "CREATE VIEW V_EXPORT_HILDA_JA (NUM_DOSSIER_JA, VERSION_EXPORT, NUM_DJA, NOM_INDIV, DATE_REFERENCE_DOSSIER, "
    "DATE_CDOA)\n"
    "AS SELECT 7, 'V2;1', 'DJA-007', 'Martin', DATE '2025-03-07', CAST(NULL AS DATE)\n"
    "FROM RDB$DATABASE;\n"
    "GRANT SELECT ON V_EXPORT_HILDA_JA TO ROLE USERRUO;\n"
    "COMMIT WORK;\n");

// The counterpart of DecipherDefinition for scripts made up by a test: UTF-16 text, enciphered in
// CFB-8 under a key made from the pass phrase, then Base64.
QByteArray encipher(const QString& script, const QString& passPhrase = fixturePassPhrase)
{
    // Writes the low byte first whatever the machine's own byte order, without a byte order mark:
    // "A", U+0041, gives 41 00. Pass phrase and script both go through it, as the key is derived
    // from these bytes too.
    const auto utf16 = [](const QString& text) {
        QByteArray bytes;
        for (const QChar c : text) {
            bytes.append(static_cast<char>(c.unicode() & 0xff));
            bytes.append(static_cast<char>(c.unicode() >> 8));
        }
        return bytes;
    };
    const crypto::PassPhraseKey key(utf16(passPhrase));
    return crypto::Base64::encode(crypto::Cfb8Cipher::encrypt(key, utf16(script)));
}

int closedPort()
{
    // A port that was free a moment ago: nothing listens on it.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and bind picks a free one; getsockname then tells which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // The port comes in network byte order. Unconverted on a little-endian machine, 8080 (1F90)
    // would read as 36895 (901F).
    return ntohs(address.sin_port);
}

// The enciphered file was not made by encipher(), so an error shared by this program's enciphering
// and deciphering cannot hide here.
TEST(HildaDecipherment, GivesTheScriptEncipheredByAnotherImplementation)
{
    const QByteArray downloaded = testfiles::readFile(QStringLiteral(HILDA_TEST_DATA "/hilda_definition.b64"));
    ASSERT_FALSE(downloaded.isEmpty());
    EXPECT_EQ(HildaDefinitionUpdate::DecipherDefinition(downloaded, fixturePassPhrase), fixtureScript);
    // This pass phrase differs in its last character only. CFB-8 has no padding or checksum that
    // could reveal a wrong key, so deciphering still returns a text; it is the script check that
    // has to turn it down.
    const QString wrong = HildaDefinitionUpdate::DecipherDefinition(downloaded, QStringLiteral("ABCDEF0123456780"));
    EXPECT_NE(wrong, fixtureScript);
    EXPECT_FALSE(HildaDefinitionUpdate::checkScript(wrong).accepted);
}

struct CheckCase {
    const char* name;
    const char* script;
    bool accepted;
    // Compared as the beginning of the reported statement, so a long one may be cut short here. It
    // is given without its closing semicolon.
    const char* refusedLine; // the statement named in the refusal
};

// Put in place of %1 in the cases. It ends with the semicolon and a line break, so whatever
// follows %1 begins a new statement on a new line.
const QString body = QStringLiteral(
    " (NUM_DOSSIER_JA, VERSION_EXPORT, NUM_DJA, NOM_INDIV, DATE_REFERENCE_DOSSIER, DATE_CDOA) AS SELECT 1, 'v', 'n', "
    "'x', CURRENT_DATE, CURRENT_DATE FROM RDB$DATABASE;\n");

// The check works on text alone and needs no server. Accepted scripts define the one view once, in
// any of three forms, with SELECT grants on it to whatever grantee and a few harmless settings. A
// refused case adds a foreign statement, a wider grant or a second definition, or gives the view a
// body that is no select.
TEST(HildaScriptCheck, AcceptsOnlyTheViewsDefinitionAndGrants)
{
    // The pairs mark the borders of the rule: a semicolon inside a literal or comment does not
    // split a statement, SET NAMES passes but SET TERM does not, and DROP VIEW is accepted before
    // the definition but not after it.
    const CheckCase cases[] = {
        {"drop and create", "DROP VIEW V_EXPORT_HILDA_JA;\nCREATE VIEW V_EXPORT_HILDA_JA%1", true, ""},
        {"recreate alone", "RECREATE VIEW V_EXPORT_HILDA_JA%1", true, ""},
        {"create or alter", "CREATE OR ALTER VIEW v_export_hilda_ja%1", true, ""},
        {"four grants",
         "RECREATE VIEW V_EXPORT_HILDA_JA%1GRANT SELECT ON V_EXPORT_HILDA_JA TO PELMOR;\nGRANT SELECT ON "
         "V_EXPORT_HILDA_JA TO \"PUBLIC\";\nGRANT SELECT ON V_EXPORT_HILDA_JA TO USERPUBLIC;\nGRANT SELECT ON "
         "V_EXPORT_HILDA_JA TO USERRUO;",
         true, ""},
        {"grant to a role, with grant option",
         "RECREATE VIEW V_EXPORT_HILDA_JA%1GRANT SELECT ON TABLE V_EXPORT_HILDA_JA TO ROLE AUTRE, USER X WITH GRANT "
         "OPTION;",
         true, ""},
        {"settings and commit",
         "SET SQL DIALECT 3;\nSET NAMES ISO8859_1;\nRECREATE VIEW V_EXPORT_HILDA_JA%1COMMIT WORK;", true, ""},
        {"quoted name", "RECREATE VIEW \"V_EXPORT_HILDA_JA\"%1", true, ""},
        {"comments and a ; in a literal",
         "-- the view; today\n/* ; */ RECREATE VIEW V_EXPORT_HILDA_JA (A) AS SELECT 'a;b' FROM RDB$DATABASE;", true,
         ""},
        {"trailing delete", "RECREATE VIEW V_EXPORT_HILDA_JA%1DELETE FROM GEN_INDIV;", false, "DELETE FROM GEN_INDIV"},
        {"another view", "RECREATE VIEW V_EXPORT_HILDA_JA%1CREATE VIEW V_OTHER AS SELECT 1 FROM RDB$DATABASE;", false,
         "CREATE VIEW V_OTHER AS SELECT 1 FROM RDB$DATABASE"},
        {"grant all", "RECREATE VIEW V_EXPORT_HILDA_JA%1GRANT ALL ON V_EXPORT_HILDA_JA TO PUBLIC;", false,
         "GRANT ALL ON V_EXPORT_HILDA_JA TO PUBLIC"},
        {"grant update", "RECREATE VIEW V_EXPORT_HILDA_JA%1GRANT UPDATE ON V_EXPORT_HILDA_JA TO PUBLIC;", false,
         "GRANT UPDATE ON V_EXPORT_HILDA_JA TO PUBLIC"},
        {"grant on another table", "RECREATE VIEW V_EXPORT_HILDA_JA%1GRANT SELECT ON GEN_CONSEILLER TO PUBLIC;", false,
         "GRANT SELECT ON GEN_CONSEILLER TO PUBLIC"},
        {"set term", "SET TERM ^ ;\nRECREATE VIEW V_EXPORT_HILDA_JA%1", false, "SET TERM ^"},
        {"execute block", "RECREATE VIEW V_EXPORT_HILDA_JA%1EXECUTE BLOCK AS BEGIN END;", false,
         "EXECUTE BLOCK AS BEGIN END"},
        {"a second definition", "RECREATE VIEW V_EXPORT_HILDA_JA%1RECREATE VIEW V_EXPORT_HILDA_JA%1", false,
         "RECREATE VIEW V_EXPORT_HILDA_JA (NUM_DOSSIER_JA"},
        {"drop after the definition", "RECREATE VIEW V_EXPORT_HILDA_JA%1DROP VIEW V_EXPORT_HILDA_JA;", false,
         "DROP VIEW V_EXPORT_HILDA_JA"},
        {"a view body that is no select", "CREATE VIEW V_EXPORT_HILDA_JA (A) AS DELETE FROM GEN_INDIV;", false,
         "CREATE VIEW V_EXPORT_HILDA_JA (A) AS DELETE FROM GEN_INDIV"},
    };
    for (const CheckCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        // arg() replaces each occurrence of %1, which gives the "second definition" case its two
        // full bodies. A script without %1 comes back unchanged.
        const QString script = QString::fromUtf8(entry.script).arg(body);
        const auto check = HildaDefinitionUpdate::checkScript(script);
        EXPECT_EQ(check.accepted, entry.accepted) << check.errorLines.join('\n').toStdString();
        if (!entry.accepted) {
            // Fatal because the lines below read entries 0 and 1: the heading with the line
            // number, then the refused statement.
            ASSERT_GE(check.errorLines.size(), 2);
            EXPECT_TRUE(check.errorLines.at(0).startsWith("Ligne "));
            EXPECT_TRUE(check.errorLines.at(0).endsWith(" :"));
            EXPECT_TRUE(check.errorLines.at(1).startsWith(
                QStringLiteral(" * Instruction non autorisée dans la mise à jour de la définition HILDA : ")
                + QString::fromUtf8(entry.refusedLine)))
                << check.errorLines.at(1).toStdString();
            // A refusal hands back no statements at all, not even the valid ones before the
            // refused one, so a caller has nothing to run.
            EXPECT_TRUE(check.statements.empty());
        }
    }
}

// Two halves: the shipped template read as it stands gives usable defaults and no participation,
// and settings written to a file and loaded again give the same values with the secrets unreadable
// in between.
TEST(HildaSettingsFile, TheTemplateListsTheSectionEmptyAndSecretsAreEnciphered)
{
    const QString templatePath =
        QStringLiteral(TAMRO_SOURCE_DIR_FOR_TESTS "/core/framework/data/Tamro_Install.template.ini");
    QTemporaryDir folder;
    // Works on a copy in a temporary folder, so the template in the source tree is only read.
    QFile::copy(templatePath, folder.filePath(InstallationSettings::FileName));
    const auto installation = InstallationSettings::load(folder.filePath(InstallationSettings::FileName));
    EXPECT_TRUE(testfiles::readFile(templatePath).contains("[HILDA]"));
    const HildaSettings empty = HildaSettings::fromInstallation(installation);
    EXPECT_FALSE(empty.takesPart());
    EXPECT_TRUE(empty.passPhrase.isEmpty());
    // Empty entries have to become the usual ports, 80 for the proxy and 21 for FTP, rather than
    // 0.
    EXPECT_EQ(empty.proxy.port, 80);
    EXPECT_EQ(empty.configPort, 21);
    EXPECT_FALSE(empty.configFtpTls);
    EXPECT_FALSE(empty.uploadFtpTls);

    // Starts from the loaded installation, so the settings outside the HILDA section are written
    // back along with the changed ones.
    InstallationSettings written = installation;
    written.hildaDefinitionUrl = QStringLiteral("https://hilda.example/def.txt");
    written.hildaPassPhraseEnciphered = HildaSettings::encipherForFile(installation, fixturePassPhrase);
    written.hildaConfigPasswordEnciphered = HildaSettings::encipherForFile(installation, QStringLiteral("abc"));
    written.hildaUploadFtpTls = true;
    const QString path = folder.filePath(QStringLiteral("again.ini"));
    InstallationSettings::writeFile(path, written);
    const QByteArray file = testfiles::readFile(path);
    // Searched in the raw bytes of the file: comparing loaded settings would not show whether the
    // text had been stored in clear.
    EXPECT_FALSE(file.contains(fixturePassPhrase.toLatin1()));
    const HildaSettings read = HildaSettings::fromInstallation(InstallationSettings::load(path));
    EXPECT_TRUE(read.takesPart());
    EXPECT_EQ(read.passPhrase, fixturePassPhrase);
    EXPECT_EQ(read.configPassword, QStringLiteral("abc"));
    EXPECT_TRUE(read.uploadFtpTls);
}

// Messages and the log of the running program, to look for secrets in.
QStringList* capturedLog = nullptr;
// Qt takes a plain function pointer here, with no room for a context, hence the global pointer to
// the list.
void captureLog(QtMsgType, const QMessageLogContext&, const QString& message)
{
    // Null outside the window in which a test collects the log; messages arriving then are
    // dropped.
    if (capturedLog)
        capturedLog->append(message);
}

// Runs whole updates on a database of the test server, with the definition served by a Python
// process on the loopback address. A test calls serve(), adjusts the settings if need be, then
// calls update(), and looks at the collected boxes, the view, its grants and the number of
// requests.
class HildaUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TAMRO_SKIP_WITHOUT_SERVER();
        python = LoopbackServer::findPython("http.server");
        // Placed before the database is created, so a machine without Python does not pay for one.
        // A skip in SetUp also keeps the test body from running.
        if (python.isEmpty())
            GTEST_SKIP() << "no python for the loopback servers";
        database = std::make_unique<testdb::ServerTestDatabase>();
        connection = database->connectAdmin();
        settings.adminUser = database->settings().adminUser;
        settings.adminPassword = database->settings().adminPassword;
        settings.definitionUser = QStringLiteral("hildauser");
        settings.definitionPassword = QStringLiteral("pw8chars");
        settings.definitionPlainHttp = true; // the loopback server speaks http
        settings.passPhrase = fixturePassPhrase;
    }

    // May be called again within a test: the file is rewritten, but the running server is kept, so
    // the address stays and the request log goes on counting.
    void serve(const QString& script)
    {
        testfiles::writeFile(root.filePath("definition.txt"), encipher(script));
        if (!server) {
            server =
                std::make_unique<LoopbackServer>(python, QStringList{"basic", root.path(), "hildauser", "pw8chars"});
            // A fatal assertion leaves just this helper; the calling test carries on after it.
            ASSERT_TRUE(server->started());
        }
        settings.definitionUrl = QStringLiteral("http://%1/definition.txt").arg(server->hostAndPort());
    }
    // One line of the log stands for one request, so counting line ends gives the number of
    // requests.
    int requests() const { return testfiles::readFile(root.filePath("requests.log")).count('\n'); }

    // Opens a transaction of its own for each reading, so the text compared after an update does
    // not come from a snapshot taken before it.
    QString definition()
    {
        db::Transaction transaction(connection.get());
        transaction.start();
        const QString text = db::viewDefinition(*connection, transaction, HildaDefinitionUpdate::ViewName);
        transaction.commit();
        return text;
    }
    void exec(const QString& sql) { testdb::execute(*connection, sql); }
    // RDB$PRIVILEGE 'S' is the SELECT right. A result of 1 means granted exactly once; a repeated
    // grant entry would show as 2.
    int grants(const QString& grantee)
    {
        return testdb::firstValue(*connection,
                                  "select count(*) from RDB$USER_PRIVILEGES where RDB$RELATION_NAME = "
                                  "'V_EXPORT_HILDA_JA' and RDB$USER = ? and RDB$PRIVILEGE = 'S'",
                                  {grantee})
            .toInt();
    }
    // A whole update, the boxes collected.
    void update()
    {
        HildaDefinitionUpdate updater(*connection, settings);
        // Stands in for the message boxes: kinds and texts are appended in the order shown, and
        // the list is not cleared between updates.
        updater.setMessageHandler([this](Kind kind, const QString& text) { messages.append({kind, text}); });
        QSignalSpy done(&updater, &HildaDefinitionUpdate::finished);
        updater.UpdateViewDefinition();
        // wait() counts only signals that arrive once it has begun, so finished has to come from
        // the event loop and not from within UpdateViewDefinition itself.
        ASSERT_TRUE(done.wait(30000));
        // Copied out because the updater ends with this function.
        kept = updater.keptDefinition();
    }
    QStringList texts() const
    {
        QStringList all;
        for (const auto& message : messages)
            all << message.second;
        return all;
    }

    QString python;
    // Members are destroyed from the bottom up: the connection closes before its database goes,
    // and the server object goes before the folder it serves from.
    QTemporaryDir root;
    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<testdb::ServerTestDatabase> database;
    std::unique_ptr<db::Database> connection;
    HildaSettings settings;
    QList<QPair<Kind, QString>> messages;
    QString kept;
};

TEST_F(HildaUpdateTest, AnAcceptedScriptReplacesTheViewWithItsFourGrants)
{
    serve(fixtureScript);
    update();
    EXPECT_TRUE(messages.isEmpty()) << texts().join('\n').toStdString();
    EXPECT_EQ(testdb::firstValue(*connection, "select NUM_DJA from V_EXPORT_HILDA_JA").toString(), "DJA-007");
    // The script itself grants to USERRUO alone. The other three grants therefore have to come
    // from the update, which must not end up with a second entry for USERRUO either.
    for (const QString grantee : {"PELMOR", "PUBLIC", "USERPUBLIC", "USERRUO"})
        EXPECT_EQ(grants(grantee), 1) << grantee.toStdString();
    // A direct download that succeeds is not repeated.
    EXPECT_EQ(requests(), 1);
}

TEST_F(HildaUpdateTest, AScriptFailingHalfwayIsRolledBackAndTheQuotedViewRestored)
{
    // The column "Nom Indiv" and the alias "Mon Alias" hold spaces and lower case letters, which
    // are valid only in quotes. A restore that lost the quotes would fail to compile or change the
    // text.
    exec("RECREATE VIEW V_EXPORT_HILDA_JA (NUM_DOSSIER_JA, VERSION_EXPORT, NUM_DJA, \"Nom Indiv\", "
         "DATE_REFERENCE_DOSSIER, DATE_CDOA) AS SELECT \"Mon Alias\".RDB$RELATION_ID, 'v', 'old', 'x', CURRENT_DATE, "
         "CURRENT_DATE FROM RDB$DATABASE \"Mon Alias\"");
    const QString before = definition();
    serve("DROP VIEW V_EXPORT_HILDA_JA;\nCREATE VIEW V_EXPORT_HILDA_JA (A) AS SELECT 1 FROM RDB$DATABASE;\n"
          "GRANT SELECT ON V_EXPORT_HILDA_JA TO NO_SUCH_ROLE_OR_USER_ALLOWED;\n"
          "RECREATE VIEW V_EXPORT_HILDA_JA (A) AS SELECT NOPE FROM NO_SUCH_TABLE;\n");
    // The recreate is the second definition: refused before anything ran.
    update();
    // The errors, then the warning about the exported data, then the notice of the restore. They
    // appear even though the refused script did not touch the view.
    ASSERT_EQ(messages.size(), 3) << texts().join('\n').toStdString();
    EXPECT_TRUE(messages[0].second.contains("dans le script de mise à jour de la définition HILDA"));
    EXPECT_TRUE(messages[0].second.contains("Ligne 4 :"));
    EXPECT_EQ(messages[1].first, Kind::Warning);
    EXPECT_EQ(messages[2].first, Kind::Information);
    EXPECT_EQ(definition(), before);

    // Emptied so that the indexes below refer to the second update alone.
    messages.clear();
    serve("DROP VIEW V_EXPORT_HILDA_JA;\nCREATE VIEW V_EXPORT_HILDA_JA (A) AS SELECT 1 FROM RDB$DATABASE;\n"
          "GRANT SELECT ON V_EXPORT_HILDA_JA TO PUBLIC;\n\n"
          "GRANT SELECT ON TABLE V_EXPORT_HILDA_JA TO ROLE \"No such role\";\n");
    update();
    ASSERT_EQ(messages.size(), 3) << texts().join('\n').toStdString();
    EXPECT_EQ(messages[0].first, Kind::Error);
    EXPECT_TRUE(messages[0].second.startsWith(
        "Les erreurs suivantes se sont produites\nlors de la mise à jour de la définition HILDA : \n\nLigne 5 :\n * "));
    EXPECT_TRUE(messages[0].second.endsWith("\nLes modifications vont être annulées"));
    EXPECT_EQ(messages[1].second,
              "Des erreurs se sont produites lors de la mise à jour de la définition HILDA\n"
              "Les données exportées ne seront pas forcément conformes.");
    EXPECT_EQ(messages[2].second, "La définition va maintenant être recréée à partir\nde l'ancienne version.");
    // Kept as extracted, quotes included, and put back.
    EXPECT_TRUE(kept.contains("\"Mon Alias\"")) << kept.toStdString();
    EXPECT_EQ(kept, before);
    EXPECT_EQ(definition(), before);
    EXPECT_EQ(testdb::firstValue(*connection, "select NUM_DJA from V_EXPORT_HILDA_JA").toString(), "old");
    // Putting the text of the view back is not enough: dropping a view drops its grants, so all
    // four have to be present again.
    for (const QString grantee : {"PELMOR", "PUBLIC", "USERPUBLIC", "USERRUO"})
        EXPECT_EQ(grants(grantee), 1) << grantee.toStdString();
}

TEST_F(HildaUpdateTest, ARestoreThatDoesNotCompileLeavesTheViewThatStood)
{
    const QString before = definition();
    // An empty text before and after would also compare equal and prove nothing.
    ASSERT_FALSE(before.isEmpty());
    HildaDefinitionUpdate updater(*connection, settings);
    updater.setMessageHandler([this](Kind kind, const QString& text) { messages.append({kind, text}); });
    // Set by hand in place of what an update would have kept, to reach the case where the old
    // definition itself no longer compiles.
    updater.setKeptDefinition("CREATE VIEW V_EXPORT_HILDA_JA (A) AS SELECT NOPE FROM NO_SUCH_TABLE;");
    updater.RestoreViewDefinition();
    ASSERT_EQ(messages.size(), 1); // the restore's own outcome is not shown
    EXPECT_EQ(definition(), before);
}

TEST_F(HildaUpdateTest, UnreachableEndpointAndProxyWarnAndLeaveTheView)
{
    const QString before = definition();
    // The direct address and the proxy both point at ports where nothing listens, so both attempts
    // are refused at once instead of waiting for a timeout.
    settings.definitionUrl = QStringLiteral("http://127.0.0.1:%1/definition.txt").arg(closedPort());
    settings.proxy.host = QStringLiteral("127.0.0.1");
    settings.proxy.port = closedPort();
    settings.proxy.user = QStringLiteral("proxy@example.fr");
    settings.proxy.password = QStringLiteral("pxsecr");
    // Replaces the fixture's value by a distinctive one, so that finding it in the log could not
    // be chance.
    settings.definitionPassword = QStringLiteral("dfsecret");
    QStringList log;
    capturedLog = &log;
    // Installed around the update alone, and removed before the pointer is cleared and the local
    // list ends. A timeout inside update() returns from that helper only, so the handler is put
    // back even then.
    const auto previous = qInstallMessageHandler(captureLog);
    update();
    qInstallMessageHandler(previous);
    capturedLog = nullptr;
    // A single box: no script ran, so neither an error list nor a restore notice follows.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].first, Kind::Warning);
    EXPECT_EQ(messages[0].second,
              "Le téléchargement de la dernière définition HILDA à échoué.\n"
              "Les données exportées ne seront pas forcément conformes.");
    EXPECT_EQ(definition(), before);
    // The search below would pass on an empty log, so something must have been logged for it to
    // mean anything. The user names are searched for as well as the passwords.
    EXPECT_FALSE(log.isEmpty());
    const QString everything = log.join('\n') + texts().join('\n');
    for (const QString secret :
         {fixturePassPhrase, QStringLiteral("pxsecr"), QStringLiteral("dfsecret"), QStringLiteral("hildauser"),
          QStringLiteral("proxy@example.fr"), settings.adminPassword})
        if (!secret.isEmpty())
            EXPECT_FALSE(everything.contains(secret)) << secret.toStdString();
}

TEST_F(HildaUpdateTest, TheProxyIsTriedWhenTheDirectDownloadFails)
{
    // Written directly and not through serve(), so that no server answers the direct address; the
    // proxy finds the file in the same folder.
    testfiles::writeFile(root.filePath("definition.txt"), encipher(fixtureScript));
    LoopbackServer proxy(python, {"proxy", root.path(), "moi@exemple.fr", "abcdef"});
    ASSERT_TRUE(proxy.started());
    // The top-level name "invalid" is reserved and does not resolve, so the direct attempt fails
    // and the definition can arrive through the proxy alone.
    settings.definitionUrl = QStringLiteral("http://hilda.invalid/definition.txt");
    settings.proxy.host = QStringLiteral("127.0.0.1");
    settings.proxy.port = proxy.port();
    settings.proxy.user = QStringLiteral("moi@exemple.fr");
    settings.proxy.password = QStringLiteral("abcdef");
    update();
    EXPECT_TRUE(messages.isEmpty()) << texts().join('\n').toStdString();
    EXPECT_EQ(testdb::firstValue(*connection, "select NUM_DJA from V_EXPORT_HILDA_JA").toString(), "DJA-007");
}

TEST_F(HildaUpdateTest, ARefusedAdministratorLoginFailsSilently)
{
    const QString before = definition();
    serve(fixtureScript);
    settings.adminPassword = QStringLiteral("not the password");
    update();
    // Unlike a failed download or script, a refused login shows no box at all; the unchanged view
    // is the one trace.
    EXPECT_TRUE(messages.isEmpty()) << texts().join('\n').toStdString();
    EXPECT_EQ(definition(), before);
    // Calls the execution step directly to see what the update keeps quiet: connectionFailed tells
    // a refused login apart from a script that failed.
    const auto outcome = HildaDefinitionUpdate::executeScript(connection->databaseName(), connection->params(),
                                                              settings.adminUser, "wrong", fixtureScript);
    EXPECT_TRUE(outcome.connectionFailed);
    EXPECT_FALSE(outcome.success);
}

TEST_F(HildaUpdateTest, AnInjectedStatementRefusesTheWholeScript)
{
    const int contacts = testdb::firstValue(*connection, "select count(*) from GEN_INDIV").toInt();
    // A row of its own for the injected delete to hit: if that statement ran, the count at the end
    // would be 0 instead of 1.
    exec("insert into APP_PARAM (ID_PARAM, VALUE_PARAM) values ('HILDA_TEST', 'reste')");
    // The delete comes last, after a complete and valid script with its commit. Statements checked
    // one at a time while running would already have replaced the view; the unchanged definition
    // shows that the check covers the whole script first.
    serve(fixtureScript + "DELETE FROM APP_PARAM;\n");
    const QString before = definition();
    update();
    ASSERT_GE(messages.size(), 1);
    EXPECT_TRUE(messages[0].second.contains("Instruction non autorisée dans la mise à jour de la définition HILDA : "
                                            "DELETE FROM APP_PARAM"));
    EXPECT_EQ(definition(), before);
    EXPECT_EQ(testdb::firstValue(*connection, "select count(*) from APP_PARAM where ID_PARAM = 'HILDA_TEST'").toInt(),
              1);
    EXPECT_EQ(testdb::firstValue(*connection, "select count(*) from GEN_INDIV").toInt(), contacts);
}

TEST_F(HildaUpdateTest, AnHttpAddressIsRefusedUnlessAllowed)
{
    serve(fixtureScript);
    settings.definitionPlainHttp = false;
    update();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].first, Kind::Warning);
    // The server is up and would answer, so 0 requests means the address was turned down before
    // any connection, and no credentials went out in clear.
    EXPECT_EQ(requests(), 0);
}

// File and proxy are both ready, so the empty address alone has to stop the update: without it the
// proxy must not be asked either, and finished still arrives, as update() waits for it.
TEST_F(HildaUpdateTest, WithoutEndpointNothingIsAskedAndNothingShown)
{
    testfiles::writeFile(root.filePath("definition.txt"), encipher(fixtureScript));
    LoopbackServer proxy(python, {"proxy", root.path(), "moi@exemple.fr", "abcdef"});
    ASSERT_TRUE(proxy.started());
    settings.proxy.host = QStringLiteral("127.0.0.1");
    settings.proxy.port = proxy.port();
    settings.definitionUrl.clear();
    const QString before = definition();
    update();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(requests(), 0);
    EXPECT_EQ(definition(), before);
}

TEST_F(HildaUpdateTest, TheEventLoopRunsDuringASlowDownloadAndACancelLeavesTheView)
{
    serve(fixtureScript);
    settings.definitionUrl = QStringLiteral("http://%1/slow/definition.txt").arg(server->hostAndPort());
    const QString before = definition();
    HildaDefinitionUpdate updater(*connection, settings);
    updater.setMessageHandler([this](Kind kind, const QString& text) { messages.append({kind, text}); });
    QSignalSpy done(&updater, &HildaDefinitionUpdate::finished);
    int ticks = 0;
    // Shows whether the event loop is free: a tick every 20 ms gives about 30 in the 600 ms before
    // the cancel. Requiring more than 10 leaves room for a slow machine, while a download that
    // blocked the loop would give next to none.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    updater.UpdateViewDefinition();
    // Bound to the updater, so the call is dropped if the updater is gone by then. The cancel
    // falls within the slow download.
    QTimer::singleShot(600, &updater, [&] { updater.cancel(); });
    // A cancelled update also has to emit finished; it shows no box, since the user asked for the
    // end.
    ASSERT_TRUE(done.wait(10000));
    EXPECT_GT(ticks, 10);
    EXPECT_TRUE(messages.isEmpty()) << texts().join('\n').toStdString();
    EXPECT_EQ(definition(), before);
}

} // namespace
