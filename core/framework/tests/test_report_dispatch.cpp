/*
 * Clicks report menu entries and checks which template runs, with which values, and what the user
 * is shown. A test opens a window, which becomes the active one, and clicks an entry made from a
 * temporary resources folder. The dispatcher works out the report from the active window and its
 * entry in the table of report paths, and the runner shows it in a preview whose page texts are
 * compared. Message boxes are recorded and answered from a list set before the click. The database
 * lasts for the suite; the folder, environment, runner and dispatcher are made anew for each test.
 */
#include "FormTestSupport.h"
#include "ReportTestWindows.h"

#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UGlobalFunction.h"
#include "core/framework/UReportDispatch.h"
#include "core/framework/UReportFolder.h"
#include "core/framework/UReportPreviewWindow.h"
#include "core/framework/UReportRunner.h"
#include "core/framework/UReportWindowMenus.h"
#include "platform/db/field.h"
#include "platform/report/fr3_writer.h"
#include "platform/report/report.h"
#include "platform/report/preview_widget.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSet>
#include <QTabBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A template whose title prints one line of text.
report::ReportTemplate oneLineTemplate(const QString& text)
{
    // Built from the inside out: each part is filled before it is added to the one that holds it,
    // since later changes to the local variable would not reach the template.
    report::ReportObject memo;
    memo.name = QStringLiteral("Memo1");
    memo.width = 600;
    memo.height = 20;
    memo.text = text;
    report::ReportBand title;
    // No data set is attached, so a run gives one page holding the text once. Expressions in
    // square brackets are replaced by their values.
    title.kind = report::BandKind::ReportTitle;
    title.name = QStringLiteral("ReportTitle1");
    title.height = 30;
    title.objects.push_back(memo);
    report::ReportPage page;
    page.name = QStringLiteral("Page1");
    page.bands.push_back(title);
    report::ReportTemplate reportTemplate;
    reportTemplate.pages.push_back(page);
    return reportTemplate;
}

QStringList pageTexts(const TReportPreviewWindow* preview)
{
    // Reads the prepared report behind the preview, one entry per page in page order, so nothing
    // depends on what is painted or scrolled into view.
    QStringList texts;
    for (const report::PreparedPage& page : preview->frxPreview->preparedReport().pages())
        texts << page.plainText();
    return texts;
}

