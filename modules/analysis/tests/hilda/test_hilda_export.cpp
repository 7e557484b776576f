// The HILDA export: hilda.xml, the CSV, the archive, the upload to loopback
// FTP servers, and the window on a test database.

#include "modules/analysis/HildaExport.h"
#include "modules/analysis/UAM027H.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "grid/BMDBGrid.h"
#include "loopback_server.h"
#include "platform/crypto/zip_archive.h"
#include "platform/db/transaction.h"
#include "platform/ui/message_service.h"
#include "testing/test_files.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using testfiles::readFile;
using testfiles::writeFile;

// Builds a minimal hilda.xml around the given ftp elements and table element. The two-argument
// arg() fills both places in one pass, so a percent sequence inside ftp is left alone.
QByteArray xmlWith(const QString& ftp, const QString& table = QStringLiteral("<table name=\"BASE\"/>"))
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<hilda><param><ftp>%1</ftp></param>"
                          "<tablelist><theme>%2</theme></tablelist></hilda>")
        .arg(ftp, table)
        .toUtf8();
}

// Runs each case through Config::read and compares the fields and the lines reported to the pane.
// An empty paneLine means that reading must report nothing.
TEST(HildaConfigFile, ReadsTheFirstElementOfEachPathWithItsDefaults)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("hilda.xml");
    struct Case {
        const char* name;
        QByteArray xml;
        QString ip;
        int port;
        QString separator;
        QString enclose;
        QString baseName;
        QString extlogftp;
        QString paneLine;
    };
    // Every value here differs from the default that the other cases expect, so a field that was
    // silently left unread would show up.
    const QString full = "<ip>10.0.0.1</ip><port>2121</port><dossier>depot</dossier><separateur>;</separateur>"
                         "<enclose>'</enclose><extension>txt</extension><extlogftp>xyz</extlogftp>";
    // The first case appends a second ip, which must not replace 10.0.0.1. In the port case the
    // bad number gives 0, and the separateur and enclose after it stay at | and the double quote
    // although the file sets them, while the ip before it is kept. Base names holding a path or a
    // colon fall back to PELMOR_DJA_PREV with a message; a dot or an accent is accepted.
    const Case cases[] = {
        {"everything", xmlWith(full + "<ip>second</ip>"), "10.0.0.1", 2121, ";", "'", "BASE", "xyz", ""},
        {"missing elements", xmlWith("<port>21</port>", ""), "", 21, "|", "\"", "PELMOR_DJA_PREV", "", ""},
        {"a port that is no number",
         xmlWith("<ip>10.0.0.1</ip><port>vingt</port><separateur>;</separateur><enclose>'</enclose>"), "10.0.0.1", 0,
         "|", "\"", "PELMOR_DJA_PREV", "", ""},
        {"a base name leaving the folder", xmlWith("<port>21</port>", "<table name=\"../etc\"/>"), "", 21, "|", "\"",
         "PELMOR_DJA_PREV", "", "Nom de fichier refusé dans hilda.xml : ../etc"},
        {"a base name with a colon", xmlWith("<port>21</port>", "<table name=\"a:b\"/>"), "", 21, "|", "\"",
         "PELMOR_DJA_PREV", "", "Nom de fichier refusé dans hilda.xml : a:b"},
        {"a dot and an accent", xmlWith("<port>21</port>", "<table name=\"PELMOR.DJA_é\"/>"), "", 21, "|", "\"",
         "PELMOR.DJA_é", "", ""},
        {"no file at all", QByteArray(), "", 0, "|", "\"", "PELMOR_DJA_PREV", "", ""},
        {"not XML", "<hilda><param>", "", 0, "|", "\"", "PELMOR_DJA_PREV", "", ""},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        // The cases share one path, so the previous file has to go first; otherwise the case with
        // empty xml would read its predecessor instead of a missing file.
        QFile::remove(path);
        if (!entry.xml.isEmpty())
            writeFile(path, entry.xml);
        QStringList pane;
        const hilda::Config config = hilda::Config::read(path, &pane);
        EXPECT_EQ(config.ip, entry.ip);
        EXPECT_EQ(config.port, entry.port);
        EXPECT_EQ(config.separateur, entry.separator);
        EXPECT_EQ(config.enclose, entry.enclose);
        EXPECT_EQ(config.nomFic, entry.baseName);
        EXPECT_EQ(config.extlogftp, entry.extlogftp);
        EXPECT_EQ(pane.join('\n'), entry.paneLine);
    }
}

