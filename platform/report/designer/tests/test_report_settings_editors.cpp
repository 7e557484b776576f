// The editors of the report's settings: page settings, options and
// variables, each one undo step, kept by a save and read back.

#include "platform/report/designer/designer.h"
#include "platform/report/designer/data_editor.h"
#include "platform/report/designer/data_tree.h"
#include "platform/report/designer/report_settings_editors.h"
#include "platform/report/designer/styles_editor.h"
#include "platform/report/designer/tests/designer_test_support.h"
#include "platform/report/fr3_reader.h"
#include "platform/report/fr3_writer.h"
#include "platform/report/page_setup_dialog.h"
#include "platform/report/pdf_exporter.h"
#include "platform/report/report.h"
#include "platform/report/thread_prepare_job.h"
#include "platform/ui/code_editor.h"
#include "platform/report/tests/report_test_support.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTableWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace report;

namespace {

// Holds one designer with the two-band template and a temporary folder for what the tests save.
// Tests edit through the dialogs, look at the live document with current(), and use reloaded() to
// see what survives a trip through a file.
class ReportSettingsEditorsTest : public ::testing::Test {
protected:
    ReportSettingsEditorsTest() { designer.document().setTemplate(test::twoBandTemplate()); }

    // A reference into the live document: it shows later edits and undos, so a test that needs the
    // earlier state has to copy it.
    const ReportTemplate& current() { return designer.document().reportTemplate(); }
    // The template saved and loaded back in a new designer.
    ReportTemplate reloaded()
    {
        // The same file is used on each call, so a second reload in one test overwrites the first.
        const QString path = QDir(folder.path()).filePath(QStringLiteral("Etat.fr3"));
        EXPECT_TRUE(designer.saveAs(path));
        // A second designer reads the file, so nothing still in the first one's memory can hide a
        // value that was not written.
        Designer other;
        EXPECT_TRUE(other.open(path));
        // Returned by value, because the designer that owns this template is destroyed at the end
        // of the function.
        return other.document().reportTemplate();
    }

    // Removed from disk with the fixture, together with the reports, sheets and PDFs saved in it.
    QTemporaryDir folder;
    Designer designer;
};

// Asks the pdfinfo program for the page size and returns what follows the 10 characters of "Page
// size:", trimmed, such as "842 x 595 pts (A4)". The result is empty when no such line is printed.
// The program has to be installed where the tests run.
QString pdfPageSize(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {path});
    // On a timeout the message itself is returned; it fails the caller's comparison and is printed
    // there as the reason.
    if (!process.waitForFinished(30000))
        return QStringLiteral("pdfinfo did not finish");
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Page size:")))
            return line.mid(10).trimmed();
    return {};
}

} // namespace

TEST_F(ReportSettingsEditorsTest, TheSettingsCommandsWithEditorsAreEnabled)
{
    // The actions are looked up by these exact texts, so rewording a command means changing it
    // here too.
    for (const char* name : {"Page settings...", "Data...", "Variables...", "Styles...", "Report Options..."})
        EXPECT_TRUE(designer.action(QString::fromUtf8(name))->isEnabled()) << name;
}