// Holds what lies between a click and a preview: data, templates on disk, runner, dispatcher and
// the window taken as active.
class ReportDispatchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        formtest::ensureApplication();
        database = new formtest::FormTestDatabase;
        database->insertContact(1, QStringLiteral("Martin"), QStringLiteral("Lyon"));
        database->insertContact(2, QStringLiteral("Durand"), QStringLiteral("Paris"));
        // With contacts 1, 2 and 10, a run over all rows is expected to give the pages Fiche 1,
        // Fiche 2 and Fiche 10.
        database->insertContact(10, QStringLiteral("Zola"), QStringLiteral("Nancy"));
        database->exec(
            QStringLiteral("CREATE TABLE TEST_COMMANDE (NUM_COM INTEGER NOT NULL PRIMARY KEY, DATE_EDIT_COM DATE)"));
        // Order 1 has no edit date and order 2 has one, so only the second is expected to print as
        // DUPLICATA.
        database->exec(QStringLiteral("INSERT INTO TEST_COMMANDE VALUES (1, NULL)"));
        database->exec(QStringLiteral("INSERT INTO TEST_COMMANDE VALUES (2, DATE '2026-01-05')"));
        TClassRegistry& registry = TClassRegistry::instance();
        // These class names are used twice: the factory finds the class by them, and SetUp uses
        // several of them as keys of the report paths.
        registry.RegisterWidgetClass<TFTestList>(QStringLiteral("TFTestList"));
        registry.RegisterWidgetClass<TFTestDetail>(QStringLiteral("TFTestDetail"));
        registry.RegisterWidgetClass<TFAM002A>(QStringLiteral("TFAM002A"));
        registry.RegisterWidgetClass<TFAM002B>(QStringLiteral("TFAM002B"));
        registry.RegisterWidgetClass<TFAM006A>(QStringLiteral("TFAM006A"));
        registry.RegisterWidgetClass<TFAM022A>(QStringLiteral("TFAM022A"));
        registry.RegisterWidgetClass<TFAM022B>(QStringLiteral("TFAM022B"));
        registry.RegisterWidgetClass<TFAM030A>(QStringLiteral("TFAM030A"));
        registry.RegisterWidgetClass<TFStart>(QStringLiteral("TFStart"));
    }
    static void TearDownTestSuite()
    {
        delete database;
        database = nullptr;
    }

    // The order follows the dependencies: the runner needs the connection, and the dispatcher is
    // built on the runner.
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its folder.
        ASSERT_TRUE(folder.isValid());
        // Ends with a slash, so relative paths are simply appended to it.
        res = folder.path() + u'/';
        environment = std::make_unique<formtest::FormEnvironment>(database->connection.get());
        environment->main->setLockDatabase(database->connection.get(), 1);
        runner = std::make_unique<TReportRunner>();
        runner->setDatabase(database->connection.get());
        dispatch = std::make_unique<TReportDispatch>(*runner);
        dispatch->setResourcesFolder(res);
        // Grants everything, so these tests say nothing about access rights.
        dispatch->setAccessCheck([](const QString&, int) { return true; });
        // Read at each call, so a test can change windows between clicks. Once the window is
        // deleted the QPointer gives null and not a stale address.
        dispatch->activeWindow = [this] { return active.data(); };
        // Notes the path instead of starting an outside program.
        dispatch->openDocument = [this](const QString& path) { openedDocuments << path; };

        // Gives the folder, a report variable and the field that fills it, then a second such
        // pair, left empty here. On contact 1, V_NUM_CT receives NUM_CT and the template prints
        // "Fiche 1".
        const TMainWindowInterface::EtatPath testFolder{
            res + QStringLiteral("Etats/Test/"), QStringLiteral("V_NUM_CT"), QStringLiteral("NUM_CT"), {}, {}};
        QHash<QString, TMainWindowInterface::EtatPath>& paths = environment->main->etatPaths;
        paths.insert(QStringLiteral("TFTestList"), testFolder);
        paths.insert(QStringLiteral("TFTestDetail"), testFolder);
        // Takes its path from TReportFolder itself, where the other entries are written out by
        // hand.
        paths.insert(QStringLiteral("TFAM002A"), TReportFolder::getEtatPath(res, QStringLiteral("TFAM002A")));
        paths.insert(QStringLiteral("TFAM002B"), testFolder);
        // The second pair is filled here: V_NUM_INDIV receives the town, so contact 1 prints
        // "Lettre 1 pour Lyon".
        paths.insert(QStringLiteral("TFAM006A"),
                     {res + QStringLiteral("Etats/Courrier/"), QStringLiteral("V_NUM_COU"), QStringLiteral("NUM_CT"),
                      QStringLiteral("V_NUM_INDIV"), QStringLiteral("VILLE_CT")});

        // Fiche exists as .fr3 and .fr4 with different texts, so the printed page tells which file
        // was read. Ancien exists only as .fr4.
        writeTemplate(QStringLiteral("Etats/Test/Fiche.fr3"), QStringLiteral("Fiche [<V_NUM_CT>]"));
        writeTemplate(QStringLiteral("Etats/Test/Fiche.fr4"), QStringLiteral("Fiche ancienne"));
        writeTemplate(QStringLiteral("Etats/Test/Ancien.fr4"), QStringLiteral("Ancien format 4"));
        writeTemplate(QStringLiteral("Etats/Test/-Synthèse.fr3"), QStringLiteral("Synthèse [<V_NUM_CT>]"));
        writeTemplate(QStringLiteral("Etats/Test/Relances/Clients/Relance.fr3"),
                      QStringLiteral("Relance [<V_NUM_CT>]"));
        // The dashboards and the cube print fixed text, so they need no value from the window's
        // row.
        writeTemplate(QStringLiteral("Tableaux de bord/Bilan.fr3"), QStringLiteral("Bilan du tableau de bord"));
        writeTemplate(QStringLiteral("Tableaux de bord/Statistiques du suivi d'actions/Temps.fr3"),
                      QStringLiteral("Temps passé"));
        writeTemplate(QStringLiteral("Etats/Cube/Activités.fr3"), QStringLiteral("Cube des activités"));
        writeTemplate(QStringLiteral("Etats/Planning/Rdv.fr3"), QStringLiteral("Rendez-vous [<V_NUM_PLAN>]"));
        writeTemplate(QStringLiteral("Etats/Factures/Facture.fr3"), QStringLiteral("Facture [<V_NUM_FAC>]"));
        writeTemplate(QStringLiteral("Etats/Courrier/Lettre.fr3"),
                      QStringLiteral("Lettre [<V_NUM_COU>] pour [<V_NUM_INDIV>]"));
    }

    // Releases in the reverse order of SetUp: the dispatcher refers to the runner, and the runner
    // uses the environment's connection.
    void TearDown() override
    {
        dispatch.reset();
        runner.reset();
        environment.reset();
    }

    // The same writer serves the .fr3, .fr4 and .frf names, so what the older ones put to the test
    // is how a file is treated by its name.
    void writeTemplate(const QString& relative, const QString& text) const
    {
        const QString path = res + relative;
        QDir().mkpath(QFileInfo(path).path());
        report::Fr3Writer().writeFile(oneLineTemplate(text), path);
    }

    // Writes the bytes as given, so a test decides the encoding and line ends of a block file. The
    // ASSERT leaves this function only; the calling test goes on.
    void writeFile(const QString& relative, const QByteArray& content) const
    {
        const QString path = res + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Opens a list-type window and makes it the active one. Its name is the class name without the
    // first letter: TFTestList gives FTestList. A window of another type than Form gives null, and
    // then no window is active.
    template <class Form>
    Form* open(const QString& className)
    {
        auto* form = qobject_cast<Form*>(TFormFactory::instance().CreateLstData(
            className, className.mid(1), QStringLiteral("AM000-A:Essai"), 5, true, true, true));
        active = form;
        return form;
    }

    // Opens a record window on the given contact and makes it active. The class must derive from
    // TFTestDetail, or the result is null.
    TFTestDetail* openRecord(const QString& className, int number)
    {
        auto* form = qobject_cast<TFTestDetail*>(TFormFactory::instance().CreateDetData(
            className, number, QStringLiteral("NUM_CT"), nullptr, QStringLiteral("AM009C"),
            QStringLiteral("AM009-C:Contact"), 3, true, true, 0, QString()));
        active = form;
        return form;
    }

    // Builds the menu of a folder and clicks the entry whose file ends so.
    void click(QMenu* menu, const QString& relativeFolder, const QString& fileEnd, bool allRows = false)
    {
        // Removes the entries of an earlier click, so one menu can serve several clicks and the
        // search cannot hit an old entry.
        TReportMenu::clearEntries(menu);
        dispatch->LoadTreeReport(menu, res + relativeFolder, allRows, 0, 68);
        // The search also goes down into submenus: Relance.fr3 is two folders deep. Callers start
        // the file name with a slash, so "/Fiche.fr3" cannot match a longer name that merely ends
        // the same way.
        for (QAction* entry : menu->findChildren<QAction*>())
            if (TReportMenu::hintOf(entry).endsWith(fileEnd)) {
                entry->trigger();
                return;
            }
        // Reached only if no entry matched; the test fails here and does not pass for want of a
        // click.
        ADD_FAILURE() << "no entry for " << fileEnd.toStdString();
    }

    // Lists the previews open in the main window in the order they were created, which is the
    // default order of subWindowList.
    QList<TReportPreviewWindow*> previews() const
    {
        QList<TReportPreviewWindow*> found;
        for (QMdiSubWindow* sub : environment->main->mdiArea()->subWindowList())
            if (auto* preview = qobject_cast<TReportPreviewWindow*>(sub->widget()))
                found << preview;
        return found;
    }

    // Compares with a list taken before the click, since previews from earlier clicks stay open.
    // It gives null for no new preview and also for two or more, so one null check catches both.
    TReportPreviewWindow* onlyNewPreview(const QList<TReportPreviewWindow*>& before) const
    {
        QList<TReportPreviewWindow*> added;
        for (TReportPreviewWindow* preview : previews())
            if (!before.contains(preview))
                added << preview;
        return added.size() == 1 ? added.first() : nullptr;
    }

    // Runs the event loop until the runner has finished with this report. A null report skips the
    // wait.
    void waitForPreparations(const report::Report* shown) const
    {
        // A pass handles events for at most 20 milliseconds before the state is read again.
        while (shown && runner->isPreparing(shown))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // One more pass for events posted as the preparation ended.
        QCoreApplication::processEvents();
    }

    static formtest::FormTestDatabase* database;
    // Belongs to the test object, so each test starts with an empty folder, deleted with its
    // content at the end.
    QTemporaryDir folder;
    QString res;
    std::unique_ptr<formtest::FormEnvironment> environment;
    std::unique_ptr<TReportRunner> runner;
    std::unique_ptr<TReportDispatch> dispatch;
    // Set by open and openRecord, and null again once the window is deleted.
    QPointer<QWidget> active;
    // Paths passed to openDocument, in order.
    QStringList openedDocuments;
};