// Checks the exact bytes of the CSV, as accents, quotes and line ends are all part of the format.
// The TMP folder is not created here, so writeCsv has to make it.
TEST(HildaCsv, WritesEnclosedValuesInWindows1252WithCrLf)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("TMP/BASE_2025.csv");
    hilda::Dossiers dossiers;
    dossiers.columns = QStringList{"NUM_DJA", "NOM_INDIV", "DATE_REFERENCE_DOSSIER", "DATE_CDOA"};
    // A valid date becomes ISO text, 2009-03-07, and a null QDate becomes an empty string, which
    // is still written between quotes.
    dossiers.lines << QStringList{"D1", "Lefèvre", hilda::Dossiers::text(QDate(2009, 3, 7)),
                                  hilda::Dossiers::text(QVariant(QMetaType(QMetaType::QDate)))};
    // The quotes around Jo are the enclosing character itself. They are written as they are,
    // without doubling, and the warning is what tells the user.
    dossiers.lines << QStringList{"D2", "dit \"Jo\"", "", "2025-01-02"};
    // The numbers run parallel to the lines: the second entry is what lets the warning name D2.
    dossiers.numbers << "D1"
                     << "D2";
    hilda::Config config;
    const QStringList warnings = hilda::writeCsv(path, dossiers, config);
    // The è takes the single byte E8, where UTF-8 would take two. The column names do not appear:
    // the first line is already data.
    EXPECT_EQ(readFile(path),
              QByteArray("\"D1\"|\"Lef\xe8vre\"|\"2009-03-07\"|\"\"\r\n"
                         "\"D2\"|\"dit \"Jo\"\"|\"\"|\"2025-01-02\"\r\n"));
    EXPECT_EQ(warnings, QStringList{"Attention : le dossier D2 contient le caractère d'encadrement dans une valeur."});

    // Writing no dossiers over the same path must leave an empty file, which shows that the old
    // content is replaced and that an empty export still produces a file.
    hilda::writeCsv(path, hilda::Dossiers{}, config);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(readFile(path).isEmpty());
}

// The archive has the extension bz2 but is read back as a zip. The content is compared after
// extraction, so both the entry name and the bytes are covered.
TEST(HildaArchive, HoldsTheCsvAloneUnderItsBareName)
{
    QTemporaryDir folder;
    const QString csv = folder.filePath("TMP/BASE_2025.csv");
    QDir().mkpath(folder.filePath("TMP"));
    QByteArray content;
    // Each line has 27 fixed characters plus the digits of i, which gives 60890 bytes in all. The
    // archive must stay under a quarter of that, 15222, and a merely stored entry could not.
    for (int i = 0; i < 2000; ++i)
        content += "\"D" + QByteArray::number(i) + "\"|\"Martin\"|\"2025-03-07\"\r\n";
    writeFile(csv, content);
    const QString archive = folder.filePath("TMP/BASE_2025.bz2");
    hilda::writeArchive(archive, csv);
    // The entry carries no TMP/ prefix, so the file unpacks directly into the chosen folder.
    EXPECT_EQ(crypto::ZipArchive::entryNames(archive), QStringList{"BASE_2025.csv"});
    EXPECT_LT(QFileInfo(archive).size(), content.size() / 4); // deflated
    QTemporaryDir out;
    crypto::ZipArchive::extractAll(archive, out.path());
    EXPECT_EQ(readFile(out.filePath("BASE_2025.csv")), content);
}

