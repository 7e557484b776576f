// The document store frame: stored names and folders, adding, extracting,
// deleting and previewing documents on a real database and real files, the
// conversion of older plain archives, the size column, the messages, and the
// FTP mode against the loopback server.

#include "modules/contacts/UfrmFiles.h"

#include "FormTestSupport.h"
#include "core/framework/InstallationSettings.h"
#include "core/framework/Session.h"
#include "core/framework/UGlobalFunction.h"
#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "platform/crypto/crypto_error.h"
#include "platform/crypto/zip_archive.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/job/job.h"
#include "platform/net/tests/loopback_server.h"
#include "platform/text/text_error.h"
#include "platform/ui/document_preview.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Drives the document frame as a user would and compares what it leaves in the table, in the store
// folder and among the messages. A test opens the list with bind, lays down files with source and
// passes them to add, then reads the current row through QDoc. The two chooser callbacks read
// toAdd and folderAnswer, so these must be set before a click. The FTP fixture reuses the same
// helpers and changes parameters only after the base SetUp has run. The printer below lets
// GoogleTest show a QString as quoted text when a comparison fails.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

constexpr int Contact = 42;

// A file that cannot be opened gives an empty array, the same as an empty file. The callers
// compare with bytes that are not empty, so a missing file still fails the test.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The missing parent folders are made first, so a test may write into a store that does not exist
// yet. ASSERT_TRUE leaves only this helper, and only because it returns void; the calling test
// runs on.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A folder that does not exist gives an empty list, which lets the FTP tests list a store or a
// remote folder that is not there. Subfolders and hidden files do not appear.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

