/*
 * Runs the importer on a temporary installation folder with embedded database copies, and the
 * waiting window on small pieces of work. The fixture writes the ini keys and the domain files,
 * which must be in place before run() because the importer reads them there. The tests then
 * compare the recorded messages, the names of the attached databases and the stored rows. Rows are
 * read through a new connection, so that only committed work counts.
 */
#include "tools/muskat/MuskatDatabaseRunner.h"
#include "tools/muskat/MuskatMessageSink.h"
#include "tools/muskat/UMainMuskat.h"
#include "tools/muskat/UMuskat.h"

#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "modules/analysis/domainfile/AnalysisDomainFile.h"
#include "platform/db/database.h"
#include "tools/common/testing/tool_test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using analysis::AnalysisDomainDocument;
using analysis::AxisEntry;

// Keeps the messages in order of arrival with their kind as a prefix, so that comparing one list
// checks text, kind and order together. The mutex is needed because messages are added from the
// import's worker thread and read from the test's thread.
class RecordingSink : public TMuskatMessageSink {
public:
    void error(const QString& text) override { record(QStringLiteral("error: ") + text); }
    void warning(const QString& text) override { record(QStringLiteral("warning: ") + text); }
    QStringList messages() const
    {
        QMutexLocker lock(&m_mutex);
        return m_messages;
    }

private:
    void record(const QString& text)
    {
        QMutexLocker lock(&m_mutex);
        m_messages.append(text);
    }
    mutable QMutex m_mutex;
    QStringList m_messages;
};

// Notes the name before handing over to the real runner, so an attachment that fails is recorded
// too, and an empty list proves that none was tried.
class CountingRunner : public TMuskatDatabaseRunner {
public:
    void run(const QString& databaseName, const QStringList& params, const Work& work) override
    {
        attached.append(databaseName);
        TMuskatDatabaseRunner::run(databaseName, params, work);
    }
    QStringList attached;
};

class MuskatTest : public ::testing::Test {
protected:
    MuskatTest()
    {
        // The file lies where FindServerIni looks, so that run() gets past its first check unless
        // a test removes it.
        serverIni = QDir(folder.path()).filePath(QStringLiteral("Appli/System/Core/Tamro_server.ini"));
        TestServer embedded{QString(), folder.path(), QStringLiteral("SYSDBA"), QStringLiteral("masterkey")};
        writeInstallationFile(QFileInfo(serverIni).absolutePath(), embedded);
    }

    void setDatabase(int number, const QString& path)
    {
        writeServerIni(serverIni, QStringLiteral("PathPerso") + QString::number(number), path);
    }
    void writeDomainFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(QDir(folder.path()).filePath(name));
        // A failed open marks the test as failed but leaves only this helper; the test's body goes
        // on. The file is closed when it goes out of scope, so its bytes are complete before run()
        // reads them.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QByteArray domainFile(const QString& label, const QList<AxisEntry>& axes)
    {
        // Made with the module's own writer, so that the test files follow the format it produces.
        // Tests that need a broken file start from other bytes or alter these.
        return analysis::AnalysisDomainFile::write(AnalysisDomainDocument{label, QString(), axes},
                                                   QStringLiteral("35"));
    }
    static AxisEntry axis(const QString& label)
    {
        // rdb$database is Firebird's system table with a single row, so the query is valid in any
        // of the database copies.
        return AxisEntry{label, QStringLiteral("select 1 from rdb$database"), {}};
    }

    void run()
    {
        TMuskatImporter importer(folder.path(), sink, runner);
        importer.Run();
    }
    // Connects anew for each query: rows the importer had left uncommitted would not be seen and
    // the count would fall short.
    static int committed(const QString& path, const QString& sql)
    {
        auto database = testdb::EmbeddedTestDatabase::connect(path);
        return testdb::firstValue(*database, sql).toInt();
    }
    // Table and column are put into the text because SQL cannot bind identifiers. The label is
    // bound, so accents and quotes in it need no escaping.
    static int labelled(const QString& path, const QString& table, const QString& column, const QString& label)
    {
        auto database = testdb::EmbeddedTestDatabase::connect(path);
        return testdb::firstValue(*database, QStringLiteral("select count(*) from %1 where %2 = ?").arg(table, column),
                                  {label})
            .toInt();
    }

    QTemporaryDir folder;
    QString serverIni;
    RecordingSink sink;
    CountingRunner runner;
};