// Gives each upload test a server root holding a depot folder and, in a separate folder, a local
// archive to send. Without a Python that has pyftpdlib the tests are skipped, not failed.
class HildaUploadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        python = LoopbackServer::findPython("pyftpdlib");
        if (python.isEmpty())
            GTEST_SKIP() << "no FTP server (python3-pyftpdlib) on loopback";
        // The uploads name depot as their target, so it has to exist under the server root before
        // a server is used.
        QDir(root.path()).mkpath("depot");
        archive = local.filePath("BASE_2025.bz2");
        // As 7 and 256 share no factor, the pattern goes through all 256 byte values. It thus
        // holds line feeds (i = 38 gives 266, byte 10) and carriage returns (i = 75 gives 525,
        // byte 13), which a text-mode transfer could alter.
        QByteArray bytes(40000, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 7);
        writeFile(archive, bytes);
    }
    // Starts a server of the given mode on the shared root, accepting this user and password. The
    // caller owns it and must keep it for as long as it uploads. EXPECT is used because ASSERT
    // cannot return from a function that gives back a value.
    std::unique_ptr<LoopbackServer> start(const char* mode, const QString& user, const QString& password)
    {
        auto server = std::make_unique<LoopbackServer>(python, QStringList{mode, root.path(), user, password});
        EXPECT_TRUE(server->started());
        return server;
    }

    QString python;
    QTemporaryDir root;
    QTemporaryDir local;
    QString archive;
};

// The plain case: the size found on the server matches the local one, so no second transfer is
// made.
TEST_F(HildaUploadTest, EqualSizesGiveOneBinaryUpload)
{
    const auto server = start("ftp", "HI29", "HI29abc");
    hilda::Uploader uploader("127.0.0.1", server->port(), "HI29", "HI29abc", {});
    const auto outcome = uploader.upload(archive, "depot");
    EXPECT_EQ(outcome.result, hilda::Uploader::Result::Done);
    EXPECT_EQ(outcome.uploads, 1);
    EXPECT_EQ(readFile(root.filePath("depot/BASE_2025.bz2")), readFile(archive));
}

// The first deposit arrives short, the size comparison notices it and the file is sent again.
// Comparing the content at the end shows that the second deposit replaced the first one
// completely.
TEST_F(HildaUploadTest, ATruncatedDepositIsSentOnceMoreInBinary)
{
    const auto server = start("ftp-truncating", "HI29", "HI29abc");
    hilda::Uploader uploader("127.0.0.1", server->port(), "HI29", "HI29abc", {});
    const auto outcome = uploader.upload(archive, "depot");
    EXPECT_EQ(outcome.result, hilda::Uploader::Result::Done);
    EXPECT_EQ(outcome.uploads, 2);
    EXPECT_EQ(readFile(root.filePath("depot/BASE_2025.bz2")), readFile(archive));
}

// The retry happens once only: after two deposits of the wrong size the uploader stops and reports
// SizeMismatch instead of Done.
TEST_F(HildaUploadTest, ADepositSpoiltTwiceIsNoSuccess)
{
    const auto server = start("ftp-spoiling", "HI29", "HI29abc");
    hilda::Uploader uploader("127.0.0.1", server->port(), "HI29", "HI29abc", {});
    const auto outcome = uploader.upload(archive, "depot");
    EXPECT_EQ(outcome.result, hilda::Uploader::Result::SizeMismatch);
    EXPECT_EQ(outcome.uploads, 2);
}

// When the server gives no listing there is no size to compare. That counts as done after one
// upload, not as a mismatch that would cause a second one.
TEST_F(HildaUploadTest, AServerThatListsNothingIsNotChecked)
{
    const auto server = start("ftp-unlisted", "HI29", "HI29abc");
    hilda::Uploader uploader("127.0.0.1", server->port(), "HI29", "HI29abc", {});
    const auto outcome = uploader.upload(archive, "depot");
    EXPECT_EQ(outcome.result, hilda::Uploader::Result::Done);
    EXPECT_EQ(outcome.uploads, 1);
    EXPECT_EQ(readFile(root.filePath("depot/BASE_2025.bz2")), readFile(archive));
}

