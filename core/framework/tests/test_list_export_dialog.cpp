/*
 * Drives the list export dialog as a user would, by choosing a format and clicking its buttons,
 * then checks the file, the clipboard or the message that results. The save dialog and the viewer
 * are replaced by functions that record what they were asked and answer from the fixture. Most
 * tests export the small in-memory table the fixture fills; the last one goes from a list window's
 * menu entry and exports contacts from the test database. The database lasts for the suite, the
 * rest for one test.
 */
#include "FormTestSupport.h"
#include "TestForms.h"

#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UGlobalData.h"
#include "core/framework/UListExport.h"
#include "core/framework/UListTools.h"
#include "platform/db/memtable.h"
#include "platform/os/os_error.h"
#include "platform/ui/job_progress_dialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty, so a missing export fails the comparison with the
// expected bytes.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ListExportDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        formtest::ensureApplication();
        database = new formtest::FormTestDatabase;
        database->insertContact(1, QStringLiteral("Hélène"), QStringLiteral("Lyon"));
        // This name holds a semicolon and double quotes, so the list export has something to
        // quote.
        database->insertContact(2, QStringLiteral("O'Neil; \"Jo\""), QStringLiteral("Nîmes"));
        TClassRegistry::instance().RegisterWidgetClass<TFTestList>(QStringLiteral("TFTestList"));
    }
    static void TearDownTestSuite()
    {
        delete database;
        database = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        environment = std::make_unique<formtest::FormEnvironment>(database->connection.get());
        // Both accessors return references to shared functions. The former ones are kept and put
        // back in TearDown, because the replacements capture this fixture and would outlive it.
        savedChooser = TFListExport::fileChooser();
        savedOpener = TFListExport::opener();
        // An empty chosenFile, which is the default, stands for a user who leaves the save dialog
        // without a name.
        TFListExport::fileChooser() = [this](QWidget*, const QString& filter, const QString& proposed) {
            chosenFilter = filter;
            proposedName = proposed;
            return chosenFile;
        };
        TFListExport::opener() = [this](const QUrl& file) {
            opened = file;
            // True means a viewer took the file; false leads to the message tested further down.
            return true;
        };
        rows.addField("NOM", db::FieldType::String, 40)->setDisplayLabel(QStringLiteral("Nom"));
        rows.addField("DATE_CRE", db::FieldType::Date)->setDisplayLabel(QStringLiteral("Créé le"));
        rows.open();
        rows.append();
        rows.fieldByName("NOM")->setValue(QStringLiteral("Hélène"));
        rows.fieldByName("DATE_CRE")->setValue(QDate(2011, 3, 5));
        rows.post();
    }
    void TearDown() override
    {
        TFListExport::fileChooser() = savedChooser;
        TFListExport::opener() = savedOpener;
        // Emptied so that an exporter set during one test does not reach the lists of the next.
        TListTools::listExporter() = nullptr;
        environment.reset();
    }

    TFTestList* openList()
    {
        // The cast gives null if the factory returns nothing or another class of window.
        return qobject_cast<TFTestList*>(
            TFormFactory::instance().CreateLstData(QStringLiteral("TFTestList"), QStringLiteral("FTEST"),
                                                   QStringLiteral("AM009-A:Individus"), 5, true, true, true));
    }

    // Beside the test program, so the picture stays after the run, unlike files in the temporary
    // folder.
    static QString artefact(const QString& name) { return QDir(QCoreApplication::applicationDirPath()).filePath(name); }

    static inline formtest::FormTestDatabase* database = nullptr;
    QTemporaryDir folder;
    std::unique_ptr<formtest::FormEnvironment> environment;
    db::MemTable rows;
    TFListExport::FileChooser savedChooser;
    TFListExport::Opener savedOpener;
    QString chosenFile;
    QString chosenFilter;
    QString proposedName;
    QUrl opened;
};

} // namespace