// The frame uses the transaction, the transaction uses the database and the database belongs to
// functions. That chain decides the order of SetUp and TearDown.
class FrmFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The frame is a widget, and a widget cannot be built without an application object.
        formtest::ensureApplication();
        InstallationSettings& installation = Session::current().installation;
        installation.passwordPassPhrase = QStringLiteral("test-passwords-phrase");
        installation.filePassPhrase = QStringLiteral("TESTFILES");
        functions = std::make_unique<TGlobalFunction>();
        functions->DBBrelac->setDatabaseName(testdb::EmbeddedTestDatabase::freshCopy(testdb::DemoData::With));
        // A failed assertion ends SetUp and GoogleTest leaves out the test body, but TearDown
        // still runs. It must therefore cope with members that were not created.
        ASSERT_TRUE(functions->ConnectDataBase(QStringLiteral("SYSDBA"), QString()));
        GlobalFunction = functions.get();
        // The local mode is the starting point, whatever the copied database holds; the FTP
        // fixture switches it on afterwards.
        functions->SetParam(QStringLiteral("FTP_ACTIF"), QStringLiteral("NON"));
        environment = std::make_unique<formtest::FormEnvironment>(functions->DBBrelac);
        environment->main->hide();
        // The tests build paths as store plus file name, so the closing slash is part of the
        // value.
        store = resources.path() + QStringLiteral("/Files/1/");
        transaction = std::make_unique<db::Transaction>(functions->DBBrelac);
        transaction->start();
        frame = std::make_unique<TfrmFiles>();
        // The lambdas capture the fixture and not a value, so the frame gets what toAdd and
        // folderAnswer hold at the moment it asks.
        frame->chooseFiles = [this] { return toAdd; };
        frame->chooseFolder = [this] { return folderAnswer; };
        frame->resize(700, 500);
        frame->show();
    }

    // Takes things down in the reverse order of SetUp, so the frame goes while its transaction and
    // database still exist.
    void TearDown() override
    {
        frame.reset();
        // The pointer is null when SetUp stopped early, for instance when the FTP fixture skips
        // its tests.
        if (transaction && transaction->active())
            transaction->rollback();
        transaction.reset();
        environment.reset();
        GlobalFunction = nullptr;
        functions.reset();
        // The session outlives the fixture and two tests clear this phrase. Putting it back here
        // protects the next test even when one of them ends early.
        Session::current().installation.filePassPhrase = QStringLiteral("TESTFILES");
    }

    // An empty argument means the fixture's store, so a test that needs an empty path calls
    // InitDocPanel itself. A second call opens the list again, which is how a test sets off the
    // conversion of plain archives.
    void bind(const QString& folder = {})
    {
        frame->InitDocPanel(folder.isEmpty() ? store : folder, "NUM_INDIV_DOC", Contact, *transaction);
    }

    // A file of the user's folder to add.
    QString source(const QString& name, const QByteArray& bytes)
    {
        const QString path = sources.filePath(name);
        writeAll(path, bytes);
        return path;
    }

    // The list is filled before the click, because the frame asks for its files while it handles
    // the click.
    void add(const QStringList& files)
    {
        toAdd = files;
        frame->btAddDocClick();
    }

    // Reads the row the list stands on, so the caller locates a document first or relies on the
    // row that the last action left current.
    qint64 currentNumber() const { return frame->QDoc->fieldByName(QStringLiteral("NUM_DOC"))->asLargeInt(); }
    QString current(const char* field) const { return frame->QDoc->fieldByName(QLatin1String(field))->asString(); }
    bool select(const QString& name) { return frame->QDoc->locate(QStringLiteral("LIBELLE_DOC"), name); }
    // Counts in the fixture's transaction and apart from QDoc, so it sees rows not yet committed
    // and does not depend on what the list holds in memory.
    int rowsInDatabase()
    {
        db::Query count(functions->DBBrelac, transaction.get());
        count.setSql(QStringLiteral("select count(*) from GEN_SUIVI_DOC where NUM_INDIV_DOC = :P"));
        count.setParam(QStringLiteral("P"), Contact);
        count.open();
        return count.field(0)->asInteger();
    }
    // A row written by another transaction, which the list's next one sees.
    void insertDocument(int number, const QString& name)
    {
        testdb::execute(*functions->DBBrelac,
                        QStringLiteral("insert into GEN_SUIVI_DOC (NUM_DOC, NUM_INDIV_DOC, SEQ_INDIV_DOC, LIBELLE_DOC) "
                                       "values (?, ?, 0, ?)"),
                        {number, Contact, name});
        // A running transaction may keep its older view of the table. Ending it and starting
        // another makes the new row visible to the next opening; both callers do this before bind,
        // while no list is open on it.
        transaction->commit();
        transaction->start();
    }
    QString lastMessage() const { return environment->messages.lastText(); }

    std::unique_ptr<TGlobalFunction> functions;
    std::unique_ptr<formtest::FormEnvironment> environment;
    std::unique_ptr<db::Transaction> transaction;
    std::unique_ptr<TfrmFiles> frame;
    // Three separate folders: the store lies under resources, files to add in sources and
    // extracted ones in target. A file that lands in the wrong place then shows in a listing, and
    // each folder is deleted with the fixture.
    QTemporaryDir resources;
    QTemporaryDir sources;
    QTemporaryDir target;
    QString store;
    QStringList toAdd;
    QString folderAnswer;
};

TEST(FrmFilesNames, StoredNamesAndFolders)
{
    // The number is padded to seven digits and is not cut beyond them: 42 becomes F0000042, while
    // 12345678 keeps its eight digits.
    struct Case {
        qint64 number;
        const char* name;
    } cases[] = {{42, "F0000042.bz2.crypt"}, {1234567, "F1234567.bz2.crypt"}, {12345678, "F12345678.bz2.crypt"}};
    for (const Case& c : cases)
        EXPECT_EQ(TfrmFiles::storedName(c.number), QLatin1String(c.name)) << c.number;

    // This test has no fixture to create the application for the frame. The path depends on
    // mFilePath alone, so neither a database nor InitDocPanel is needed.
    formtest::ensureApplication();
    TfrmFiles frame;
    frame.mFilePath = QStringLiteral("/res/Files/1/");
    EXPECT_EQ(frame.storedPath(42), QStringLiteral("/res/Files/1/F0000042.bz2.crypt"));
    frame.mFilePath = QStringLiteral("/res/Files/TEL/");
    EXPECT_EQ(frame.storedPath(42), QStringLiteral("/res/Files/TEL/F0000042.bz2.crypt"));
}