TEST_F(ReportSettingsEditorsTest, PageSettingsInLandscapeWithMarginsAndColumnsAreOneStepAndPrintSo)
{
    auto editor = designer.createPageSettingsEditor();
    // The widgets are found by objectName, which makes names such as seColumns part of what the
    // dialog must keep.
    auto* columns = editor->findChild<QSpinBox*>(QStringLiteral("seColumns"));
    ASSERT_NE(columns, nullptr);
    EXPECT_EQ(columns->value(), 1);
    EXPECT_EQ(editor->findChild<QComboBox*>(QStringLiteral("cbPaper"))->currentText(), QStringLiteral("A4"));
    // Turning the page swaps the paper's sides: the 210 × 297 mm sheet must come out as 297 × 210
    // below.
    editor->findChild<QRadioButton*>(QStringLiteral("rbLandscape"))->setChecked(true);
    for (const char* margin : {"seLeft", "seTop", "seRight", "seBottom"})
        editor->findChild<QDoubleSpinBox*>(QString::fromUtf8(margin))->setValue(15);
    columns->setValue(2);
    // The dialog is handed over without being run or accepted, and the designer takes the settings
    // from its widgets as they stand.
    designer.applyPageSettings(*editor);

    // Refers to the live page, so the comparison after the save is against the document's present
    // state.
    const ReportPage& page = current().pages[0];
    EXPECT_EQ(page.orientation, PageOrientation::Landscape);
    EXPECT_DOUBLE_EQ(page.paperWidth, 297);
    EXPECT_DOUBLE_EQ(page.paperHeight, 210);
    EXPECT_DOUBLE_EQ(page.leftMargin, 15);
    EXPECT_DOUBLE_EQ(page.bottomMargin, 15);
    EXPECT_EQ(page.columns, 2);
    EXPECT_EQ(designer.document().undoStack().count(), 1);
    EXPECT_TRUE(designer.document().isModified());

    const ReportTemplate saved = reloaded();
    EXPECT_EQ(PageSettings::of(saved.pages[0]), PageSettings::of(page));
    EXPECT_EQ(saved.pages[0].columns, 2);

    // Printed so: the PDF's pages are A4 turned.
    ReportTemplate printable = current();
    // Works on a copy without queries and with a single title band, so that preparing the report
    // needs no database and the designer's document stays as edited.
    printable.queries.clear();
    printable.pages[0].bands = {test::band(BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 0, 40)};
    printable.pages[0].bands[0].objects = {
        test::memo(QStringLiteral("Memo1"), 0, 0, 200, 20, QStringLiteral("Bonjour"))};
    Report report;
    report.setTemplate(printable);
    report.prepare();
    const QString pdf = QDir(folder.path()).filePath(QStringLiteral("paysage.pdf"));
    PdfExporter().exportToFile(report.preparedReport(), pdf);
    const QString size = pdfPageSize(pdf);
    // 297 mm is 297 / 25.4 × 72 = 841.89 points and 210 mm is 595.28. Both forms are accepted
    // because the width may be printed rounded or with decimals.
    EXPECT_TRUE(size.startsWith(QLatin1String("842 x 595")) || size.startsWith(QLatin1String("841.89 x 595")))
        << size.toStdString();

    designer.document().undoStack().undo();
    // Compares the whole page with a fresh template, which also covers the settings not checked
    // one by one above.
    EXPECT_EQ(current().pages[0], test::twoBandTemplate().pages[0]);
}

TEST_F(ReportSettingsEditorsTest, PageSettingsLeavingNoRoomAreRefusedAndCancelChangesNothing)
{
    auto editor = designer.createPageSettingsEditor();
    // 150 + 50 takes 200 of the 210 mm, so 10 mm of width are left. The margins do not overlap,
    // and this is still refused.
    editor->findChild<QDoubleSpinBox*>(QStringLiteral("seLeft"))->setValue(150);
    editor->findChild<QDoubleSpinBox*>(QStringLiteral("seRight"))->setValue(50);
    editor->accept();
    // A dialog's result is Rejected from the start, so this shows only that accept() did not go
    // through; the error text shows that the refusal was deliberate.
    EXPECT_EQ(editor->result(), QDialog::Rejected);
    EXPECT_FALSE(editor->findChild<QLabel*>(QStringLiteral("lbError"))->text().isEmpty());
    EXPECT_EQ(designer.document().undoStack().count(), 0);

    // Settings as they stood make no undo step.
    designer.applyPageSettings(*designer.createPageSettingsEditor());
    EXPECT_EQ(designer.document().undoStack().count(), 0);
}

TEST_F(ReportSettingsEditorsTest, ReportOptionsAreKeptBySavingAndUndone)
{
    auto editor = designer.createReportOptionsEditor();
    EXPECT_FALSE(editor->doublePass()->isChecked());
    editor->doublePass()->setChecked(true);
    editor->title()->setText(QStringLiteral("Suivis des exploitations"));
    editor->description()->setPlainText(QStringLiteral("Première ligne\nDeuxième ligne"));
    // Unlike the page settings, these options reach the document through accept() alone.
    editor->accept();
    EXPECT_TRUE(current().doublePass);
    EXPECT_EQ(designer.document().undoStack().count(), 1);

    const ReportTemplate saved = reloaded();
    EXPECT_TRUE(saved.doublePass);
    EXPECT_EQ(saved.opaque.attribute(ReportOptionsDialog::titleAttribute()),
              QStringLiteral("Suivis des exploitations"));
    // Line breaks are stored as CR LF although the text box works with a bare LF, so the writing
    // side converts them.
    EXPECT_EQ(saved.opaque.attribute(ReportOptionsDialog::descriptionAttribute()),
              QStringLiteral("Première ligne\r\nDeuxième ligne"));
    Designer other;
    other.document().setTemplate(saved);
    auto shown = other.createReportOptionsEditor();
    EXPECT_TRUE(shown->doublePass()->isChecked());
    // Shown again, the CR LF must have become a single LF, or each opening and accepting would
    // change the text.
    EXPECT_EQ(shown->description()->toPlainText(), QStringLiteral("Première ligne\nDeuxième ligne"));

    designer.document().undoStack().undo();
    EXPECT_FALSE(current().doublePass);
    EXPECT_TRUE(current().opaque.attribute(ReportOptionsDialog::titleAttribute()).isEmpty());
}

