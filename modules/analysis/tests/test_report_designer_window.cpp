// The report designer window on templates the test writes: its caption and
// name, its menu bound to the designer's commands, the close protocol, the
// designer's shortcuts, the preview and the layout kept between openings.

#include "modules/analysis/UAM001A.h"

#include "FormTestSupport.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UGlobalFunction.h"
#include "core/framework/UReportPreviewWindow.h"
#include "platform/report/designer/design_clipboard.h"
#include "platform/report/designer/design_view.h"
#include "platform/report/designer/designer.h"
#include "platform/report/fr3_writer.h"
#include "platform/report/preview_widget.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <tuple>

namespace {

using ui::MessageAnswer;

// Only the name, the vertical position and the text differ between the memos; the rest of the
// geometry is fixed. The name matters later, because tests select the data band's memo through
// "Nom".
report::ReportObject memo(const QString& name, double top, const QString& text)
{
    report::ReportObject object;
    object.name = name;
    object.top = top;
    object.width = 400;
    object.height = 20;
    object.text = text;
    return object;
}

// A title and a data band on the test's contacts.
report::ReportTemplate contactsTemplate(const QString& sql, const QString& dataText)
{
    report::ReportTemplate result;
    report::ReportQueryDefinition query;
    query.name = QStringLiteral("QContact");
    // The SQL is held as a list of lines, so the whole statement becomes a single entry. The
    // caption test compares it in that form after a file has been read back.
    query.sql = {sql};
    result.queries.push_back(query);
    report::ReportPage page;
    page.name = QStringLiteral("Page1");
    report::ReportBand title;
    title.kind = report::BandKind::ReportTitle;
    title.name = QStringLiteral("ReportTitle1");
    title.top = 20;
    title.height = 40;
    title.objects.push_back(memo(QStringLiteral("Titre"), 0, QStringLiteral("Contacts")));
    report::ReportBand data;
    data.kind = report::BandKind::MasterData;
    data.name = QStringLiteral("MasterData1");
    // This must equal the name given to the query above, since that name is what ties the band to
    // its rows. Changing one without the other leaves the band without its data.
    data.dataSetName = QStringLiteral("QContact");
    // The title covers 20 to 60, so a data band starting at 80 leaves a gap of 20 and the two do
    // not overlap.
    data.top = 80;
    data.height = 30;
    data.objects.push_back(memo(QStringLiteral("Nom"), 0, dataText));
    // The bands are copied into the page here, and the page into the result just after. Objects
    // added to the local title or data variables below this line would not reach the template.
    page.bands = {title, data};
    result.pages.push_back(page);
    return result;
}

// Each test gets a new fixture, hence its own folder, database and main window. A usual test
// writes a template, opens it through open(), works on the document or the commands, and ends with
// closeAndSettle(), which also tells whether the window has really gone.
class ReportDesignerWindowTest : public ::testing::Test {
protected:
    ReportDesignerWindowTest()
    {
        formtest::ensureApplication();
        QStandardPaths::setTestModeEnabled(true); // the layout goes to a settings store of the tests
        // The factory creates windows from a class name, so the class has to be registered before
        // open() asks for "TFAM001A".
        TClassRegistry::instance().RegisterWidgetClass<TFAM001A>(QStringLiteral("TFAM001A"));
        // The preview test looks for these two names in the prepared page, in the order of their
        // numbers, so changing them here means changing it there.
        database.insertContact(1, QStringLiteral("Dupont"), QStringLiteral("Rennes"));
        database.insertContact(2, QStringLiteral("Martin"), QStringLiteral("Brest"));
        environment.main->resize(1280, 900);
        environment.main->show();
        // The clipboard belongs to the whole application and outlives a fixture. Emptying it means
        // that what the shortcut test finds there was put there by its own key press.
        QApplication::clipboard()->clear();
    }