formtest::FormTestDatabase* ReportDispatchTest::database = nullptr;

} // namespace

// Runs through a table of windows and menus, where the same template may be reached from different
// places.
TEST_F(ReportDispatchTest, EachWindowRunsItsTemplateWithItsIdentifierAndKey)
{
    // Tells where the entry is clicked: in the window's own popItem, in the menu named
    // popTableaux, or in a menu that belongs to nothing.
    enum class MenuOf { Window, Dashboards, Loose };
    // A null reportId means that the click must open no preview; the fields after it are then null
    // too.
    struct Case {
        const char* windowClass;
        MenuOf menuOf;
        const char* folder; // of the menu, under the resources folder
        const char* fileEnd; // of the clicked entry's file
        const char* reportId;
        const char* templateFile;
        const char* text;
        const char* caption;
    } const cases[] = {
        {"TFTestList", MenuOf::Loose, "Etats/Test", "/Fiche.fr3", "DOSS", "Etats/Test/Fiche.fr3", "Fiche 1", "Fiche"},
        // An entry of the ".fr4" file opens the ".fr3" of the same name when there is one.
        {"TFTestList", MenuOf::Loose, "Etats/Test", "/Fiche.fr4", "DOSS", "Etats/Test/Fiche.fr3", "Fiche 1", "Fiche"},
        {"TFTestList", MenuOf::Loose, "Etats/Test", "/Ancien.fr4", "DOSS", "Etats/Test/Ancien.fr4", "Ancien format 4",
         "Ancien"},
        {"TFTestList", MenuOf::Loose, "Etats/Test", "/-Synthèse.fr3", "DOSS", "Etats/Test/-Synthèse.fr3", "Synthèse 1",
         "-Synthèse"},
        {"TFTestList", MenuOf::Loose, "Etats/Test", "/Relance.fr3", "DOSS", "Etats/Test/Relances/Clients/Relance.fr3",
         "Relance 1", "Relance"},
        {"TFTestList", MenuOf::Dashboards, "Tableaux de bord", "/Bilan.fr3", "TB_BORD", "Tableaux de bord/Bilan.fr3",
         "Bilan du tableau de bord", "Bilan"},
        {"TFStart", MenuOf::Loose, "Tableaux de bord", "/Bilan.fr3", "TB_BORD", "Tableaux de bord/Bilan.fr3",
         "Bilan du tableau de bord", "Bilan"},
        {"TFAM022B", MenuOf::Window, "Etats/Cube", "/Activités.fr3", "CUBE", "Etats/Cube/Activités.fr3",
         "Cube des activités", "Activités"},
        {"TFAM030A", MenuOf::Window, "Etats/Planning", "/Rdv.fr3", "PLANNING", "Etats/Planning/Rdv.fr3",
         "Rendez-vous 42", "Rdv"},
        {"TFAM022A", MenuOf::Loose, "Tableaux de bord/Statistiques du suivi d'actions", "/Temps.fr3", "TB_BORD",
         "Tableaux de bord/Statistiques du suivi d'actions/Temps.fr3", "Temps passé", "Temps"},
        {"TFAM006A", MenuOf::Loose, "Etats/Courrier", "/Lettre.fr3", "DOSS", "Etats/Courrier/Lettre.fr3",
         "Lettre 1 pour Lyon", "Lettre"},
        // The cube's and the planning's reports come from their own menus only.
        {"TFAM022B", MenuOf::Loose, "Etats/Cube", "/Activités.fr3", nullptr, nullptr, nullptr, nullptr},
        {"TFAM030A", MenuOf::Loose, "Etats/Planning", "/Rdv.fr3", nullptr, nullptr, nullptr, nullptr},
    };
    // Belongs to the main window and has an object name, unlike the loose menu made anew for each
    // case.
    QMenu dashboards(environment->main.get());
    dashboards.setObjectName(QStringLiteral("popTableaux"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.windowClass) + " " + c.fileEnd);
        TFMainMDI* window = open<TFMainMDI>(QString::fromLatin1(c.windowClass));
        ASSERT_NE(window, nullptr);
        // Only some of the window classes have this base, hence the dynamic cast. The number comes
        // back in the planning template's text as "Rendez-vous 42".
        if (auto* planning = dynamic_cast<TReportHooksRecorder*>(window))
            planning->planNumber = 42;
        QMenu loose;
        // The Window cases go through a static cast, which checks nothing: a new case of that kind
        // must name a class derived from TFTestPlainWindow.
        QMenu* menu = &loose;
        if (c.menuOf == MenuOf::Dashboards)
            menu = &dashboards;
        else if (c.menuOf == MenuOf::Window)
            menu = static_cast<TFTestPlainWindow*>(window)->popItem;
        const QList<TReportPreviewWindow*> before = previews();
        click(menu, QString::fromUtf8(c.folder), QString::fromUtf8(c.fileEnd));
        if (!c.reportId) {
            EXPECT_EQ(previews(), before);
        } else {
            TReportPreviewWindow* preview = onlyNewPreview(before);
            ASSERT_NE(preview, nullptr);
            report::Report* shown = preview->frxPreview->report();
            ASSERT_NE(shown, nullptr);
            // The report's identifier is kept as its object name.
            EXPECT_EQ(shown->objectName(), QString::fromLatin1(c.reportId));
            EXPECT_EQ(shown->fileName(), res + QString::fromUtf8(c.templateFile));
            // Proves which file was read: the case that clicks Fiche.fr4 must print "Fiche 1",
            // although that file itself holds "Fiche ancienne".
            EXPECT_EQ(pageTexts(preview), QStringList{QString::fromUtf8(c.text)});
            EXPECT_EQ(preview->windowTitle(), QString::fromUtf8(c.caption));
            EXPECT_EQ(TFormFactory::instance().TabImage(preview), TReportPreviewWindow::kTabImage);
        }
        // Closes the window only. The previews stay open, which is why each case compares with its
        // own earlier list.
        window->closeWindow();
    }
    // Holds for the whole table, so the two cases that open no preview are also silent.
    EXPECT_TRUE(environment->messages.shown.isEmpty());
}

