// The Excel export dialog on a list's rows: the column list's moves, the
// group list built from the ticks, the order and visibility left on the
// list's dataset, and the workbook read back from its zip: titles, typed
// cells, group bands with their outline levels, the filter, the sheet's name
// and a long text cut. The writing runs off the GUI thread: a GUI timer
// ticks meanwhile, and a cancel leaves no file.

#include "modules/analysis/UDialExportXLS.h"

#include "FormTestSupport.h"
#include "modules/analysis/ExportXlsWorkbook.h"
#include "platform/db/field.h"
#include "platform/db/memtable.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/job_progress_dialog.h"
#include "platform/ui/message_service.h"
#include "platform/xlsx/sheet.h"
#include "platform/xlsx/tests/zip_entry.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the global
// namespace, where QString is declared; inside the unnamed namespace below it would not be found.
// With it a failed comparison shows the text itself between quotes.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

using xlsx::testing::zipEntry;

// Gives each test an empty six-field table, a temporary folder and a recorder of messages. The
// message service, the output folder and the opener are shared by the whole process, so the
// constructor replaces them and the destructor puts them back; a test creates its dialogs as
// locals, which are gone before that.
class ExportXlsDialogTest : public ::testing::Test {
protected:
    // Declares the fields, then opens the table. NOTE_CT is the one hidden field, which is why the
    // tests expect six entries in the column list but five ticks. The TMP folder is only named
    // here, not created: an export has to make it.
    ExportXlsDialogTest()
    {
        formtest::ensureApplication();
        ui::setMessageService(&messages);
        TFDialExportXLS::outputFolderOverride() = folder.filePath(QStringLiteral("TMP"));
        // Stands in for the desktop's opener: it notes the path and launches nothing. The flag
        // openWorks is read at each call, so a test can make the opening fail halfway through.
        TFDialExportXLS::opener() = [this](const QUrl& url) {
            opened << url.toLocalFile();
            return openWorks;
        };
        rows.setObjectName(QStringLiteral("mtContacts"));
        addField("NUM_CT", db::FieldType::Integer, "N°");
        addField("NOM_CT", db::FieldType::String, "Nom");
        addField("VILLE_CT", db::FieldType::String, "Ville");
        addField("CA_CT", db::FieldType::Float, "Chiffre");
        addField("DATE_CREAT", db::FieldType::Date, "Création");
        addField("NOTE_CT", db::FieldType::Memo, "Note");
        rows.fieldByName("NOTE_CT")->setVisible(false);
        rows.open();
    }
    // The service pointer is cleared in the destructor's body, while the recorder it points to
    // still exists; the members are destroyed only afterwards.
    ~ExportXlsDialogTest() override
    {
        ui::setMessageService(nullptr);
        TFDialExportXLS::outputFolderOverride().clear();
        TFDialExportXLS::opener() = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    }
    // Only text fields get a size, 60; the other types are given 0.
    void addField(const char* name, db::FieldType type, const char* label)
    {
        db::Field* field = rows.addField(QString::fromUtf8(name), type, type == db::FieldType::String ? 60 : 0);
        field->setDisplayLabel(QString::fromUtf8(label));
    }
    // Appends one row and posts it. An empty QDate stands for a row without a date, and the note
    // is set only when there is one, so the field is otherwise left untouched. A test that depends
    // on the current row calls first() after its last add.
    void add(int number, const QString& name, const QString& town, double amount, const QDate& date,
             const QString& note = {})
    {
        rows.append();
        rows.fieldByName("NUM_CT")->setValue(number);
        rows.fieldByName("NOM_CT")->setValue(name);
        rows.fieldByName("VILLE_CT")->setValue(town);
        rows.fieldByName("CA_CT")->setValue(amount);
        rows.fieldByName("DATE_CREAT")->setValue(date);
        if (!note.isEmpty())
            rows.fieldByName("NOTE_CT")->setValue(note);
        rows.post();
    }
    // Finds an entry by its whole label, or gives null when there is none. Labels may repeat, so
    // the test with two "Nom" entries goes by row number instead.
    static QListWidgetItem* entry(QListWidget* list, const QString& text)
    {
        const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.front();
    }
    // The label must be in the list, as the entry found is used directly.
    static void tick(QListWidget* list, const QString& text, bool ticked)
    {
        entry(list, text)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    // Gives the names in the dataset's present field order, which is what an export rearranges.
    QStringList fieldNames() const
    {
        QStringList names;
        for (const db::Field* field : rows.fields())
            names << field->fieldName();
        return names;
    }
    // Reads the first workbook opened, so a test that exports twice must clear the opened list to
    // see the second one. With nothing opened, value(0) gives an empty path rather than failing.
    QByteArray sheetXml() const { return zipEntry(opened.value(0), "xl/worksheets/sheet1.xml"); }
    // The sheet's rows as "r|outlineLevel|cell;cell;..." with each cell as "ref:style:text-or-value".
    QStringList sheetRows() const
    {
        QStringList result;
        const QString xml = QString::fromUtf8(sheetXml());
        // The lazy match ends a row at its first closing tag. The dot does not match a line break,
        // so a row holding one would be left out of the result.
        static const QRegularExpression rowPattern(QStringLiteral("<row r=\"(\\d+)\"([^>]*)>(.*?)</row>"));
        // The attributes are expected in the order reference, style, type. A cell closed at once,
        // without content, matches too and gives an empty text, as in "B:1:", which is how the
        // blank cells of a band appear.
        static const QRegularExpression cellPattern(
            QStringLiteral("<c r=\"([A-Z]+)\\d+\"(?: s=\"(\\d+)\")?(?: t=\"\\w+\")?(?:/>|>(.*?)</c>)"));
        static const QRegularExpression level(QStringLiteral("outlineLevel=\"(\\d+)\""));
        for (const QRegularExpressionMatch& row : rowPattern.globalMatch(xml)) {
            QStringList cells;
            for (const QRegularExpressionMatch& cell : cellPattern.globalMatch(row.captured(3))) {
                QString content = cell.captured(3);
                content.remove(QRegularExpression(QStringLiteral("<[^>]+>")));
                cells << cell.captured(1) + u':' + cell.captured(2) + u':' + content;
            }
            // A row without an outline level is reported as level 0, the same as a title or an
            // outermost band.
            const QRegularExpressionMatch outline = level.match(row.captured(2));
            result << row.captured(1) + u'|' + (outline.hasMatch() ? outline.captured(1) : QStringLiteral("0")) + u'|'
                    + cells.join(u';');
        }
        return result;
    }

    // Removed with its content when the fixture is destroyed, exported workbooks included.
    QTemporaryDir folder;
    ui::MessageRecorder messages;
    db::MemTable rows;
    // Local paths handed to the opener, in order, including those whose opening was made to fail.
    QStringList opened;
    bool openWorks = true;
};

// Hidden fields are offered too, but unticked: "Note" is in the entries and missing from the
// ticked ones.
TEST_F(ExportXlsDialogTest, GivenAListItOffersItsFieldsByLabelTickedWhenVisibleAndTheCaptionAsSheetName)
{
    TFDialExportXLS dialog;
    EXPECT_FALSE(dialog.btExporter->isEnabled()) << "nothing to export before a list is given";
    dialog.SetDataSet(&rows, QStringLiteral("AM009-A:Individus"));
    EXPECT_EQ(TFDialExportXLS::entries(dialog.clbColonnes),
              (QStringList{"N°", "Nom", "Ville", "Chiffre", "Création", "Note"}));
    EXPECT_EQ(TFDialExportXLS::tickedEntries(dialog.clbColonnes),
              (QStringList{"N°", "Nom", "Ville", "Chiffre", "Création"}));
    // Already true before any tick is touched, so the first visit to the grouping page builds its
    // list.
    EXPECT_TRUE(dialog.selectionChanged());
    EXPECT_EQ(dialog.edNomFeuille->text(), "AM009-A:Individus");
    EXPECT_EQ(dialog.windowTitle(), "Exporter les données vers Excel");
    for (QCheckBox* option : {dialog.cbTailleAuto, dialog.cbFiltreAuto, dialog.cbTitreGrise})
        EXPECT_TRUE(option->isChecked()) << option->text().toStdString();
    // The space at the end belongs to the expected caption.
    EXPECT_EQ(dialog.pcPages->tabText(0), "Sélection des colonnes ");
    EXPECT_TRUE(dialog.btExporter->isEnabled());
}

// Each case starts from a new dialog, so the moves of one do not carry over to the next; nothing
// is exported, and the table's own field order stays the same throughout. The cases cover adjacent
// entries, entries at either end and entries that are apart.
TEST_F(ExportXlsDialogTest, UpAndDownMoveTheSelectedEntriesOnePlaceAndKeepTheirOrder)
{
    struct Case {
        const char* name;
        QList<int> selected;
        bool up;
        QStringList order;
    };
    // An entry at the edge stays, and a selected neighbour does not jump over it: with rows 0 and
    // 1 moved up, nothing changes. With rows 0 and 3, "N°" stays at 0 while "Chiffre" goes from 3
    // to 2 and pushes "Ville" down to 3.
    const QList<Case> cases = {
        {"two adjacent up", {2, 3}, true, {"N°", "Ville", "Chiffre", "Nom", "Création", "Note"}},
        {"two adjacent down", {2, 3}, false, {"N°", "Nom", "Création", "Ville", "Chiffre", "Note"}},
        {"the first up", {0}, true, {"N°", "Nom", "Ville", "Chiffre", "Création", "Note"}},
        {"the first two up", {0, 1}, true, {"N°", "Nom", "Ville", "Chiffre", "Création", "Note"}},
        {"the last down", {5}, false, {"N°", "Nom", "Ville", "Chiffre", "Création", "Note"}},
        {"the last two down", {4, 5}, false, {"N°", "Nom", "Ville", "Chiffre", "Création", "Note"}},
        {"apart, up", {0, 3}, true, {"N°", "Nom", "Chiffre", "Ville", "Création", "Note"}},
        {"apart, down", {1, 5}, false, {"N°", "Ville", "Nom", "Chiffre", "Création", "Note"}},
    };
    for (const Case& test : cases) {
        TFDialExportXLS dialog;
        dialog.SetDataSet(&rows, QStringLiteral("Contacts"));
        QStringList selectedTexts;
        // The texts are noted before the click because the row numbers no longer name the same
        // entries after it.
        for (int row : test.selected) {
            dialog.clbColonnes->item(row)->setSelected(true);
            selectedTexts << dialog.clbColonnes->item(row)->text();
        }
        (test.up ? dialog.btMonter : dialog.btDescendre)->click();
        EXPECT_EQ(TFDialExportXLS::entries(dialog.clbColonnes), test.order) << test.name;
        QStringList stillSelected;
        for (QListWidgetItem* item : dialog.clbColonnes->selectedItems())
            stillSelected << item->text();
        // Only which entries are selected matters here, not the sequence in which the list returns
        // them, so both sides are sorted.
        std::sort(stillSelected.begin(), stillSelected.end());
        std::sort(selectedTexts.begin(), selectedTexts.end());
        EXPECT_EQ(stillSelected, selectedTexts) << test.name;
        EXPECT_EQ(TFDialExportXLS::tickedEntries(dialog.clbColonnes).size(), 5) << test.name << ": ticks kept";
    }
}

// Follows selectionChanged() through three visits to the grouping page: a tick changed, then only
// the order, then a tick again. A rebuild drops the group ticks, so a needless one would lose the
// user's choice.
TEST_F(ExportXlsDialogTest, TheGroupListIsRebuiltOnlyAfterAChangeOfTicks)
{
    TFDialExportXLS dialog;
    dialog.SetDataSet(&rows, QStringLiteral("Contacts"));
    tick(dialog.clbColonnes, "Chiffre", false);
    // Showing the page is what triggers the rebuild; it takes the ticked columns only and then
    // clears the flag.
    dialog.pcPages->setCurrentWidget(dialog.tsRegroupement);
    EXPECT_EQ(TFDialExportXLS::entries(dialog.clbGroupes), (QStringList{"N°", "Nom", "Ville", "Création"}));
    EXPECT_TRUE(TFDialExportXLS::tickedEntries(dialog.clbGroupes).isEmpty());
    EXPECT_FALSE(dialog.selectionChanged());
    EXPECT_EQ(dialog.lbNote->text(),
              "Attention ! pour effectuer un regroupement ordonné\nvous devez avoir "
              "préalablement trié la liste sur les\nchamps concernés");
    tick(dialog.clbGroupes, "Ville", true);

    // Reordered without a change of ticks: the group list stays as it was.
    dialog.pcPages->setCurrentWidget(dialog.tsColonnes);
    // Two clicks carry "Ville" from row 2 to row 0, since the entry stays selected as it moves.
    dialog.clbColonnes->item(2)->setSelected(true);
    dialog.btMonter->click();
    dialog.btMonter->click();
    dialog.pcPages->setCurrentWidget(dialog.tsRegroupement);
    EXPECT_EQ(TFDialExportXLS::entries(dialog.clbGroupes), (QStringList{"N°", "Nom", "Ville", "Création"}));
    EXPECT_EQ(TFDialExportXLS::tickedEntries(dialog.clbGroupes), QStringList{"Ville"});

    // A tick changed: rebuilt in the column list's order, none ticked.
    dialog.pcPages->setCurrentWidget(dialog.tsColonnes);
    tick(dialog.clbColonnes, "Chiffre", true);
    dialog.pcPages->setCurrentWidget(dialog.tsRegroupement);
    EXPECT_EQ(TFDialExportXLS::entries(dialog.clbGroupes), (QStringList{"Ville", "N°", "Nom", "Chiffre", "Création"}));
    EXPECT_TRUE(TFDialExportXLS::tickedEntries(dialog.clbGroupes).isEmpty());
    // This button ticks the group entries, while btAucune below is checked on the column list.
    dialog.btToutesGroupe->click();
    EXPECT_EQ(TFDialExportXLS::tickedEntries(dialog.clbGroupes).size(), 5);
    dialog.btAucune->click();
    EXPECT_TRUE(TFDialExportXLS::tickedEntries(dialog.clbColonnes).isEmpty());
}

// Goes from the dialog's choices to the file. Towns run Caen, Caen, Vire, Caen, which makes three
// bands: with one title row and four data rows the sheet has 8 rows, and four ticked columns give
// the filter its range A1:D8.
TEST_F(ExportXlsDialogTest, ExportLeavesTheListInTheNewOrderAndWritesTheWorkbookWithGroupBands)
{
    add(1, "Martin", "Caen", 1250.5, QDate(2024, 3, 15));
    add(2, "Durand", "Caen", 10, QDate(2024, 4, 1));
    add(3, "Petit", "Vire", 0, {});
    add(4, "Leroy", "Caen", 7, QDate(2023, 1, 2));
    // Puts the current row on number 1, so that the check after the export can tell whether
    // reading the rows moved it.
    rows.first();
    TFDialExportXLS dialog;
    dialog.SetDataSet(&rows, QStringLiteral("AM009-A:Individus"));
    // Ville first, N° hidden.
    dialog.clbColonnes->item(2)->setSelected(true);
    dialog.btMonter->click();
    dialog.btMonter->click();
    tick(dialog.clbColonnes, "N°", false);
    dialog.pcPages->setCurrentWidget(dialog.tsRegroupement);
    tick(dialog.clbGroupes, "Ville", true);

    // The handler is called directly for its result, which a click would not return. The workbook
    // is complete when it returns, so it can be read at once.
    ASSERT_TRUE(dialog.btExporterClick()) << messages.shown.size();
    EXPECT_TRUE(messages.shown.isEmpty());
    // The hidden NUM_CT keeps its place in the field order, second after the moved town; only its
    // visibility changes.
    EXPECT_EQ(fieldNames(), (QStringList{"VILLE_CT", "NUM_CT", "NOM_CT", "CA_CT", "DATE_CREAT", "NOTE_CT"}));
    EXPECT_FALSE(rows.fieldByName("NUM_CT")->visible());
    EXPECT_TRUE(rows.fieldByName("VILLE_CT")->visible());
    EXPECT_EQ(rows.fieldByName("NUM_CT")->asInteger(), 1) << "the current row stays where it was";

    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QFileInfo(opened[0]).dir().path(), folder.filePath(QStringLiteral("TMP")));
    // The colon of the caption becomes an underscore, in the file name as in the sheet name
    // checked below.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^AM009-A_Individus_\\d{8}_\\d{6}\\.xlsx$"))
                    .match(QFileInfo(opened[0]).fileName())
                    .hasMatch())
        << opened[0].toStdString();
    EXPECT_TRUE(zipEntry(opened[0], "xl/workbook.xml").contains("name=\"AM009-A_Individus\""));
    const QByteArray xml = sheetXml();
    EXPECT_TRUE(xml.contains("<autoFilter ref=\"A1:D8\"/>")) << xml.constData();
    EXPECT_FALSE(xml.contains("<mergeCell"));
    const QStringList sheet = sheetRows();
    // Takes the style number from the first title cell, the part between the two colons: from
    // "1|0|A:1:Ville;..." it gets "1". The number itself is free to change; what counts is that
    // titles and bands share it.
    ASSERT_EQ(sheet.size(), 8) << sheet.join(u'\n').toStdString();
    // The titles and the bands share one format, on every cell of the band's row.
    const QString title = sheet[0].section(u'|', 2).section(u';', 0, 0).section(u':', 1, 1);
    EXPECT_EQ(sheet[0], QStringLiteral("1|0|A:%1:Ville;B:%1:Nom;C:%1:Chiffre;D:%1:Création").arg(title));
    EXPECT_EQ(sheet[1], QStringLiteral("2|0|A:%1:Ville : Caen;B:%1:;C:%1:;D:%1:").arg(title));
    EXPECT_TRUE(sheet[2].startsWith("3|1|A:")) << sheet[2].toStdString();
    // The amount and the date are stored as numbers, not as text: 45366 is the spreadsheet's day
    // number for 15 March 2024.
    EXPECT_TRUE(sheet[2].contains(";C:") && sheet[2].contains(":1250.5;D:") && sheet[2].endsWith(":45366"))
        << sheet[2].toStdString();
    EXPECT_TRUE(sheet[3].startsWith("4|1|A:") && sheet[3].contains(":Durand;")) << sheet[3].toStdString();
    EXPECT_EQ(sheet[4], QStringLiteral("5|0|A:%1:Ville : Vire;B:%1:;C:%1:;D:%1:").arg(title));
    EXPECT_TRUE(sheet[5].startsWith("6|1|") && sheet[5].contains(":Petit;")) << sheet[5].toStdString();
    // Caen comes back after Vire and gets a second band, because the rows are grouped as they
    // stand and are not sorted first.
    EXPECT_EQ(sheet[6], QStringLiteral("7|0|A:%1:Ville : Caen;B:%1:;C:%1:;D:%1:").arg(title))
        << "one band per run of equal values";
    EXPECT_FALSE(sheetXml().contains("NOTE") || sheet.join(u' ').contains(u'N' + QString(u'°')))
        << "hidden fields stay out";
    const QByteArray styles = zipEntry(opened[0], "xl/styles.xml");
    EXPECT_TRUE(styles.contains("rgb=\"FF88AEE4\"")) << styles.constData();
    EXPECT_TRUE(styles.contains("<b/><sz val=\"10\"/><color rgb=\"FFFFFFFF\"/><name val=\"Tahoma\"/>"))
        << styles.constData();
    EXPECT_TRUE(styles.contains("formatCode=\"dd/mm/yyyy\""));
}

