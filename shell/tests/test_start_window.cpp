// The home page as a user finds it after the login: its pages, charts and
// buttons on the demonstration data, the choices kept from one opening to
// the next, the follow-up buttons by rights, the menu pages' layout and the
// pages hidden with the ribbon's. Pictures of the chart pages are written
// beside the test program.
#include "shell_test_support.h"

#include "core/framework/Session.h"
#include "shell/UMainRUO.h"
#include "shell/USplash.h"
#include "shell/UStart.h"
#include "platform/ui/menu_images.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

using shelltest::ShellEnvironment;

// Fixture for the home page tests. start() runs the real start-up and returns the page it opened;
// ownPage() builds a separate page on the same logged-in window, so that a test can set its hooks
// before loading. Both work on the database and the temporary folder of the fixture.
class StartWindowTest : public ::testing::Test {
protected:
    StartWindowTest()
    {
        // The image theme is chosen before the main window is prepared, so that the icons the
        // window asks for from then on come from the fallback theme.
        ui::MenuImages::instance().useFallbackTheme(ui::MenuImages::FallbackTheme);
        shelltest::prepareMainWindow(env, splash, window, [](int) {});
    }
    // The window goes before the splash, and both go while the environment and the temporary
    // folder still exist. Left to the member order, the folder would be removed first, under a
    // window still alive.
    ~StartWindowTest() override
    {
        window.reset();
        splash.reset();
    }

    // The main window after its start-up, which opens the home page.
    TFStart* start()
    {
        // The size is fixed so that layouts and pictures do not depend on the screen's default.
        // FormShow() is not called here: showing the window and handling the pending events is
        // what runs the start-up.
        window->resize(1280, 860);
        window->show();
        QCoreApplication::processEvents();
        return homePage();
    }
    // Looks the page up among the MDI sub-windows at the time of the call and gives null when none
    // holds a TFStart. After a close and a reopening it must be called again, as the earlier
    // pointer belongs to the closed page.
    TFStart* homePage() const
    {
        for (QMdiSubWindow* sub : window->MDIArea->subWindowList())
            if (auto* page = qobject_cast<TFStart*>(sub->widget()))
                return page;
        return nullptr;
    }
    // A home page of the test's own on the logged-in main window, with the hooks set first.
    std::unique_ptr<TFStart> ownPage(const std::function<void(TFStart&)>& prepare)
    {
        // The start-up must come first: it logs the user in, and the page loads its choices and
        // rights for that user. The page it opens in the window is left alone.
        start();
        auto page = std::make_unique<TFStart>();
        // The default folder is set before prepare() runs, so a test can still replace it, as the
        // help page test does. QTemporaryDir gives a path without a final slash, hence the one
        // added.
        page->resourcesFolder = folder.path() + QLatin1Char('/');
        // The hooks have to be in place before Load(), which builds the tabs and buttons from
        // them. A hook set afterwards would leave the page as already built.
        prepare(*page);
        page->Load();
        return page;
    }
    // Reads the choices as stored in the database for the connected user, not as the page holds
    // them. It needs a login first, since the user number comes from the session.
    QString memo() const
    {
        return const_cast<ShellEnvironment&>(env)
            .value(QStringLiteral("select PAGE_DFM_ACCUEIL_CONS from GEN_CONSEILLER where NUM_CONS = ?"),
                   {Session::current().userNumber})
            .toString();
    }
    // Gives the full path of a picture beside the test program. A later run writes over the
    // picture of the same name, so two tests must not share one.
    static QString artefact(const QString& name) { return QDir(QCoreApplication::applicationDirPath()).filePath(name); }

    ShellEnvironment env;
    std::unique_ptr<TFSplash> splash;
    std::unique_ptr<TFMainRUO> window;
    // Resources folder of the pages made by ownPage(). It starts empty, the tests create the
    // sub-folders they need, and it is removed with the fixture.
    QTemporaryDir folder;
};