// Answers No first and Yes second, to see that a refusal leaves nothing behind.
TEST_F(ReportDispatchTest, AllRowsModeAsksThenPrintsEveryRowIntoOnePreview)
{
    auto* list = open<TFTestList>(QStringLiteral("TFTestList"));
    QMenu menu;
    // Must be set before the click, since the question is asked and answered while the click is
    // handled.
    environment->messages.answers = {ui::MessageAnswer::No};
    click(&menu, QStringLiteral("Etats/Test"), QStringLiteral("/Fiche.fr3"), true);
    ASSERT_EQ(environment->messages.shown.size(), 1);
    EXPECT_EQ(environment->messages.shown.first().text,
              QStringLiteral("Générer l'état de tous les éléments de la liste affichée ?\r\n\r\n"
                             "(l'opération peut nécessiter un peu de temps suivant la taille de cette liste)"));
    EXPECT_EQ(environment->messages.shown.first().buttons, ui::MessageButtons::YesNo);
    EXPECT_TRUE(previews().isEmpty());

    environment->messages.answers = {ui::MessageAnswer::Yes};
    click(&menu, QStringLiteral("Etats/Test"), QStringLiteral("/Fiche.fr3"), true);
    ASSERT_EQ(previews().size(), 1);
    // One page per row, in the list's order, all in the same preview.
    EXPECT_EQ(pageTexts(previews().first()),
              (QStringList{QStringLiteral("Fiche 1"), QStringLiteral("Fiche 2"), QStringLiteral("Fiche 10")}));
    // The run leaves the list on its last row, contact 10.
    EXPECT_EQ(list->QData->fieldByName(QStringLiteral("NUM_CT"))->asInteger(), 10);
    // The three rows share one report, and the refused run added none.
    EXPECT_EQ(runner->reportCount(), 1);
}

TEST_F(ReportDispatchTest, InTheBackgroundAllRowsPrepareOneAfterTheOtherIntoOnePreview)
{
    // From here on a click returns before its pages are ready.
    runner->setPreparesInBackground(true);
    open<TFTestList>(QStringLiteral("TFTestList"));
    environment->messages.answers = {ui::MessageAnswer::Yes};
    QMenu menu;
    click(&menu, QStringLiteral("Etats/Test"), QStringLiteral("/Fiche.fr3"), true);
    // The preview is there at once; its pages come as the runs end.
    ASSERT_EQ(previews().size(), 1);
    TReportPreviewWindow* preview = previews().first();
    report::Report* shown = preview->frxPreview->report();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(runner->isPreparing(shown));
    // Read before the test runs the event loop, so no page has been delivered yet.
    EXPECT_EQ(shown->preparedReport().pageCount(), 0);
    waitForPreparations(shown);
    EXPECT_EQ(pageTexts(preview),
              (QStringList{QStringLiteral("Fiche 1"), QStringLiteral("Fiche 2"), QStringLiteral("Fiche 10")}));
    // One name per run and not per report, hence the same name three times.
    EXPECT_EQ(shown->reportNames(),
              (QStringList{QStringLiteral("Fiche"), QStringLiteral("Fiche"), QStringLiteral("Fiche")}));
    // Once the runs are over the preview has no progress text left.
    EXPECT_TRUE(preview->frxPreview->statusText().isEmpty());
    EXPECT_TRUE(environment->messages.shown.size() == 1); // the all-rows question only
}

// The rows come from the list window, which is destroyed here while the runs are under way.
TEST_F(ReportDispatchTest, InTheBackgroundTheListWindowMayCloseWhileItsReportsPrepare)
{
    runner->setPreparesInBackground(true);
    auto* list = open<TFTestList>(QStringLiteral("TFTestList"));
    environment->messages.answers = {ui::MessageAnswer::Yes};
    QMenu menu;
    click(&menu, QStringLiteral("Etats/Test"), QStringLiteral("/Fiche.fr3"), true);
    ASSERT_EQ(previews().size(), 1);
    TReportPreviewWindow* preview = previews().first();
    // Followed through a QPointer, so the check below can tell that closing the list did not
    // delete the report.
    QPointer<report::Report> shown = preview->frxPreview->report();
    QPointer<TFTestList> closing(list);
    list->closeWindow();
    // The deletion of a closed window is deferred. Sending these events carries it out now, so the
    // list is gone before the wait begins.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closing.isNull());
    ASSERT_FALSE(shown.isNull());
    waitForPreparations(shown);
    // All three pages arrive without the list, so the runs no longer need it once they have been
    // started.
    EXPECT_EQ(pageTexts(preview),
              (QStringList{QStringLiteral("Fiche 1"), QStringLiteral("Fiche 2"), QStringLiteral("Fiche 10")}));
}

// Closes the preview in place of the list, which must stop the runs still to come.
TEST_F(ReportDispatchTest, InTheBackgroundAClosedPreviewStopsItsPreparation)
{
    runner->setPreparesInBackground(true);
    open<TFTestList>(QStringLiteral("TFTestList"));
    environment->messages.answers = {ui::MessageAnswer::Yes};
    QMenu menu;
    click(&menu, QStringLiteral("Etats/Test"), QStringLiteral("/Fiche.fr3"), true);
    ASSERT_EQ(previews().size(), 1);
    QPointer<report::Report> shown = previews().first()->frxPreview->report();
    previews().first()->closeWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The report outlives its preview at this point; it is only freed by the next run.
    ASSERT_FALSE(shown.isNull());
    waitForPreparations(shown);
    // How many runs end before the stop depends on timing, so the check only asks for fewer than
    // the three rows.
    EXPECT_LT(shown->reportPageCounts().size(), 3u);
    // The next run frees it.
    runner->CreateReport(QStringLiteral("DOSS"), res + QStringLiteral("Etats/Test/Fiche.fr3"), QStringLiteral("Fiche"),
                         QStringLiteral("V_NUM_CT"), QStringLiteral("4"), {}, {}, {}, false, nullptr, false);
    // CreateReport cleaned up the report whose preview was gone.
    EXPECT_TRUE(shown.isNull());
    EXPECT_TRUE(environment->messages.shown.size() == 1);
}

TEST_F(ReportDispatchTest, AllRowsModeOverOneRowShowsOneReport)
{
    auto* list = open<TFTestList>(QStringLiteral("TFTestList"));
    // Closed before the statement changes, then opened again. The new one gives NUM_CT alone, the
    // one field the template's variable needs.
    list->QData->close();
    list->QData->setSql(
        QStringList{QStringLiteral("select NUM_CT from TEST_CONTACT"), QStringLiteral("where NUM_CT = 2")});
    list->QData->open();
    environment->messages.answers = {ui::MessageAnswer::Yes};
    QMenu menu;
    click(&menu, QStringLiteral("Etats/Test"), QStringLiteral("/Fiche.fr3"), true);
    ASSERT_EQ(previews().size(), 1);
    // The question is answered with Yes as for a longer list, and one row gives one page.
    EXPECT_EQ(pageTexts(previews().first()), QStringList{QStringLiteral("Fiche 2")});
}