TEST(FrmFilesNames, SizesRoundToTheNearestKilobyteHalvesToEven)
{
    // An exact half goes to the even neighbour: 512 bytes are 0.5 and give 0, 1536 are 1.5 and
    // give 2, 2560 are 2.5 and give 2, 3584 are 3.5 and give 4. One byte more, 513, gives 1, and a
    // negative count gives 0.
    struct Case {
        qint64 bytes;
        int kilobytes;
    } cases[] = {{-1, 0}, {0, 0}, {511, 0}, {512, 0}, {513, 1}, {1536, 2}, {2560, 2}, {3584, 4}, {1048576, 1024}};
    for (const Case& c : cases)
        EXPECT_EQ(TfrmFiles::sizeInKilobytes(c.bytes), c.kilobytes) << c.bytes;
}

TEST_F(FrmFilesTest, AnEmptyValueLeavesTheListClosed)
{
    // The number 0 and an empty text both mean that there is no owner yet. The list stays closed,
    // but the folder is taken over all the same.
    frame->InitDocPanel(store, QStringLiteral("NUM_INDIV_DOC"), 0, *transaction);
    EXPECT_FALSE(frame->QDoc->active());
    frame->InitDocPanel(store, QStringLiteral("NUM_INDIV_DOC"), QString(), *transaction);
    EXPECT_FALSE(frame->QDoc->active());
    EXPECT_EQ(frame->mFilePath, store);
    bind();
    EXPECT_TRUE(frame->QDoc->active());
    // Only the store's owner columns go into its statement.
    EXPECT_THROW(frame->InitDocPanel(store, QStringLiteral("1=1 or NUM_DOC"), Contact, *transaction), text::TextError);
}

TEST_F(FrmFilesTest, ThreeFilesAddedAtOnceGiveThreeRowsNumbersAndStoredFiles)
{
    bind();
    // The line feed would betray a text conversion on the way through the store, and the accent in
    // the third name a loss of encoding.
    const QByteArray bytes[] = {QByteArray(5000, 'a'), QByteArray("Compte rendu\n"), QByteArray(70000, '\x7f')};
    add({source(QStringLiteral("Plan.pdf"), bytes[0]), source(QStringLiteral("note.txt"), bytes[1]),
         source(QStringLiteral("Relevé parcellaire.ods"), bytes[2])});
    // The table and the list are counted apart: the first shows that the rows were written, the
    // second that the frame shows them.
    EXPECT_EQ(rowsInDatabase(), 3);
    EXPECT_EQ(frame->QDoc->recordCount(), 3);
    QSet<qint64> numbers;
    const QString names[] = {QStringLiteral("Plan.pdf"), QStringLiteral("note.txt"),
                             QStringLiteral("Relevé parcellaire.ods")};
    for (int index = 0; index < 3; ++index) {
        // The row is found by name, so the order of the list does not matter. Everything below
        // reads the current row, hence the assertion that stops the test.
        ASSERT_TRUE(select(names[index]));
        numbers.insert(currentNumber());
        EXPECT_TRUE(QFile::exists(frame->storedPath(currentNumber()))) << index;
        EXPECT_EQ(current("SEQ_INDIV_DOC"), QStringLiteral("0"));
        EXPECT_EQ(current("NUM_INDIV_DOC"), QString::number(Contact));
        // The extension keeps its dot: in Plan.pdf the last dot is at index 4, and mid(4) gives
        // .pdf.
        EXPECT_EQ(current("EXT_DOC"), names[index].mid(names[index].lastIndexOf(u'.')));
        // Extracting gives back the bytes under the bare name.
        folderAnswer = target.filePath(QString::number(index));
        // The destination must exist, since a missing one is refused. One folder for each document
        // keeps the listing below down to a single name.
        QDir().mkpath(folderAnswer);
        frame->btDownloadClick();
        EXPECT_EQ(lastMessage(), TfrmFiles::DoneText);
        EXPECT_EQ(filesIn(folderAnswer), QStringList{names[index]});
        EXPECT_EQ(readAll(folderAnswer + u'/' + names[index]), bytes[index]) << index;
    }
    // A set keeps equal numbers once, so three entries mean three different numbers.
    EXPECT_EQ(numbers.size(), 3);
    // Nothing but the enciphered files in the store.
    EXPECT_EQ(filesIn(store).size(), 3);
    for (const QString& name : filesIn(store))
        EXPECT_TRUE(name.endsWith(QLatin1String(".bz2.crypt"))) << name.toStdString();
}