// Key 3 is empty and key 4 is set: the loop must pass the gap and attach the second one alone. The
// axis count has no filter, so it also relies on the copy starting without axes.
TEST_F(MuskatTest, AnEmptyKeyDoesNotStopTheLaterDatabases)
{
    const QString database4 = testdb::EmbeddedTestDatabase::freshCopy();
    setDatabase(3, QString());
    setDatabase(4, database4);
    writeDomainFile(QStringLiteral("DOM_pac.xml"),
                    domainFile(QStringLiteral("Suivi PAC"), {axis(QStringLiteral("A"))}));
    run();
    EXPECT_EQ(sink.messages(), QStringList());
    EXPECT_EQ(runner.attached, QStringList{database4});
    EXPECT_EQ(labelled(database4, QStringLiteral("STAT_CUBE_DOM"), QStringLiteral("LIBELLE_DOM"),
                       QStringLiteral("Suivi PAC")),
              1);
    EXPECT_EQ(committed(database4, QStringLiteral("select count(*) from STAT_CUBE_AXE")), 1);
}

// OTHER.xml holds a valid domain, so only its name keeps it out. The list of files is then empty,
// and neither of the two configured databases may be attached.
TEST_F(MuskatTest, NoDomainFileMeansNoAttachment)
{
    setDatabase(0, testdb::EmbeddedTestDatabase::freshCopy());
    setDatabase(1, testdb::EmbeddedTestDatabase::freshCopy());
    writeDomainFile(QStringLiteral("OTHER.xml"), domainFile(QStringLiteral("X"), {}));
    run();
    EXPECT_TRUE(runner.attached.isEmpty());
    EXPECT_EQ(sink.messages(), QStringList());
}

// Five files are taken in name order. DOM_1 and DOM_4 are stored whole, DOM_2 fails at its second
// axis, DOM_3 is cut short and DOM_5 is no domain file. Three domains remain, Un, Deux and Quatre,
// because Deux and its axis Premier were stored before the refusal and are committed with the
// rest. The messages follow the files: two errors, then one warning.
TEST_F(MuskatTest, ABrokenFileIsReportedItsEarlierRowsKeptAndTheNextFileImported)
{
    const QString database0 = testdb::EmbeddedTestDatabase::freshCopy();
    setDatabase(0, database0);
    writeDomainFile(QStringLiteral("DOM_1.xml"), domainFile(QStringLiteral("Un"), {axis(QStringLiteral("A"))}));
    // Its second axis label is longer than the column: the insert is refused.
    writeDomainFile(QStringLiteral("DOM_2.xml"),
                    domainFile(QStringLiteral("Deux"), {axis(QStringLiteral("Premier")), axis(QString(60, u'x'))}));
    // The identifier is right but the Tamro element is never closed, so the file counts as failed
    // and not as a file of another kind.
    writeDomainFile(QStringLiteral("DOM_3.xml"), QByteArray("<Tamro><ID_XML>DOM_ANALYSE_XML</ID_XML>"));
    writeDomainFile(QStringLiteral("DOM_4.xml"), domainFile(QStringLiteral("Quatre"), {axis(QStringLiteral("B"))}));
    QByteArray notADomain = domainFile(QStringLiteral("Cinq"), {});
    // Only the identifier changes. The XML stays well formed, which is what separates the warning
    // from the error.
    notADomain.replace("DOM_ANALYSE_XML", "AUTRE");
    writeDomainFile(QStringLiteral("DOM_5.xml"), notADomain);
    run();
    EXPECT_EQ(sink.messages(),
              (QStringList{QStringLiteral("error: Erreur de chargement du domaine"),
                           QStringLiteral("error: Erreur de chargement du domaine"),
                           QStringLiteral("warning: Ceci n'est pas un fichier\r\nde configuration de "
                                          "domaine d'analyse !")}));
    EXPECT_EQ(committed(database0, QStringLiteral("select count(*) from STAT_CUBE_DOM")), 3);
    EXPECT_EQ(
        labelled(database0, QStringLiteral("STAT_CUBE_AXE"), QStringLiteral("LIBELLE_AXE"), QStringLiteral("Premier")),
        1);
    EXPECT_EQ(labelled(database0, QStringLiteral("STAT_CUBE_AXE"), QStringLiteral("LIBELLE_AXE"), QStringLiteral("B")),
              1);
    // All five files went through a single attachment.
    EXPECT_EQ(runner.attached.size(), 1);
}