// Prints the two orders one by one, then both in one run, and follows what the list window notes
// about them.
TEST_F(ReportDispatchTest, SalesDocumentListRemembersWhatItPrintsAndStampsDuplicates)
{
    auto* list = open<TFAM002A>(QStringLiteral("TFAM002A"));
    QMenu menu;
    struct Case {
        int row;
        bool duplicata; // the document already has an edit date
    } const cases[] = {{1, false}, {2, true}};
    for (const Case& c : cases) {
        // The printed order is the one the list stands on, so the row is chosen before the click.
        ASSERT_TRUE(list->QData->locate(QStringLiteral("NUM_COM"), c.row));
        const QList<TReportPreviewWindow*> before = previews();
        click(&menu, QStringLiteral("Etats/Factures"), QStringLiteral("/Facture.fr3"));
        TReportPreviewWindow* preview = onlyNewPreview(before);
        ASSERT_NE(preview, nullptr);
        const QStringList texts = pageTexts(preview);
        ASSERT_EQ(texts.size(), 1);
        EXPECT_TRUE(texts.first().contains(QStringLiteral("Facture %1").arg(c.row)));
        // The stamp appears just when the case says so: not for order 1, whose edit date is null,
        // but for order 2.
        EXPECT_EQ(texts.first().contains(QStringLiteral("DUPLICATA")), c.duplicata);
        // Kept as text, even though the order's number is an integer.
        EXPECT_EQ(list->mNumComPrint, QString::number(c.row));
        // The list is told once per printing.
        report::Report* shown = preview->frxPreview->report();
        // Cleared so that only the two notices below are counted.
        list->printedReports.clear();
        shown->notifyPrinted();
        shown->notifyPrinted();
        // Two printings give two entries. A hook connected twice would give four.
        EXPECT_EQ(list->printedReports, (QList<report::Report*>{shown, shown}));
    }

    environment->messages.answers = {ui::MessageAnswer::Yes};
    const QList<TReportPreviewWindow*> before = previews();
    click(&menu, QStringLiteral("Etats/Factures"), QStringLiteral("/Facture.fr3"), true);
    TReportPreviewWindow* preview = onlyNewPreview(before);
    ASSERT_NE(preview, nullptr);
    const QStringList texts = pageTexts(preview);
    ASSERT_EQ(texts.size(), 2);
    // The stamp is decided row by row, even within one preview.
    EXPECT_FALSE(texts.at(0).contains(QStringLiteral("DUPLICATA")));
    EXPECT_TRUE(texts.at(1).contains(QStringLiteral("DUPLICATA")));
    // After a run over all rows the numbers are in the list, and the single number is "-1".
    EXPECT_EQ(list->mNumComPrintList, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(list->mNumComPrint, QStringLiteral("-1"));
    list->printedReports.clear();
    preview->frxPreview->report()->notifyPrinted();
    // The preview holds two orders but is one report, so one printing tells the list once.
    EXPECT_EQ(list->printedReports.size(), 1);
}

// The edit is left unposted on purpose, so the click itself has to save it.
TEST_F(ReportDispatchTest, RecordWindowsSaveTheirRecordBeforePrinting)
{
    TFTestDetail* record = openRecord(QStringLiteral("TFTestDetail"), 2);
    ASSERT_NE(record, nullptr);
    record->QDetail->edit();
    record->QDetail->fieldByName(QStringLiteral("NOM_CT"))->setValue(QStringLiteral("Durand-Saved"));
    QMenu menu;
    click(&menu, QStringLiteral("Etats/Test"), QStringLiteral("/Fiche.fr3"));
    // Counts in the database, not in the window's data set, so it proves that the change was
    // written. The suite shares this database, so other tests should not rely on contact 2's name.
    EXPECT_EQ(database->scalar(QStringLiteral("select count(*) from TEST_CONTACT where NOM_CT = 'Durand-Saved'")), 1);
    ASSERT_EQ(previews().size(), 1);
    EXPECT_EQ(pageTexts(previews().first()), QStringList{QStringLiteral("Fiche 2")});
    record->closeWindow();
}

TEST_F(ReportDispatchTest, SalesDocumentWindowIsToldAfterPrinting)
{
    // The static cast relies on the class name passed here: the factory builds the window by that
    // name.
    auto* record = static_cast<TFAM002B*>(openRecord(QStringLiteral("TFAM002B"), 1));
    ASSERT_NE(record, nullptr);
    QMenu menu;
    click(&menu, QStringLiteral("Etats/Test"), QStringLiteral("/Fiche.fr3"));
    ASSERT_EQ(previews().size(), 1);
    report::Report* shown = previews().first()->frxPreview->report();
    shown->notifyPrinted();
    // The record window receives the report itself, once for one printing.
    EXPECT_EQ(record->printedReports, QList<report::Report*>{shown});
    record->closeWindow();
}

// A block file lists templates, one per line, by paths relative to its own folder with
// backslashes. The pages must follow the order of its lines.
TEST_F(ReportDispatchTest, BlocksPrintTheirReportsInLineOrderIntoOnePreview)
{
    // The byte e8 is è in the Western single-byte encoding, so this file is not UTF-8. The name
    // must still find -Synthèse.fr3.
    writeFile(QStringLiteral("Etats/Test/Trois.blc"),
              QByteArray("Fiche.fr3\r\nRelances\\Clients\\Relance.fr3\r\n-Synth\xe8se.fr3\r\n"));
    writeFile(QStringLiteral("Etats/Test/Un.blc"), QByteArray("Relances\\Clients\\Relance.fr3\r\n"));
    // The first line climbs out of the block's folder and the second is an absolute path. Both are
    // passed over without a message and only Fiche is printed.
    writeFile(QStringLiteral("Etats/Test/Evasion.blc"),
              QByteArray("..\\..\\Tableaux de bord\\Bilan.fr3\r\n/etc/Bilan.fr3\r\nFiche.fr3\r\n"));
    // A missing template is reported, and the one before it still prints.
    writeFile(QStringLiteral("Etats/Test/Manque.blc"), QByteArray("Fiche.fr3\r\nAbsent.fr3\r\n"));
    open<TFTestList>(QStringLiteral("TFTestList"));
    // Messages are listed in the order shown; an empty list means that none may appear.
    struct Case {
        const char* block;
        QStringList pages;
        QStringList messages;
    } const cases[] = {
        {"/Trois.blc", {QStringLiteral("Fiche 1"), QStringLiteral("Relance 1"), QStringLiteral("Synthèse 1")}, {}},
        {"/Un.blc", {QStringLiteral("Relance 1")}, {}},
        {"/Evasion.blc", {QStringLiteral("Fiche 1")}, {}},
        {"/Manque.blc",
         {QStringLiteral("Fiche 1")},
         {QStringLiteral("Fichier \"%1Etats/Test/Absent.fr3\" inexistant").arg(res)}},
    };
    QMenu menu;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        // The recorder keeps adding to its list, so it is emptied to leave only this case's
        // messages.
        environment->messages.shown.clear();
        const QList<TReportPreviewWindow*> before = previews();
        click(&menu, QStringLiteral("Etats/Test"), QString::fromLatin1(c.block));
        TReportPreviewWindow* preview = onlyNewPreview(before);
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(pageTexts(preview), c.pages);
        QStringList shown;
        for (const ui::MessageRecorder::Shown& message : environment->messages.shown)
            shown << message.text;
        EXPECT_EQ(shown, c.messages);
    }
}