TEST_F(FrmFilesTest, AnOlderPlainArchiveIsEncipheredWhenTheListOpens)
{
    writeAll(sources.filePath(QStringLiteral("ancien.txt")), QByteArray("version ancienne"));
    QDir().mkpath(store);
    crypto::ZipArchive::create(store + QStringLiteral("F0000042.zip"),
                               {sources.filePath(QStringLiteral("ancien.txt"))});
    // What lies in the store is a zip archive under the .bz2 name, whatever its extension
    // suggests.
    QFile::rename(store + QStringLiteral("F0000042.zip"), store + QStringLiteral("F0000042.bz2"));
    // The file belongs to the document by its number alone: row 42 goes with F0000042.
    insertDocument(42, QStringLiteral("ancien.txt"));
    bind();
    // The exact listing shows both halves of the conversion, the enciphered file written and the
    // plain one removed.
    EXPECT_EQ(filesIn(store), QStringList{QStringLiteral("F0000042.bz2.crypt")});
    folderAnswer = target.path();
    frame->btExtDocClick();
    EXPECT_EQ(readAll(target.filePath(QStringLiteral("ancien.txt"))), QByteArray("version ancienne"));
    // Neither the conversion nor this way of extracting says anything, unlike btDownloadClick,
    // which ends with DoneText.
    EXPECT_TRUE(environment->messages.shown.isEmpty());
}