TEST_F(ReportSettingsEditorsTest, VariablesUnderCategoriesKeepTheirAttributesAndOrder)
{
    ReportTemplate start = test::twoBandTemplate();
    // One variable without a category, and one under "Suivi" that also carries an attribute with
    // no column of its own in the editor.
    start.variables = {{QStringLiteral("V_SEUL"), QStringLiteral("1")},
                       {QStringLiteral("V_NUM_SUIVI"),
                        QStringLiteral("0"),
                        QStringLiteral("Suivi"),
                        {{{QStringLiteral("Description"), QStringLiteral("Le suivi imprimé")}}, {}}}};
    designer.document().setTemplate(start);

    auto editor = designer.createVariablesEditor();
    QTreeWidget* tree = editor->tree();
    // The top level mixes variables without a category and the categories themselves, hence V_SEUL
    // beside "Suivi".
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("V_SEUL"));
    QTreeWidgetItem* suivi = tree->topLevelItem(1);
    EXPECT_EQ(suivi->text(0), QStringLiteral("Suivi"));
    ASSERT_EQ(suivi->childCount(), 1);
    // A variable added beside the current one goes into its category.
    tree->setCurrentItem(suivi->child(0));
    editor->addVariable(QStringLiteral("V_ANNEE"), QStringLiteral("2026"));
    QTreeWidgetItem* dates = editor->addCategory(QStringLiteral("Dates"));
    // The current item decides where the next variable goes; here it is the category itself, not
    // one of its variables.
    tree->setCurrentItem(dates);
    editor->addVariable(QStringLiteral("V_DEBUT"), QStringLiteral("<Date>"));
    // Column 0 holds the name and column 1 the expression, so this edits the value of V_NUM_SUIVI.
    suivi->child(0)->setText(1, QStringLiteral("<QSuivi.\"NUM_SUIV\">"));
    editor->accept();
    EXPECT_EQ(editor->result(), QDialog::Accepted);
    EXPECT_EQ(designer.document().undoStack().count(), 1);

    // The order follows the tree from top to bottom: V_ANNEE was added within "Suivi" and so comes
    // before V_DEBUT. The Description must still be on V_NUM_SUIVI although its expression
    // changed.
    const std::vector<ReportVariable> expected{
        {QStringLiteral("V_SEUL"), QStringLiteral("1")},
        {QStringLiteral("V_NUM_SUIVI"),
         QStringLiteral("<QSuivi.\"NUM_SUIV\">"),
         QStringLiteral("Suivi"),
         {{{QStringLiteral("Description"), QStringLiteral("Le suivi imprimé")}}, {}}},
        {QStringLiteral("V_ANNEE"), QStringLiteral("2026"), QStringLiteral("Suivi")},
        {QStringLiteral("V_DEBUT"), QStringLiteral("<Date>"), QStringLiteral("Dates")}};
    EXPECT_EQ(current().variables, expected);
    EXPECT_EQ(reloaded().variables, expected);

    designer.document().undoStack().undo();
    EXPECT_EQ(current().variables, start.variables);
}