// With no stored choice the page falls back on its defaults: for 2030, the dates would be
// 01/01/2030 and 31/12/2030, the appointments button down and the year list on 2030.
TEST_F(StartWindowTest, TheFirstOpeningShowsTheWholeYearAndEveryChartPage)
{
    TFStart* page = start();
    ASSERT_NE(page, nullptr) << "the start-up opens the home page";
    EXPECT_EQ(page->windowTitle().trimmed(), QStringLiteral("Accueil"));
    const int year = QDate::currentDate().year();
    EXPECT_EQ(page->dtDebut->date(), QDate(year, 1, 1));
    EXPECT_EQ(page->dtFin->date(), QDate(year, 12, 31));
    EXPECT_TRUE(page->btRdv->isChecked());
    EXPECT_EQ(page->cbType->currentData().toInt(), 1);
    EXPECT_EQ(page->cbAnnee->currentData().toInt(), year);
    // Twelve years are offered and the list may show 21 lines, so it opens without a scroll bar.
    EXPECT_EQ(page->cbAnnee->count(), 12);
    EXPECT_EQ(page->cbAnnee->maxVisibleItems(), 21);
    EXPECT_EQ(page->Pager->count(), 7);
    EXPECT_EQ(page->Pager->tabText(6), QStringLiteral("Aide"));

    // Every shortcut says what it runs, and runs it or is greyed.
    for (int index = 0; index < TFStart::PageCount; ++index)
        for (QAbstractButton* button : page->shortcutButtons(index))
            EXPECT_FALSE(button->accessibleName().isEmpty()) << button->objectName().toStdString();

    // Pairs a page number with its picture. The numbers come from the TFStart enumeration, so the
    // table does not depend on the order of its lines.
    const struct {
        int page;
        const char* picture;
    } pages[] = {{TFStart::PageIndiv, "home-contacts.png"},
                 {TFStart::PageSuivis, "home-dossiers.png"},
                 {TFStart::PageActivites, "home-activities.png"},
                 {TFStart::PageVentes, "home-sales.png"},
                 {TFStart::PageEtats, "home-reports.png"},
                 {TFStart::PageAnalyses, "home-analyses.png"},
                 {TFStart::PageAide, "home-help.png"}};
    for (const auto& shown : pages) {
        if (!page->pageVisible(shown.page))
            continue;
        // The events are handled between the selection and the picture, otherwise the grab could
        // show a page not yet laid out.
        page->SelectPage(shown.page);
        QCoreApplication::processEvents();
        // The stack of pages uses the same numbers as the tabs, so a page hidden in the tab bar
        // must not shift the index of those after it.
        EXPECT_EQ(page->PagerPages->currentIndex(), shown.page);
        EXPECT_TRUE(window->grab().save(artefact(QString::fromLatin1(shown.picture))));
    }
    // The demonstration's analysis domain is a tab of its own, its axes' data buttons below.
    page->SelectPage(TFStart::PageAnalyses);
    EXPECT_GE(page->tabAnalyses->count(), 1);
    EXPECT_TRUE(page->tabAnalyses->isVisible());
    // A tab bar squeezed by the layout would cut its captions; its height must reach at least what
    // it asks for itself.
    EXPECT_GE(page->tabAnalyses->height(), page->tabAnalyses->sizeHint().height());
    EXPECT_FALSE(page->menuButtons(TFStart::PageAnalyses).isEmpty());
    page->SelectPage(TFStart::PageIndiv);
    EXPECT_FALSE(page->chartIndiv->chart()->series().isEmpty()) << "the demonstration contacts are counted";
    // A smaller window keeps the page whole (it scrolls).
    window->resize(900, 640);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->grab().save(artefact(QStringLiteral("home-small.png"))));
    // No shortcut is cut at the edge: the row holds fewer of them.
    for (QAbstractButton* button : page->shortcutButtons(TFStart::PageIndiv)) {
        // Two levels up is the widget that clips the row: the direct parent carries the buttons
        // and may be wider than what is shown.
        const QWidget* viewport = button->parentWidget()->parentWidget();
        // Compares the right edge of the button in the viewport's coordinates. A button 120 wide
        // that starts at 500 ends at 620, which is accepted for a viewport of 620 or more.
        EXPECT_LE(button->mapTo(viewport, QPoint(button->width(), 0)).x(), viewport->width())
            << button->objectName().toStdString();
    }
    // The sales chart without "Année N-1": the year's bars, line and points only.
    page->SelectPage(TFStart::PageVentes);
    EXPECT_FALSE(page->btAnneeN1->isChecked());
    EXPECT_EQ(page->chartVentes->chart()->series().size(), 3);
    for (QAbstractAxis* axis : page->chartVentes->chart()->axes())
        EXPECT_FALSE(axis->labelsTruncated()) << "every month's name whole";
}