TEST_F(FrmFilesTest, TheSizeColumnShowsTheStoredFileAndZeroForAMissingOne)
{
    QDir().mkpath(store);
    // The byte count -1 is a marker for a row without a stored file, so doc9 gets no file. For the
    // others, 1536 bytes show as 2 and 512 as 0, by the rounding to even.
    for (const auto& [number, bytes] : {std::pair{7, 1536}, {8, 512}, {9, -1}}) {
        insertDocument(number, QStringLiteral("doc%1").arg(number));
        if (bytes >= 0)
            writeAll(store + TfrmFiles::storedName(number), QByteArray(bytes, 'x'));
    }
    bind();
    struct Case {
        const char* name;
        const char* size;
    } cases[] = {{"doc7", "2"}, {"doc8", "0"}, {"doc9", "0"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(select(QLatin1String(c.name)));
        EXPECT_EQ(current("calc_SIZE"), QLatin1String(c.size)) << c.name;
    }
}

TEST_F(FrmFilesTest, EveryActionNeedsTheStoreFolder)
{
    // Only the folder is empty. The owner is a valid contact, so the refusals come from the path
    // and not from a closed list.
    frame->InitDocPanel(QString(), QStringLiteral("NUM_INDIV_DOC"), Contact, *transaction);
    const std::function<void()> actions[] = {[this] { frame->btAddDocClick(); }, [this] { frame->btSupprDocClick(); },
                                             [this] { frame->btExtDocClick(); }, [this] { frame->btDownloadClick(); },
                                             [this] {
                                                 // The handler goes by the state of the toggle, so
                                                 // the toggle is put down before the handler is
                                                 // called.
                                                 frame->CBVisu->setChecked(true);
                                                 frame->CBVisuClick();
                                             }};
    int index = 0;
    for (const auto& action : actions) {
        // Messages pile up in the environment; emptying them lets the single message below be tied
        // to one action.
        environment->messages.shown.clear();
        action();
        ASSERT_EQ(environment->messages.shown.size(), 1) << index;
        EXPECT_EQ(environment->messages.shown.first().kind, ui::MessageKind::Error) << index;
        EXPECT_EQ(lastMessage(), TfrmFiles::NoPathText) << index;
        ++index;
    }
    // A refused preview has to lift the toggle again, or it would announce a preview that is not
    // there.
    EXPECT_FALSE(frame->CBVisu->isChecked());
}

TEST_F(FrmFilesTest, AMissingDestinationOrStoredFileIsToldAndNothingIsExtracted)
{
    bind();
    add({source(QStringLiteral("a.txt"), "texte")});
    // The folder is named but not created, and the check after the loop makes sure that the frame
    // does not create it either.
    folderAnswer = target.filePath(QStringLiteral("absent"));
    for (auto action : {&TfrmFiles::btExtDocClick, &TfrmFiles::btDownloadClick}) {
        environment->messages.shown.clear();
        (frame.get()->*action)();
        EXPECT_EQ(lastMessage(), TfrmFiles::NoFolderText);
        EXPECT_EQ(environment->messages.shown.first().kind, ui::MessageKind::Warning);
    }
    EXPECT_FALSE(QFileInfo::exists(folderAnswer));

    // The file is removed without the frame knowing, so the row stays and points to nothing.
    QFile::remove(frame->storedPath(currentNumber()));
    folderAnswer = target.path();
    const QString missing = TfrmFiles::MissingText.arg(QStringLiteral("a.txt"));
    for (auto action : {&TfrmFiles::btExtDocClick, &TfrmFiles::btDownloadClick}) {
        environment->messages.shown.clear();
        (frame.get()->*action)();
        EXPECT_EQ(lastMessage(), missing);
    }
    environment->messages.shown.clear();
    frame->CBVisu->setChecked(true);
    frame->CBVisuClick();
    EXPECT_EQ(lastMessage(), missing);
    EXPECT_EQ(frame->Browser->url(), ui::DocumentPreview::BlankUrl);
    // Checked after all three actions, so it covers both ways of extracting as well as the
    // preview.
    EXPECT_TRUE(filesIn(target.path()).isEmpty());
}

TEST_F(FrmFilesTest, ThePreviewUsesAPrivateFolderGoneOnceTheToggleIsUp)
{
    bind();
    add({source(QStringLiteral("b.txt"), "deuxième"), source(QStringLiteral("a.txt"), "premier")});
    ASSERT_TRUE(select(QStringLiteral("a.txt")));
    frame->CBVisu->setChecked(true);
    frame->CBVisuClick();
    // Kept as a copy, because the frame changes its folder with the next row and the old path must
    // still be checked afterwards.
    const QString folder = frame->previewFolder();
    ASSERT_FALSE(folder.isEmpty());
    // The mask comes out as zero only if neither the group nor others may read the folder and
    // others may not write to it, since it holds the document in clear.
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
    EXPECT_EQ(frame->Browser->kind(), ui::DocumentPreview::Kind::Text);
    EXPECT_EQ(frame->Browser->shownFile(), folder + QStringLiteral("/a.txt"));

    // Another row: the first copy goes, the new row is shown.
    ASSERT_TRUE(select(QStringLiteral("b.txt")));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(QFileInfo(frame->Browser->shownFile()).fileName(), QStringLiteral("b.txt"));
    // Noted before the add, which takes this folder away.
    const QString second = frame->previewFolder();

    // Adding puts the toggle up.
    add({source(QStringLiteral("c.txt"), "troisième")});
    EXPECT_FALSE(frame->CBVisu->isChecked());
    EXPECT_EQ(frame->Browser->url(), ui::DocumentPreview::BlankUrl);
    EXPECT_FALSE(QFileInfo::exists(second));

    frame->CBVisu->setChecked(true);
    frame->CBVisuClick();
    const QString third = frame->previewFolder();
    ASSERT_TRUE(QFileInfo::exists(third));
    // The other way to end a preview is to lift the toggle by hand; the frame must then also
    // forget its folder.
    frame->CBVisu->setChecked(false);
    frame->CBVisuClick();
    EXPECT_EQ(frame->Browser->url(), ui::DocumentPreview::BlankUrl);
    EXPECT_FALSE(QFileInfo::exists(third));
    EXPECT_TRUE(frame->previewFolder().isEmpty());
}

TEST_F(FrmFilesTest, DeletingAsksAndRemovesTheStoredFileAndTheRow)
{
    bind();
    add({source(QStringLiteral("a.txt"), "texte")});
    // The path is worked out while the row exists, since after the deletion there is no number
    // left to read.
    const QString stored = frame->storedPath(currentNumber());
    // The answer is queued before the click, because the question is asked while the click is
    // handled.
    environment->messages.answers = {ui::MessageAnswer::No};
    frame->btSupprDocClick();
    EXPECT_EQ(lastMessage(), TfrmFiles::DeleteText.arg(QStringLiteral("a.txt")));
    EXPECT_EQ(rowsInDatabase(), 1);
    EXPECT_TRUE(QFile::exists(stored));
    environment->messages.answers = {ui::MessageAnswer::Yes};
    frame->btSupprDocClick();
    EXPECT_EQ(rowsInDatabase(), 0);
    EXPECT_FALSE(QFile::exists(stored));
}

TEST_F(FrmFilesTest, AnEncipheringFailureIsReportedAndTheNextOpeningConvertsThePlainArchive)
{
    bind();
    // Without the phrase the enciphering step throws. By then the row is written and the archive
    // packed, as the checks below show.
    Session::current().installation.filePassPhrase.clear();
    toAdd = {source(QStringLiteral("a.txt"), "texte")};
    // The click stands here without the add helper, so that nothing but the frame's own work runs
    // under the expected exception.
    EXPECT_THROW(frame->btAddDocClick(), std::exception);
    // The row stays with the plain archive, which the next opening enciphers.
    EXPECT_EQ(rowsInDatabase(), 1);
    // The expected name is the number padded to seven digits with .bz2 and no .crypt, which is the
    // plain archive.
    EXPECT_EQ(filesIn(store), QStringList{QStringLiteral("F%1.bz2").arg(currentNumber(), 7, 10, QLatin1Char('0'))});
    Session::current().installation.filePassPhrase = QStringLiteral("TESTFILES");
    // With the phrase back, opening the list is enough to finish the step that was broken off; no
    // new add is needed.
    bind();
    EXPECT_EQ(filesIn(store), QStringList{TfrmFiles::storedName(currentNumber())});
}

TEST_F(FrmFilesTest, PackingRunsAsAJobAndACancelledAddLeavesNothing)
{
    bind();
    QStringList texts;
    // The callback holds a reference to the local list, so it is replaced further down, before
    // that list goes out of scope. One collected text means one job for one file.
    frame->onJobStarted = [&texts](job::Job& started) { texts << started.text(); };
    add({source(QStringLiteral("a.txt"), "texte")});
    EXPECT_EQ(texts, QStringList{TfrmFiles::PackingText.arg(QStringLiteral("a.txt"))});
    // Once the job is over the frame must take input again and its pictures must be back at rest.
    // isVisibleTo asks about the picture within the frame, whatever the state of the window.
    EXPECT_TRUE(frame->isEnabled());
    EXPECT_TRUE(frame->imgServer->isVisibleTo(frame.get()));
    EXPECT_FALSE(frame->imgUpload->isVisibleTo(frame.get()));

    // The cancel is asked for in the start notification itself, so the test does not have to hit a
    // running job by timing.
    frame->onJobStarted = [](job::Job& started) { started.requestCancel(); };
    add({source(QStringLiteral("b.txt"), "annulé")});
    // The one row, list entry and file that remain are those of a.txt; nothing of b.txt is left
    // behind.
    EXPECT_EQ(rowsInDatabase(), 1);
    EXPECT_EQ(frame->QDoc->recordCount(), 1);
    EXPECT_EQ(filesIn(store).size(), 1);
    EXPECT_TRUE(select(QStringLiteral("a.txt")));
}

TEST_F(FrmFilesTest, AnObservationOverItsLimitIsRefusedAndKept)
{
    bind();
    add({source(QStringLiteral("a.txt"), "texte")});
    frame->QDoc->edit();
    // One character above the limit of 500. The limit is checked by post and not by setValue, so
    // the long text goes into the field without complaint.
    const QString text(501, u'o');
    frame->QDoc->fieldByName(QStringLiteral("OBS_DOC"))->setValue(text);
    try {
        frame->QDoc->post();
        // Reached only if post took the text. The handler below catches nothing but TextError, so
        // the failure is recorded and the test ends here.
        FAIL() << "posted";
    } catch (const text::TextError& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("Observation : 501 caractères saisis, 500 au plus"));
    }
    // The row stays in edit with the refused text, so the user can shorten it instead of typing it
    // again.
    EXPECT_TRUE(frame->QDoc->isEditing());
    EXPECT_EQ(current("OBS_DOC"), text);
    // Exactly 500 characters must pass: the limit is inclusive.
    frame->QDoc->fieldByName(QStringLiteral("OBS_DOC"))->setValue(QString(500, u'o'));
    frame->QDoc->post();
}