// Both refusals must give the same result, ConnectionFailed, so the caller needs to handle only
// one case.
TEST_F(HildaUploadTest, ARefusedLoginOrARefusedTlsIsAFailedConnection)
{
    const auto server = start("ftp", "HI29", "HI29abc");
    hilda::Uploader refused("127.0.0.1", server->port(), "HI29", "wrong", {});
    EXPECT_EQ(refused.upload(archive, "depot").result, hilda::Uploader::Result::ConnectionFailed);
    net::TransferOptions tls;
    // The server speaks plain FTP only. Asking for TLS must therefore fail, not fall back to an
    // unencrypted login with a password that would have been accepted.
    tls.ftpTls = true;
    hilda::Uploader secured("127.0.0.1", server->port(), "HI29", "HI29abc", tls);
    const auto outcome = secured.upload(archive, "depot");
    EXPECT_EQ(outcome.result, hilda::Uploader::Result::ConnectionFailed);
    EXPECT_FALSE(outcome.serverMessage.isEmpty());
    // Checked after both attempts, so it covers the two of them: neither may leave a file behind.
    EXPECT_FALSE(QFile::exists(root.filePath("depot/BASE_2025.bz2")));
}

// Runs the whole export: hilda.xml is fetched from one server, and the archive goes to a second
// server that the file names.
TEST_F(HildaUploadTest, TheExportLogsInAsPrefixAndSiteCode)
{
    QTemporaryDir configRoot;
    writeFile(configRoot.filePath("hilda.xml"), QByteArray());
    LoopbackServer config(python, {"ftp", configRoot.path(), "cfg", "abc"});
    ASSERT_TRUE(config.started());
    // The login is the prefix HI followed by department 29. The password is that login followed by
    // extlogftp: HI29 and secret give HI29secret. The server knows this pair only, so a wrong
    // composition fails the test.
    const auto upload = start("ftp", "HI29", "HI29secret");
    // Written only now because it must contain the port of the upload server, which is known once
    // that server runs. The configuration server hands out the file as it stands when the export
    // asks for it.
    writeFile(configRoot.filePath("hilda.xml"),
              xmlWith(QStringLiteral("<ip>127.0.0.1</ip><port>%1</port><dossier>depot</dossier>"
                                     "<extlogftp>secret</extlogftp>")
                          .arg(upload->port()),
                      "<table name=\"PELMOR.DJA_é\"/>"));
    QTemporaryDir resources;
    hilda::ExportRequest request;
    request.resourcesFolder = resources.path();
    request.departmentCode = "29";
    request.year = "2025";
    request.dossiers.lines << QStringList{"D1", "Martin"};
    request.dossiers.numbers << "D1";
    request.configHost = "127.0.0.1";
    request.configPort = config.port();
    request.configUser = "cfg";
    request.configPassword = "abc";
    request.uploadPrefix = "HI";
    QStringList pane;
    hilda::ExportRun run;
    const auto outcome = run.run(request, [&](const QString& line) { pane << line; });
    EXPECT_EQ(outcome.result, hilda::Uploader::Result::Done) << pane.join('\n').toStdString();
    // Comparing the whole list also proves that no extra line, such as a failed configuration
    // download or a refused name, was reported.
    EXPECT_EQ(pane,
              (QStringList{"Exportation des données...", "Compression des données...", "Connexion au site FTP...",
                           "Export terminée avec succès !"}));
    // The base name comes from hilda.xml and the year from the request. The accent must survive
    // the trip to the server as well as the local file name.
    EXPECT_TRUE(QFile::exists(root.filePath("depot/PELMOR.DJA_é_2025.bz2")));
    EXPECT_TRUE(QFile::exists(resources.filePath("TMP/PELMOR.DJA_é_2025.csv")));
}

// The result is an index into the list, not a year. With 2026 as the current year, 2025 stands at
// index 1 in the first list; without the pair the first entry is taken, and an empty list gives
// -1, which a combo box shows as no selection.
TEST(HildaYearChoice, TakesThePreviousYearOnlyWhenBothAreListed)
{
    struct Case {
        QList<int> years;
        int expected;
    };
    const Case cases[] = {
        {{2026, 2025, 2024}, 1},
        {{2024, 2026}, 0}, // the current year without the previous one
        {{2023, 2022}, 0},
        {{}, -1},
    };
    for (const Case& entry : cases)
        EXPECT_EQ(TFAM027H::chooseYearIndex(entry.years, 2026), entry.expected);
}