// List entries are tied back to fields by label, and the first field with that label is taken. The
// ticked "Nom" puts NOM_CT at place 1; the unticked one finds NOM_CT again, moves it to place 2
// and hides it. VILLE_CT is never reached, so it slides to place 1 and stays visible.
TEST_F(ExportXlsDialogTest, TwoFieldsOfOneLabelAreBothServedByTheFirst)
{
    rows.close();
    rows.fieldByName("VILLE_CT")->setDisplayLabel(QStringLiteral("Nom"));
    rows.open();
    add(1, "Martin", "Caen", 1, QDate(2024, 1, 1));
    TFDialExportXLS dialog;
    dialog.SetDataSet(&rows, QStringLiteral("Contacts"));
    // The second "Nom" entry (the town's) unticked: the first field takes its place and its tick.
    dialog.clbColonnes->item(2)->setCheckState(Qt::Unchecked);
    ASSERT_TRUE(dialog.btExporterClick());
    EXPECT_EQ(fieldNames(), (QStringList{"NUM_CT", "VILLE_CT", "NOM_CT", "CA_CT", "DATE_CREAT", "NOTE_CT"}));
    EXPECT_FALSE(rows.fieldByName("NOM_CT")->visible());
    EXPECT_TRUE(rows.fieldByName("VILLE_CT")->visible());
}