TEST_F(ReportDispatchTest, BlocksDoNothingWhenTheFileIsGoneOrTheWindowPrintsNoRecord)
{
    writeFile(QStringLiteral("Etats/Test/Un.blc"), QByteArray("Fiche.fr3\r\n"));
    QMenu menu;
    // The menu is built once, while the block file exists, and the same entry is used for both
    // situations below.
    dispatch->LoadTreeReport(&menu, res + QStringLiteral("Etats/Test"), false, 0, 68);
    QAction* block = nullptr;
    for (QAction* entry : menu.findChildren<QAction*>())
        if (TReportMenu::hintOf(entry).endsWith(QStringLiteral("/Un.blc")))
            block = entry;
    ASSERT_NE(block, nullptr);
    // The start window prints no record, so the block has nothing to run for.
    open<TFStart>(QStringLiteral("TFStart"));
    block->trigger();
    EXPECT_TRUE(previews().isEmpty());
    open<TFTestList>(QStringLiteral("TFTestList"));
    // Removed after the entry was made: the entry still points to the file when it is triggered.
    QFile::remove(res + QStringLiteral("Etats/Test/Un.blc"));
    block->trigger();
    EXPECT_TRUE(previews().isEmpty());
    // Both clicks end without a word to the user.
    EXPECT_TRUE(environment->messages.shown.isEmpty());
}

// Entries in the help folder go to openDocument, not to the runner, whatever menu holds them.
TEST_F(ReportDispatchTest, HelpDocumentsOpenFromTheHelpFolder)
{
    writeFile(QStringLiteral("Aide/Guides/-Manuel.pdf"), QByteArray("%PDF-1.4"));
    QMenu menu;
    click(&menu, QStringLiteral("Aide"), QStringLiteral("/-Manuel.pdf"));
    // The full path is passed on, with the subfolder and the dash in front of the file name.
    EXPECT_EQ(openedDocuments, QStringList{res + QStringLiteral("Aide/Guides/-Manuel.pdf")});
    // The documentation menu lists Aide/Tamro: its entries open the file listed.
    openedDocuments.clear();
    writeFile(QStringLiteral("Aide/Tamro/Guide.pdf"), QByteArray("%PDF-1.4"));
    QMenu documentation;
    click(&documentation, QStringLiteral("Aide/Tamro"), QStringLiteral("/Guide.pdf"));
    EXPECT_EQ(openedDocuments, QStringList{res + QStringLiteral("Aide/Tamro/Guide.pdf")});
}

TEST_F(ReportDispatchTest, OldTemplatesAndMissingTemplatesAreToldAndShowNothing)
{
    // This file does exist, so its refusal comes from its type and not from a missing file.
    writeTemplate(QStringLiteral("Etats/Test/Vieux.frf"), QStringLiteral("Vieux"));
    EXPECT_EQ(runner->CreateReport(QStringLiteral("DOSS"), res + QStringLiteral("Etats/Test/Vieux.frf"),
                                   QStringLiteral("Vieux"), {}, {}, {}, {}, {}, false, nullptr, false),
              nullptr);
    EXPECT_EQ(runner->CreateReport(QStringLiteral("DOSS"), res + QStringLiteral("Etats/Test/Absent.fr3"),
                                   QStringLiteral("Absent"), {}, {}, {}, {}, {}, false, nullptr, false),
              nullptr);
    // Two calls, two messages, in the order of the calls: a warning for the old type and an
    // information for the missing file.
    ASSERT_EQ(environment->messages.shown.size(), 2);
    EXPECT_EQ(environment->messages.shown.at(0).kind, ui::MessageKind::Warning);
    EXPECT_EQ(environment->messages.shown.at(0).text,
              QStringLiteral("Il s'agit d'un état de type 'ancienne version de FastReport (2.xx)'\r\n\r\n"
                             "Celui-ci n'est plus pris en charge"));
    EXPECT_EQ(environment->messages.shown.at(1).kind, ui::MessageKind::Information);
    EXPECT_EQ(environment->messages.shown.at(1).text,
              QStringLiteral("Fichier \"%1Etats/Test/Absent.fr3\" inexistant").arg(res));
    EXPECT_TRUE(previews().isEmpty());
}

// Two reports come from one template file with different values, then one of them is closed.
TEST_F(ReportDispatchTest, EachReportKeepsItsOwnValuesAndClosedPreviewsAreFreed)
{
    const QString fiche = res + QStringLiteral("Etats/Test/Fiche.fr3");
    report::Report* first =
        runner->CreateReport(QStringLiteral("DOSS"), fiche, QStringLiteral("Fiche"), QStringLiteral("V_NUM_CT"),
                             QStringLiteral("7"), {}, {}, {}, false, nullptr, false);
    // The variable's name is given in angle brackets here and without them above; both forms must
    // fill V_NUM_CT.
    report::Report* second =
        runner->CreateReport(QStringLiteral("DOSS"), fiche, QStringLiteral("Fiche"), QStringLiteral("<V_NUM_CT>"),
                             QStringLiteral("8"), {}, {}, {}, false, nullptr, false);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Read after the second report was made: the first still shows 7, though the runner's own
    // mParamValue has moved on to 8.
    EXPECT_EQ(pageTexts(runner->previewOf(first)), QStringList{QStringLiteral("Fiche 7")});
    EXPECT_EQ(pageTexts(runner->previewOf(second)), QStringList{QStringLiteral("Fiche 8")});
    EXPECT_EQ(runner->mParamValue, QStringLiteral("8"));
    EXPECT_EQ(runner->reportCount(), 2);

    QPointer<report::Report> closed(first);
    runner->previewOf(first)->closeWindow();
    // Carries out the deferred deletion, so that the next run finds the preview gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    runner->CreateReport(QStringLiteral("DOSS"), fiche, QStringLiteral("Fiche"), QStringLiteral("V_NUM_CT"),
                         QStringLiteral("9"), {}, {}, {}, false, nullptr, false);
    EXPECT_TRUE(closed.isNull());
    // Of the two earlier reports one was freed, and the new one brings the count back to two.
    EXPECT_EQ(runner->reportCount(), 2);
}

