/*
 * Drives a report designer window through its named actions, tool bars, find box and preview, then
 * reads back the document, undo stack, clipboard and saved layout to see what changed. The shared
 * fixture loads a two-page template of memos and routes message boxes to a recorder, so a test
 * sets the answer first, triggers the action and then looks at what was shown. Undo counts and the
 * modified flag are measured from the freshly loaded template, which counts as unmodified with no
 * history. The preview tests build on the same fixture, adding a database, a user function and a
 * previewer that keeps the report and watches its preparation job.
 */
#include "platform/os/qt_settings_store.h"
#include "platform/report/designer/design_clipboard.h"
#include "platform/report/designer/design_page_scene.h"
#include "platform/report/designer/design_view.h"
#include "platform/report/designer/designer.h"
#include "platform/report/designer/designer_actions.h"
#include "platform/report/designer/designer_find.h"
#include "platform/report/designer/designer_tool_bars.h"
#include "platform/report/designer/tests/designer_test_support.h"
#include "platform/report/report.h"
#include "platform/report/tests/report_test_support.h"
#include "platform/report/thread_prepare_job.h"
#include "platform/report/user_functions.h"
#include "platform/ui/find_replace_dialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace report;
using report::test::designMemo;
using report::test::twoBandTemplate;

namespace {

// Four memos on two pages: "Titre" and "Nom" on the first, "Total" and
// "Pied" on the second.
ReportTemplate memoTemplate()
{
    // The first page comes from twoBandTemplate(), which must supply a page with a band for the
    // next line to index. The find tests rely on the resulting order: Titre, Sous, Nom, Total,
    // Pied.
    ReportTemplate result = twoBandTemplate();
    // This text holds "Suivi" as a word of its own, while the other memos have "Suivis", "suivis"
    // or "QSuivi". That makes it the single whole-word hit for "Suivi".
    result.pages[0].bands[0].objects.push_back(
        designMemo(QStringLiteral("Sous"), 0, 30, 400, 20, QStringLiteral("Suivi du client [CLIENT]")));
    ReportPage second;
    second.name = QStringLiteral("Page2");
    ReportBand summary;
    summary.kind = BandKind::ReportSummary;
    summary.name = QStringLiteral("ReportSummary1");
    summary.top = 20;
    summary.height = 60;
    summary.objects.push_back(designMemo(QStringLiteral("Total"), 0, 0, 300, 20, QStringLiteral("Total des suivis")));
    summary.objects.push_back(designMemo(QStringLiteral("Pied"), 0, 30, 300, 20, QStringLiteral("suivis: [COUNT]")));
    // The band is copied into the page and the page into the template, so both have to be complete
    // before these lines.
    second.bands = {summary};
    result.pages.push_back(second);
    return result;
}

// Gives each test a fresh, visible designer holding memoTemplate(). Tests act by action name and
// check the document rather than the widgets where they can.
class DesignerCommandsTest : public ::testing::Test {
protected:
    DesignerCommandsTest()
    {
        designer.resize(1000, 750);
        // Installed before the document is loaded, so a question raised at any later point gets
        // its answer from the recorder instead of waiting for a user.
        designer.setMessageHook([this](ui::MessageKind kind, const QString& text, ui::MessageButtons buttons) {
            return recorder.show(kind, text, buttons);
        });
        // Loading leaves the undo stack empty and the document unmodified. One change afterwards
        // therefore gives a count of 1, and undoing it makes the document unmodified again.
        designer.document().setTemplate(memoTemplate());
        designer.show();
        // Lets the events posted by show() be handled before the test body starts.
        QApplication::processEvents();
    }

    QAction* action(const char* name) { return designer.action(QString::fromUtf8(name)); }
    bool enabled(const char* name)
    {
        // A missing action is reported with EXPECT, because ASSERT can't be used in a function
        // that returns a value. The result is then false, so the test goes on without touching a
        // null pointer.
        QAction* found = action(name);
        EXPECT_NE(found, nullptr) << name;
        return found && found->isEnabled();
    }
    // The name must exist in the document, since the pointer is dereferenced unchecked. Tests call
    // this again after each change rather than keep a reference across edits or undo.
    const ReportObject& object(const char* name) { return *designer.document().object(QString::fromUtf8(name)); }