// Exports the same row twice, first with the three options off and then with a new dialog's
// defaults, so that each width is seen both fixed and fitted. The name of 40,000 characters serves
// both halves: it is cut in its cell and it pushes its column to the widest.
TEST_F(ExportXlsDialogTest, WithoutTheOptionsTheTitlesArePlainTheWidthsFixedAndNoFilter)
{
    add(1, QString(40000, u'x'), "Caen", 1, QDate(2024, 1, 1));
    TFDialExportXLS dialog;
    dialog.SetDataSet(&rows, QStringLiteral("Contacts"));
    dialog.cbTailleAuto->setChecked(false);
    dialog.cbFiltreAuto->setChecked(false);
    dialog.cbTitreGrise->setChecked(false);
    ASSERT_TRUE(dialog.btExporterClick());
    const QByteArray xml = sheetXml();
    EXPECT_FALSE(xml.contains("<autoFilter"));
    // Columns 1 and 5 hold a number and a date: the fixed width does not depend on the type. Only
    // the start of the width is compared, leaving the further decimals free.
    for (const char* column : {"1", "5"})
        EXPECT_TRUE(xml.contains(QByteArray("<col min=\"") + column + "\" max=\"" + column + "\" width=\"15.7"))
            << column;
    EXPECT_FALSE(zipEntry(opened[0], "xl/styles.xml").contains("FF88AEE4"));
    // A spreadsheet cell holds at most 32,767 characters. The first check finds that many right
    // before the closing tag, and the second makes sure there is not one more.
    EXPECT_TRUE(xml.contains(QByteArray(32767, 'x') + "</t>"));
    EXPECT_FALSE(xml.contains(QByteArray(32768, 'x')));

    // Fitted widths: the longest text shown, titles included, up to the spreadsheet's limit.
    TFDialExportXLS fitted;
    // Without this, sheetXml() would read the first workbook again.
    opened.clear();
    fitted.SetDataSet(&rows, QStringLiteral("Contacts"));
    ASSERT_TRUE(fitted.btExporterClick());
    const QByteArray widths = sheetXml();
    EXPECT_TRUE(widths.contains("<col min=\"2\" max=\"2\" width=\"255.7")) << "the spreadsheet's widest column";
    EXPECT_TRUE(widths.contains("<col min=\"5\" max=\"5\" width=\"13.7")) << "\"dd/mm/yyyy\" or its title";
}