TEST_F(ReportSettingsEditorsTest, EditedVariablesAndHeadingsKeepWhatTheReaderDidNotUnderstand)
{
    ASSERT_TRUE(designer.open(test::dataPath(QStringLiteral("kept_settings.fr3"))));
    // A copy, not a reference, since the document is about to change and is compared with this
    // state several times.
    const ReportTemplate loaded = current();
    // These checks guard the data file: if it held no categories or nothing kept on the variable,
    // the comparisons below would pass without proving anything.
    ASSERT_EQ(loaded.variableCategories.size(), 2u);
    ASSERT_EQ(loaded.variables.size(), 1u);
    ASSERT_FALSE(loaded.variables[0].opaque.elements.empty());

    {
        auto editor = designer.createVariablesEditor();
        QTreeWidget* tree = editor->tree();
        // The heading no variable is filed under is listed too.
        ASSERT_EQ(tree->topLevelItemCount(), 2);
        QTreeWidgetItem* suivi = tree->topLevelItem(0);
        QTreeWidgetItem* reserve = tree->topLevelItem(1);
        EXPECT_EQ(reserve->text(0), QStringLiteral("Réservé"));
        // Renamed in place, so what was kept on the heading has to follow the tree item and cannot
        // be looked up again by name.
        suivi->setText(0, QStringLiteral("Suivi imprimé"));
        suivi->child(0)->setText(1, QStringLiteral("1"));
        tree->setCurrentItem(reserve);
        editor->addVariable(QStringLiteral("V_ANNEE"), QStringLiteral("2026"));
        editor->accept();
        EXPECT_EQ(editor->result(), QDialog::Accepted);
    }
    // A renamed heading, a changed expression and an added variable, accepted together, are one
    // step.
    EXPECT_EQ(designer.document().undoStack().count(), 1);
    const ReportTemplate saved = reloaded();
    EXPECT_EQ(saved.variablesOpaque, loaded.variablesOpaque);
    ASSERT_EQ(saved.variableCategories.size(), 2u);
    EXPECT_EQ(saved.variableCategories[0].name, QStringLiteral("Suivi imprimé"));
    EXPECT_EQ(saved.variableCategories[0].opaque, loaded.variableCategories[0].opaque); // renamed, kept
    EXPECT_EQ(saved.variableCategories[1], loaded.variableCategories[1]);
    // One variable came from the file and one was added under the heading that had been empty.
    ASSERT_EQ(saved.variables.size(), 2u);
    EXPECT_EQ(saved.variables[0].expression, QStringLiteral("1"));
    EXPECT_EQ(saved.variables[0].opaque, loaded.variables[0].opaque);
    EXPECT_EQ(saved.variables[1].category, QStringLiteral("Réservé"));

    designer.document().undoStack().undo();
    // The whole template is compared, so the undo must also restore the headings and what was kept
    // with them.
    EXPECT_EQ(current(), loaded);

    // A heading removed in the editor goes, with what was kept on it.
    {
        auto editor = designer.createVariablesEditor();
        // Deleting a QTreeWidgetItem takes it out of its tree, as a removal by the user would. The
        // undo above has left this heading without variables again.
        delete editor->tree()->topLevelItem(1);
        editor->accept();
    }
    ASSERT_EQ(reloaded().variableCategories.size(), 1u);
    EXPECT_EQ(current().variableCategories[0], loaded.variableCategories[0]);
}

TEST_F(ReportSettingsEditorsTest, VariablesWithoutNameOrTwiceAreRefused)
{
    // Names are compared without regard to case, so "A" and "a" clash, and a name made of a blank
    // counts as missing. The first pair is the valid one, showing that the refusals are not
    // general.
    const struct {
        QStringList names;
        bool refused;
    } cases[] = {
        {{QStringLiteral("A"), QStringLiteral("B")}, false},
        {{QStringLiteral("A"), QStringLiteral("a")}, true},
        {{QStringLiteral("A"), QStringLiteral(" ")}, true},
    };
    for (const auto& test : cases) {
        auto editor = designer.createVariablesEditor();
        for (const QString& name : test.names)
            editor->addVariable(name, QStringLiteral("1"));
        editor->accept();
        EXPECT_EQ(editor->result() == QDialog::Rejected, test.refused) << test.names.join(',').toStdString();
        // The error text and the result must agree: a refusal says why, and an accepted dialog
        // shows nothing.
        EXPECT_EQ(editor->error()->text().isEmpty(), !test.refused);
        // Puts the plain template back, because the accepted A and B would otherwise still be
        // there and make the next case fail for the wrong reason. The loop variable does not hide
        // the namespace: a name before :: is looked up among namespaces and types only.
        designer.document().setTemplate(test::twoBandTemplate());
    }
}