TEST_F(FrmFilesTest, TheStoresFtpSpeaksPlainUnlessTheInstallationAsksForTls)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(InstallationSettings::FileName);
    // The two settings get opposite values in each round, so mixing them up while writing or
    // loading would show.
    for (bool tls : {true, false}) {
        InstallationSettings settings;
        settings.documentsFtpTls = tls;
        settings.backupFtpTls = !tls;
        InstallationSettings::writeFile(path, settings);
        const InstallationSettings back = InstallationSettings::load(path);
        EXPECT_EQ(back.documentsFtpTls, tls);
        EXPECT_EQ(back.backupFtpTls, !tls);
        // The loaded value goes into the session, where transferOptions finds it. TearDown does
        // not restore this flag, but the round with false comes last and leaves the session on
        // plain FTP.
        Session::current().installation.documentsFtpTls = back.documentsFtpTls;
        EXPECT_EQ(functions->transferOptions().ftpTls, tls);
    }
    EXPECT_FALSE(InstallationSettings::load(
                     QStringLiteral(TAMRO_SOURCE_DIR_FOR_TESTS "/core/framework/data/Tamro_Install.template.ini"))
                     .documentsFtpTls);
}

// ---------------------------------------------------------------- FTP mode

const QString ftpUser = QStringLiteral("tamro");
const QString ftpPassword = QStringLiteral("ftp-test-pass");