// Takes one dialog through two failures in turn: the file cannot be written, then it is written
// but cannot be opened. Both return false with one message each, and the dialog stays usable in
// between.
TEST_F(ExportXlsDialogTest, AWorkbookThatCannotBeWrittenOrOpenedIsSaidInFrenchAndTheOrderStays)
{
    add(1, "Martin", "Caen", 1, QDate(2024, 1, 1));
    QFile blocker(folder.filePath(QStringLiteral("fichier")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A folder cannot be created beneath an ordinary file, whatever rights the user has, so the
    // writing is bound to fail.
    TFDialExportXLS::outputFolderOverride() = blocker.fileName() + QStringLiteral("/TMP"); // under a file
    TFDialExportXLS dialog;
    dialog.SetDataSet(&rows, QStringLiteral("Contacts"));
    tick(dialog.clbColonnes, "Ville", false);
    EXPECT_FALSE(dialog.btExporterClick());
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].text.startsWith("Le classeur ")) << messages.shown[0].text.toStdString();
    EXPECT_TRUE(messages.shown[0].text.contains("n'a pas pu être écrit"));
    // Order and visibility are applied to the dataset before the writing and are not undone when
    // it fails.
    EXPECT_FALSE(rows.fieldByName("VILLE_CT")->visible()) << "the order already applied stays";
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(dialog.btExporter->isEnabled());

    TFDialExportXLS::outputFolderOverride() = folder.filePath(QStringLiteral("TMP"));
    // The opener still notes the path before it returns false, which is why opened[0] can be used
    // in the expected message.
    openWorks = false;
    EXPECT_FALSE(dialog.btExporterClick());
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown[1].text, TFDialExportXLS::OpenFailedText.arg(QDir::toNativeSeparators(opened[0])));
}