    // Declared before the designer so that it is destroyed after it: the message hook uses the
    // recorder for as long as the designer lives.
    ui::MessageRecorder recorder;
    Designer designer;
};

} // namespace

TEST_F(DesignerCommandsTest, EveryCommandIsAnActionNamedAsTheMenuItemWithItsShortcut)
{
    // The names are lookup keys and have to match the action names exactly, dots included. The
    // visible text is separate and may be in another language, as the About action shows at the
    // end of the test.
    const struct {
        const char* name;
        const char* shortcut;
    } cases[] = {
        {"New...", ""},
        {"New Report", "Ctrl+N"},
        {"New Page", ""},
        {"New Dialog", ""},
        {"Open...", "Ctrl+O"},
        {"Save", "Ctrl+S"},
        {"Save as...", ""},
        {"Preview", ""},
        {"Page settings...", ""},
        {"Undo", "Ctrl+Z"},
        {"Redo", "Ctrl+Y"},
        {"Cut", "Ctrl+X"},
        {"Copy", "Ctrl+C"},
        {"Paste", "Ctrl+V"},
        {"Delete", "Del"},
        {"Delete Page", ""},
        {"Select All", "Ctrl+A"},
        {"Group", ""},
        {"Ungroup", ""},
        {"Edit", ""},
        {"Find", "Ctrl+F"},
        {"Replace", "Ctrl+H"},
        {"Find Next", "F3"},
        {"Bring to Front", ""},
        {"Send to Back", ""},
        {"Data...", ""},
        {"Variables...", ""},
        {"Styles...", ""},
        {"Report Options...", ""},
        {"Toolbars", ""},
        {"Rulers", ""},
        {"Guides", ""},
        {"Delete Guides", ""},
        {"Options...", ""},
        {"Help Contents...", ""},
        {"About FastReport...", ""},
    };
    for (const auto& test : cases) {
        QAction* found = action(test.name);
        // Stops the test here, as the next line dereferences the action.
        ASSERT_NE(found, nullptr) << test.name;
        EXPECT_EQ(found->shortcut(), QKeySequence(QString::fromUtf8(test.shortcut))) << test.name;
    }
    // "New..." offers a new report or a new page.
    ASSERT_NE(action("New...")->menu(), nullptr);
    // Comparing whole lists fixes the order and the number of entries as well as the names; a
    // separator would count as an entry too.
    QStringList offered;
    for (QAction* item : action("New...")->menu()->actions())
        offered << item->objectName();
    EXPECT_EQ(offered, QStringList({QStringLiteral("New Report"), QStringLiteral("New Page")}));
    // No dialog pages in our engine.
    EXPECT_FALSE(enabled("New Dialog"));
    EXPECT_EQ(action("About FastReport...")->text(), QStringLiteral("A propos du concepteur d'états..."));
}

TEST_F(DesignerCommandsTest, ANewReportAsksFirstAndItsFirstSaveAsksForAFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Suivis.fr3"));
    // Gives the document a file and a saved state, so the page added below is what makes it
    // modified and brings up the question.
    ASSERT_TRUE(designer.saveAs(path));
    const auto bytes = [](const QString& file) {
        QFile read(file);
        read.open(QIODevice::ReadOnly);
        return read.readAll();
    };
    // Read before the page is added, to show at the end that neither the discarded edit nor the
    // later save touched this file.
    const QByteArray saved = bytes(path);
    designer.document().addPage();

    // Cancel has to leave everything in place: the two template pages plus the added one still
    // make 3.
    recorder.answers = {ui::MessageAnswer::Cancel};
    action("New Report")->trigger();
    ASSERT_EQ(recorder.shown.size(), 1);
    EXPECT_EQ(recorder.lastText(), Designer::modifiedQuestion());
    EXPECT_EQ(designer.document().reportTemplate().pages.size(), 3u);

    // No drops the changes and goes ahead. The new report has one page and no file name, and it is
    // the missing name that makes "Save" ask for a file below.
    recorder.answers = {ui::MessageAnswer::No};
    action("New Report")->trigger();
    EXPECT_EQ(designer.document().reportTemplate().pages.size(), 1u);
    EXPECT_TRUE(designer.document().fileName().isEmpty());

    // Saved through "Save as...", never over the template edited before.
    int asked = 0;
    // The chooser returns a name without an extension and the file is then found as "Nouveau.fr3",
    // so saving adds ".fr3". It captures local variables by reference and must not be called once
    // this test body has ended.
    designer.setFileChooser([&] {
        ++asked;
        return folder.filePath(QStringLiteral("Nouveau"));
    });
    action("Save")->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("Nouveau.fr3"))));
    EXPECT_EQ(bytes(path), saved);
    EXPECT_FALSE(designer.document().isModified());
}