    // What the main window's opener does.
    TFAM001A* open(const QString& mReportName)
    {
        // The window titles expected below begin at "FRD-", so the part up to the colon does not
        // show in them. For a path ending in Contacts.fr3 the caption is
        // "AM001-A:FRD-Contacts.fr3" and the title "FRD-Contacts.fr3 ", with a trailing space.
        const QString caption = QStringLiteral("AM001-A:FRD-")
            + (mReportName.isEmpty() ? QStringLiteral("Nouveau") : QFileInfo(mReportName).fileName());
        TFormFactory& factory = TFormFactory::instance();
        // The number from NewFen() is appended to the object name, which keeps two open designers
        // distinguishable. The cast gives null when the factory returns nothing or a window of
        // another class.
        auto* window = qobject_cast<TFAM001A*>(factory.CreateLstData(
            QStringLiteral("TFAM001A"), QStringLiteral("FAM001A") + factory.NewFen(), caption, 24, true, true, true));
        // The report is loaded in a second step, after the window exists. An empty name starts a
        // new report. A null window skips this step and is returned as it is, so callers can check
        // for it.
        if (window)
            window->StartDesigner(mReportName);
        // Events posted while the window was being created and filled are handled here, so that
        // the tests look at a settled window.
        QApplication::processEvents();
        return window;
    }

    // The folder is private to the fixture, so several tests can use "Contacts.fr3" without
    // meeting. Within one test, the same name would designate the same file.
    QString writeTemplate(const QString& fileName, const report::ReportTemplate& reportTemplate)
    {
        const QString path = QDir(folder.path()).filePath(fileName);
        report::Fr3Writer().writeFile(reportTemplate, path);
        return path;
    }

    // Adding a page is enough to set the modified flag, and it also changes the saved file, which
    // lets the close test compare bytes before and after.
    static void modify(TFAM001A* window) { window->ReportDesigner->document().addPage(); }

    // Closes through the sub-window, as the close button does; whether it closed.
    static bool closeAndSettle(TFAM001A* window)
    {
        // The guarded pointer becomes null when the window is destroyed, which is how the result
        // is found. After a true result the caller's own pointer is dangling and must be assigned
        // again before use.
        QPointer<TFAM001A> guard(window);
        window->closeWindow();
        // Qt does not carry out deleteLater() from a plain processEvents() call outside a running
        // event loop. Without this explicit delivery a closed window would still exist and the
        // function would answer false.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        return guard.isNull();
    }

    // Previews are found among the sub-windows of the main window, where the designers live too.
    // The cast keeps the previews and passes over the rest.
    QList<TReportPreviewWindow*> previews() const
    {
        QList<TReportPreviewWindow*> found;
        for (QMdiSubWindow* sub : environment.main->mdiArea()->subWindowList())
            if (auto* preview = qobject_cast<TReportPreviewWindow*>(sub->widget()))
                found << preview;
        return found;
    }

    // Members are destroyed in reverse order: the environment goes first, then the database whose
    // connection it uses, then the folder with the templates. Keep the environment declared after
    // the database, because its initialiser reads the connection.
    QTemporaryDir folder;
    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
};

} // namespace