// The moment is fixed, so both calls build the same base name and only the check for an existing
// file can tell them apart. Slash and colon each turn into an underscore.
TEST_F(ExportXlsDialogTest, EachExportGetsANewFileName)
{
    const QDateTime moment(QDate(2026, 3, 4), QTime(5, 6, 7));
    // The folder is needed before the file below can be created, and no export has run to make it.
    QDir().mkpath(folder.filePath(QStringLiteral("TMP")));
    const QString first = TFDialExportXLS::workbookPath(folder.filePath("TMP"), QStringLiteral("a/b:c"), moment);
    EXPECT_EQ(QFileInfo(first).fileName(), "a_b_c_20260304_050607.xlsx");
    // Creates an empty file that takes the first name; the next call then has to add "_2".
    QFile(first).open(QIODevice::WriteOnly);
    const QString second = TFDialExportXLS::workbookPath(folder.filePath("TMP"), QStringLiteral("a/b:c"), moment);
    EXPECT_EQ(QFileInfo(second).fileName(), "a_b_c_20260304_050607_2.xlsx");
}

// Works on the reading and writing classes directly, without the dialog. Two group fields give
// bands at levels 0 and 1 and rows at level 2.
TEST_F(ExportXlsDialogTest, BandsAreCountedInTheSheetsRowsAndNestedBandsTakeTheirDepth)
{
    for (int row = 0; row < 6; ++row)
        add(row, row < 3 ? "A" : "B", row % 3 == 2 ? "Vire" : "Caen", row, QDate(2024, 1, 1));
    const QList<const db::Field*> groups{rows.fieldByName("NOM_CT"), rows.fieldByName("VILLE_CT")};
    const TExportXlsRows read = TExportXlsRows::read(rows, groups, nullptr);
    // A: Caen (2 rows), Vire (1); B: Caen (2), Vire (1): 2 + 4 bands, 6 rows, 1 title.
    EXPECT_EQ(read.sheetRowCount(), 13);
    const QString path = folder.filePath(QStringLiteral("nested.xlsx"));
    TExportXlsWorkbook::write(read, {}, path, nullptr);
    // Entered by hand, since no opener was called and sheetRows() reads from this list.
    opened << path;
    const QStringList sheet = sheetRows();
    ASSERT_EQ(sheet.size(), 13);
    QStringList levels;
    for (const QString& row : sheet)
        levels << row.section(u'|', 1, 1);
    // The title gives the first 0. Then each name gives 012212: its band, the Caen band, two rows,
    // the Vire band, one row.
    EXPECT_EQ(levels.join(QString()), "0012212012212");
    EXPECT_TRUE(sheet[2].contains(":Ville : Caen;")) << sheet[2].toStdString();
}