TEST_F(ReportSettingsEditorsTest, AStyleOfALoadedSheetAppliedToAMemoSurvivesSaving)
{
    // A sheet made in one editor and saved to a file...
    const QString sheet = QDir(folder.path()).filePath(QStringLiteral("Tamro.fss"));
    {
        auto maker = designer.createStylesEditor();
        maker->sheetName()->setText(QStringLiteral("Tamro"));
        ReportFont title{QStringLiteral("Verdana"), 14, true};
        title.color = QColor(0, 0, 128);
        // Stands in for the font dialog, which would wait for a user. It refers to the local
        // title, which has to exist when chooseFont() calls it.
        maker->setFontChooser([&](const ReportFont&) { return std::optional<ReportFont>(title); });
        maker->setColorChooser([](const QColor&) { return std::optional<QColor>(QColor(255, 255, 204)); });
        // The new style becomes the current one, and the font, fill and frame calls that follow
        // act on it.
        maker->addStyle();
        maker->list()->item(0)->setText(QStringLiteral("Titre du rapport"));
        maker->chooseFont();
        maker->chooseFill();
        maker->setFrame(ReportFrame::Bottom, 2);
        maker->addStyle();
        // Writes the sheet straight from the editor's list, before anything is accepted.
        maker->saveStyleSheet(sheet);
        // The sheet is on disk but the report must not have changed, as the two checks after this
        // block confirm.
        maker->reject();
    }
    EXPECT_TRUE(current().styles.empty());
    EXPECT_EQ(designer.document().undoStack().count(), 0);

    // ... loaded in another and applied to the selected memo: one step.
    designer.document().setSelection({QStringLiteral("Titre")});
    auto editor = designer.createStylesEditor();
    editor->loadStyleSheet(sheet);
    ASSERT_EQ(editor->list()->count(), 2);
    EXPECT_EQ(editor->sheetName()->text(), QStringLiteral("Tamro"));
    editor->setCurrent(0);
    // The button is available because a memo was selected before the editor was opened.
    EXPECT_TRUE(editor->findChild<QPushButton*>(QStringLiteral("btApply"))->isEnabled());
    editor->applyToSelection();
    // The loaded styles and the change to the memo are committed together, so that a single undo
    // removes both.
    editor->accept();
    EXPECT_EQ(editor->result(), QDialog::Accepted);
    EXPECT_EQ(designer.document().undoStack().count(), 1);

    const ReportObject& memo = *designer.document().object(QStringLiteral("Titre"));
    // Applying a style writes its name into the memo and also copies its font, fill and frame
    // there, as the next checks show.
    EXPECT_EQ(memo.style, QStringLiteral("Titre du rapport"));
    EXPECT_EQ(memo.font.name, QStringLiteral("Verdana"));
    EXPECT_TRUE(memo.font.bold);
    EXPECT_EQ(memo.fill, QColor(255, 255, 204));
    // Compared as a whole number, so any side other than the bottom one would fail this too.
    EXPECT_EQ(memo.frame.sides, int(ReportFrame::Bottom));
    // The memo that was not selected must have no style.
    EXPECT_EQ(designer.document().object(QStringLiteral("Nom"))->style, QString());

    const ReportTemplate saved = reloaded();
    EXPECT_EQ(saved.styleSheetName, QStringLiteral("Tamro"));
    EXPECT_EQ(saved.styles, current().styles);
    ASSERT_EQ(saved.styles.size(), 2u);
    EXPECT_EQ(saved.styles[0].font.color, QColor(0, 0, 128));
    // Titre is the first object of the first band; comparing it whole shows that the style name
    // and the copied values were both saved.
    EXPECT_EQ(saved.pages[0].bands[0].objects[0], memo);

    designer.document().undoStack().undo();
    EXPECT_TRUE(current().styles.empty());
    EXPECT_EQ(designer.document().object(QStringLiteral("Titre"))->style, QString());
}