// A domain the server refuses is dropped with its file: kept, it would be
// sent again, and refused again, with every later file of the database.
TEST_F(MuskatTest, ADomainTheServerRefusesLeavesTheNextFilesToBeStored)
{
    // The two labels are refused for different reasons, length and character set, but must have
    // the same effect on the files that follow.
    const struct {
        const char* name;
        QString refusedLabel;
    } cases[] = {
        {"a label longer than its column", QString(60, u'x')},
        {"a character the column's set cannot hold", QStringLiteral("Œuvres sociales")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString database0 = testdb::EmbeddedTestDatabase::freshCopy();
        setDatabase(0, database0);
        // Both cases run in one fixture and share its folder, so the files of the case before are
        // removed. The database is a new copy each time.
        for (const QString& name : QDir(folder.path()).entryList({QStringLiteral("DOM_*.xml")}))
            QFile::remove(QDir(folder.path()).filePath(name));
        writeDomainFile(QStringLiteral("DOM_1.xml"), domainFile(c.refusedLabel, {axis(QStringLiteral("A"))}));
        writeDomainFile(QStringLiteral("DOM_2.xml"), domainFile(QStringLiteral("Ventes"), {axis(QStringLiteral("B"))}));
        writeDomainFile(QStringLiteral("DOM_3.xml"), domainFile(QStringLiteral("Achats"), {}));
        // The sink still holds the messages of the case before; only those added after this point
        // are compared.
        const int before = int(sink.messages().size());
        run();
        EXPECT_EQ(sink.messages().mid(before), QStringList{QStringLiteral("error: Erreur de chargement du domaine")});
        // Ventes and Achats are stored, the refused domain is not.
        EXPECT_EQ(committed(database0, QStringLiteral("select count(*) from STAT_CUBE_DOM")), 2);
        EXPECT_EQ(labelled(database0, QStringLiteral("STAT_CUBE_DOM"), QStringLiteral("LIBELLE_DOM"),
                           QStringLiteral("Ventes")),
                  1);
        EXPECT_EQ(
            labelled(database0, QStringLiteral("STAT_CUBE_AXE"), QStringLiteral("LIBELLE_AXE"), QStringLiteral("B")),
            1);
        EXPECT_EQ(labelled(database0, QStringLiteral("STAT_CUBE_DOM"), QStringLiteral("LIBELLE_DOM"),
                           QStringLiteral("Achats")),
                  1);
        // The only axis is B. Axis A must not be stored once its domain has been refused.
        EXPECT_EQ(committed(database0, QStringLiteral("select count(*) from STAT_CUBE_AXE")), 1);
    }
}

// A file from elsewhere nested hundreds of thousands of levels deep (a few
// megabytes) is refused like any unreadable file, and the next one imported.
TEST_F(MuskatTest, ADeeplyNestedFileIsRefusedWithoutHarm)
{
    const QString database0 = testdb::EmbeddedTestDatabase::freshCopy();
    setDatabase(0, database0);
    QByteArray deep("<?xml version=\"1.0\"?><Tamro><ID_XML>DOM_ANALYSE_XML</ID_XML><DOMAINE LIBELLE_DOM=\"Profond\">");
    // Each opening tag takes 5 bytes and none is closed, so 500000 levels make about 2.5 million
    // bytes.
    for (int level = 0; level < 500000; ++level)
        deep += "<AXE>";
    writeDomainFile(QStringLiteral("DOM_1.xml"), deep);
    writeDomainFile(QStringLiteral("DOM_2.xml"), domainFile(QStringLiteral("Deux"), {axis(QStringLiteral("A"))}));
    run();
    EXPECT_EQ(sink.messages(), QStringList{QStringLiteral("error: Erreur de chargement du domaine")});
    // The single domain is Deux: nothing of Profond may be stored, although its label comes before
    // the nested part.
    EXPECT_EQ(committed(database0, QStringLiteral("select count(*) from STAT_CUBE_DOM")), 1);
    EXPECT_EQ(
        labelled(database0, QStringLiteral("STAT_CUBE_DOM"), QStringLiteral("LIBELLE_DOM"), QStringLiteral("Deux")), 1);
}

// The files are created in the order c, A, b and must come back as A, b, c, so the order of
// creation has no influence. No database is needed, as DomainFiles only lists the folder.
TEST_F(MuskatTest, FilesAreTakenInNameOrder)
{
    const QStringList names{QStringLiteral("DOM_c.xml"), QStringLiteral("DOM_A.xml"), QStringLiteral("DOM_b.xml")};
    for (const QString& name : names)
        writeDomainFile(name, domainFile(name, {}));
    QStringList found;
    for (const QString& path : TMuskatImporter::DomainFiles(folder.path()))
        found.append(QFileInfo(path).fileName());
    EXPECT_EQ(found,
              (QStringList{QStringLiteral("DOM_A.xml"), QStringLiteral("DOM_b.xml"), QStringLiteral("DOM_c.xml")}));
}

TEST_F(MuskatTest, TheIniFileIsFoundWhateverTheCaseOfItsPath)
{
    // The fixture's own Appli folder must go first. Left beside the other spelling on a file
    // system that tells case apart, it would be the exact match and would be found instead.
    QDir(folder.path()).removeRecursively();
    QDir().mkpath(folder.path());
    const QString otherCase = QDir(folder.path()).filePath(QStringLiteral("appli/SYSTEM/core/TAMRO_SERVER.INI"));
    writeServerIni(otherCase, QStringLiteral("PathPerso0"), QStringLiteral("x"));
    // The expected path has the spelling on disk, which childWithoutCase returns when it takes the
    // name from the listing.
    EXPECT_EQ(TMuskatImporter::FindServerIni(folder.path()), otherCase);
}

// The domain file is present, so the missing ini file alone stops the import. The message must
// give the full path where the file is expected, and no database may be attached.
TEST_F(MuskatTest, AMissingIniFileTouchesNothing)
{
    QDir(QDir(folder.path()).filePath(QStringLiteral("Appli"))).removeRecursively();
    writeDomainFile(QStringLiteral("DOM_1.xml"), domainFile(QStringLiteral("Un"), {}));
    run();
    EXPECT_EQ(sink.messages(),
              QStringList{QStringLiteral("error: Fichier ini non trouvé : ")
                          + QDir(folder.path()).filePath(QStringLiteral("Appli/System/Core/Tamro_Server.ini"))});
    EXPECT_TRUE(runner.attached.isEmpty());
}

// Key 1 names a file that does not exist, key 2 a real copy. The rest of the message comes from
// the database error, so only the presence of the path is checked.
TEST_F(MuskatTest, AnUnreachableDatabaseIsNamedAndTheNextOneProcessed)
{
    const QString missing = QDir(folder.path()).filePath(QStringLiteral("absent.fdb"));
    const QString database2 = testdb::EmbeddedTestDatabase::freshCopy();
    setDatabase(1, missing);
    setDatabase(2, database2);
    writeDomainFile(QStringLiteral("DOM_1.xml"), domainFile(QStringLiteral("Un"), {}));
    run();
    ASSERT_EQ(sink.messages().size(), 1);
    EXPECT_TRUE(sink.messages().first().contains(missing)) << sink.messages().first().toStdString();
    EXPECT_EQ(committed(database2, QStringLiteral("select count(*) from STAT_CUBE_DOM")), 1);
}

TEST_F(MuskatTest, TheWindowClosesWhenTheWorkIsDone)
{
    bool worked = false;
    TFMainMuskat window([&](TMuskatMessageSink&) { worked = true; });
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Ajout des modèles d'analyse"));
    EXPECT_EQ(window.size(), QSize(574, 240));
    // The work returns nothing; the window's wrapper around it returns 0, and exec() is expected
    // to give that value back.
    EXPECT_EQ(window.exec(), 0);
    EXPECT_TRUE(worked);
}

// The window is shown again when the user restores it from the task bar
// during the import: a second import beside the first, which does not yet
// see the first one's rows, would add every domain twice.
TEST_F(MuskatTest, ShowingTheWindowAgainDuringTheWorkDoesNotStartItAgain)
{
    int runs = 0;
    TFMainMuskat* shown = nullptr;
    TFMainMuskat window([&](TMuskatMessageSink&) {
        // A second start is counted and leaves at once. Otherwise it would hide and show the
        // window again and could start further runs without end.
        if (++runs > 1)
            return;
        shown->hide();
        shown->show();
        // The events are processed while the work is still going on, so that a start queued by
        // show() would run now.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    });
    // The work reaches the window through this pointer, because the lambda is built before the
    // window exists. It must be set before exec() shows the window.
    shown = &window;
    EXPECT_EQ(window.exec(), 0);
    // One more round of events lets a start still waiting in the queue raise the count before it
    // is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

} // namespace