// Uses enough rows for the writing to last while timers fire. If it ran on the GUI thread, the
// event loop would be held and the tick count would stand still; the progress window's text tells
// when the writing phase has begun.
TEST_F(ExportXlsDialogTest, TheWritingRunsOffTheGuiThreadAndACancelLeavesNoFile)
{
    // Controls are switched off while the rows are added and back on before a dialog gets the
    // list.
    rows.disableControls();
    for (int row = 0; row < 100000; ++row)
        add(row, QStringLiteral("Nom %1").arg(row), row % 100 == 0 ? "Vire" : "Caen", row, QDate(2024, 1, 1));
    rows.enableControls();
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(5);
    {
        TFDialExportXLS dialog;
        dialog.SetDataSet(&rows, QStringLiteral("Contacts"));
        dialog.pcPages->setCurrentWidget(dialog.tsRegroupement);
        tick(dialog.clbGroupes, "Ville", true);
        // Stays at -1 until the progress window first shows the writing text, then keeps the tick
        // count of that instant. Later sightings are ignored, so the final count can be compared
        // with the start of the writing.
        int ticksWhileWriting = -1;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            for (auto* progress : dialog.findChildren<ui::JobProgressDialog*>())
                if (progress->lbText->text() == TFDialExportXLS::WritingText && ticksWhileWriting < 0)
                    ticksWhileWriting = ticks;
        });
        watcher.start(1);
        ASSERT_TRUE(dialog.btExporterClick());
        EXPECT_GE(ticksWhileWriting, 0) << "the writing was seen";
        EXPECT_GT(ticks, ticksWhileWriting) << "the GUI timer ticked while the workbook was written";
        EXPECT_EQ(opened.size(), 1);
    }
    {
        TFDialExportXLS dialog;
        // This caption differs from the first export's, so the "Annul*" filter below cannot match
        // the workbook already written to the same folder.
        dialog.SetDataSet(&rows, QStringLiteral("Annulé"));
        QTimer canceller;
        // Clicks cancel only once the writing text is shown, so the job is stopped in its writing
        // phase and not while it reads the rows.
        QObject::connect(&canceller, &QTimer::timeout, [&] {
            for (auto* progress : dialog.findChildren<ui::JobProgressDialog*>())
                if (progress->lbText->text() == TFDialExportXLS::WritingText)
                    progress->btAnnuler->click();
        });
        canceller.start(1);
        EXPECT_FALSE(dialog.btExporterClick());
        // The single path is the one left by the first export.
        EXPECT_EQ(opened.size(), 1) << "a cancelled export opens nothing";
        EXPECT_TRUE(messages.shown.isEmpty());
        EXPECT_TRUE(
            QDir(folder.filePath(QStringLiteral("TMP"))).entryList({QStringLiteral("Annul*")}, QDir::Files).isEmpty());
    }
}

} // namespace