// One server and its folder serve the whole suite, so files uploaded by one test are still there
// for the next. Tests therefore compare with a listing taken beforehand and do not expect an empty
// server.
class FrmFilesFtpTest : public FrmFilesTest {
protected:
    static void SetUpTestSuite()
    {
        remoteRoot = std::make_unique<QTemporaryDir>();
        // Without a Python that has pyftpdlib the server pointer stays null, and each test is then
        // skipped and not failed.
        const QString python = LoopbackServer::findPython(QStringLiteral("pyftpdlib"));
        if (!python.isEmpty())
            ftp =
                std::make_unique<LoopbackServer>(python, QStringList{"ftp", remoteRoot->path(), ftpUser, ftpPassword});
    }
    static void TearDownTestSuite()
    {
        // The server stops before the folder it serves is deleted.
        ftp.reset();
        remoteRoot.reset();
    }
    void SetUp() override
    {
        if (!ftp || !ftp->started())
            GTEST_SKIP() << "no FTP server (python3-pyftpdlib) on loopback";
        // The base builds the frame before the FTP parameters are written. This works because the
        // frame reads them when it acts and not when it is created.
        FrmFilesTest::SetUp();
        Session::current().serverIniFile.clear();
        functions->SetParam(QStringLiteral("FTP_ACTIF"), QStringLiteral("oui"));
        functions->SetParam(QStringLiteral("FTP_HOST"), ftp->hostAndPort());
        functions->SetParam(QStringLiteral("FTP_BASE"), QStringLiteral("docs"));
        functions->SetParam(QStringLiteral("FTP_USER"), ftpUser);
        functions->SetParam(QStringLiteral("FTP_PASS"), ftpPassword);
        // Only the base folder is made on the server. The subfolder 1 is left to the first upload.
        QDir(remoteRoot->path()).mkpath(QStringLiteral("docs"));
    }
    // The path on the server's disk is the FTP base docs, then 1, the last part of the store path,
    // then the stored name.
    QString remote(qint64 number) const
    {
        return remoteRoot->path() + QStringLiteral("/docs/1/") + TfrmFiles::storedName(number);
    }