// Opens the real window on a test database, with message boxes captured by the environment and a
// temporary resources folder.
class HildaWindowTest : public ::testing::Test {
protected:
    // The session is shared by the whole process, so it is filled here, before any test creates a
    // window. The resources folder ends with a slash in the session.
    HildaWindowTest() : environment(database.connection.get())
    {
        Session::current().resourcesFolder = resources.path() + QLatin1Char('/');
        Session::current().departmentCode = QStringLiteral("29");
    }
    // Empty settings keep the window away from any configured server; a test that wants servers
    // must set them after this call, or they are wiped.
    void openWindow()
    {
        window = std::make_unique<TFAM027H>();
        window->settings = HildaSettings{};
        // QSignalSpy::wait counts only signals that arrive while it waits, so the window has to
        // emit opened from the event loop, after show() has returned.
        QSignalSpy opened(window.get(), &TFAM027H::opened);
        window->show();
        ASSERT_TRUE(opened.wait(10000));
    }
    void picture(const QString& name)
    {
        const QString folder = QStringLiteral(TAMRO_TEST_PICTURES);
        // QPixmap::save does not create folders, so the picture folder is made first.
        QDir().mkpath(folder);
        window->grab().save(QDir(folder).filePath(name));
    }

    // The order of these members matters. The environment is built from the database connection,
    // and the window, declared last, is destroyed first, while the connection and environment
    // still exist.
    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment;
    QTemporaryDir resources;
    std::unique_ptr<TFAM027H> window;
};

// The view as delivered yields no rows: the window must open without complaint, offer nothing to
// export or print, and still let the user quit.
TEST_F(HildaWindowTest, TheShippedViewOpensWithNoDossierAndNothingToDo)
{
    // The application's default transaction lives beside its connection.
    QObject dataModule;
    // Gives the connection a parent so that the default transaction can be its sibling, as in the
    // application. The parent must be undone before dataModule goes out of scope, since a QObject
    // deletes its children and the connection belongs to the database fixture.
    database.connection->setParent(&dataModule);
    auto* defaultTransaction = new db::Transaction(database.connection.get(), &dataModule);
    defaultTransaction->setObjectName(QStringLiteral("DefaultTransac"));
    defaultTransaction->start();
    openWindow();
    database.connection->setParent(nullptr);
    EXPECT_FALSE(defaultTransaction->active()); // committed before the view may change
    EXPECT_EQ(window->lbInfo->text(), "0 dossiers à exporter");
    EXPECT_FALSE(window->InstallExport->isEnabled());
    EXPECT_FALSE(window->btPrintList->isEnabled());
    EXPECT_FALSE(window->btPrintDet->isEnabled());
    EXPECT_TRUE(window->BtQuitter->isEnabled());
    EXPECT_TRUE(environment.messages.shown.isEmpty());
    picture("hilda-empty.png");
    window->BtQuitter->click();
    EXPECT_FALSE(window->isVisible());
}