// Goes full circle: choices made through the widgets, the page closed, the stored text checked
// line by line, then a new page opened that must show the same choices. Checking the text as well
// keeps the stored format fixed, not just its reading by the same code.
TEST_F(StartWindowTest, ChoicesComeBackAtTheNextOpening)
{
    TFStart* page = start();
    ASSERT_NE(page, nullptr);
    // The second sale type is picked below, so a list of one entry would make the test
    // meaningless.
    ASSERT_GE(page->cbType->count(), 2);
    const int year = QDate::currentDate().year();
    page->SelectPage(TFStart::PageVentes);
    // The dates, like the other choices here, differ from the defaults. A page that restored
    // nothing would otherwise pass.
    page->dtDebut->setDate(QDate(year - 1, 3, 4));
    page->dtFin->setDate(QDate(year - 1, 9, 30));
    page->btProg->click();
    page->cbType->setCurrentIndex(1);
    const QString type = page->cbType->currentText();
    // The year is found by its data, not by its position. findData() gives -1 for a year outside
    // the list, which would clear the selection; two years back is expected within the twelve
    // offered.
    page->cbAnnee->setCurrentIndex(page->cbAnnee->findData(year - 2));
    page->btAnneeN1->click();
    ASSERT_TRUE(page->closeWindow());
    QCoreApplication::processEvents();

    // The stored lines are separated by CR LF. Skipping empty parts drops the piece that a final
    // separator leaves behind.
    const QStringList lines = memo().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 7);
    // Order and format both count. The tab is stored by its number, 3 for the sales, dates as
    // day/month/year with two digits (4 March gives 04/03), the sale type by its displayed text,
    // and a pressed "N-1" button as O.
    EXPECT_EQ(lines,
              (QStringList{QStringLiteral("ONG_SELECTED=3"), QStringLiteral("ACT_DATEDEB=04/03/%1").arg(year - 1),
                           QStringLiteral("ACT_DATEFIN=30/09/%1").arg(year - 1), QStringLiteral("ACT_BTNDOWN=PROG"),
                           QStringLiteral("FAC_TYP=") + type, QStringLiteral("FAC_ANNEE=%1").arg(year - 2),
                           QStringLiteral("FAC_N=O")}));

    window->ShowHomePage();
    QCoreApplication::processEvents();
    // The old pointer is replaced before any use, since it refers to the page closed above.
    page = homePage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->currentPage(), int(TFStart::PageVentes));
    EXPECT_EQ(page->dtDebut->date(), QDate(year - 1, 3, 4));
    EXPECT_EQ(page->dtFin->date(), QDate(year - 1, 9, 30));
    EXPECT_TRUE(page->btProg->isChecked());
    // The appointments button is down by default, so it has to come up when the stored one is
    // pressed: one button of the group is down at a time.
    EXPECT_FALSE(page->btRdv->isChecked());
    EXPECT_EQ(page->cbType->currentText(), type);
    EXPECT_EQ(page->cbAnnee->currentData().toInt(), year - 2);
    EXPECT_TRUE(page->btAnneeN1->isChecked());
    // Both years' bars and lines are drawn.
    EXPECT_EQ(page->chartVentes->chart()->series().size(), 5);
}

// Checks that the figures are counted again when the page becomes the active window, without
// closing it or loading it by hand.
TEST_F(StartWindowTest, ComingBackToThePageShowsTodaysFigures)
{
    TFStart* page = start();
    ASSERT_NE(page, nullptr);
    // Reads the chart afresh at each call, so the same function serves before and after the
    // change. The cast holds for the contacts chart, made of bar series; it would be wrong on the
    // sales chart, which also has lines and points.
    auto labels = [page] {
        QStringList texts;
        for (QAbstractSeries* series : page->chartIndiv->chart()->series())
            for (QBarSet* set : static_cast<QBarSeries*>(series)->barSets())
                texts << set->label();
        return texts;
    };
    ASSERT_FALSE(labels().isEmpty());
    // Another user changes the contacts while the page waits behind a window.
    env.execute(QStringLiteral("update GEN_INDIV set NUM_STAT_ACT_INDIV = null where SEQ_INDIV = 0"));
    const int all = env.count(QStringLiteral("select count(*) from V_GEN_INDIV_SOC_ALL where SEQ_INDIV = 0"));
    // Opening the connection journal takes the activation away from the home page. Without this
    // step, activating the page again would change nothing and no recount would follow.
    window->acJournalCons->trigger();
    QCoreApplication::processEvents();
    ASSERT_NE(window->MDIArea->activeSubWindow(), page->subWindow());
    window->MDIArea->setActiveSubWindow(page->subWindow());
    QCoreApplication::processEvents();
    EXPECT_EQ(labels(), QStringList{QStringLiteral("Indéterminé (%1)").arg(all)});
}