TEST_F(ReportSettingsEditorsTest, EditedStylesKeepWhatTheReaderDidNotUnderstandAndALoadedSheetBringsItsOwn)
{
    ASSERT_TRUE(designer.open(test::dataPath(QStringLiteral("kept_settings.fr3"))));
    const ReportTemplate loaded = current();
    // As with the variables, the file must hold a style and some kept attributes, or the
    // comparisons below would show nothing.
    ASSERT_EQ(loaded.styles.size(), 1u);
    ASSERT_FALSE(loaded.stylesOpaque.isEmpty());
    {
        auto editor = designer.createStylesEditor();
        editor->setCurrent(0);
        // Changes a style that carries kept content, which must still be there after the change.
        editor->setFrame(ReportFrame::Bottom, 2);
        editor->addStyle();
        editor->list()->item(1)->setText(QStringLiteral("Colonne"));
        // The sheet saved from here keeps the sheet's attributes too.
        const QString sheet = QDir(folder.path()).filePath(QStringLiteral("Tamro.fss"));
        editor->saveStyleSheet(sheet);
        QFile file(sheet);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // A sheet is read into an otherwise unused template, whose style fields are the part that
        // counts. The path is passed beside the bytes.
        const ReportTemplate read = Fr3Reader().readStyleSheet(file.readAll(), sheet);
        EXPECT_EQ(read.stylesOpaque, loaded.stylesOpaque);
        // at() throws on an empty list, which is reported as a failed test, whereas an index there
        // would be undefined behaviour.
        EXPECT_EQ(read.styles.at(0).opaque, loaded.styles[0].opaque);
        editor->accept();
        EXPECT_EQ(editor->result(), QDialog::Accepted);
    }
    const ReportTemplate saved = reloaded();
    EXPECT_EQ(saved.stylesOpaque, loaded.stylesOpaque);
    ASSERT_EQ(saved.styles.size(), 2u);
    EXPECT_EQ(saved.styles[0].frame.sides, int(ReportFrame::Bottom));
    EXPECT_EQ(saved.styles[0].opaque, loaded.styles[0].opaque);
    // A style created in the editor starts with nothing kept; it must not take over what belongs
    // to its neighbour.
    EXPECT_TRUE(saved.styles[1].opaque.isEmpty());

    // Another sheet loaded replaces the sheet's attributes with its own.
    const QString other = QDir(folder.path()).filePath(QStringLiteral("Autre.fss"));
    {
        // The inner block closes the file, which puts its contents on disk before the editor reads
        // it.
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The sheet holds the styles as first loaded, without the new frame or "Colonne", and a
        // single attribute of its own, Tag = 9.
        file.write(Fr3Writer().writeStyleSheet(QStringLiteral("Autre"), loaded.styles,
                                               {{{QStringLiteral("Tag"), QStringLiteral("9")}}, {}}));
    }
    {
        auto editor = designer.createStylesEditor();
        editor->loadStyleSheet(other);
        editor->accept();
    }
    const ReportTemplate replaced = reloaded();
    EXPECT_EQ(replaced.styleSheetName, QStringLiteral("Autre"));
    EXPECT_EQ(replaced.stylesOpaque.attribute(QStringLiteral("Tag")), QStringLiteral("9"));
    // The attributes are replaced, not merged: one that the new sheet lacks reads as empty.
    EXPECT_TRUE(replaced.stylesOpaque.attribute(QStringLiteral("Locked")).isEmpty());
    // The frame and the style added earlier are gone, so loading a sheet also replaces the list of
    // styles.
    EXPECT_EQ(replaced.styles, loaded.styles);
}

TEST_F(ReportSettingsEditorsTest, AnUnreadableSheetOrTwoStylesOfOneNameChangeNothing)
{
    const QString wrong = QDir(folder.path()).filePath(QStringLiteral("faux.fss"));
    QFile file(wrong);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Well-formed XML with the wrong root element for a style sheet, so the refusal has to come
    // from the content and not from a parse error.
    file.write("<TfrxReport/>");
    // Closed now, so that the bytes are on disk when the button below has the file read.
    file.close();
    auto editor = designer.createStylesEditor();
    // Takes the place of the file dialog, so that the click runs the button's whole path,
    // including the display of the error.
    editor->setFileChooser([&](bool) { return wrong; });
    editor->findChild<QPushButton*>(QStringLiteral("btLoad"))->click();
    EXPECT_FALSE(editor->error()->text().isEmpty());
    EXPECT_EQ(editor->list()->count(), 0);

    editor->addStyle();
    editor->addStyle();
    // The first style is named Style1 by default, so this gives the second one the same name.
    editor->list()->item(1)->setText(QStringLiteral("Style1"));
    editor->accept();
    EXPECT_EQ(editor->result(), QDialog::Rejected);
    // The message names the style that occurs twice, so the user can find it in the list.
    EXPECT_TRUE(editor->error()->text().contains(QLatin1String("Style1")));
    EXPECT_EQ(designer.document().undoStack().count(), 0);
}