TEST_F(ReportDispatchTest, TemplatesSeeTheUserAndTheAmountsInWords)
{
    // The session is shared by the whole process, so the user is set just before the run.
    Session::current().userNumber = 5;
    Session::current().userFullName = QStringLiteral("Anne DUPONT");
    // The user's number is written with angle brackets and the name without; the template must
    // resolve both.
    writeTemplate(QStringLiteral("Etats/Test/Lettres.fr3"),
                  QStringLiteral("[<V_NUM_CONS_ACTIF>] [V_LIB_CONS_ACTIF] [EnLettre(21)] / [EnLettreEUR(3.5)]"));
    report::Report* shown = runner->CreateReport(QStringLiteral("DOSS"), res + QStringLiteral("Etats/Test/Lettres.fr3"),
                                                 QStringLiteral("Lettres"), {}, {}, {}, {}, {}, false, nullptr, false);
    // Cleared before the checks, because a failing ASSERT would leave the test and the user with
    // it.
    Session::current().clearUser();
    ASSERT_NE(shown, nullptr);
    // The expected words come from the same functions the application uses, so this proves the
    // link to them and not their wording.
    EXPECT_EQ(pageTexts(runner->previewOf(shown)),
              QStringList{QStringLiteral("5 Anne DUPONT ") + TGlobalFunction::FloatToLetter(21, 2)
                          + QStringLiteral(" / ") + TGlobalFunction::CurrencyToLetter(3.5)});
}

TEST_F(ReportDispatchTest, PreparedReportFilesOpenInNumberedPreviews)
{
    report::Report* shown = runner->CreateReport(QStringLiteral("DOSS"), res + QStringLiteral("Etats/Test/Fiche.fr3"),
                                                 QStringLiteral("Fiche"), QStringLiteral("V_NUM_CT"),
                                                 QStringLiteral("3"), {}, {}, {}, false, nullptr, false);
    ASSERT_NE(shown, nullptr);
    const QString saved = res + QStringLiteral("fiche.tpr");
    // Saves the prepared pages and not the template, so the file already holds the finished text
    // "Fiche 3".
    shown->preparedReport().saveFile(saved);
    TReportPreviewWindow* firstFile =
        runner->CreateReportFile(QStringLiteral("DOSS"), saved, QStringLiteral("Enregistré"));
    TReportPreviewWindow* secondFile =
        runner->CreateReportFile(QStringLiteral("DOSS"), saved, QStringLiteral("Encore"));
    ASSERT_NE(firstFile, nullptr);
    ASSERT_NE(secondFile, nullptr);
    // The name is FR_ and a running number. The same file opened twice therefore gets two windows,
    // FR_1 and FR_2.
    EXPECT_EQ(firstFile->objectName(), QStringLiteral("FR_1"));
    EXPECT_EQ(secondFile->objectName(), QStringLiteral("FR_2"));
    EXPECT_EQ(runner->mNewReport, 2);
    EXPECT_EQ(pageTexts(firstFile), QStringList{QStringLiteral("Fiche 3")});
    EXPECT_EQ(secondFile->windowTitle(), QStringLiteral("Encore"));
    // A missing file gives no window, only the message checked below.
    EXPECT_EQ(runner->CreateReportFile(QStringLiteral("DOSS"), res + QStringLiteral("absent.tpr"), QStringLiteral("x")),
              nullptr);
    EXPECT_EQ(environment->messages.lastText(), QStringLiteral("Fichier \"%1absent.tpr\" inexistant").arg(res));
}

TEST_F(ReportDispatchTest, ListMenusLoadBothTreesWhenTheyDropDown)
{
    auto* list = open<TFTestList>(QStringLiteral("TFTestList"));
    // Connects the menus to the dispatcher. Their entries are only loaded when a menu is about to
    // show.
    TReportWindowMenus::install(list, *dispatch);
    // Shown twice on purpose: the second time must replace the entries, not add them again.
    for (int shown = 0; shown < 2; ++shown)
        emit list->popEtats->aboutToShow();
    // Describes the submenu under the named action as caption:tag, with "-" for a separator. It
    // reads one level only, so the templates inside Relances do not appear.
    const auto entries = [](QMenu* owner, const char* name) {
        QStringList captions;
        for (QAction* action : owner->actions())
            if (action->objectName() == QLatin1String(name))
                for (QAction* entry : action->menu()->actions())
                    captions << (entry->isSeparator() ? QStringLiteral("-")
                                                      : TReportMenu::plainCaption(entry->text()) + u':'
                                         + QString::number(TReportMenu::tagOf(entry)));
        return captions;
    };
    // The folder comes first, then a separator, then the files. The one named with a dash leads
    // them, shown without its dash and tagged 21 where the others have 20. Fiche appears twice,
    // for its .fr3 and its .fr4.
    const QStringList single = {QStringLiteral("Relances:20"), QStringLiteral("-"),
                                QStringLiteral("Synthèse:21"), QStringLiteral("Ancien:20"),
                                QStringLiteral("Fiche:20"),    QStringLiteral("Fiche:20")};
    // The entries for all rows have the file tags raised by two, 20 to 22 and 21 to 23, while the
    // folder keeps 20.
    const QStringList allRows = {QStringLiteral("Relances:20"), QStringLiteral("-"),
                                 QStringLiteral("Synthèse:23"), QStringLiteral("Ancien:22"),
                                 QStringLiteral("Fiche:22"),    QStringLiteral("Fiche:22")};
    EXPECT_EQ(entries(list->popEtats, "menPopEtats"), single);
    EXPECT_EQ(entries(list->popEtats, "menPopEtatsListe"), allRows);
    // A second menu of the same list, filled from the same folder, must give the same two trees.
    emit list->popLst->aboutToShow();
    EXPECT_EQ(entries(list->popLst, "PopListeEtat"), single);
    EXPECT_EQ(entries(list->popLst, "popListeEtatsAll"), allRows);

    list->menuAction(QStringLiteral("variablesdtats1"))->trigger();
    // The last two lines end with nothing because this window's path has no second variable or
    // field.
    EXPECT_EQ(
        environment->messages.lastText(),
        QStringLiteral("Informations concernant la création des états sur ce module : \r\n\r\n- Chemin : ") + res
            + QStringLiteral("Etats/Test/\r\n\r\n- 1ere variable d'état : V_NUM_CT\r\n- 1er champs : NUM_CT\r\n\r\n"
                             "- 2eme variable d'état : \r\n- 2eme champs : "));
}