TEST_F(ReportDesignerWindowTest, CaptionAndNameFollowTheFileAndTheMenuIsTheDesignersCommands)
{
    TFAM001A* blank = open(QString());
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->windowTitle(), QStringLiteral("FRD-Nouveau "));
    EXPECT_TRUE(blank->objectName().startsWith(QStringLiteral("FAM001A")));
    // This is a reference into the window's document, not a copy, so it is valid only while the
    // blank window stays open.
    const report::ReportTemplate& empty = blank->ReportDesigner->document().reportTemplate();
    // A new report is not quite empty: it has one page, without bands or queries, and creating it
    // does not count as a modification.
    ASSERT_EQ(empty.pages.size(), 1u);
    EXPECT_TRUE(empty.pages[0].bands.empty());
    EXPECT_TRUE(empty.queries.empty());
    EXPECT_FALSE(blank->ReportDesigner->document().isModified());

    // Every item of the menus is bound, "Exit" to the window's own action.
    for (const TFAM001A::MenuItem& item : TFAM001A::menuItems()) {
        // Items are looked up by their untranslated names, such as "Save as...", whatever caption
        // is displayed. A missing binding stops the test with the menu and item in the message.
        QAction* bound = blank->menuItem(QString::fromUtf8(item.menu), QString::fromUtf8(item.item));
        ASSERT_NE(bound, nullptr) << item.menu << " / " << item.item;
        if (QString::fromUtf8(item.item) != QLatin1String("Exit"))
            EXPECT_EQ(bound, blank->ReportDesigner->action(QString::fromUtf8(item.command))) << item.item;
    }
    EXPECT_EQ(blank->menuItem(QStringLiteral("Fichier"), QStringLiteral("Exit")), blank->acExit);
    // An item and its command may have different names: "Options..." in the menu is bound to
    // "Report Options...". This is why the table carries both an item and a command.
    EXPECT_EQ(blank->menuItem(QStringLiteral("Etat"), QStringLiteral("Options...")),
              blank->ReportDesigner->action(QStringLiteral("Report Options...")));
    EXPECT_EQ(blank->menuItem(QStringLiteral("Aide"), QStringLiteral("About FastReport..."))->text(),
              QStringLiteral("A propos du concepteur d'états..."));
    EXPECT_FALSE(blank->menuItem(QStringLiteral("Fichier"), QStringLiteral("Save"))->icon().isNull());
    // The menus and docks speak French; the commands keep their names.
    for (const auto& [menu, item, caption] :
         {std::tuple{"Fichier", "New Report", "Nouvel état"},
          std::tuple{"Fichier", "Save as...", "Enregistrer sous..."}, std::tuple{"Fichier", "Exit", "Quitter"},
          std::tuple{"Edition", "Select All", "Tout sélectionner"}, std::tuple{"Voir", "Toolbars", "Barres d'outils"},
          std::tuple{"Aide", "Help Contents...", "Sommaire de l'aide..."}})
        EXPECT_EQ(blank->menuItem(QString::fromUtf8(menu), QString::fromUtf8(item))->text(),
                  QString::fromUtf8(caption));
    // The check is that the displayed title differs from the internal name; the exact French
    // titles are not fixed here.
    for (const char* dock : {"Object Inspector", "Data Tree", "Report Tree"})
        EXPECT_NE(blank->ReportDesigner->dock(QString::fromUtf8(dock))->windowTitle(), QString::fromUtf8(dock)) << dock;

    // A path gives its file name only; two files, two windows with two numbers.
    const QString first = writeTemplate(QStringLiteral("Contacts.fr3"),
                                        contactsTemplate(QStringLiteral("SELECT NOM_CT FROM TEST_CONTACT"), {}));
    // The two files differ in the selected column, which is what later tells the two loaded
    // documents apart.
    const QString second = writeTemplate(QStringLiteral("Villes.fr3"),
                                         contactsTemplate(QStringLiteral("SELECT VILLE_CT FROM TEST_CONTACT"), {}));
    TFAM001A* one = open(first);
    TFAM001A* two = open(second);
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->windowTitle(), QStringLiteral("FRD-Contacts.fr3 "));
    EXPECT_EQ(two->windowTitle(), QStringLiteral("FRD-Villes.fr3 "));
    EXPECT_NE(one->objectName(), two->objectName());
    EXPECT_EQ(one->ReportDesigner->document().fileName(), first);
    // Reading the query back from the second window shows that it holds its own file and not the
    // one opened just before.
    EXPECT_EQ(two->ReportDesigner->document().reportTemplate().queries[0].sql,
              QStringList{QStringLiteral("SELECT VILLE_CT FROM TEST_CONTACT")});
}