// Stored text that no longer matches the page must not leave it empty or stop its loading. A
// hidden tab, a date in another format and a year outside the list each give way to a default,
// while the valid values beside them are kept.
TEST_F(StartWindowTest, ValuesOutsideTheListsFallBack)
{
    // Run before the update for two reasons: the login gives the user number, and the window's own
    // home page has then already read the stored text.
    start();
    env.execute(QStringLiteral("update GEN_CONSEILLER set PAGE_DFM_ACCUEIL_CONS = ? where NUM_CONS = ?"),
                {QStringLiteral("ONG_SELECTED=3\nACT_DATEDEB=2025-01-01\nACT_DATEFIN=\nACT_BTNDOWN=ACT\nFAC_TYP=\n"
                                "FAC_ANNEE=1990\nFAC_N=N\n"),
                 Session::current().userNumber});
    auto page = ownPage([](TFStart& page) {
        // The second flag alone is off, and it governs the sales page, the very one that the
        // stored ONG_SELECTED=3 asks for.
        page.visibility = [] { return TFStart::Visibility{true, false, true, true}; };
    });
    const int year = QDate::currentDate().year();
    EXPECT_EQ(page->currentPage(), int(TFStart::PageIndiv)) << "the sales tab is hidden: the first one shown";
    EXPECT_FALSE(page->pageVisible(TFStart::PageVentes));
    EXPECT_EQ(page->dtDebut->date(), QDate(year, 1, 1)) << "a date of another format";
    // A QDateEdit cannot hold a null date, so its minimum date stands for "no date". An empty
    // stored value is thus a choice of its own, unlike an unreadable one, which gives the default.
    EXPECT_EQ(page->dtFin->date(), page->dtFin->minimumDate()) << "an empty date stays empty";
    EXPECT_TRUE(page->btAct->isChecked());
    EXPECT_EQ(page->cbAnnee->currentData().toInt(), year);
}

// The same page is built twice, first with the four flags off through the hook, then with no hook,
// where it follows the main window.
TEST_F(StartWindowTest, PagesAndButtonsFollowTheRibbon)
{
    auto page = ownPage([](TFStart& page) {
        page.visibility = [] { return TFStart::Visibility{false, false, false, false}; };
    });
    EXPECT_FALSE(page->pageVisible(TFStart::PageVentes));
    EXPECT_FALSE(page->pageVisible(TFStart::PageActivites));
    EXPECT_FALSE(page->pageVisible(TFStart::PageSuivis));
    // The contacts page depends on none of the four flags, so there is a page to show even when
    // they are all off.
    EXPECT_TRUE(page->pageVisible(TFStart::PageIndiv));
    // Buttons of a hidden part are not created at all, hence the search for null rather than a
    // test of visibility.
    EXPECT_EQ(page->findChild<QAbstractButton*>(QStringLiteral("btacSuiviModele")), nullptr);
    EXPECT_EQ(page->findChild<QAbstractButton*>(QStringLiteral("btacParamAct")), nullptr);
    EXPECT_NE(page->findChild<QAbstractButton*>(QStringLiteral("btacPlanning")), nullptr);

    auto full = ownPage([](TFStart&) {});
    EXPECT_NE(full->findChild<QAbstractButton*>(QStringLiteral("btacSuiviModele")), nullptr);
    // A hidden action hides its button here too.
    QAbstractButton* publi = full->findChild<QAbstractButton*>(QStringLiteral("btacPubli"));
    ASSERT_NE(publi, nullptr);
    QAction* action = window->actionByName(QStringLiteral("acPubli"));
    ASSERT_NE(action, nullptr);
    // The button stays tied to the main window's action after loading: greying the action greys it
    // at once, and enabling the action brings it back without another Load().
    action->setEnabled(false);
    EXPECT_FALSE(publi->isEnabled());
    action->setEnabled(true);
    EXPECT_TRUE(publi->isEnabled());
}