// Follows one export from the choice of year to the saved archive when no server can be reached,
// then tries a report.
TEST_F(HildaWindowTest, ListsTheYearsDossiersAndExportsThem)
{
    const int previous = QDate::currentDate().year() - 1;
    // The view must be replaced before the window opens and reads it. With 2025 as the previous
    // year, DJA-1 belongs to 2025 by its reference date, DJA-2 to 2026 by its reference date and
    // to 2025 by its CDOA date, and DJA-3 to 2026. Each year thus counts two dossiers, DJA-2 being
    // in both.
    database.exec(
        QStringLiteral(
            "RECREATE VIEW V_EXPORT_HILDA_JA (NUM_DOSSIER_JA, VERSION_EXPORT, NUM_DJA, NOM_INDIV, "
            "DATE_REFERENCE_DOSSIER, "
            "DATE_CDOA) AS SELECT 1, 'V3', 'DJA-1', 'Martin', DATE '%1-03-07', CAST(NULL AS DATE) FROM RDB$DATABASE "
            "UNION ALL SELECT 2, 'V3', 'DJA-2', 'Durand', DATE '%2-05-01', DATE '%1-01-02' FROM RDB$DATABASE "
            "UNION ALL SELECT 3, 'V3', 'DJA-3', 'Petit', DATE '%2-06-01', NULL FROM RDB$DATABASE")
            .arg(previous)
            .arg(previous + 1));
    openWindow();
    EXPECT_EQ(window->EdAnnee->currentText(), QString::number(previous));
    EXPECT_EQ(window->lbInfo->text(), "2 dossiers à exporter");
    EXPECT_EQ(window->lbVersion->text(), "Version export : V3");
    EXPECT_TRUE(window->InstallExport->isEnabled());
    window->EdAnnee->setCurrentIndex(window->EdAnnee->findText(QString::number(previous + 1)));
    EXPECT_EQ(window->lbInfo->text(), "2 dossiers à exporter"); // DJA-2 by its reference date, DJA-3

    // No configuration server: the defaults, and no upload server either.
    environment.messages.answers << ui::MessageAnswer::Yes;
    QTemporaryDir saved;
    QString proposed;
    // Stands in for the file dialog, which would block the test. The lambda holds references, so
    // proposed and saved must live until the export has ended.
    window->chooseSavePath = [&](const QString& name) {
        proposed = name;
        return saved.filePath(name);
    };
    QSignalSpy ended(window.get(), &TFAM027H::exportEnded);
    window->InstallExport->click();
    // The click returns while the export is still running; the disabled button prevents a second
    // export from starting meanwhile.
    EXPECT_FALSE(window->InstallExport->isEnabled());
    ASSERT_TRUE(ended.wait(20000));
    const QString pane = window->memInfo->toPlainText();
    // The same sentence is expected twice: first for the configuration server, after which the
    // export goes on with the defaults, and again for the upload itself.
    EXPECT_TRUE(pane.startsWith("Echec de connexion au serveur FTP !\n")) << pane.toStdString();
    EXPECT_TRUE(pane.contains("Exportation des données...\nCompression des données...\nConnexion au site FTP...\n"
                              "Echec de connexion au serveur FTP !"))
        << pane.toStdString();
    ASSERT_EQ(environment.messages.shown.size(), 1);
    EXPECT_EQ(
        environment.messages.shown[0].text,
        "Echec de connexion au serveur FTP.\nVoulez-vous sauvegarder le fichier créé afin de l'envoyer par Mail?");
    // Without hilda.xml the default base name is used, with the year selected at the time of the
    // export, not the one preselected on opening.
    const QString name = QStringLiteral("PELMOR_DJA_PREV_%1.bz2").arg(previous + 1);
    EXPECT_EQ(proposed, name);
    EXPECT_EQ(crypto::ZipArchive::entryNames(saved.filePath(name)),
              QStringList{QStringLiteral("PELMOR_DJA_PREV_%1.csv").arg(previous + 1)});
    EXPECT_TRUE(window->InstallExport->isEnabled());
    picture("hilda-after-export.png");

    // The reports: a missing template is told, and the window closes.
    environment.messages.shown.clear();
    window->btPrintList->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(environment.messages.shown.isEmpty());
}

} // namespace

