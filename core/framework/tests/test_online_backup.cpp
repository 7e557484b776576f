// The online backup: its rules as tables, whole runs on the embedded engine
// and on the loopback server with an FTP server in memory, and its refusals.

#include "FakeBackupFtp.h"
#include "framework_test_support.h"

#include "core/framework/UBackupRules.h"
#include "core/framework/UOnlineBackup.h"
#include "core/framework/UOnlineBackupJob.h"

#include "db/testing/server_test_database.h"
#include "platform/crypto/file_cipher.h"
#include "platform/crypto/zip_archive.h"
#include "platform/db/database.h"
#include "platform/db/services.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/net/tests/loopback_server.h"
#include "platform/text/text_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QProcess>
#include <QTimer>

#include <pwd.h>
#include <sys/resource.h>
#include <csignal>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>
#include "testing/test_files.h"

namespace {

using backuptest::FakeFtpServer;

const QString kId = QStringLiteral("INST42");
// The name of the enciphered archive without its sequence number. On the server each backup adds a
// point and its number, so sequence 17 is stored under this name followed by ".17".
const QString kArchive = QStringLiteral("Tamro_Backup_INST42.zip.crypt");
const QString kRemoteFolder = QStringLiteral("Tamro/INST42");
const QByteArray kPassPhrase = "TESTFILES";

// ---------------------------------------------------------------- rules

TEST(BackupRules, PruningKeepsTheThreeBeforeTheNewOne)
{
    struct Case {
        QStringList listed;
        int sequence;
        QStringList pruned;
    };
    // Builds the names as the server would list them, in the order given: {12, 13} gives the
    // archive name ending in ".12" and then in ".13".
    auto numbered = [](std::initializer_list<int> numbers) {
        QStringList names;
        for (int number : numbers)
            names << kArchive + QLatin1Char('.') + QString::number(number);
        return names;
    };
    // With 17 about to be sent, the numbers from 14 up are kept, and those below 17 - 3 = 14 are
    // pruned. The result follows the order of the listing, not of the numbers. With sequence 3 the
    // limit is 0, so number 1 stays. When a name of ours has no point and number after it, the
    // pruning stops there, and an older number listed later is left alone.
    const Case cases[] = {
        {numbered({12, 13, 14, 15, 16}), 17, numbered({12, 13})},
        {numbered({16, 15, 14, 13, 12}), 17, numbered({13, 12})},
        {numbered({14, 15, 16}), 17, {}},
        {numbered({1}), 3, {}},
        {{}, 17, {}},
        // Files of other installations and other names are not ours to touch.
        {QStringList{"Tamro_Backup_OTHER.zip.crypt.1", "notes.txt"} + numbered({2}), 17, numbered({2})},
        // A name that starts like ours without a number after it ends the pruning.
        {numbered({12}) + QStringList{kArchive + ".old"} + numbered({13}), 17, numbered({12})},
        {QStringList{kArchive} + numbered({12}), 17, {}},
        {QStringList{kArchive + "12"} + numbered({12}), 17, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TBackupRules::filesToPrune(c.listed, kArchive, c.sequence), c.pruned)
            << c.listed.join(u',').toStdString();
}

TEST(BackupRules, NamesOfTheCopyAndTheArchive)
{
    EXPECT_EQ(TBackupRules::archiveName(kId), "Tamro_Backup_INST42.zip");
    EXPECT_EQ(TBackupRules::filePrefix(kId), "Tamro_Backup_INST42");
    // The folder is cut off at either kind of slash, so a Windows path works on this system too.
    // The replacement looks at the exact case and changes just the first occurrence, as the
    // doubled name shows; a file with another name is copied under its own.
    const std::pair<const char*, const char*> copies[] = {
        {"/srv/tamro/DBBrelac.fdb", "DBBrelac-Backup.fdb"},
        {"C:\\Tamro\\Base\\DBBrelac.fdb", "DBBrelac-Backup.fdb"},
        {"/srv/DBBrelac.fdb.DBBrelac.fdb", "DBBrelac-Backup.fdb.DBBrelac.fdb"},
        {"/srv/tamro/dbbrelac.fdb", "dbbrelac.fdb"},
        {"/srv/tamro/AUTRE.FDB", "AUTRE.FDB"},
    };
    for (const auto& [path, copy] : copies)
        EXPECT_EQ(TBackupRules::databaseCopyName(path), copy) << path;
}

TEST(BackupRules, DatabasePathAsTheServerSeesIt)
{
    struct Case {
        const char* databaseName;
        const char* server;
        const char* path;
    };
    // The part before the path goes away whether it is the server's name in another case, an
    // address with a port, or a different server. The colon of a drive letter must survive:
    // "SERVEUR:C:\\Tamro" keeps its "C:". A name without a server part is returned as it is.
    const Case cases[] = {
        {"SERVEUR:/srv/tamro/DBBrelac.fdb", "SERVEUR", "/srv/tamro/DBBrelac.fdb"},
        {"serveur:/srv/tamro/DBBrelac.fdb", "SERVEUR", "/srv/tamro/DBBrelac.fdb"},
        {"SERVEUR:C:\\Tamro\\DBBrelac.fdb", "SERVEUR", "C:\\Tamro\\DBBrelac.fdb"},
        {"127.0.0.1/3050:/srv/tamro/DBBrelac.fdb", "SERVEUR", "/srv/tamro/DBBrelac.fdb"},
        {"/srv/tamro/DBBrelac.fdb", "SERVEUR", "/srv/tamro/DBBrelac.fdb"},
        {"SERVEUR2:/srv/x.fdb", "SERVEUR", "/srv/x.fdb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TBackupRules::databasePathOnServer(c.databaseName, c.server), c.path) << c.databaseName;
}

TEST(BackupRules, TheServerIsThisComputerWhateverTheCaseOfItsName)
{
    EXPECT_TRUE(TBackupRules::sameMachine(QStringLiteral("VM"), QStringLiteral("vm")));
    EXPECT_TRUE(TBackupRules::sameMachine(QStringLiteral("POSTE-SERVEUR"), QStringLiteral("Poste-Serveur")));
    EXPECT_FALSE(TBackupRules::sameMachine(QStringLiteral("POSTE-12"), QStringLiteral("SERVEUR")));
    // Two unknown names are equal as texts but do not show that the machines are the same, so the
    // answer has to be no.
    EXPECT_FALSE(TBackupRules::sameMachine(QString(), QString()));
}

TEST(BackupRules, PercentagesAndSizes)
{
    EXPECT_EQ(TBackupRules::transferPercentage(0, 200), 0);
    EXPECT_EQ(TBackupRules::transferPercentage(1, 200), 1); // 0.5 rounds up
    // 133 of 200 is 66.5 percent, which rounds up to 67.
    EXPECT_EQ(TBackupRules::transferPercentage(133, 200), 67);
    EXPECT_EQ(TBackupRules::transferPercentage(200, 200), 100);
    // A total of zero gives 0 percent rather than a division by zero, as with an empty file or a
    // size not yet known.
    EXPECT_EQ(TBackupRules::transferPercentage(5, 0), 0);
    EXPECT_EQ(TBackupRules::sizeInMegabytes(0), "0 Mo");
    // The size is rounded to the nearest whole megabyte: 1.5 gives 2, and 1.4 on the next line
    // gives 1.
    EXPECT_EQ(TBackupRules::sizeInMegabytes(1024 * 1024 * 3 / 2), "2 Mo");
    EXPECT_EQ(TBackupRules::sizeInMegabytes(1024 * 1024 * 14 / 10), "1 Mo");
    // The product is 5 * 2^30, more than a 32-bit int can hold, so the first factor is widened
    // before the multiplication.
    EXPECT_EQ(TBackupRules::sizeInMegabytes(qint64(1024) * 1024 * 1024 * 5), "5120 Mo");
}

TEST(BackupRules, TheStoredDateIsWrittenWithSlashesAndReadInBothForms)
{
    EXPECT_EQ(TBackupRules::storedDate(QDate(2026, 3, 1)), "01/03/2026");
    // Days and months of one digit, points instead of slashes and surrounding spaces are all read
    // as the same day. Writing uses the form with slashes alone.
    for (const char* text : {"01/03/2026", "1/3/2026", "01.03.2026", " 01.03.2026 "})
        EXPECT_EQ(TBackupRules::readStoredDate(text), QDate(2026, 3, 1)) << text;
    // An empty text, the ISO order, a year of two digits, a day that does not exist and mixed
    // separators are refused with an exception, not replaced by some default date.
    for (const char* text : {"", "2026-03-01", "01/03/26", "31/02/2026", "01/03.2026", "demain"})
        EXPECT_THROW(TBackupRules::readStoredDate(text), text::TextError) << text;
}

TEST(BackupRules, TheWeeklyOfferComesOnTheSeventhDayAfterNoon)
{
    struct Case {
        const char* backupAuto;
        const char* backupDate;
        QDateTime now;
        bool due;
    };
    const QDate march7(2026, 3, 7);
    // Counting 1 March as the first day, 7 March is the seventh: nothing is due at 11:00, but the
    // offer is due at 13:00. From 8 March the hour no longer matters, so 9:00 is enough. The user
    // is compared as text, which is why "03" is not user 3. An empty date means that no backup is
    // recorded, and the offer is due.
    const Case cases[] = {
        {"3", "01/03/2026", QDateTime(march7, QTime(11, 0)), false},
        {"3", "01/03/2026", QDateTime(march7, QTime(13, 0)), true},
        {"3", "01.03.2026", QDateTime(march7, QTime(11, 0)), false},
        {"3", "01.03.2026", QDateTime(march7, QTime(13, 0)), true},
        {"3", "01/03/2026", QDateTime(march7.addDays(1), QTime(9, 0)), true},
        {"3", "01/03/2026", QDateTime(QDate(2026, 3, 2), QTime(13, 0)), false},
        {"4", "01/03/2026", QDateTime(march7, QTime(13, 0)), false},
        {"0", "01/01/2020", QDateTime(march7, QTime(13, 0)), false},
        {"", "01/01/2020", QDateTime(march7, QTime(13, 0)), false},
        {"03", "01/01/2020", QDateTime(march7, QTime(13, 0)), false},
        {"3", "", QDateTime(march7, QTime(13, 0)), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TBackupRules::isOfferDue(c.backupAuto, 3, c.backupDate, c.now), c.due)
            << c.backupAuto << " " << c.backupDate << " " << c.now.toString().toStdString();
    // The user is compared before the date is read. The same unreadable date therefore throws for
    // the user concerned and gives a plain false for another.
    EXPECT_THROW(TBackupRules::isOfferDue("3", 3, "pas une date", QDateTime(march7, QTime(13, 0))), text::TextError);
    EXPECT_FALSE(TBackupRules::isOfferDue("4", 3, "pas une date", QDateTime(march7, QTime(13, 0))))
        << "another user's offer reads no date";
}

// ---------------------------------------------------------------- whole runs

// Progress of a run made on the test's own thread: every text, in order.
class RecordedProgress : public job::Progress {
public:
    // The byte counts are dropped because the percentages also arrive as texts, and those are what
    // the tests compare.
    void setProgress(qint64, qint64) override {}
    void setText(const QString& text) override { texts << text; }
    // The runs made with this class are never cancelled; the stop on closing is tested through the
    // job instead.
    bool cancelRequested() const override { return false; }
    QStringList texts;
};

// Reads in a transaction of its own, started at the call, so that it sees what the run has
// committed meanwhile through another attachment. A missing row gives "<absent>", which keeps it
// apart from a parameter that is present but empty.
QString paramOf(db::Database& database, const QString& id)
{
    db::Transaction transaction(&database);
    transaction.start();
    db::Statement select(&database, &transaction);
    select.prepare(QStringLiteral("select VALUE_PARAM from APP_PARAM where ID_PARAM = ?"));
    select.setParam(0, id);
    select.execute();
    const QString value = select.fetch() ? select.value(0).toString() : QStringLiteral("<absent>");
    // The cursor is closed before the commit, so that the transaction ends with nothing still open
    // on it.
    select.close();
    transaction.commit();
    return value;
}

// One statement covers both cases: it updates the row with this identifier or inserts it if there
// is none. The commit is needed because the run works from the database's name and not from this
// attachment, so it would not see pending changes.
void setParam(db::Database& database, const QString& id, const QString& value)
{
    db::Transaction transaction(&database);
    transaction.start();
    db::Statement write(&database, &transaction);
    write.prepare(
        QStringLiteral("update or insert into APP_PARAM (ID_PARAM, VALUE_PARAM) values (?, ?) matching (ID_PARAM)"));
    write.setParam(0, id);
    write.setParam(1, value);
    write.execute();
    transaction.commit();
}

// Holds what a run needs: a resources folder, a database folder, a temporary folder and a server
// in memory. A test builds its settings with settingsFor(), lets the run upload into ftp, and then
// opens the uploaded bytes again with unpack() or entriesOf(). The folders are separate so that
// the temporary one holds nothing but what the run itself creates.
class OnlineBackupTest : public ::testing::Test {
protected:
    OnlineBackupTest()
    {
        frameworktest::useTestInstallation();
        using testfiles::writeFile;
        writeFile(resources.filePath("Etats/Liste.fr3"), "<report/>");
        writeFile(resources.filePath("Files/Modeles/Lettre.odt"), QByteArray(5000, 'L'));
        writeFile(resources.filePath("Scripts/Demarrage.pas"), "begin end.");
        writeFile(resources.filePath("Tableaux de bord/Accueil.xml"), "<board/>");
        // A folder outside the archived ones. The exact list of entries in the whole run shows
        // that it is left out.
        writeFile(resources.filePath("Autre/Ignore.txt"), "not archived");
        // The base folder has to exist beforehand: a run makes the installation's folder below it,
        // but fails if the base itself is missing.
        ftp.addFolder("Tamro");
    }

    // The settings of a run on this machine's database, the server's name
    // given as this computer's.
    TOnlineBackup::Settings settingsFor(const QString& databaseName, const QStringList& adminParams)
    {
        TOnlineBackup::Settings settings;
        settings.databaseName = databaseName;
        settings.adminParams = adminParams;
        // The two names are equal so that the run takes itself to be on the server's machine. A
        // test that wants the opposite changes them afterwards.
        settings.serverName = QStringLiteral("POSTE-SERVEUR");
        settings.computerName = QStringLiteral("POSTE-SERVEUR");
        // The closing slash is part of the value, since the folder's path comes without one.
        settings.resourcesFolder = resources.path() + QLatin1Char('/');
        settings.installationId = kId;
        settings.backupHost = QStringLiteral("sauvegarde.exemple.fr");
        settings.backupUser = QStringLiteral("client42");
        settings.backupPassword = QStringLiteral("secret");
        settings.filePassPhrase = kPassPhrase;
        settings.temporaryFolder = temporary.path();
        // The run gets its FTP connection from this factory, so a whole upload stays in memory and
        // leaves its trace in ftp, where the test can look at the files and operations.
        settings.openFtp = ftp.factory();
        return settings;
    }

    void addOldBackups(std::initializer_list<int> numbers)
    {
        // The folder must be there before the files are put in it. A test that wants to see the
        // run create it does not call this helper.
        ftp.addFolder(kRemoteFolder);
        for (int number : numbers)
            ftp.folders[kRemoteFolder][kArchive + QLatin1Char('.') + QString::number(number)] = {"old", {}, -1};
    }

    // Deciphers and unzips the uploaded backup; the folder it was unpacked in.
    QString unpack(const QString& remoteName)
    {
        const QString ciphered = unpacked.filePath("backup.zip.crypt");
        // value() gives an empty content for a name that was not uploaded, without adding it to
        // the map. The deciphering then works on an empty file instead of a backup.
        testfiles::writeFile(ciphered, ftp.folders.value(kRemoteFolder).value(remoteName).bytes);
        // The run zips first and enciphers afterwards, so the steps are undone in the reverse
        // order. The plain archive stays beside the content folder, where entriesOf() reads its
        // names.
        crypto::FileCipher(kPassPhrase).decryptFile(ciphered, unpacked.filePath("backup.zip"));
        crypto::ZipArchive::extractAll(unpacked.filePath("backup.zip"), unpacked.filePath("content"));
        return unpacked.filePath("content");
    }

    QStringList entriesOf(const QString& remoteName)
    {
        // The call also leaves the unpacked files on disk, and some tests rely on that by opening
        // them straight after asking for the entries.
        unpack(remoteName);
        QStringList names = crypto::ZipArchive::entryNames(unpacked.filePath("backup.zip"));
        // Sorted so that the comparison does not depend on the order in which the archive was
        // filled.
        names.sort();
        return names;
    }

    // A copy of the schema's database under the program's file name.
    QString databaseNamedLikeTheProgramsOne()
    {
        // The file name matters here: the copy in the archive is renamed to DBBrelac-Backup.fdb
        // for a database called DBBrelac.fdb, while a fresh copy goes in under its own name.
        const QString path = databaseFolder.filePath("DBBrelac.fdb");
        EXPECT_TRUE(QFile::copy(testdb::EmbeddedTestDatabase::freshCopy(), path));
        return path;
    }

    bool temporaryFolderIsEmpty() const
    {
        // Hidden entries are asked for as well; without that flag a leftover whose name begins
        // with a point would pass unnoticed.
        return QDir(temporary.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    QTemporaryDir resources;
    QTemporaryDir databaseFolder;
    QTemporaryDir temporary;
    QTemporaryDir unpacked;
    FakeFtpServer ftp;
};

// The copy restored from the archive opens as a database of its own, is
// sound, and holds the schema's version row.
void expectSoundCopy(const QString& copyPath)
{
    // A failed ASSERT in this helper leaves the helper alone, not the test that called it. The
    // test goes on to its own checks, already marked as failed.
    ASSERT_TRUE(QFileInfo::exists(copyPath)) << copyPath.toStdString();
    {
        // The inner block ends the statement, the transaction and the connection before the
        // validation below, so that the service finds the file with no attachment from here.
        auto copy = testdb::EmbeddedTestDatabase::connect(copyPath);
        db::Transaction transaction(copy.get());
        transaction.start();
        db::Statement select(copy.get(), &transaction);
        select.prepare(QStringLiteral("select LOG_VERSION from APP_VERSION where LOG_NOM = 'DBBRELAC'"));
        select.execute();
        ASSERT_TRUE(select.fetch());
        EXPECT_EQ(select.value(0).toString().trimmed(), "420");
        select.close();
        transaction.commit();
        copy->disconnect();
    }
    db::Services local;
    // An empty server name selects the local service of the embedded engine, which works on the
    // file directly.
    local.setServer(QString());
    local.setParams({QStringLiteral("user_name=SYSDBA")});
    local.attach();
    const QString report = local.validate(copyPath);
    // The validation answers with a text, so soundness is judged by the absence of the word, in
    // whatever case.
    EXPECT_FALSE(report.contains(QStringLiteral("error"), Qt::CaseInsensitive)) << report.toStdString();
}

TEST_F(OnlineBackupTest, AWholeRunOnTheEmbeddedEngine)
{
    const QString path = databaseNamedLikeTheProgramsOne();
    auto database = testdb::EmbeddedTestDatabase::connect(path);
    setParam(*database, "BACKUP_SEQUENCE", "17");
    // The old date is written with points on purpose. The check after the run expects today's date
    // with slashes, so it shows that the value was rewritten.
    setParam(*database, "BACKUP_DATE", "01.01.2020");
    addOldBackups({12, 13, 14, 15, 16});

    RecordedProgress progress;
    TOnlineBackup backup(settingsFor(path, testdb::EmbeddedTestDatabase::params()), progress);
    // The run happens on this thread and returns when it is finished. The connection opened above
    // stays attached meanwhile, as the program's own would.
    backup.BackupData();

    EXPECT_EQ(backup.outcome(), TOnlineBackup::Outcome::Saved);
    // The percentages follow the transfer; each is told once.
    EXPECT_EQ(progress.texts,
              QStringList({"Compression des données...", "Cryptage des données...",
                           "Sauvegarde en ligne des données...", "Sauvegarde en ligne des données 0% ...",
                           "Sauvegarde en ligne des données 25% ...", "Sauvegarde en ligne des données 50% ...",
                           "Sauvegarde en ligne des données 100% ...", "Sauvegarde terminée"}));
    // Five old backups and the new one make six. The limit is 17 - 3 = 14, so 12 and 13 are gone
    // and four files remain.
    EXPECT_EQ(ftp.fileNames(kRemoteFolder),
              QStringList({kArchive + ".14", kArchive + ".15", kArchive + ".16", kArchive + ".17"}));
    EXPECT_EQ(ftp.lastHost, "sauvegarde.exemple.fr");
    EXPECT_FALSE(ftp.lastOptions.ftpTls);
    // The stored number is that of the next backup: 17 was used for the file's name and 18 is kept
    // for the following run.
    EXPECT_EQ(paramOf(*database, "BACKUP_SEQUENCE"), "18");
    EXPECT_EQ(paramOf(*database, "BACKUP_DATE"), QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_TRUE(temporaryFolderIsEmpty()) << "the private folder is gone";

    // Folders have entries of their own, ending with a slash. The database copy lies at the root
    // of the archive under its new name, and nothing of the folder Autre appears.
    EXPECT_EQ(entriesOf(kArchive + ".17"),
              QStringList({"DBBrelac-Backup.fdb", "Etats/", "Etats/Liste.fr3", "Files/", "Files/Modeles/",
                           "Files/Modeles/Lettre.odt", "Scripts/", "Scripts/Demarrage.pas", "Tableaux de bord/",
                           "Tableaux de bord/Accueil.xml"}));
    expectSoundCopy(unpacked.filePath("content/DBBrelac-Backup.fdb"));
    // Compares the content and not just the name, after the whole way through zip, cipher, upload
    // and back.
    EXPECT_EQ(testfiles::readFile(unpacked.filePath("content/Files/Modeles/Lettre.odt")), QByteArray(5000, 'L'));
}

TEST_F(OnlineBackupTest, TheInstallationsFolderIsMadeOnItsFirstBackup)
{
    const QString path = testdb::EmbeddedTestDatabase::freshCopy();
    auto database = testdb::EmbeddedTestDatabase::connect(path);
    // No old backups are added in this test, so the installation's folder does not exist on the
    // server when the run starts.
    setParam(*database, "BACKUP_SEQUENCE", "1");
    RecordedProgress progress;
    TOnlineBackup backup(settingsFor(path, testdb::EmbeddedTestDatabase::params()), progress);
    backup.BackupData();
    EXPECT_EQ(backup.outcome(), TOnlineBackup::Outcome::Saved);
    // The recorded operations are checked as well as the files, to show that the run itself asked
    // for the folder.
    EXPECT_TRUE(ftp.operations.contains("makeFolder Tamro/INST42")) << ftp.operations.join(u'\n').toStdString();
    EXPECT_EQ(ftp.fileNames(kRemoteFolder), QStringList{kArchive + ".1"});
    EXPECT_EQ(paramOf(*database, "BACKUP_SEQUENCE"), "2");
}

// The delivered database holds the backup's parameters: nothing is written by
// hand before the first run.
TEST_F(OnlineBackupTest, ADatabaseAsCreatedIsSentAsItsFirstBackup)
{
    const QString path = testdb::EmbeddedTestDatabase::freshCopy();
    auto database = testdb::EmbeddedTestDatabase::connect(path);
    EXPECT_EQ(paramOf(*database, "BACKUP_SEQUENCE"), "1");
    // The date exists but is empty, unlike an absent row, which would give "<absent>". The offer's
    // rule treats an empty date as a backup that is due.
    EXPECT_EQ(paramOf(*database, "BACKUP_DATE"), "");
    RecordedProgress progress;
    TOnlineBackup backup(settingsFor(path, testdb::EmbeddedTestDatabase::params()), progress);
    backup.BackupData();
    EXPECT_EQ(backup.outcome(), TOnlineBackup::Outcome::Saved) << progress.texts.join(u'\n').toStdString();
    EXPECT_EQ(progress.texts.value(progress.texts.size() - 1), "Sauvegarde terminée");
    EXPECT_EQ(ftp.fileNames(kRemoteFolder), QStringList{kArchive + ".1"});
    EXPECT_EQ(paramOf(*database, "BACKUP_SEQUENCE"), "2");
    EXPECT_EQ(paramOf(*database, "BACKUP_DATE"), QDate::currentDate().toString("dd/MM/yyyy"));
}

TEST_F(OnlineBackupTest, AnotherComputerAsksNothingOfTheServer)
{
    // The names of the server and of the computer differ, so the run has to stop before it
    // contacts anyone. The host ends in .invalid, a domain reserved for names that never resolve,
    // so an attempt to reach it could not succeed by chance.
    RecordedProgress progress;
    TOnlineBackup::Settings settings =
        settingsFor(QStringLiteral("serveur.invalid:/srv/tamro/DBBrelac.fdb"), {"user_name=SYSDBA", "password=x"});
    settings.serverName = QStringLiteral("SERVEUR");
    settings.computerName = QStringLiteral("POSTE-12");
    TOnlineBackup backup(settings, progress);
    backup.BackupData();
    EXPECT_EQ(backup.outcome(), TOnlineBackup::Outcome::NotOnServer);
    EXPECT_EQ(progress.texts,
              QStringList({"Compression des données...", "Echec de la sauvegarde, fichier backup inexistant"}));
    // Zero connections shows that the run gave up before the sending stage, and the empty
    // temporary folder that it tidied up all the same.
    EXPECT_EQ(ftp.connections, 0);
    EXPECT_TRUE(temporaryFolderIsEmpty());
}

TEST_F(OnlineBackupTest, ADatabaseMissingAtItsPathIsNoBackup)
{
    // The database folder is empty, so the path is well formed but leads to no file. The user
    // reads the same text as on another computer; the outcome is what tells the two cases apart.
    RecordedProgress progress;
    TOnlineBackup backup(settingsFor(databaseFolder.filePath("DBBrelac.fdb"), testdb::EmbeddedTestDatabase::params()),
                         progress);
    backup.BackupData();
    EXPECT_EQ(backup.outcome(), TOnlineBackup::Outcome::NoDatabase);
    EXPECT_EQ(progress.texts,
              QStringList({"Compression des données...", "Echec de la sauvegarde, fichier backup inexistant"}));
    EXPECT_EQ(ftp.connections, 0);
    EXPECT_TRUE(temporaryFolderIsEmpty());
}

TEST_F(OnlineBackupTest, FailedSendingsLeaveTheParametersAndNoFileBehind)
{
    struct Case {
        const char* what;
        const char* sequence; // nullptr: absent
        bool refuse;
        bool baseFolder;
        int connections;
    };
    // In the first two cases the number is valid, so the run gets as far as one connection. In the
    // last two the number is missing or unreadable, and that is found before the server is
    // contacted, hence zero connections.
    const Case cases[] = {
        {"the server refuses the connection", "17", true, true, 1},
        {"no base folder on the server", "17", false, false, 1},
        {"no sequence number", nullptr, false, true, 0},
        {"a sequence that is no number", "dix-sept", false, true, 0},
    };
    // The four cases share one database. That is possible because a failed sending must leave the
    // parameters as they were, which is checked at the end of each turn.
    const QString path = testdb::EmbeddedTestDatabase::freshCopy();
    auto database = testdb::EmbeddedTestDatabase::connect(path);
    setParam(*database, "BACKUP_DATE", "01/01/2020");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The server in memory is also shared, so its folders and its counter are cleared for each
        // case. Otherwise the base folder of one case would still be there in the next.
        ftp.folders.clear();
        ftp.connections = 0;
        if (c.baseFolder)
            ftp.addFolder("Tamro");
        ftp.refuseConnections = c.refuse;
        {
            // The row is deleted each time and written back just for the cases that have a number.
            // This makes the "absent" case real, and not a row with an empty value.
            db::Transaction transaction(database.get());
            transaction.start();
            db::Statement remove(database.get(), &transaction);
            remove.prepare("delete from APP_PARAM where ID_PARAM = 'BACKUP_SEQUENCE'");
            remove.execute();
            transaction.commit();
        }
        if (c.sequence)
            setParam(*database, "BACKUP_SEQUENCE", c.sequence);
        RecordedProgress progress;
        TOnlineBackup backup(settingsFor(path, testdb::EmbeddedTestDatabase::params()), progress);
        backup.BackupData();
        EXPECT_EQ(backup.outcome(), TOnlineBackup::Outcome::UploadFailed);
        ASSERT_FALSE(progress.texts.isEmpty());
        EXPECT_EQ(progress.texts.last(), "Echec de l'envoi de la sauvegarde");
        // failureText() is the short status followed by the cause, whereas the progress shows the
        // status alone. Both are checked so that the cause does not slip into the status.
        EXPECT_TRUE(backup.failureText().startsWith("Echec de l'envoi de la sauvegarde : "));
        EXPECT_FALSE(backup.failureCause().isEmpty());
        // The number that cannot be read gives the same cause as the missing one; both have zero
        // connections in the table.
        if (!c.sequence || c.connections == 0)
            EXPECT_EQ(backup.failureCause(), TOnlineBackup::NoSequenceText);
        EXPECT_EQ(ftp.connections, c.connections);
        // The refused text "dix-sept" must also come back as it was: the run does not replace a
        // bad number with one of its own.
        EXPECT_EQ(paramOf(*database, "BACKUP_SEQUENCE"), c.sequence ? c.sequence : "<absent>");
        EXPECT_EQ(paramOf(*database, "BACKUP_DATE"), "01/01/2020");
        EXPECT_TRUE(temporaryFolderIsEmpty());
    }
}

TEST_F(OnlineBackupTest, WithoutThePassPhraseNothingIsSent)
{
    const QString path = testdb::EmbeddedTestDatabase::freshCopy();
    RecordedProgress progress;
    TOnlineBackup::Settings settings = settingsFor(path, testdb::EmbeddedTestDatabase::params());
    // The pass phrase is the one setting taken away, so the stop can be put down to it. The run
    // gets through the compression and ends at the encipherment, and the plain archive is neither
    // sent nor left behind.
    settings.filePassPhrase.clear();
    TOnlineBackup backup(settings, progress);
    backup.BackupData();
    EXPECT_EQ(backup.outcome(), TOnlineBackup::Outcome::EncipheringFailed);
    EXPECT_EQ(
        progress.texts,
        QStringList({"Compression des données...", "Cryptage des données...", "Le cryptage des données à échoué."}));
    EXPECT_EQ(backup.failureText(), "Le cryptage des données à échoué : " + TOnlineBackup::NoPassPhraseText);
    EXPECT_EQ(ftp.connections, 0);
    EXPECT_TRUE(temporaryFolderIsEmpty());
}

// A disk that fills while the archive is enciphered: the process may write
// no file larger than the plain archive from the moment the encipherment
// starts, so the enciphered copy cannot be finished, as on a full disk.
class FileSizeLimitedProgress : public RecordedProgress {
public:
    explicit FileSizeLimitedProgress(QString folder) : m_folder(std::move(folder)) {}
    // The limit applies to the whole process, so it is lifted here as well, in case no further
    // text arrives after the encipherment has begun. Left in place, it would make later tests fail
    // when they write files.
    ~FileSizeLimitedProgress() { lift(); }
    // The texts serve as the clock: the one that announces the encipherment sets the limit, and
    // the next one, whatever it is, lifts it. The limit is set inside the call, before the run
    // goes on to write the enciphered copy.
    void setText(const QString& text) override
    {
        RecordedProgress::setText(text);
        if (text == TOnlineBackup::EncipheringText)
            limitToTheArchive();
        else
            lift();
    }

private:
    void limitToTheArchive()
    {
        // The largest .zip below the temporary folder is taken as the archive. The search goes
        // into subfolders because the run works in a private folder of its own there.
        qint64 archive = 0;
        QDirIterator files(m_folder, {QStringLiteral("*.zip")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
            archive = std::max(archive, QFileInfo(files.next()).size());
        ASSERT_GT(archive, 0);
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        ::signal(SIGXFSZ, SIG_IGN);
        // By default the system ends a process that writes past the limit. With SIGXFSZ ignored
        // the write fails with an error instead, which the run can report. The copy keeps the hard
        // limit unchanged.
        rlimit limited = m_saved;
        // Half the archive's size is certain to be too little for the enciphered copy. Just the
        // soft limit is lowered, so that the process may raise it again later without special
        // rights.
        limited.rlim_cur = rlim_t(archive / 2);
        // The flag is set when the limit was really changed. lift() relies on it, and so never
        // restores values that were not in force.
        m_limited = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    void lift()
    {
        if (m_limited)
            ::setrlimit(RLIMIT_FSIZE, &m_saved);
        m_limited = false;
    }
    QString m_folder;
    rlimit m_saved{};
    bool m_limited = false;
};

TEST_F(OnlineBackupTest, AFullDiskWhileEncipheringSaysWhy)
{
    const QString path = testdb::EmbeddedTestDatabase::freshCopy();
    FileSizeLimitedProgress progress(temporary.path());
    TOnlineBackup backup(settingsFor(path, testdb::EmbeddedTestDatabase::params()), progress);
    backup.BackupData();
    EXPECT_EQ(backup.outcome(), TOnlineBackup::Outcome::EncipheringFailed);
    // The failure text that ends the run also lifts the limit, so the cleaning up and the checks
    // below work under normal conditions.
    EXPECT_EQ(progress.texts.last(), TOnlineBackup::EncipheringFailedText) << "the status is the short one";
    EXPECT_TRUE(backup.failureText().startsWith("Le cryptage des données à échoué : Erreur d'écriture du fichier "))
        << backup.failureText().toStdString();
    // The last part is the system's reason for a file that has grown too large, which shows that
    // the cause reaches the user and is not replaced by a general message.
    EXPECT_TRUE(backup.failureText().endsWith(" : le fichier dépasse la taille permise"))
        << backup.failureText().toStdString();
    EXPECT_EQ(ftp.connections, 0);
    EXPECT_TRUE(temporaryFolderIsEmpty());
}

// A local socket is listed like a file and opens for nobody, the administrator included.
class SocketFile {
public:
    explicit SocketFile(const QString& path) : m_descriptor(::socket(AF_UNIX, SOCK_STREAM, 0))
    {
        // The structure starts as zeros and at most its path size less one byte is copied, so the
        // path stays closed by a zero even if it is too long. Such a path would be cut short,
        // though, and the file would then have another name.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::memcpy(address.sun_path, name.constData(), std::min<size_t>(name.size(), sizeof address.sun_path - 1));
        // bind() is what creates the entry in the folder. The result is kept because a constructor
        // cannot return it; the test asks bound() before going on.
        m_bound = ::bind(m_descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    // Closing the descriptor does not remove the entry from the disk. That is left to the
    // temporary folder that contains it.
    ~SocketFile() { ::close(m_descriptor); }
    bool bound() const { return m_bound; }

private:
    int m_descriptor;
    bool m_bound = false;
};

TEST_F(OnlineBackupTest, AFileThatCannotBeReadIsToldAndLeftOut)
{
    // The socket lies among the files to be archived and lives until the end of the test. File
    // permissions would not do here, since the administrator can read a file in spite of them.
    const SocketFile unreadable(resources.filePath("Files/Prise"));
    ASSERT_TRUE(unreadable.bound());
    const QString path = testdb::EmbeddedTestDatabase::freshCopy();
    auto database = testdb::EmbeddedTestDatabase::connect(path);
    setParam(*database, "BACKUP_SEQUENCE", "3");
    RecordedProgress progress;
    TOnlineBackup backup(settingsFor(path, testdb::EmbeddedTestDatabase::params()), progress);
    backup.BackupData();
    EXPECT_EQ(backup.outcome(), TOnlineBackup::Outcome::Saved);
    // Guards the access to index 1 below. The error comes second, just after the text that
    // announces the compression.
    ASSERT_GE(progress.texts.size(), 2);
    EXPECT_TRUE(progress.texts.at(1).startsWith("Erreur de compression sur le fichier : Prise, Error "))
        << progress.texts.at(1).toStdString();
    const QStringList entries = entriesOf(kArchive + ".3");
    // The run counts as saved although one file is missing from the archive, so the message
    // checked above is the only sign of it.
    EXPECT_FALSE(entries.contains("Files/Prise"));
    EXPECT_TRUE(entries.contains("Files/Modeles/Lettre.odt")) << "the rest goes on";
}

TEST_F(OnlineBackupTest, ClosingTheApplicationStopsTheTransfer)
{
    const QString path = testdb::EmbeddedTestDatabase::freshCopy();
    auto database = testdb::EmbeddedTestDatabase::connect(path);
    setParam(*database, "BACKUP_SEQUENCE", "8");
    // The upload is held at half its length, so the 50% text is sure to come while the transfer is
    // still under way, and the closing falls in the middle of it.
    ftp.holdUploadHalfWay = true;
    TOnlineBackupJob job(settingsFor(path, testdb::EmbeddedTestDatabase::params()));
    QStringList texts;
    QObject::connect(&job, &job::Job::textChanged, [&](const QString& text) {
        texts << text;
        if (text == "Sauvegarde en ligne des données 50% ...")
            job.applicationClosing();
    });
    // exec() returns true even though nothing was saved: it tells that the job ran to its end, and
    // the result has to be read from outcome().
    EXPECT_TRUE(job.exec());
    EXPECT_EQ(job.outcome(), TOnlineBackup::Outcome::UploadFailed);
    EXPECT_TRUE(texts.contains("Sauvegarde en ligne des données 50% ...")) << texts.join(u',').toStdString();
    EXPECT_EQ(job.text(), "Echec de l'envoi de la sauvegarde");
    EXPECT_EQ(paramOf(*database, "BACKUP_SEQUENCE"), "8");
    // The half that had been sent must not remain on the server, where it could be taken for a
    // complete backup.
    EXPECT_TRUE(ftp.fileNames(kRemoteFolder).isEmpty());
    EXPECT_TRUE(temporaryFolderIsEmpty());
}

// Expects a select of one number. It gives -1 when no row comes back, which cannot be confused
// with a count of zero.
int rowsOf(db::Database& database, const QString& sql)
{
    db::Transaction transaction(&database);
    transaction.start();
    db::Statement select(&database, &transaction);
    select.prepare(sql);
    select.execute();
    const int count = select.fetch() ? select.value(0).toInt() : -1;
    select.close();
    transaction.commit();
    return count;
}

// Each row has a transaction of its own and is committed at once. The rows thus become visible one
// by one in the order of their numbers, and the check for gaps in the copy depends on it.
void insertProbe(db::Database& database, int id)
{
    db::Transaction transaction(&database);
    transaction.start();
    db::Statement insert(&database, &transaction);
    insert.prepare(QStringLiteral("insert into BACKUP_PROBE (ID) values (?)"));
    insert.setParam(0, id);
    insert.execute();
    transaction.commit();
}

TEST_F(OnlineBackupTest, OnTheServerTheCopyIsOneMomentOfTheLiveDatabase)
{
    TAMRO_SKIP_WITHOUT_SERVER();
    testdb::ServerTestDatabase server;
    auto writer = server.connectAdmin();
    {
        // The table is created and committed in a transaction of its own, since Firebird lets
        // other transactions use a new table only after the commit.
        db::Transaction transaction(writer.get());
        transaction.start();
        db::Statement create(writer.get(), &transaction);
        create.prepare(QStringLiteral("create table BACKUP_PROBE (ID integer not null primary key)"));
        create.execute();
        transaction.commit();
    }
    for (int id = 1; id <= 200; ++id)
        insertProbe(*writer, id);
    setParam(*writer, "BACKUP_SEQUENCE", "5");
    const testdb::ServerSettings& serverSettings = server.settings();
    TOnlineBackupJob job(
        settingsFor(server.connectionString(),
                    {"user_name=" + serverSettings.adminUser, "password=" + serverSettings.adminPassword}));
    // The other attachment goes on writing all through the run.
    int next = 201;
    QTimer writing;
    // The timer belongs to this thread, so its rows are inserted while exec() lets events run. A
    // job that blocked the thread would leave next at 201, and the test would fail below.
    writing.setInterval(2);
    QObject::connect(&writing, &QTimer::timeout, [&] { insertProbe(*writer, next++); });
    writing.start();
    EXPECT_TRUE(job.exec()) << job.errorMessage().toStdString();
    writing.stop();
    EXPECT_EQ(job.outcome(), TOnlineBackup::Outcome::Saved) << job.text().toStdString();
    EXPECT_GT(next, 201) << "rows were written during the run";

    // The server's database has a name of its own, not the program's, so the copy in the archive
    // keeps it and is looked up under it.
    const QString copyName = QFileInfo(server.filePath()).fileName();
    unpack(kArchive + ".5");
    const QString copyPath = unpacked.filePath("content/" + copyName);
    expectSoundCopy(copyPath);
    auto copy = testdb::EmbeddedTestDatabase::connect(copyPath);
    // These rows were committed before the run started and must all be in the copy, wherever its
    // moment falls.
    EXPECT_EQ(rowsOf(*copy, "select count(*) from BACKUP_PROBE where ID <= 200"), 200);
    const int copied = rowsOf(*copy, "select count(*) from BACKUP_PROBE");
    // The numbers start at 1 and rise by one, so the highest equals the count just when none is
    // missing. A copy holding 1 to 230 gives 230 for both; without 225 the count would be 229 and
    // the maximum still 230.
    EXPECT_EQ(rowsOf(*copy, "select max(ID) from BACKUP_PROBE"), copied) << "no gap: one moment's rows";
    // next - 1 is the last number written. The copy must hold fewer rows, which shows that the
    // writing went on after the moment that it represents.
    EXPECT_LT(copied, next - 1);
    copy->disconnect();
    EXPECT_EQ(paramOf(*writer, "BACKUP_SEQUENCE"), "6");
    EXPECT_EQ(paramOf(*writer, "BACKUP_DATE"), QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_TRUE(temporaryFolderIsEmpty());
}

TEST_F(OnlineBackupTest, AWholeRunThroughALoopbackFtpServer)
{
    const QString python = LoopbackServer::findPython(QStringLiteral("pyftpdlib"));
    if (python.isEmpty())
        GTEST_SKIP() << "no FTP server (python3-pyftpdlib) on loopback";
    QTemporaryDir remote;
    // The server is declared after its folder and is therefore destroyed before it, so the process
    // is stopped by the time the folder is removed.
    LoopbackServer server(python, {"ftp", remote.path(), "client42", "secret"});
    ASSERT_TRUE(server.started());
    QDir().mkpath(remote.filePath("Tamro/INST42"));
    for (int number : {12, 13, 14, 15, 16})
        testfiles::writeFile(remote.filePath("Tamro/INST42/" + kArchive + "." + QString::number(number)), "old");
    const QString path = databaseNamedLikeTheProgramsOne();
    auto database = testdb::EmbeddedTestDatabase::connect(path);
    setParam(*database, "BACKUP_SEQUENCE", "17");

    RecordedProgress progress;
    TOnlineBackup::Settings settings = settingsFor(path, testdb::EmbeddedTestDatabase::params());
    // Host and factory replace those of the server in memory. From here on the run uses the real
    // FTP client against a server on this machine, with the same user and password as in
    // settingsFor().
    settings.backupHost = server.hostAndPort();
    settings.openFtp = TBackupFtp::open;
    TOnlineBackup backup(settings, progress);
    backup.BackupData();

    EXPECT_EQ(backup.outcome(), TOnlineBackup::Outcome::Saved) << progress.texts.join(u',').toStdString();
    // The old files were written to the server's folder directly, so this listing shows that
    // pruning also works through a real directory listing.
    QStringList names = QDir(remote.filePath("Tamro/INST42")).entryList(QDir::Files);
    names.sort();
    EXPECT_EQ(names, QStringList({kArchive + ".14", kArchive + ".15", kArchive + ".16", kArchive + ".17"}));
    ftp.addFolder(kRemoteFolder);
    // The uploaded file is put into the server in memory so that unpack() can be used as in the
    // other tests. The run itself never touched that server here.
    ftp.folders[kRemoteFolder][kArchive + ".17"] = {
        testfiles::readFile(remote.filePath("Tamro/INST42/" + kArchive + ".17")), {}, -1};
    expectSoundCopy(unpack(kArchive + ".17") + "/DBBrelac-Backup.fdb");
    EXPECT_EQ(paramOf(*database, "BACKUP_SEQUENCE"), "18");
    EXPECT_TRUE(temporaryFolderIsEmpty());
}

TEST_F(OnlineBackupTest, TheRunsSettingsComeFromTheInstallationNeverFromTheDatabase)
{
    const QString path = testdb::EmbeddedTestDatabase::freshCopy();
    auto functions = frameworktest::connectedFunctions(path);
    ASSERT_TRUE(functions);
    InstallationSettings& installation = Session::current().installation;
    // The session is shared by the whole process, so the values are copied before they are changed
    // and put back at the end. The assertion on the connection stands before the first change and
    // leaves nothing to restore.
    const InstallationSettings kept = installation;
    const QString keptApplicationFolder = Session::current().applicationFolder;
    const QString keptResourcesFolder = Session::current().resourcesFolder;
    installation.backupHost = QStringLiteral("sauvegarde.exemple.fr:2121");
    installation.backupUser = QStringLiteral("client42");
    installation.backupPassword = QStringLiteral("secret");
    installation.backupInstallationId = kId;
    installation.serverAdminUser = QStringLiteral("SYSDBA");
    installation.serverAdminPassword = QStringLiteral("admin-secret");
    // Both folders were saved above because this call also sets where the resources are looked
    // for. The restoring below assigns the two fields directly, so that each gets exactly its old
    // value.
    Session::current().setApplicationFolder(resources.path());
    // Both values are tried, since a single one could equal a default. Certificates must be
    // verified in either case; the choice concerns the encryption of the transfer alone.
    for (bool tls : {false, true}) {
        installation.backupFtpTls = tls;
        const TOnlineBackup::Settings settings = TOnlineBackup::Settings::ofSession();
        EXPECT_EQ(settings.transferOptions.ftpTls, tls);
        EXPECT_TRUE(settings.transferOptions.verifyCertificates);
        EXPECT_FALSE(settings.transferOptions.onProgress) << "the main thread's handler stays there";
        EXPECT_EQ(settings.databaseName, path);
        EXPECT_EQ(settings.serverName, functions->GetServerName());
        EXPECT_EQ(settings.backupHost, "sauvegarde.exemple.fr:2121");
        EXPECT_EQ(settings.backupUser, "client42");
        EXPECT_EQ(settings.backupPassword, "secret");
        EXPECT_EQ(settings.installationId, kId);
        EXPECT_EQ(settings.filePassPhrase, "TESTFILES");
        // The administrator's account comes from the installation too and is handed on as
        // attachment parameters, in the form that settingsFor() gives by hand in the other tests.
        EXPECT_EQ(settings.adminParams, QStringList({"user_name=SYSDBA", "password=admin-secret"}));
        EXPECT_EQ(settings.resourcesFolder, Session::current().resourcesFolder);
    }
    installation = kept;
    Session::current().applicationFolder = keptApplicationFolder;
    Session::current().resourcesFolder = keptResourcesFolder;
}

// What the run by an ordinary account is given and leaves, in a folder of that account's.
const char* const kChildFolder = "TAMRO_BACKUP_CHILD_FOLDER";
// The parent sets both variables in the environment of the child process, which is the only way
// the child learns where to work and on which database.
const char* const kChildDatabase = "TAMRO_BACKUP_CHILD_DATABASE";

// Gives a folder and all that it contains to another account, which takes the administrator's
// rights. Hidden entries are included, and subfolders are handled by calling itself.
void chownTree(const QString& path, uid_t user, gid_t group)
{
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), user, group), 0) << path.toStdString();
    // The result of chown is cast to void because the other branch of the conditional is a void
    // call, and both must have the same type.
    for (const QFileInfo& entry : QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        entry.isDir() ? chownTree(entry.absoluteFilePath(), user, group)
                      : void(::chown(QFile::encodeName(entry.absoluteFilePath()).constData(), user, group));
}

// Copies a folder but its lock folder, whose files the running engines hold
// and change (the child has a lock folder of its own).
void copyTree(const QString& from, const QString& to)
{
    // mkpath also accepts a folder that already exists, so the same call serves for the root and
    // for each subfolder.
    QDir().mkpath(to);
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (entry.isDir() && entry.fileName() == QLatin1String("lock"))
            continue;
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir())
            copyTree(entry.absoluteFilePath(), target);
        else
            ASSERT_TRUE(QFile::copy(entry.absoluteFilePath(), target)) << target.toStdString();
    }
}

// What the ordinary account runs, copied into its own folder: the clone and
// its build may sit in a folder only their owner can enter (a home folder, a
// folder of mktemp -d). The program, and the tests' Firebird root that its
// embedded engine reads, with the security database's path made the copy's.
QString copyForTheChild(const QString& folder, QProcessEnvironment& environment)
{
    // The program keeps its file name and goes into a bin folder below the given one, which is
    // created first because QFile::copy makes no folders.
    const QString program =
        QDir(folder).filePath(QStringLiteral("bin/") + QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    QDir().mkpath(QFileInfo(program).path());
    EXPECT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), program));
    // The owner alone gets rights, the right to execute among them. The owner is still the
    // administrator here and changes when the test calls chownTree() on the whole folder.
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString root = qEnvironmentVariable("FIREBIRD");
    // Without a root of its own that has a configuration file, the environment is left as it is,
    // and the child's engine finds its files as this process does.
    if (!root.isEmpty() && QFileInfo::exists(QDir(root).filePath(QStringLiteral("firebird.conf")))) {
        const QString copy = QDir(folder).filePath(QStringLiteral("firebird"));
        copyTree(root, copy);
        QString configuration =
            QString::fromUtf8(testfiles::readFile(QDir(copy).filePath(QStringLiteral("firebird.conf"))));
        // The configuration names the security database by its full path. Without this change the
        // child's engine would still look in the original folder, which the ordinary account may
        // not be able to enter.
        configuration.replace(QDir(root).filePath(QStringLiteral("security3.fdb")),
                              QDir(copy).filePath(QStringLiteral("security3.fdb")));
        testfiles::writeFile(QDir(copy).filePath(QStringLiteral("firebird.conf")), configuration.toUtf8());
        environment.insert(QStringLiteral("FIREBIRD"), copy);
    }
    return program;
}

// This program again, as an ordinary account (not the administrator, in no
// group of the server's), runs the job on a server database that only the
// server's account can read: the copy is the server's to make.
TEST_F(OnlineBackupTest, AnOrdinaryAccountBacksUpADatabaseOnlyTheServerCanRead)
{
    TAMRO_SKIP_WITHOUT_SERVER();
    // Changing the owner of files and switching to another account both need the administrator, so
    // the test is skipped for other users rather than failed.
    if (::geteuid() != 0)
        GTEST_SKIP() << "dropping to an ordinary account takes the administrator";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    testdb::ServerTestDatabase server;
    {
        // The inner block closes this connection before the child starts. The number 2 is expected
        // again as the end of the uploaded file's name.
        auto admin = server.connectAdmin();
        setParam(*admin, "BACKUP_SEQUENCE", "2");
    }
    // The server runs as this program's account here: the file becomes its alone.
    ASSERT_TRUE(QFile::setPermissions(server.filePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    QTemporaryDir shared;
    QDir(shared.path()).mkpath("lock");
    QDir(shared.path()).mkpath("tmp");
    QDir(shared.path()).mkpath("resources/Etats");
    testfiles::writeFile(shared.filePath("resources/Etats/Liste.fr3"), "<report/>");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The copies must be made before chownTree() runs, so that they change owner with the rest.
    // The call also puts the path of the copied Firebird root into the environment.
    const QString program = copyForTheChild(shared.path(), environment);
    chownTree(shared.path(), nobody->pw_uid, nobody->pw_gid);

    QProcess child;
    environment.insert(kChildFolder, shared.path());
    environment.insert(kChildDatabase, server.connectionString());
    // The child's engine gets a lock folder that it can write to. The one used by this process
    // belongs to the administrator.
    environment.insert("FIREBIRD_LOCK", shared.filePath("lock"));
    environment.insert("HOME", shared.path());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // setpriv changes user and group, drops the additional groups, and then starts this same
    // program. The filter picks the one disabled test, and the other flag is needed because a
    // disabled test would not run even when named.
    child.start("setpriv",
                {QStringLiteral("--reuid=%1").arg(nobody->pw_uid), QStringLiteral("--regid=%1").arg(nobody->pw_gid),
                 "--clear-groups", program, "--gtest_also_run_disabled_tests",
                 "--gtest_filter=OnlineBackupChild.DISABLED_RunsTheJob"});
    // Waits up to 240 seconds, four minutes, for the child to finish; beyond that the test fails
    // at this point.
    ASSERT_TRUE(child.waitForFinished(240000));
    const QString output = QString::fromUtf8(child.readAll());
    ASSERT_EQ(child.exitCode(), 0) << output.toStdString();
    // The child wrote down whether it could read the database file. Without this "no" the test
    // would prove nothing, as the child might have copied the file by itself.
    EXPECT_EQ(testfiles::readFile(shared.filePath("database-readable")), "no") << "the file was the server's alone";
    EXPECT_EQ(testfiles::readFile(shared.filePath("outcome")), "Sauvegarde terminée") << output.toStdString();

    ftp.addFolder(kRemoteFolder);
    // The child's FTP server lived in its own memory, so the upload comes back through a file.
    // Placed in this test's server, it can be unpacked like the others.
    ftp.folders[kRemoteFolder][kArchive + ".2"] = {testfiles::readFile(shared.filePath("upload")), {}, -1};
    expectSoundCopy(unpack(kArchive + ".2") + "/" + QFileInfo(server.filePath()).fileName());
    EXPECT_TRUE(QFileInfo::exists(unpacked.filePath("content/Etats/Liste.fr3")));
    auto admin = server.connectAdmin();
    // The child has moved the number from 2 to 3 through the server, which shows that it could
    // write the parameters without any right to the file.
    EXPECT_EQ(paramOf(*admin, "BACKUP_SEQUENCE"), "3");
    EXPECT_TRUE(QDir(shared.filePath("tmp")).isEmpty());
}

// The ordinary account's side of the test above; run by it alone.
TEST(OnlineBackupChild, DISABLED_RunsTheJob)
{
    const QString folder = qEnvironmentVariable(kChildFolder);
    // Stops at once when the test is started by hand without the variables, before it writes any
    // file.
    ASSERT_FALSE(folder.isEmpty());
    ASSERT_NE(::geteuid(), 0u);
    const QString databaseName = qEnvironmentVariable(kChildDatabase);
    // The check goes to the system with the account's real rights, on the path taken out of the
    // connection text, and its answer is left in a file for the parent to judge.
    testfiles::writeFile(
        folder + "/database-readable",
        ::access(QFile::encodeName(db::Services::localPath(databaseName)).constData(), R_OK) == 0 ? "yes" : "no");
    const auto serverSettings = testdb::ServerSettings::fromEnvironment();
    ASSERT_TRUE(serverSettings);
    FakeFtpServer ftp;
    ftp.addFolder("Tamro");
    TOnlineBackup::Settings settings;
    settings.databaseName = databaseName;
    settings.adminParams = {"user_name=" + serverSettings->adminUser, "password=" + serverSettings->adminPassword};
    settings.serverName = settings.computerName = QStringLiteral("POSTE-SERVEUR");
    settings.resourcesFolder = folder + "/resources/";
    settings.installationId = kId;
    settings.backupHost = QStringLiteral("sauvegarde.exemple.fr");
    settings.filePassPhrase = kPassPhrase;
    settings.temporaryFolder = folder + "/tmp";
    settings.openFtp = ftp.factory();
    TOnlineBackupJob job(settings);
    // The result is not checked here. The final text and the uploaded bytes are written to files,
    // and the parent test decides on them.
    job.exec();
    testfiles::writeFile(folder + "/outcome", job.text().toUtf8());
    // If nothing was uploaded, value() gives empty bytes and an empty file is written. The parent
    // has checked the outcome's text before it tries to unpack that file.
    testfiles::writeFile(folder + "/upload", ftp.folders.value(kRemoteFolder).value(kArchive + ".2").bytes);
}

} // namespace