TEST_F(ReportDispatchTest, RecordMenuLoadsItsTreeAndAChosenTemplateRunsForTheCurrentRow)
{
    TFTestDetail* record = openRecord(QStringLiteral("TFTestDetail"), 1);
    TReportWindowMenus::install(record, *dispatch);
    emit record->popEtats->aboutToShow();
    QMenu* reports = record->popEtats->actions().first()->menu();
    ASSERT_NE(reports, nullptr);
    // The same six as in the list's menu: a folder, a separator and four files.
    EXPECT_EQ(reports->actions().size(), 6);
    record->closeWindow();

    auto* list = open<TFTestList>(QStringLiteral("TFTestList"));
    // The chosen template prints the current row, so the list is moved to contact 10 first.
    ASSERT_TRUE(list->QData->locate(QStringLiteral("NUM_CT"), 10));
    // The path is given directly, so no menu entry is involved.
    TReportWindowMenus::runChosenTemplate(list, res + QStringLiteral("Etats/Test/Relances/Clients/Relance.fr3"),
                                          *dispatch);
    ASSERT_EQ(previews().size(), 1);
    TReportPreviewWindow* preview = previews().first();
    // Here the identifier is the window's name followed by the row's key, unlike the DOSS of a
    // menu entry, and the title keeps the file's extension.
    EXPECT_EQ(preview->frxPreview->report()->objectName(), list->objectName() + QStringLiteral("10"));
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Relance.fr3"));
    EXPECT_EQ(pageTexts(preview), QStringList{QStringLiteral("Relance 10")});
}

// The template runs a query of its own, so the window's value has to reach a query parameter and
// not only a text.
TEST_F(ReportDispatchTest, TemplateQueriesReadTheRecordTheWindowPrints)
{
    report::ReportTemplate reportTemplate = oneLineTemplate(QStringLiteral("Contact [QContact.\"NOM_CT\"]"));
    report::ReportQueryDefinition query;
    query.name = QStringLiteral("QContact");
    query.sql = QStringList{QStringLiteral("select NOM_CT from TEST_CONTACT"), QStringLiteral("where NUM_CT = :NUM")};
    // The parameter's value is an expression evaluated at run time: on contact 10, <V_NUM_CT>
    // gives 10 and the query finds Zola.
    query.parameters.push_back({QStringLiteral("NUM"), QStringLiteral("ftInteger"), QStringLiteral("<V_NUM_CT>")});
    reportTemplate.queries.push_back(query);
    // A reference, so the changes go into the template itself. The title becomes a data band that
    // prints once per row of the query, here once.
    report::ReportBand& title = reportTemplate.pages.front().bands.front();
    title.kind = report::BandKind::MasterData;
    title.dataSetName = QStringLiteral("QContact");
    // Written last, once the query and the band are complete.
    report::Fr3Writer().writeFile(reportTemplate, res + QStringLiteral("Etats/Test/Contact.fr3"));

    auto* list = open<TFTestList>(QStringLiteral("TFTestList"));
    ASSERT_TRUE(list->QData->locate(QStringLiteral("NUM_CT"), 10));
    QMenu menu;
    click(&menu, QStringLiteral("Etats/Test"), QStringLiteral("/Contact.fr3"));
    ASSERT_EQ(previews().size(), 1);
    EXPECT_EQ(pageTexts(previews().first()), QStringList{QStringLiteral("Contact Zola")});
}

TEST_F(ReportDispatchTest, PreviewOfATwoPageReportFillsItsTab)
{
    report::ReportTemplate twoPages = oneLineTemplate(QStringLiteral("Page [Page#] / [TotalPages#]"));
    // A page header prints on each page, which lets the test read a page number on both.
    twoPages.pages.front().bands.front().kind = report::BandKind::PageHeader;
    report::ReportBand breaker;
    breaker.kind = report::BandKind::MasterData;
    breaker.name = QStringLiteral("MasterData1");
    breaker.top = 40;
    breaker.height = 600;
    // Two rows without a data set, each 600 high. They do not fit on one page together, so the
    // second row starts page 2.
    breaker.rowCount = 2;
    twoPages.pages.front().bands.push_back(breaker);
    report::Fr3Writer().writeFile(twoPages, res + QStringLiteral("Etats/Test/Deux.fr3"));
    report::Report* shown =
        runner->CreateReport(QStringLiteral("DOSS"), res + QStringLiteral("Etats/Test/Deux.fr3"),
                             QStringLiteral("Deux pages"), {}, {}, {}, {}, {}, false, nullptr, false);
    ASSERT_NE(shown, nullptr);
    TReportPreviewWindow* preview = runner->previewOf(shown);
    ASSERT_NE(preview, nullptr);
    // Page 1 must already read 1 / 2, although the total is only known once the second page has
    // been laid out.
    EXPECT_EQ(pageTexts(preview), (QStringList{QStringLiteral("Page 1 / 2"), QStringLiteral("Page 2 / 2")}));
    EXPECT_EQ(preview->frxPreview->pageCount(), 2);
    ASSERT_NE(preview->subWindow(), nullptr);
    EXPECT_TRUE(preview->subWindow()->isMaximized());
    QTabBar* tabs = environment->main->MDITabSet();
    ASSERT_GT(tabs->count(), 0);
    // The preview was opened last, so its tab is the last one.
    EXPECT_EQ(tabs->tabText(tabs->count() - 1), QStringLiteral("Deux pages"));
    // REPORT_APP_SCREENSHOT_DIR keeps a picture of the main window with the preview.
    const QString keep = qEnvironmentVariable("REPORT_APP_SCREENSHOT_DIR");
    // Skipped when the variable is unset or empty, so a normal run writes no picture.
    if (!keep.isEmpty()) {
        // Lets pending layout and paint events finish before the window is captured.
        QCoreApplication::processEvents();
        environment->main->grab().save(QDir(keep).filePath(QStringLiteral("report-preview.png")));
    }
}