namespace {

// Adds real data to the settings fixture: a small table, a connection to it, a data set published
// by the program, and a previewer that keeps the report and watches its job. With these a query
// can be tested in the editor and followed as far as the prepared page.
class DataEditorTest : public ReportSettingsEditorsTest {
protected:
    DataEditorTest()
    {
        // Two rows that differ in number and name, so that a filter on NUM_SUIV can be recognised
        // by the name that is printed.
        database.execute({QStringLiteral("CREATE TABLE SUIVI (NUM_SUIV INTEGER, NOM VARCHAR(30))"),
                          QStringLiteral("INSERT INTO SUIVI VALUES (1, 'Dupont')"),
                          QStringLiteral("INSERT INTO SUIVI VALUES (2, 'Martin')")});
        designer.setConnection(&database.database());
        // A data set supplied by the program and not by a query of the report; it is listed under
        // its own heading in the editor.
        designer.publishDataSet(QStringLiteral("QEntreprise"), {QStringLiteral("NOM_ENT")});
        // The spy is attached as soon as the job is handed over, so a finish signalled after that
        // is recorded. The report is moved into the fixture because its pages are read once the
        // job has ended.
        designer.setPreviewer([this](std::unique_ptr<Report> report, ThreadPrepareJob* preparation) {
            finished = std::make_unique<QSignalSpy>(preparation, &job::Job::finished);
            previewed = std::move(report);
        });
        ReportTemplate start = test::twoBandTemplate();
        // The value the query's parameter will refer to; 2 picks the row of Martin.
        start.variables = {{QStringLiteral("V_NUM"), QStringLiteral("2")}};
        designer.document().setTemplate(start);
    }

    test::TestDatabase database;
    // Empty until the previewer has been called, so it is read only after a preview that
    // succeeded.
    std::unique_ptr<Report> previewed;
    std::unique_ptr<QSignalSpy> finished;
};

} // namespace