TEST_F(DesignerCommandsTest, StatesFollowTheSelectionTheStackTheClipboardAndThePages)
{
    // The clipboard is shared by the whole process, so memos copied by an earlier test could
    // otherwise enable "Paste".
    QApplication::clipboard()->clear();
    designer.document().group({QStringLiteral("Titre"), QStringLiteral("Sous")});
    designer.document().undoStack().clear(); // the group stays, the history goes
    // The cut column also stands for "Copy" and "Delete". "Edit" needs exactly one selected object
    // and "Group" at least two. Selecting Titre brings in Sous, so that row counts as two objects:
    // it can be grouped or ungrouped but not edited.
    const struct {
        QStringList selection;
        bool cut, group, ungroup, edit;
    } cases[] = {
        {{}, false, false, false, false},
        {{QStringLiteral("Nom")}, true, false, false, true},
        {{QStringLiteral("Nom"), QStringLiteral("Total")}, true, true, false, false},
        {{QStringLiteral("Titre")}, true, true, true, false}, // selecting one of a group selects the group
    };
    for (const auto& test : cases) {
        designer.document().setSelection(test.selection);
        const QString label = test.selection.join(QLatin1Char(','));
        EXPECT_EQ(enabled("Cut"), test.cut) << label.toStdString();
        EXPECT_EQ(enabled("Copy"), test.cut) << label.toStdString();
        EXPECT_EQ(enabled("Delete"), test.cut) << label.toStdString();
        EXPECT_EQ(enabled("Group"), test.group) << label.toStdString();
        EXPECT_EQ(enabled("Ungroup"), test.ungroup) << label.toStdString();
        EXPECT_EQ(enabled("Edit"), test.edit) << label.toStdString();
    }

    // The selection changes in the loop pushed nothing on the stack, so there is still nothing to
    // undo.
    EXPECT_FALSE(enabled("Undo"));
    EXPECT_FALSE(enabled("Redo"));
    designer.document().setSelection({QStringLiteral("Nom")});
    // Deleting pushes one step. Undoing it empties the undo side, fills the redo side and brings
    // the memo back under its old name.
    action("Delete")->trigger();
    EXPECT_TRUE(enabled("Undo"));
    action("Undo")->trigger();
    EXPECT_FALSE(enabled("Undo"));
    EXPECT_TRUE(enabled("Redo"));
    EXPECT_NE(designer.document().object(QStringLiteral("Nom")), nullptr);

    EXPECT_FALSE(enabled("Paste"));
    designer.document().setSelection({QStringLiteral("Nom")});
    action("Copy")->trigger();
    EXPECT_TRUE(enabled("Paste"));
    // "Paste" depends on what the clipboard holds, not just on its being filled: plain text
    // replaces the copied memo and disables the command at once.
    QApplication::clipboard()->setText(QStringLiteral("du texte"));
    EXPECT_FALSE(enabled("Paste"));

    EXPECT_TRUE(enabled("Delete Page"));
    // Page indexes start at 0, so this is the second of two pages. Deleting it leaves one, and the
    // last page can't be deleted.
    designer.setCurrentPage(1);
    action("Delete Page")->trigger();
    EXPECT_FALSE(enabled("Delete Page")); // one page left
    EXPECT_FALSE(enabled("Preview")); // no host preview yet
}