TEST_F(ListExportDialogTest, OffersTheFormatsAndStartsOnExcel)
{
    TFListExport dialog(rows, QStringLiteral("Individus"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Export des données"));
    EXPECT_EQ(dialog.lbFormats->text(), QStringLiteral("&Formats d'export :"));
    QStringList formats;
    for (int row = 0; row < dialog.lstFormats->count(); ++row)
        formats.append(dialog.lstFormats->item(row)->text());
    EXPECT_EQ(formats,
              (QStringList{"HTML", "Excel", "Word", "Texte", "CSV", "Texte séparé par des tabulations", "RTF", "DIF",
                           "SYLK", "Presse-papier"}));
    // The starting format is the second entry, not the first row of the list.
    EXPECT_EQ(dialog.format(), TListExportFormat::Excel);
    EXPECT_EQ(dialog.rbSave->text(), QStringLiteral("Enregi&strer un fichier"));
    EXPECT_EQ(dialog.rbView->text(), QStringLiteral("&Voir uniquement"));
    EXPECT_TRUE(dialog.rbSave->isChecked());
    EXPECT_EQ(dialog.btExporter->text(), QStringLiteral("&Exporter"));
    EXPECT_EQ(dialog.btAnnuler->text(), QStringLiteral("&Annuler"));
    EXPECT_TRUE(dialog.btExporter->isDefault());
    dialog.resize(360, 360);
    dialog.show();
    // Lets the pending show and layout events run before the dialog is grabbed as a picture.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.grab().save(artefact(QStringLiteral("list_export_dialog.png"))));
}

TEST_F(ListExportDialogTest, SavesTheChosenFile)
{
    chosenFile = folder.filePath(QStringLiteral("liste.csv"));
    TFListExport dialog(rows, QStringLiteral("Individus: 2011"));
    dialog.setFormat(TListExportFormat::Csv);
    dialog.btExporter->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(chosenFilter, QStringLiteral("Fichier CSV (*.csv)"));
    // The proposed name comes from the title: the colon, which some file systems refuse, becomes
    // an underscore and the space after it stays.
    EXPECT_EQ(proposedName, QStringLiteral("Individus_ 2011.csv"));
    // The comparison covers every byte: titles from the display labels, CRLF line ends, and no
    // byte order mark in front.
    EXPECT_EQ(contentsOf(chosenFile), QByteArray("Nom;Créé le\r\nHélène;05/03/2011\r\n"));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ListExportDialogTest, GivingUpTheSaveDialogWritesNothing)
{
    TFListExport dialog(rows, QStringLiteral("Individus"));
    dialog.setFormat(TListExportFormat::Html);
    dialog.btExporter->click();
    // The chooser returned an empty name, so the dialog is not accepted and remembers no file.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.lastFile().isEmpty());
}

TEST_F(ListExportDialogTest, ViewOnlyOpensAFileOfThePrivateFolder)
{
    TFListExport dialog(rows, QStringLiteral("Individus"));
    dialog.setFormat(TListExportFormat::Excel);
    dialog.rbView->setChecked(true);
    dialog.btExporter->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_TRUE(opened.isLocalFile());
    const QFileInfo file(opened.toLocalFile());
    EXPECT_EQ(file.fileName(), QStringLiteral("Individus.xlsx"));
    EXPECT_EQ(file.absolutePath(), QFileInfo(TFListExport::viewFolder()).absoluteFilePath());
    EXPECT_GT(file.size(), 0);
    EXPECT_TRUE(chosenFilter.isEmpty()); // no save dialog
    // Group and others must have no read bit on the folder, since exported rows can be personal
    // data.
    const QFileDevice::Permissions others = QFileDevice::ReadOther | QFileDevice::ReadGroup;
    EXPECT_FALSE(QFileInfo(TFListExport::viewFolder()).permissions() & others);
}

TEST_F(ListExportDialogTest, ViewOnlyWithoutAViewerSaysWhereTheFileIs)
{
    // Takes the place of the recording opener for this test; TearDown restores the former one in
    // either case.
    TFListExport::opener() = [](const QUrl&) { return false; };
    TFListExport dialog(rows, QStringLiteral("Individus"));
    dialog.setFormat(TListExportFormat::Excel);
    dialog.rbView->setChecked(true);
    dialog.btExporter->click();
    const QString file = QDir(TFListExport::viewFolder()).filePath(QStringLiteral("Individus.xlsx"));
    ASSERT_EQ(environment->messages.shown.size(), 1);
    EXPECT_EQ(environment->messages.lastText(), TFListExport::NoViewerText.arg("xlsx", QDir::toNativeSeparators(file)));
    // The file is kept when no viewer starts, because the message sends the user to it.
    EXPECT_TRUE(QFileInfo::exists(file));
}

TEST_F(ListExportDialogTest, TheClipboardTakesTheRowsAndSaysSo)
{
    TFListExport dialog(rows, QStringLiteral("Individus"));
    dialog.setFormat(TListExportFormat::Clipboard);
    // The clipboard makes no file, so saving and viewing are both disabled as soon as the format
    // is set.
    EXPECT_FALSE(dialog.rbSave->isEnabled());
    EXPECT_FALSE(dialog.rbView->isEnabled());
    dialog.btExporter->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Nom\tCréé le\r\nHélène\t05/03/2011\r\n"));
    EXPECT_EQ(environment->messages.lastText(), QStringLiteral("Les données sont copiées dans le presse papier"));
    EXPECT_TRUE(chosenFilter.isEmpty());
}

TEST_F(ListExportDialogTest, ACancelDuringTheExportLeavesNoFileAndTheDialogOpen)
{
    rows.close();
    // A calculated field makes the table call onCalcFields as rows are read, which gives the test
    // a hook in the middle of an export.
    db::Field* line = rows.addField("LIGNE", db::FieldType::Integer, 0, db::FieldKind::Calculated);
    rows.open();
    for (int row = 0; row < 3; ++row) {
        rows.append();
        rows.fieldByName("NOM")->setValue(QString::number(row));
        rows.post();
    }
    chosenFile = folder.filePath(QStringLiteral("liste.html"));
    TFListExport dialog(rows, QStringLiteral("Individus"));
    dialog.setFormat(TListExportFormat::Html);
    // The user presses "Annuler" of "En cours..." while the second row is read.
    int seen = 0;
    QString progressTitle;
    // Assigned after the rows are filled, so the appends above are not counted in seen.
    rows.events.onCalcFields = [&](db::DataSet&) {
        if (++seen != 2)
            return;
        auto* progress = dialog.findChild<ui::JobProgressDialog*>();
        // A fatal assertion may stand in this lambda because it returns void; it leaves the
        // lambda, not the test.
        ASSERT_NE(progress, nullptr);
        progressTitle = progress->windowTitle();
        progress->btAnnuler->click();
    };
    line->setVisible(true);
    dialog.btExporter->click();
    EXPECT_EQ(progressTitle, QStringLiteral("En cours..."));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(QFile::exists(chosenFile));
    // Three rows were added: the cancel falls in the second and the third must stay unread.
    EXPECT_EQ(seen, 2); // no row read after the cancel
}

TEST_F(ListExportDialogTest, AFileThatCannotBeWrittenIsRaised)
{
    // The folder "absent" is never created, so the file cannot be opened for writing.
    chosenFile = folder.filePath(QStringLiteral("absent/liste.txt"));
    TFListExport dialog(rows, QStringLiteral("Individus"));
    dialog.setFormat(TListExportFormat::Text);
    // Called directly and not through the button, because Qt does not support exceptions that pass
    // through a signal.
    EXPECT_THROW(dialog.Export(), os::OsError);
}

TEST_F(ListExportDialogTest, AStartedRunsListsExportTheirRowsThroughTheDialog)
{
    TGlobalData data(nullptr);
    TFTestList* list = openList();
    QAction* entry = list->menuAction(QStringLiteral("Exporterlaliste1"));
    // Sent by hand, as showing the menu would do, before the entry's enabled state is read.
    emit list->popTool->aboutToShow();
    ASSERT_TRUE(entry->isEnabled());
    chosenFile = folder.filePath(QStringLiteral("contacts.txt"));
    QString caption;
    // Must be queued before the trigger: that call runs the modal dialog's own event loop and
    // returns once the dialog closes. The timer fires inside that loop and presses the button;
    // queued afterwards, it would never run.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TFListExport*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        caption = dialog->windowTitle();
        dialog->setFormat(TListExportFormat::Tab);
        dialog->btExporter->click();
    });
    entry->trigger();
    EXPECT_EQ(caption, QStringLiteral("Export des données"));
    const QList<QByteArray> lines = contentsOf(chosenFile).split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[1].startsWith("1\tHélène\tLyon")) << lines[1].constData();
    // The name contains quotes, so it is wrapped in quotes and each inner one is doubled.
    EXPECT_TRUE(lines[2].startsWith("2\t\"O'Neil; \"\"Jo\"\"\"\tNîmes")) << lines[2].constData();
}