// A follow-up type gets a button when its view is the lists' one and the user has the right to see
// it. Three types cover the cases: 900001 passes both, 900002 fails on the view, 900003 on the
// right.
TEST_F(StartWindowTest, FollowUpButtonsByRightAndView)
{
    start();
    const int user = Session::current().userNumber;
    // A type shown elsewhere than in the lists, and one the user may not see.
    env.execute(QStringLiteral("update REF_SP set VUE_REF_SP = 2 where NUM_REF_SP = 900002"));
    env.execute(QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP, ORDER_REF_SP) "
                               "values (900003, 900, 'Di&agnostic', 3)"));
    env.execute(QStringLiteral("update GEN_CONS_GRP_DROITS set VOIR_GROUP_DR = 0 where ID_GROUP_DR = 'SUIV_900003'"));
    env.execute(QStringLiteral("update GEN_CONS_GRP_DROITS set VOIR_GROUP_DR = 1 where ID_GROUP_DR = 'SUIV_900001'"));
    QStringList opened;
    auto page = ownPage([&opened](TFStart& page) {
        page.openDossiers = [&opened](const QString& caption, int number) {
            opened << caption + QLatin1Char('/') + QString::number(number);
        };
    });
    QStringList names;
    for (QAbstractButton* button : page->followUpButtons())
        names << button->objectName();
    // The right was changed on the groups; this view tells what it gives the user in the end.
    // Asserting it first separates wrong data from a wrong page.
    const int allowed = env.count(QStringLiteral("select count(*) from V_GEN_CONS_DROITS where NUM_CONS_DR = ? "
                                                 "and ID_DR = 'SUIV_900001' and VOIR_DR = 1"),
                                  {user});
    ASSERT_EQ(allowed, 1) << "the demonstration user sees the first type";
    EXPECT_EQ(names, QStringList{QStringLiteral("SV_900001")});
    QAbstractButton* button = page->followUpButtons().value(0);
    ASSERT_NE(button, nullptr);
    // The type's number travels in the "tag" property as well as in the object name.
    EXPECT_EQ(button->property("tag").toInt(), 900001);
    button->click();
    // The hook joins caption and number with a slash, so one comparison checks both arguments of
    // the call.
    EXPECT_EQ(opened, QStringList{QStringLiteral("Installation/0")});

    // The "&" of a label is not part of the list's caption.
    env.execute(QStringLiteral("update GEN_CONS_GRP_DROITS set VOIR_GROUP_DR = 1 where ID_GROUP_DR = 'SUIV_900003'"));
    opened.clear();
    // A new page is needed because the buttons are chosen at loading; the first one would not gain
    // the type just allowed.
    auto again = ownPage([&opened](TFStart& page) {
        page.openDossiers = [&opened](const QString& caption, int number) { opened << caption; };
    });
    QAbstractButton* diagnostic = again->findChild<QAbstractButton*>(QStringLiteral("SV_900003"));
    ASSERT_NE(diagnostic, nullptr);
    diagnostic->click();
    EXPECT_EQ(opened, QStringList{QStringLiteral("Diagnostic")});
}