TEST_F(DesignerCommandsTest, BoldOnTwoMemosIsOneUndoStepAndTheControlsShowTheCurrentObject)
{
    DesignerToolBars& bars = designer.toolBars();
    QAction* bold = bars.action(QStringLiteral("Bold"));
    ASSERT_NE(bold, nullptr);
    EXPECT_FALSE(bold->isEnabled()); // nothing selected
    designer.document().setSelection({QStringLiteral("Nom"), QStringLiteral("Total")});
    EXPECT_TRUE(bold->isEnabled());
    EXPECT_FALSE(bold->isChecked());
    bold->trigger();
    // Two memos changed, yet one step was pushed: a tool bar command covers the whole selection in
    // a single undo step.
    EXPECT_EQ(designer.document().undoStack().count(), 1);
    EXPECT_TRUE(object("Nom").font.bold);
    EXPECT_TRUE(object("Total").font.bold);
    EXPECT_FALSE(object("Titre").font.bold);

    // Setting the text from code is enough to apply the size. With the frame line and the
    // alignment this adds three steps to the bold one, hence the count of 4 below.
    bars.fontSize()->setCurrentText(QStringLiteral("14"));
    bars.action(QStringLiteral("Bottom Line"))->trigger();
    bars.action(QStringLiteral("Align Right"))->trigger();
    EXPECT_EQ(designer.document().undoStack().count(), 4);
    EXPECT_DOUBLE_EQ(object("Total").font.size, 14);
    // Compared for equality, so a side other than the bottom one would fail the test too.
    EXPECT_EQ(object("Total").frame.sides, int(ReportFrame::Bottom));
    EXPECT_EQ(object("Nom").horizontalAlign, HorizontalAlign::Right);

    // Stands in for the colour dialog and ignores its arguments. The fill it leads to is the fifth
    // undo step.
    bars.setColorChooser([](const QColor&, const QString&) { return QColor(Qt::red); });
    bars.action(QStringLiteral("Fill Color"))->trigger();
    EXPECT_EQ(object("Nom").fill, QColor(Qt::red));

    // The controls follow the first selected object.
    designer.document().setSelection({QStringLiteral("Titre")});
    // Titre was never in the changed selection, so the controls must go back to its own values
    // instead of keeping those last applied.
    EXPECT_FALSE(bold->isChecked());
    EXPECT_EQ(bars.fontSize()->currentText(), QStringLiteral("10"));
    EXPECT_FALSE(bars.action(QStringLiteral("Bottom Line"))->isChecked());
    designer.document().setSelection({QStringLiteral("Total")});
    EXPECT_TRUE(bold->isChecked());
    EXPECT_EQ(bars.fontSize()->currentText(), QStringLiteral("14"));
    EXPECT_TRUE(bars.action(QStringLiteral("Bottom Line"))->isChecked());

    // Undone one step at a time, the first step puts both back.
    for (int step = 0; step < 5; ++step)
        action("Undo")->trigger();
    // Five steps were pushed: bold, size, bottom line, alignment and fill. They come off in
    // reverse order, so the fifth undo takes bold off both memos and returns the document to its
    // loaded state.
    EXPECT_FALSE(object("Nom").font.bold);
    EXPECT_FALSE(object("Total").font.bold);
    EXPECT_FALSE(designer.document().isModified());
}