TEST_F(ReportDesignerWindowTest, ClosingAsksTheDesignerAndItsAnswerDecides)
{
    const QString path = writeTemplate(QStringLiteral("Contacts.fr3"),
                                       contactsTemplate(QStringLiteral("SELECT NOM_CT FROM TEST_CONTACT"), {}));
    // The file is read from disk on every call, so each comparison sees its present content and
    // not what an earlier call returned.
    const auto fileBytes = [&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    };
    const QByteArray original = fileBytes();
    ui::MessageRecorder& recorder = environment.messages;

    // "Annuler" keeps the window and the report as they were, by "Exit" as by the close button.
    TFAM001A* window = open(path);
    modify(window);
    // This has to be a copy. A reference would follow the document, and the comparison after the
    // refused closes would then compare it with itself.
    const report::ReportTemplate modified = window->ReportDesigner->document().reportTemplate();
    // The answer must be in place before the close is triggered, because the recorder gives it in
    // place of a user. It is set again for the second attempt.
    recorder.answers = {MessageAnswer::Cancel};
    window->acExit->trigger();
    QApplication::processEvents();
    recorder.answers = {MessageAnswer::Cancel};
    EXPECT_FALSE(closeAndSettle(window));
    // There were two attempts and so two questions. A count of one would mean that one of the two
    // ways of closing went past the designer.
    ASSERT_EQ(recorder.shown.size(), 2);
    EXPECT_EQ(recorder.shown[0].text,
              QStringLiteral("Le modèle a été modifié.\r\nVoulez-vous enregistrer les modifications ?"));
    EXPECT_EQ(recorder.shown[0].buttons, ui::MessageButtons::YesNoCancel);
    EXPECT_EQ(window->ReportDesigner->document().reportTemplate(), modified);
    EXPECT_TRUE(window->ReportDesigner->document().isModified());
    // A refused close must leave this flag down, otherwise the next attempt could pass without
    // asking.
    EXPECT_FALSE(window->mCanClose);

    // "Non" closes without writing.
    recorder.answers = {MessageAnswer::No};
    EXPECT_TRUE(closeAndSettle(window));
    // The recorder keeps adding up: two cancelled attempts and this one make three. The later
    // cases clear the list first and count from zero.
    EXPECT_EQ(recorder.shown.size(), 3);
    EXPECT_EQ(fileBytes(), original);

    // "Oui" saves and closes, asking once.
    window = open(path);
    modify(window);
    recorder.shown.clear();
    recorder.answers = {MessageAnswer::Yes};
    EXPECT_TRUE(closeAndSettle(window));
    EXPECT_EQ(recorder.shown.size(), 1);
    // The added page makes the saved bytes differ from the original ones, which proves that the
    // file was written before the window went away.
    EXPECT_NE(fileBytes(), original);

    // A new report's "Oui" goes through the save dialog.
    window = open(QString());
    modify(window);
    const QString chosen = QDir(folder.path()).filePath(QStringLiteral("Nouvel état"));
    int asked = 0;
    // The chooser stands in for the file dialog, which would otherwise block the test. The counter
    // shows that it is called exactly once for one save.
    window->ReportDesigner->setFileChooser([&] {
        ++asked;
        return chosen;
    });
    recorder.shown.clear();
    recorder.answers = {MessageAnswer::Yes};
    EXPECT_TRUE(closeAndSettle(window));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(recorder.shown.size(), 1);
    // The chosen name has no extension and the save adds it: "Nouvel état" becomes "Nouvel
    // état.fr3" on disk.
    EXPECT_TRUE(QFileInfo::exists(chosen + QStringLiteral(".fr3")));
}