TEST_F(StartWindowTest, MenuPagesFromTheFolders)
{
    // An empty dashboards folder and an empty analysis menu: no tab, no button.
    QDir(folder.path()).mkpath(QStringLiteral("Tableaux de bord"));
    // The temporary folder holds nothing but an empty dashboards folder, and the hook adds nothing
    // to the analysis menu, so both pages have to cope with no entry.
    auto empty = ownPage([](TFStart& page) { page.buildAnalyses = [](QMenu*) {}; });
    EXPECT_EQ(empty->tabEtats->count(), 0);
    EXPECT_TRUE(empty->menuButtons(TFStart::PageEtats).isEmpty());
    EXPECT_EQ(empty->tabAnalyses->count(), 0);
    EXPECT_TRUE(empty->menuButtons(TFStart::PageAnalyses).isEmpty());

    // A folder of four reports and a sub-folder of two.
    const QString top = folder.path() + QStringLiteral("/Tableaux de bord/Activité");
    QDir().mkpath(top + QStringLiteral("/Détail"));
    for (const QString& name :
         {QStringLiteral("/A.fr3"), QStringLiteral("/B.fr3"), QStringLiteral("/C.fr3"), QStringLiteral("/D.fr3"),
          QStringLiteral("/Détail/E.fr3"), QStringLiteral("/Détail/F.fr3")}) {
        // Opening for writing creates the file, and the end of the loop's body closes it. Empty
        // files are enough, since the page is built from the folder's names.
        QFile file(top + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QDir().mkpath(folder.path() + QStringLiteral("/Tableaux de bord/Ventes"));
    QFile other(folder.path() + QStringLiteral("/Tableaux de bord/Ventes/G.fr3"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    auto page = ownPage([](TFStart& page) { page.buildAnalyses = [](QMenu*) {}; });
    // Each folder directly under the dashboards one becomes a tab; the sub-folder inside the first
    // does not.
    ASSERT_EQ(page->tabEtats->count(), 2);
    EXPECT_EQ(page->tabEtats->tabText(0), QStringLiteral("Activité"));
    QList<QAbstractButton*> buttons = page->menuButtons(TFStart::PageEtats);
    // Four reports of the folder and two of its sub-folder; the label line is not among the
    // buttons.
    ASSERT_EQ(buttons.size(), 6);
    constexpr int W = TFStart::ButtonWidth, H = TFStart::ButtonHeight, G = TFStart::Gap;
    QStringList captions;
    QList<QPoint> positions;
    for (QAbstractButton* button : buttons) {
        captions << button->accessibleName();
        positions << button->pos();
        EXPECT_EQ(button->size(), QSize(W, H));
    }
    // The sub-folder comes first (folders before files), its label line then
    // its two reports indented, then the four reports in rows of three.
    const int y0 = G + TFStart::LabelHeight + G;
    EXPECT_EQ(positions.value(0), QPoint(G + TFStart::Indent, y0));
    EXPECT_EQ(positions.value(1), QPoint(G + TFStart::Indent + W + G, y0));
    const int y1 = y0 + H + G;
    // Buttons 2 to 5 are A to D. A, B and C fill the first row at columns 0, 1 and 2, so button 4
    // stands two steps of W + G to the right, and D starts the next row.
    EXPECT_EQ(positions.value(2), QPoint(G, y1));
    EXPECT_EQ(positions.value(4), QPoint(G + 2 * (W + G), y1));
    EXPECT_EQ(positions.value(5), QPoint(G, y1 + H + G));

    // The other tab lays out its own entries, the first page's controls freed.
    page->tabEtats->setCurrentIndex(1);
    // The list is asked for again, because the change of tab freed the buttons that the previous
    // list points to.
    buttons = page->menuButtons(TFStart::PageEtats);
    ASSERT_EQ(buttons.size(), 1);
    // This folder has no sub-folder, so there is no label line and the first button stands right
    // at the margins.
    EXPECT_EQ(buttons.first()->pos(), QPoint(G, G));
}

TEST_F(StartWindowTest, TheHelpPageOffersTheDemonstrationGuide)
{
    auto page = ownPage([](TFStart& page) {
        // Takes the place of the temporary folder that ownPage() has just set.
        page.resourcesFolder = QStringLiteral(TAMRO_DEMO_RESOURCES);
        page.buildAnalyses = [](QMenu*) {};
    });
    page->SelectPage(TFStart::PageAide);
    const QList<QAbstractButton*> buttons = page->menuButtons(TFStart::PageAide);
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_TRUE(buttons.first()->accessibleName().startsWith(QStringLiteral("Guide de la démonstration")))
        << buttons.first()->accessibleName().toStdString();
    // Under its folder's label line, indented.
    EXPECT_EQ(buttons.first()->pos(),
              QPoint(TFStart::Gap + TFStart::Indent, TFStart::Gap + TFStart::LabelHeight + TFStart::Gap));
    // This page belongs to no MDI window, so it gets its size here and is shown as a window of its
    // own for the picture.
    page->resize(1000, 700);
    page->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->grab().save(artefact(QStringLiteral("home-help-demo.png"))));
}

} // namespace