namespace {

// A list read from the database: its fields take their new places with their values.
TEST_F(ExportXlsDialogTest, AQueryOfTheDatabaseKeepsItsValuesUnderTheNewOrder)
{
    formtest::FormTestDatabase database;
    db::Transaction reading(database.connection.get());
    db::Query query(database.connection.get(), &reading);
    query.setSql(QStringLiteral("select NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP from REF_SP order by NUM_REF_SP"));
    query.open();
    ASSERT_FALSE(query.isEmpty());
    query.first();
    // Both values are kept before the export, to be compared with what the same row gives once its
    // fields have moved.
    const QString label = query.fieldByName(QStringLiteral("LIBELLE_REF_SP"))->asString();
    const QString number = query.fieldByName(QStringLiteral("NUM_REF_SP"))->asString();
    TFDialExportXLS dialog;
    dialog.SetDataSet(&query, QStringLiteral("Référentiel"));
    // The third column goes to the front in two moves: LIBELLE_REF_SP, NUM_REF_SP, NUM_CAT_REF_SP.
    dialog.clbColonnes->item(2)->setSelected(true);
    dialog.btMonter->click();
    dialog.btMonter->click();
    tick(dialog.clbColonnes, "NUM_CAT_REF_SP", false);
    ASSERT_TRUE(dialog.btExporterClick());
    EXPECT_EQ(query.field(0)->fieldName(), "LIBELLE_REF_SP");
    EXPECT_EQ(query.field(0)->asString(), label);
    EXPECT_EQ(query.field(1)->asString(), number);
    EXPECT_FALSE(query.fieldByName(QStringLiteral("NUM_CAT_REF_SP"))->visible());
    const QStringList sheet = sheetRows();
    ASSERT_GE(sheet.size(), 2);
    EXPECT_TRUE(sheet[0].contains(":LIBELLE_REF_SP;B:") && !sheet[0].contains("NUM_CAT_REF_SP"))
        << sheet[0].toStdString();
    EXPECT_TRUE(sheet[1].contains(u':' + label + u';')) << sheet[1].toStdString();
}

} // namespace