TEST_F(DesignerCommandsTest, FindAndReplaceGoThroughTheMemosInTheTreesOrder)
{
    DesignerFind& finder = designer.finder();
    // Ignoring case, "suivi" is found in all five memos, including inside "QSuivi" in Nom. With
    // case it is left in Total and Pied, which have "suivis" in lower case. As a whole word it
    // fits Sous alone, because a letter touches it in the others.
    const struct {
        const char* text;
        bool caseSensitive;
        bool wholeWord;
        QStringList hits; // memos in order
    } cases[] = {
        {"suivi",
         false,
         false,
         {QStringLiteral("Titre"), QStringLiteral("Sous"), QStringLiteral("Nom"), QStringLiteral("Total"),
          QStringLiteral("Pied")}},
        {"suivi", true, false, {QStringLiteral("Total"), QStringLiteral("Pied")}},
        {"Suivi", false, true, {QStringLiteral("Sous")}},
        {"QSuivi.\"NOM\"", true, false, {QStringLiteral("Nom")}}, // expressions are searched too
        {"absent", false, false, {}},
    };
    for (const auto& test : cases) {
        ui::FindReplaceTarget::Options options;
        options.caseSensitive = test.caseSensitive;
        options.wholeWord = test.wholeWord;
        QStringList hits;
        // find() starts again from the first memo whatever the previous case left behind, and
        // findNextMatch() returns false after the last hit instead of wrapping round, which is
        // what ends the loop. The current hit is read only while a match was found.
        for (bool found = finder.find(QString::fromUtf8(test.text), options); found; found = finder.findNextMatch())
            hits << finder.currentHit()->memo;
        EXPECT_EQ(hits, test.hits) << test.text;
    }

    // A hit on the second page selects its memo and shows that page.
    ui::FindReplaceTarget::Options wholeWord;
    wholeWord.wholeWord = true;
    // The memo holds "[COUNT]", so brackets count as word boundaries.
    ASSERT_TRUE(finder.find(QStringLiteral("COUNT"), wholeWord));
    EXPECT_EQ(designer.document().selection(), QStringList{QStringLiteral("Pied")});
    EXPECT_EQ(designer.currentPage(), 1);

    // "Replace all" counts its hits and is undone in one step.
    ui::FindReplaceTarget::Options anyCase;
    // The five hits are one per memo. The replacement goes in as typed, without taking over the
    // capital of "Suivis", and expressions are rewritten like plain text, as Nom shows below.
    EXPECT_EQ(finder.replaceAll(QStringLiteral("suivi"), QStringLiteral("dossier"), anyCase), 5);
    EXPECT_EQ(object("Titre").text, QStringLiteral("dossiers de l'année"));
    EXPECT_EQ(object("Nom").text, QStringLiteral("[Qdossier.\"NOM\"]"));
    // The searches above moved the selection but pushed no step, so this one belongs to the
    // replacement.
    EXPECT_EQ(designer.document().undoStack().count(), 1);
    action("Undo")->trigger();
    EXPECT_EQ(object("Titre").text, QStringLiteral("Suivis de l'année"));
    EXPECT_EQ(object("Pied").text, QStringLiteral("suivis: [COUNT]"));
    EXPECT_FALSE(designer.document().isModified());
}

TEST_F(DesignerCommandsTest, TheFindBoxSaysTextNotFoundAndReplacesOneAtATime)
{
    // The action creates or opens the find box in replace mode, so the dialog is fetched after it.
    action("Replace")->trigger();
    ui::FindReplaceDialog* dialog = designer.findDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->mode(), ui::FindReplaceDialog::Mode::Replace);
    dialog->searchEdit()->setText(QStringLiteral("introuvable"));
    dialog->findNext();
    EXPECT_EQ(dialog->statusLabel()->text(), QStringLiteral("Texte introuvable."));

    dialog->searchEdit()->setText(QStringLiteral("Total"));
    dialog->replacementEdit()->setText(QStringLiteral("Somme"));
    // With no current match for the new text, this call just selects one. The count of 1 after the
    // second call shows that the first changed nothing.
    dialog->replaceOne(); // finds it
    EXPECT_EQ(designer.document().selection(), QStringList{QStringLiteral("Total")});
    dialog->replaceOne(); // replaces it
    EXPECT_EQ(object("Total").text, QStringLiteral("Somme des suivis"));
    EXPECT_EQ(designer.document().undoStack().count(), 1);

    dialog->searchEdit()->setText(QStringLiteral("suivis"));
    dialog->replacementEdit()->setText(QStringLiteral("dossiers"));
    // Three memos match "suivis" regardless of case: Titre, Pied and Total, which now reads "Somme
    // des suivis". Sous has "Suivi" and Nom "QSuivi", both without the final s. The three
    // replacements add a single undo step, making 2.
    dialog->replaceEverything();
    EXPECT_EQ(dialog->statusLabel()->text(), QStringLiteral("3 remplacement(s)"));
    EXPECT_EQ(designer.document().undoStack().count(), 2);
}