TEST_F(DataEditorTest, AQueryWithAParameterAddedHereIsTestedListedInTheDataTreeAndPreviewed)
{
    auto editor = designer.createDataEditor();
    QTreeWidget* dataSets = editor->dataSets();
    // Item 0 gathers the report's own queries and item 1 the published data sets.
    ASSERT_EQ(dataSets->topLevelItemCount(), 2);
    ASSERT_EQ(dataSets->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(dataSets->topLevelItem(0)->child(0)->text(0), QStringLiteral("QSuivi"));
    EXPECT_EQ(dataSets->topLevelItem(0)->child(0)->checkState(0), Qt::Checked);
    ASSERT_EQ(dataSets->topLevelItem(1)->childCount(), 1);
    EXPECT_EQ(dataSets->topLevelItem(1)->child(0)->text(0), QStringLiteral("QEntreprise"));
    // A published data set is not used by the report until it is ticked, which the next line does.
    EXPECT_EQ(dataSets->topLevelItem(1)->child(0)->checkState(0), Qt::Unchecked);
    dataSets->topLevelItem(1)->child(0)->setCheckState(0, Qt::Checked);

    editor->addQuery();
    // The added query becomes the current one, so the name, SQL and parameter fields now belong to
    // it.
    EXPECT_EQ(editor->queryName()->text(), QStringLiteral("Query1"));
    editor->queryName()->setText(QStringLiteral("QDetail"));
    editor->sql()->setText(QStringLiteral("SELECT NOM, NUM_SUIV\nFROM SUIVI\nWHERE NUM_SUIV = :pNum"));
    // Matches :pNum in the SQL. Its value is an expression, <V_NUM>, which the variable set in the
    // fixture turns into 2.
    editor->addParameter(QStringLiteral("pNum"), QStringLiteral("ftInteger"), QStringLiteral("<V_NUM>"));
    editor->test();
    // Stops here if the query failed, since item(0) and item(1) would be null; the message then
    // shows the editor's own error.
    ASSERT_EQ(editor->fields()->count(), 2) << editor->error()->text().toStdString();
    EXPECT_EQ(editor->fields()->item(0)->text(), QStringLiteral("NOM"));
    EXPECT_EQ(editor->fields()->item(1)->text(), QStringLiteral("NUM_SUIV"));
    // Going to another dataset and back keeps what was typed.
    editor->setCurrentQuery(0);
    EXPECT_EQ(editor->queryName()->text(), QStringLiteral("QSuivi"));
    editor->setCurrentQuery(1);
    // The parameter is still there after leaving the query, so the fields are stored when the
    // current query changes and not only on accept().
    EXPECT_EQ(editor->parameters()->rowCount(), 1);
    editor->accept();
    ASSERT_EQ(editor->result(), QDialog::Accepted) << editor->error()->text().toStdString();
    // The new query and the ticked data set are committed as one step.
    EXPECT_EQ(designer.document().undoStack().count(), 1);

    ASSERT_EQ(current().queries.size(), 2u);
    const ReportQueryDefinition& query = current().queries[1];
    EXPECT_EQ(query.name, QStringLiteral("QDetail"));
    // The SQL is stored line by line, split at the line breaks typed in the editor.
    EXPECT_EQ(query.sql,
              QStringList({QStringLiteral("SELECT NOM, NUM_SUIV"), QStringLiteral("FROM SUIVI"),
                           QStringLiteral("WHERE NUM_SUIV = :pNum")}));
    EXPECT_EQ(query.parameters,
              std::vector<ReportQueryParameter>(
                  {{QStringLiteral("pNum"), QStringLiteral("ftInteger"), QStringLiteral("<V_NUM>")}}));
    EXPECT_EQ(designer.dataTree()->fieldsOf(QStringLiteral("QDetail")),
              QStringList({QStringLiteral("NOM"), QStringLiteral("NUM_SUIV")}));
    // The report's queries come first, then the published data sets that are ticked.
    EXPECT_EQ(DataEditor::usedDataSets(current()),
              QStringList({QStringLiteral("QSuivi"), QStringLiteral("QDetail"), QStringLiteral("QEntreprise")}));

    const ReportTemplate saved = reloaded();
    EXPECT_EQ(saved.queries, current().queries);
    EXPECT_EQ(DataEditor::usedDataSets(saved), DataEditor::usedDataSets(current()));

    // Binds the master band to the new query; the memo's text is changed next to print a field of
    // it. These are two further undo steps.
    designer.document().changeBand(
        0, 1, [](ReportBand& band) { band.dataSetName = QStringLiteral("QDetail"); }, QStringLiteral("Données"));
    designer.document().changeObjects(
        {QStringLiteral("Nom")}, [](ReportObject& memo) { memo.text = QStringLiteral("[QDetail.\"NOM\"]"); },
        QStringLiteral("Texte"));
    ASSERT_TRUE(designer.preview());
    // The count is checked first, because wait() looks only for a new signal and would run its
    // full 60 seconds if the job had already finished.
    ASSERT_TRUE(finished && (finished->count() > 0 || finished->wait(60000)));
    // The signal carries the status first and a text second; the text is printed when the job did
    // not succeed.
    ASSERT_EQ(finished->first().at(0).value<job::Job::Status>(), job::Job::Status::Succeeded)
        << finished->first().at(1).toString().toStdString();
    const QString text = previewed->preparedReport().pages()[0].plainText();
    // V_NUM is 2, so :pNum selects the row (2, 'Martin'); Dupont has number 1 and must not be
    // printed.
    EXPECT_TRUE(text.contains(QLatin1String("Martin"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("Dupont"))) << text.toStdString();

    // Takes back the memo's text, then the band's data set, then the data editor's changes.
    for (int step = 0; step < 3; ++step)
        designer.document().undoStack().undo();
    EXPECT_EQ(current().queries.size(), 1u);
    EXPECT_TRUE(DataEditor::usedDataSets(current()).isEmpty());
    EXPECT_FALSE(designer.dataTree()->dataSetItem(QStringLiteral("QDetail")));
}

TEST_F(DataEditorTest, AFailingTestIsShownAndBadNamesAreRefused)
{
    auto editor = designer.createDataEditor();
    editor->setCurrentQuery(0);
    editor->sql()->setText(QStringLiteral("SELECT NOPE FROM SUIVI"));
    editor->test();
    EXPECT_EQ(editor->fields()->count(), 0);
    // The error must name the unknown column, so that the user sees what is wrong in the SQL.
    EXPECT_TRUE(editor->error()->text().contains(QLatin1String("NOPE"))) << editor->error()->text().toStdString();

    // In turn: a query name with a space, one that differs from the existing QSuivi only in case,
    // a parameter name with a hyphen, and an empty parameter name. The other half of each pair is
    // valid, so only one thing can cause the refusal.
    const struct {
        const char* query;
        const char* parameter;
    } refused[] = {{"Q Detail", "p"}, {"QSUIVI", "p"}, {"QDetail", "p-1"}, {"QDetail", ""}};
    for (const auto& test : refused) {
        // A new editor for each pair, so that a refused query does not stay in the list and affect
        // the next one.
        auto other = designer.createDataEditor();
        other->addQuery();
        other->queryName()->setText(QString::fromUtf8(test.query));
        other->addParameter(QString::fromUtf8(test.parameter), QStringLiteral("ftString"), QStringLiteral("''"));
        other->accept();
        EXPECT_EQ(other->result(), QDialog::Rejected) << test.query << " / " << test.parameter;
        EXPECT_FALSE(other->error()->text().isEmpty());
    }
    // Neither the failed query nor the refused dialogs may touch the document; the first editor
    // was not accepted at all.
    EXPECT_EQ(designer.document().undoStack().count(), 0);
}