namespace {

// Half a sheet of rows, each opening a band: the titles, the rows and the
// bands pass the sheet's 1,048,576 rows, refused before anything is written.
TEST(ExportXlsDialogLimit, AListLongerThanASheetIsRefusedBeforeWriting)
{
    formtest::ensureApplication();
    ui::MessageRecorder messages;
    ui::setMessageService(&messages);
    QTemporaryDir folder;
    TFDialExportXLS::outputFolderOverride() = folder.path();
    bool opened = false;
    TFDialExportXLS::opener() = [&opened](const QUrl&) { return opened = true; };
    db::MemTable rows;
    rows.addField(QStringLiteral("NUM"), db::FieldType::Integer);
    rows.open();
    rows.disableControls();
    for (int row = 0; row < xlsx::Sheet::maximumRows / 2; ++row) {
        rows.append();
        rows.field(0)->setValue(row);
        rows.post();
    }
    rows.enableControls();
    TFDialExportXLS dialog;
    dialog.SetDataSet(&rows, QStringLiteral("Longue"));
    dialog.pcPages->setCurrentWidget(dialog.tsRegroupement);
    dialog.clbGroupes->item(0)->setCheckState(Qt::Checked);
    EXPECT_FALSE(dialog.btExporterClick());
    EXPECT_EQ(messages.lastText(), "La liste dépasse le nombre de lignes d'une feuille de calcul.");
    EXPECT_FALSE(opened);
    // Not even an empty or partial file may remain.
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    ui::setMessageService(nullptr);
    TFDialExportXLS::outputFolderOverride().clear();
    TFDialExportXLS::opener() = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

} // namespace

namespace {

// The cell keeps the raw 1250.5 and the pattern goes into the styles, so the spreadsheet does the
// formatting and can still calculate with the value. Without groups the sheet is just the titles
// and one row, with the amount in column D.
TEST_F(ExportXlsDialogTest, ANumberWithADisplayFormatStaysANumberInThatFormat)
{
    rows.fieldByName("CA_CT")->setDisplayFormat(QStringLiteral("#,##0.00"));
    add(1, "Martin", "Caen", 1250.5, QDate(2024, 3, 15));
    TFDialExportXLS dialog;
    dialog.SetDataSet(&rows, QStringLiteral("Contacts"));
    ASSERT_TRUE(dialog.btExporterClick());
    const QStringList sheet = sheetRows();
    ASSERT_EQ(sheet.size(), 2);
    EXPECT_TRUE(sheet[1].contains(":1250.5;E:")) << sheet[1].toStdString();
    EXPECT_TRUE(zipEntry(opened[0], "xl/styles.xml").contains("formatCode=\"#,##0.00\""));
}

} // namespace