// Gives the outer window and the embedded designer the same Ctrl+C and lets keyboard focus decide
// which one takes it. It needs a window around the designer, so it doesn't use the fixture.
TEST(DesignerShortcutTest, ADesignerShortcutStaysInTheDesigner)
{
    QMainWindow outer;
    int outerCopies = 0;
    auto* outerCopy = new QAction(QStringLiteral("Copier"), &outer);
    outerCopy->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    QObject::connect(outerCopy, &QAction::triggered, [&] { ++outerCopies; });
    // A parent alone doesn't make a shortcut work; the action has to be added to a widget.
    outer.addAction(outerCopy);
    auto* central = new QWidget(&outer);
    auto* elsewhere = new QPushButton(QStringLiteral("Ailleurs"), central);
    // The designer and the button belong to the central widget, and that to the window on the
    // stack, which deletes them all when the test ends.
    auto* designer = new Designer(central);
    designer->document().setTemplate(twoBandTemplate());
    designer->setGeometry(0, 40, 900, 600);
    outer.setCentralWidget(central);
    outer.resize(900, 660);
    outer.show();
    QApplication::setActiveWindow(&outer);
    // Shortcuts and focus depend on the window being active, so the key presses have to wait for
    // it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&outer));
    // Emptied first, so that memo data found later can only come from the key press below.
    QApplication::clipboard()->clear();

    designer->document().setSelection({QStringLiteral("Nom")});
    designer->view()->setFocus();
    QTest::keyClick(designer->view(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(outerCopies, 0);
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->hasFormat(DesignClipboard::mimeType()));

    // Outside the designer the window's own action takes the key.
    elsewhere->setFocus();
    // The same key now reaches the window's action. This also shows that the earlier count of 0
    // came from the focus and not from a shortcut that never worked.
    QTest::keyClick(elsewhere, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(outerCopies, 1);
}

TEST_F(DesignerCommandsTest, TheViewItemsHideToolBarsAndDocksAndTheLayoutComesBack)
{
    QMenu* toolbars = action("Toolbars")->menu();
    ASSERT_NE(toolbars, nullptr);
    QStringList listed;
    for (QAction* item : toolbars->actions())
        listed << item->objectName();
    EXPECT_EQ(listed,
              QStringList({QStringLiteral("Standard"), QStringLiteral("Text"), QStringLiteral("Frame"),
                           QStringLiteral("Alignment Palette"), QStringLiteral("Object Inspector"),
                           QStringLiteral("Data Tree"), QStringLiteral("Report Tree")}));
    // Returns null for an unknown name. The cast gives both return statements the type QAction*,
    // without which the lambda's return type couldn't be deduced.
    const auto item = [&](const QString& name) {
        for (QAction* candidate : toolbars->actions())
            if (candidate->objectName() == name)
                return candidate;
        return static_cast<QAction*>(nullptr);
    };

    QTemporaryDir folder;
    {
        // This store lives in its own block, so the layout has to pass through the file to reach
        // the second designer.
        os::QtSettingsStore store(folder.filePath(QStringLiteral("designer.ini")));
        designer.setSettingsStore(&store);
        // The menu items are toggles: triggering one whose bar or dock is showing hides it.
        item(QStringLiteral("Text"))->trigger();
        item(QStringLiteral("Data Tree"))->trigger();
        EXPECT_TRUE(designer.toolBar(QStringLiteral("Text"))->isHidden());
        EXPECT_TRUE(designer.dock(QStringLiteral("Data Tree"))->isHidden());
        EXPECT_FALSE(designer.toolBar(QStringLiteral("Frame"))->isHidden());
        action("Rulers")->trigger();
        EXPECT_FALSE(designer.rulersVisible());
        action("Rulers")->trigger();
        EXPECT_TRUE(designer.rulersVisible());
        designer.setUnits(DesignUnits::Inches);
        designer.saveLayout();
        // The designer was given a pointer to the store and outlives it, so it is detached before
        // the block ends. The flush then writes the values out before the file is opened again.
        designer.setSettingsStore(nullptr);
        store.flush();
    }
    os::QtSettingsStore store(folder.filePath(QStringLiteral("designer.ini")));
    // Declared after the store, so it is destroyed first and its pointer stays valid throughout.
    Designer next;
    next.setSettingsStore(&store);
    next.show();
    QApplication::processEvents();
    EXPECT_TRUE(next.toolBar(QStringLiteral("Text"))->isHidden());
    EXPECT_TRUE(next.dock(QStringLiteral("Data Tree"))->isHidden());
    // The bars and docks left alone must still show, so a layout that hid everything would not
    // pass.
    EXPECT_FALSE(next.toolBar(QStringLiteral("Standard"))->isHidden());
    EXPECT_FALSE(next.dock(QStringLiteral("Report Tree"))->isHidden());
    EXPECT_EQ(next.units(), DesignUnits::Inches);
}

namespace {

// Adds what a preview needs. The base constructor has already loaded the template and shown the
// designer by the time this one connects the data, the functions and the previewer.
class DesignerPreviewTest : public DesignerCommandsTest {
protected:
    DesignerPreviewTest()
    {
        database.execute({QStringLiteral("CREATE TABLE SUIVI (NOM VARCHAR(30))"),
                          QStringLiteral("INSERT INTO SUIVI VALUES ('Dupont')"),
                          QStringLiteral("INSERT INTO SUIVI VALUES ('Martin')")});
        // The declaration gives the name used in memo expressions and the lambda does the work:
        // Double(21) gives 42. A missing argument would read as 0.
        functions.add(QStringLiteral("function Double(N : integer) : integer"), QStringLiteral("Test"),
                      QStringLiteral("Deux fois N"),
                      [](const QVariantList& arguments) { return QVariant(arguments.value(0).toInt() * 2); });
        designer.setConnection(&database.database());
        designer.setFunctions(&functions);
        designer.setPreviewer([this](std::unique_ptr<Report> report, ThreadPrepareJob* preparation) {
            // The spy is attached as soon as the job is handed over and records its finished
            // signal from then on. Keeping the report in the fixture lets the test read its pages
            // after the callback returns.
            finished = std::make_unique<QSignalSpy>(preparation, &job::Job::finished);
            previewed = std::move(report);
        });
    }

    // The status of the preparation, once it ended.
    job::Job::Status prepareAndWait()
    {
        EXPECT_TRUE(designer.preview());
        EXPECT_TRUE(finished && (finished->count() > 0 || finished->wait(60000)));
        return finished && !finished->isEmpty() ? finished->first().at(0).value<job::Job::Status>()
                                                : job::Job::Status::Failed;
    }

    report::test::TestDatabase database;
    UserFunctions functions;
    std::unique_ptr<Report> previewed;
    // Null until the previewer has run, and replaced by a new spy at each preview.
    std::unique_ptr<QSignalSpy> finished;
};

} // namespace

TEST_F(DesignerPreviewTest, PreviewPreparesTheTemplateAsItStandsWithTheApplicationsFunctions)
{
    EXPECT_TRUE(enabled("Preview"));
    designer.document().setTemplate(twoBandTemplate());
    // The change is never saved, so finding its result in the pages proves that the preview uses
    // the document in memory.
    designer.document().changeObjects(
        {QStringLiteral("Nom")},
        [](ReportObject& memo) { memo.text = QStringLiteral("[QSuivi.\"NOM\"] [Double(21)]"); },
        QStringLiteral("Texte"));
    ASSERT_EQ(prepareAndWait(), job::Job::Status::Succeeded) << finished->first().at(1).toString().toStdString();
    ASSERT_NE(previewed, nullptr);
    ASSERT_GE(previewed->preparedReport().pageCount(), 1);
    // Each database row fills the memo once, and the two expressions keep the space between them:
    // "Dupont" and Double(21) give "Dupont 42".
    const QString text = previewed->preparedReport().pages()[0].plainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Dupont 42"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Martin 42"))) << text.toStdString();
    EXPECT_TRUE(recorder.shown.isEmpty());
}

TEST_F(DesignerPreviewTest, AFailedPreparationIsShownAndTheDesignerStaysAsItWas)
{
    ReportTemplate broken = memoTemplate();
    // The table has no such column, so the preparation fails when the query runs. The name also
    // serves as a marker to look for in the error text.
    broken.queries[0].sql = {QStringLiteral("SELECT NOPE FROM SUIVI")};
    designer.document().setTemplate(broken);
    EXPECT_EQ(prepareAndWait(), job::Job::Status::Failed);
    // Gives work still queued after the finished signal its turn, before the recorder is read.
    QApplication::processEvents();
    ASSERT_EQ(recorder.shown.size(), 1);
    EXPECT_EQ(recorder.shown[0].kind, ui::MessageKind::Error);
    EXPECT_TRUE(recorder.lastText().contains(QStringLiteral("NOPE"))) << recorder.lastText().toStdString();
    // Compares the whole template, so a failed preparation may not leave a trace in any compared
    // part of the document or mark it modified.
    EXPECT_EQ(designer.document().reportTemplate(), broken);
    EXPECT_FALSE(designer.document().isModified());
}