TEST_F(ReportDesignerWindowTest, ADesignerShortcutDoesNotReachTheMainWindowsActions)
{
    int mainCopies = 0;
    auto* mainCopy = new QAction(QStringLiteral("Copier"), environment.main.get());
    // The main window takes the same key sequence as the designer's copy command. Qt's default
    // shortcut context covers the whole window, so it also applies while the focus is inside the
    // designer.
    mainCopy->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    QObject::connect(mainCopy, &QAction::triggered, [&] { ++mainCopies; });
    environment.main->addAction(mainCopy);
    const QString path = writeTemplate(QStringLiteral("Contacts.fr3"),
                                       contactsTemplate(QStringLiteral("SELECT NOM_CT FROM TEST_CONTACT"), {}));
    TFAM001A* window = open(path);
    QApplication::setActiveWindow(environment.main.get());
    // Qt matches window shortcuts in the active window. If activation failed, a zero count below
    // would prove nothing, so the test stops here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(environment.main.get()));

    // The memo of the data band is selected so that the copy command has something to put on the
    // clipboard.
    window->ReportDesigner->document().setSelection({QStringLiteral("Nom")});
    window->ReportDesigner->view()->setFocus();
    QTest::keyClick(window->ReportDesigner->view(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(mainCopies, 0);
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    // The zero count alone would also hold if the key had been lost. The designer's own format on
    // the clipboard shows that its copy command did run.
    EXPECT_TRUE(copied->hasFormat(report::DesignClipboard::mimeType()));
    closeAndSettle(window);
}

TEST_F(ReportDesignerWindowTest, PreviewShowsTheReportWithTheQueryAndTheApplicationsFunctions)
{
    const QString path =
        writeTemplate(QStringLiteral("Contacts.fr3"),
                      contactsTemplate(QStringLiteral("SELECT NOM_CT FROM TEST_CONTACT ORDER BY NUM_CT"),
                                       QStringLiteral("[QContact.\"NOM_CT\"] [EnLettre(2)]")));
    TFAM001A* window = open(path);
    // The command has to be enabled first, because triggering a disabled action does nothing in Qt
    // and the failure would then appear further on as a missing preview.
    ASSERT_TRUE(window->ReportDesigner->action(QStringLiteral("Preview"))->isEnabled());
    window->ReportDesigner->action(QStringLiteral("Preview"))->trigger();
    ASSERT_EQ(previews().size(), 1);
    TReportPreviewWindow* preview = previews().front();
    // Preparation goes on after the command returns. The loop waits in steps of 100 ms, at most
    // 600 times, so about a minute, and QTest::qWait() keeps events running meanwhile.
    for (int wait = 0; wait < 600 && preview->frxPreview->preparing(); ++wait)
        QTest::qWait(100);
    ASSERT_FALSE(preview->frxPreview->preparing());
    ASSERT_GE(preview->frxPreview->pageCount(), 1);
    const QString text = preview->frxPreview->preparedReport().pages()[0].plainText();
    // The expected words come from the application's own function, so the test checks that
    // EnLettre(2) in the report reaches it without fixing the wording.
    const QString two = TGlobalFunction::FloatToLetter(2, 2);
    // The memo joins the field and the function result with a space, so the first row must read
    // "Dupont " followed by the words for 2.
    EXPECT_TRUE(text.contains(QStringLiteral("Dupont ") + two)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Martin ") + two)) << text.toStdString();
    EXPECT_TRUE(environment.messages.shown.isEmpty()) << environment.messages.lastText().toStdString();
    preview->closeWindow();
    closeAndSettle(window);
}

TEST_F(ReportDesignerWindowTest, AFailedPreparationIsShownAndTheDesignerStaysAsItWas)
{
    const QString path = writeTemplate(QStringLiteral("Casse.fr3"),
                                       contactsTemplate(QStringLiteral("SELECT NOPE FROM TEST_CONTACT"), {}));
    TFAM001A* window = open(path);
    const report::ReportTemplate before = window->ReportDesigner->document().reportTemplate();
    window->ReportDesigner->action(QStringLiteral("Preview"))->trigger();
    // The error arrives later, so the loop waits for a message instead of the end of a
    // preparation, with the same limit of about a minute.
    for (int wait = 0; wait < 600 && environment.messages.shown.isEmpty(); ++wait)
        QTest::qWait(100);
    // A preview window that is being closed after the failure may still await its deferred
    // deletion. It is delivered here, before the list of previews is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    ASSERT_EQ(environment.messages.shown.size(), 1);
    EXPECT_EQ(environment.messages.shown[0].kind, ui::MessageKind::Error);
    // The message must name the missing column, so that the user can find the faulty query.
    EXPECT_TRUE(environment.messages.lastText().contains(QStringLiteral("NOPE")))
        << environment.messages.lastText().toStdString();
    EXPECT_TRUE(previews().isEmpty());
    EXPECT_EQ(window->ReportDesigner->document().reportTemplate(), before);
    EXPECT_FALSE(window->ReportDesigner->document().isModified());
    closeAndSettle(window);
}

TEST_F(ReportDesignerWindowTest, TheViewMenuHidesDocksAndToolBarsAndTheLayoutComesBack)
{
    TFAM001A* window = open(QString());
    QMenu* toolbars = window->menuItem(QStringLiteral("Voir"), QStringLiteral("Toolbars"))->menu();
    ASSERT_NE(toolbars, nullptr);
    // The entries are matched by object name, since their captions are translated. Triggering an
    // entry toggles it, so the same loop hides now and shows again at the end.
    for (QAction* item : toolbars->actions())
        if (item->objectName() == QLatin1String("Report Tree") || item->objectName() == QLatin1String("Frame"))
            item->trigger();
    // isHidden() tells whether the widget itself was hidden. It does not depend on whether its
    // parents are on screen, as isVisible() would.
    EXPECT_TRUE(window->ReportDesigner->dock(QStringLiteral("Report Tree"))->isHidden());
    EXPECT_TRUE(window->ReportDesigner->toolBar(QStringLiteral("Frame"))->isHidden());
    // The first window must be gone before the second opens, so that the hidden state seen next
    // comes from the stored layout and not from a live window.
    ASSERT_TRUE(closeAndSettle(window));

    window = open(QString());
    EXPECT_TRUE(window->ReportDesigner->dock(QStringLiteral("Report Tree"))->isHidden());
    EXPECT_TRUE(window->ReportDesigner->toolBar(QStringLiteral("Frame"))->isHidden());
    // A dock that was not toggled must still be shown, which rules out a restored layout that
    // hides everything.
    EXPECT_FALSE(window->ReportDesigner->dock(QStringLiteral("Object Inspector"))->isHidden());
    // Back as they were, for the next test and the screenshot.
    for (QAction* item : window->menuItem(QStringLiteral("Voir"), QStringLiteral("Toolbars"))->menu()->actions())
        if (item->objectName() == QLatin1String("Report Tree") || item->objectName() == QLatin1String("Frame"))
            item->trigger();
    EXPECT_FALSE(window->ReportDesigner->dock(QStringLiteral("Report Tree"))->isHidden());
    // This close follows the toggling back, so that the layout left behind shows both again. The
    // settings store is shared by the tests, and the screenshot test expects these two to be
    // shown.
    ASSERT_TRUE(closeAndSettle(window));
}

TEST_F(ReportDesignerWindowTest, Screenshot)
{
    const QString path = writeTemplate(
        QStringLiteral("Contacts.fr3"),
        contactsTemplate(QStringLiteral("SELECT NOM_CT FROM TEST_CONTACT"), QStringLiteral("[QContact.\"NOM_CT\"]")));
    TFAM001A* window = open(path);
    window->ReportDesigner->document().setSelection({QStringLiteral("Nom")});
    if (QMdiSubWindow* sub = window->subWindow())
        sub->showMaximized();
    QApplication::processEvents();
    for (const char* name : {"Standard", "Text", "Frame", "Alignment Palette"})
        EXPECT_FALSE(window->ReportDesigner->toolBar(QString::fromUtf8(name))->isHidden()) << name;
    for (const char* name : {"Object Inspector", "Data Tree", "Report Tree"})
        EXPECT_FALSE(window->ReportDesigner->dock(QString::fromUtf8(name))->isHidden()) << name;
    // The pictures go under the build folder named by the environment variable, or under the
    // system's temporary folder when it is not set.
    const QString folderPath =
        qEnvironmentVariable("TAMRO_BINARY_DIR", QDir::tempPath()) + QStringLiteral("/screenshots");
    QDir().mkpath(folderPath);
    // The test checks that the picture could be saved, not what it shows; the visible bars and
    // docks are checked above.
    EXPECT_TRUE(window->grab().save(folderPath + QStringLiteral("/TFAM001A.png")));
    closeAndSettle(window);
}