    static std::unique_ptr<QTemporaryDir> remoteRoot;
    static std::unique_ptr<LoopbackServer> ftp;
};

std::unique_ptr<QTemporaryDir> FrmFilesFtpTest::remoteRoot;
std::unique_ptr<LoopbackServer> FrmFilesFtpTest::ftp;

TEST_F(FrmFilesFtpTest, AddUploadsDeleteRemovesTheRemoteFileOnly)
{
    bind();
    add({source(QStringLiteral("a.txt"), "texte"), source(QStringLiteral("b.txt"), "autre")});
    ASSERT_TRUE(select(QStringLiteral("a.txt")));
    // The number is kept, because the remote path is checked again after the row is gone.
    const qint64 first = currentNumber();
    EXPECT_TRUE(QFile::exists(remote(first)));
    EXPECT_TRUE(filesIn(store).isEmpty());
    // Null and not 0: in local mode 0 is also shown for a missing file, while here the local store
    // says nothing about the size on the server.
    EXPECT_TRUE(frame->QDoc->fieldByName(QStringLiteral("calc_SIZE"))->isNull());

    // A download works on a workstation without the owner folder.
    QDir(store).removeRecursively();
    folderAnswer = target.path();
    frame->btDownloadClick();
    EXPECT_EQ(readAll(target.filePath(QStringLiteral("a.txt"))), QByteArray("texte"));
    EXPECT_TRUE(filesIn(store).isEmpty());

    // A plain archive lying locally is left alone by an opening in FTP mode.
    writeAll(store + QStringLiteral("F0000099.bz2"), "plain");
    bind();
    EXPECT_EQ(filesIn(store), QStringList{QStringLiteral("F0000099.bz2")});

    // Opening the list again moved its current row, so the document is located once more before
    // the deletion.
    ASSERT_TRUE(select(QStringLiteral("a.txt")));
    environment->messages.answers = {ui::MessageAnswer::Yes};
    frame->btSupprDocClick();
    EXPECT_FALSE(QFile::exists(remote(first)));
    EXPECT_EQ(filesIn(store), QStringList{QStringLiteral("F0000099.bz2")});
    EXPECT_EQ(rowsInDatabase(), 1);
}

TEST_F(FrmFilesFtpTest, ACancelledAddUploadsNothing)
{
    bind();
    // Earlier tests may have left files on the shared server. If the folder does not exist yet the
    // listing is simply empty, and the comparison still holds.
    const QStringList remoteBefore = filesIn(remoteRoot->path() + QStringLiteral("/docs/1"));
    frame->onJobStarted = [](job::Job& started) { started.requestCancel(); };
    add({source(QStringLiteral("c.txt"), "annulé")});
    EXPECT_EQ(rowsInDatabase(), 0);
    EXPECT_TRUE(filesIn(store).isEmpty());
    EXPECT_EQ(filesIn(remoteRoot->path() + QStringLiteral("/docs/1")), remoteBefore);
}

TEST_F(FrmFilesFtpTest, AnEncipheringFailureUploadsNothingAndLeavesNoRow)
{
    bind();
    const QStringList remoteBefore = filesIn(remoteRoot->path() + QStringLiteral("/docs/1"));
    Session::current().installation.filePassPhrase.clear();
    toAdd = {source(QStringLiteral("a.txt"), "texte")};
    EXPECT_THROW(frame->btAddDocClick(), std::exception);
    Session::current().installation.filePassPhrase = QStringLiteral("TESTFILES");
    // In local mode the same failure keeps the row with its plain archive for the next opening to
    // convert. An opening in FTP mode does not convert, so here the row has to go.
    EXPECT_EQ(rowsInDatabase(), 0);
    EXPECT_TRUE(filesIn(store).isEmpty());
    EXPECT_EQ(filesIn(remoteRoot->path() + QStringLiteral("/docs/1")), remoteBefore);
}

} // namespace