namespace {

// Quits the window in the middle of an upload and checks that the export ends quietly, without
// success and without a question.
TEST_F(HildaWindowTest, ClosingDuringASlowUploadCancelsItWithoutSuccess)
{
    const QString python = LoopbackServer::findPython("pyftpdlib");
    if (python.isEmpty())
        GTEST_SKIP() << "no FTP server (python3-pyftpdlib) on loopback";
    database.exec(QStringLiteral("RECREATE VIEW V_EXPORT_HILDA_JA (NUM_DOSSIER_JA, VERSION_EXPORT, NUM_DJA, NOM_INDIV, "
                                 "DATE_REFERENCE_DOSSIER, DATE_CDOA) AS SELECT 1, 'V3', 'DJA-1', 'Martin', DATE "
                                 "'2020-03-07', CAST(NULL AS DATE) FROM RDB$DATABASE"));
    // The upload goes to this server, which keeps the export waiting long enough for the window to
    // be closed during the transfer.
    LoopbackServer silent(LoopbackServer::findPython("socket"), {"silent"});
    ASSERT_TRUE(silent.started());
    QTemporaryDir configRoot;
    writeFile(configRoot.filePath("hilda.xml"),
              xmlWith(QStringLiteral("<ip>127.0.0.1</ip><port>%1</port>").arg(silent.port())));
    LoopbackServer config(python, {"ftp", configRoot.path(), "cfg", "abc"});
    ASSERT_TRUE(config.started());
    openWindow();
    // Set after openWindow, which resets the settings. The configuration server is a working one,
    // so only the upload stalls.
    window->settings.configHost = QStringLiteral("127.0.0.1");
    window->settings.configPort = config.port();
    window->settings.configUser = QStringLiteral("cfg");
    window->settings.configPassword = QStringLiteral("abc");
    window->settings.uploadPrefix = QStringLiteral("HI");
    // The ticks count only while the event loop runs. About 60 fit into the 1200 ms before the
    // window is closed, so more than 20 shows that the export does not block the interface.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    window->InstallExport->click();
    QSignalSpy ended(window.get(), &TFAM027H::exportEnded);
    QTimer::singleShot(1200, window.get(), [&] { window->BtQuitter->click(); });
    ASSERT_TRUE(ended.wait(15000));
    EXPECT_GT(ticks, 20);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->exporting());
    // Proves that the upload step had been reached; without it the test could pass by cancelling
    // an earlier step.
    EXPECT_TRUE(window->memInfo->toPlainText().contains("Connexion au site FTP..."))
        << window->memInfo->toPlainText().toStdString();
    EXPECT_FALSE(window->memInfo->toPlainText().contains("succès"));
    // Unlike a failed connection, a cancelled export must not offer to save the archive for
    // sending by mail.
    EXPECT_TRUE(environment.messages.shown.isEmpty());
}

} // namespace

namespace {

// The view lists its columns in another order than in the other tests, with NUM_DOSSIER_JA last,
// so the two left out have to be found by name and not by position.
TEST_F(HildaWindowTest, TheYearsRowsLeaveOutTheVersionAndTheDossierNumber)
{
    database.exec(QStringLiteral(
        "RECREATE VIEW V_EXPORT_HILDA_JA (NUM_DJA, VERSION_EXPORT, NOM_INDIV, DATE_REFERENCE_DOSSIER, DATE_CDOA, "
        "NUM_DOSSIER_JA) AS SELECT 'DJA-1', 'V4', 'Lefèvre', DATE '2009-03-07', CAST(NULL AS DATE), 7 "
        "FROM RDB$DATABASE"));
    db::Transaction transaction(database.connection.get());
    transaction.start();
    // Reads inside a transaction that the caller starts and commits. The row is chosen by its 2009
    // reference date, as its CDOA date is null.
    const hilda::Dossiers dossiers = hilda::Dossiers::read(*database.connection, transaction, 2009);
    transaction.commit();
    EXPECT_EQ(dossiers.columns, (QStringList{"NUM_DJA", "NOM_INDIV", "DATE_REFERENCE_DOSSIER", "DATE_CDOA"}));
    EXPECT_EQ(dossiers.version, "V4");
    EXPECT_EQ(dossiers.numbers, QStringList{"DJA-1"});
    QTemporaryDir folder;
    const QString path = folder.filePath("x.csv");
    hilda::writeCsv(path, dossiers, hilda::Config{});
    // Four columns give four values: V4 and 7 are absent, the null date is an empty pair of
    // quotes, and the è read from the database becomes the byte E8.
    EXPECT_EQ(readFile(path), QByteArray("\"DJA-1\"|\"Lef\xe8vre\"|\"2009-03-07\"|\"\"\r\n"));
}

} // namespace
