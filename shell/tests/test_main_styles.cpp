// The application's styles chosen from the style menu: the number stored as
// the user's option, the caption of the style button, the look of the
// ribbon and of every window, the flat look of "Classique" on windows and
// frames made after it, and the pictures of the main window in four looks
// (written beside the test program for a reviewer to compare).

#include "shell_test_support.h"

#include "core/framework/UFormFactory.h"
#include "core/framework/UMainMDI.h"
#include "core/framework/URuoFrame.h"
#include "shell/UMainActions.h"
#include "shell/UMainRUO.h"
#include "shell/UMainRibbon.h"
#include "shell/UMainStyles.h"
#include "shell/USplash.h"

#include "platform/ui/app_style.h"
#include "platform/ui/component_list.h"
#include "platform/ui/form_styler.h"
#include "platform/ui/menu_images.h"
#include "platform/ui/ribbon.h"
#include "platform/ui/style_looks.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {

using shelltest::ShellEnvironment;

// A module window with the parts the stylers dress: a panel, a panel that
// keeps its own colours (Tag 1) and a tool bar, and a frame with a panel.
class StyledWindow : public TFMainMDI {
public:
    // The parts are made here because the tests call FormCreate() afterwards, which must find them
    // in place. The two panels lie side by side, 0 to 60 and 70 to 130, so neither covers the
    // centre of the other when its colour is sampled.
    StyledWindow()
    {
        panel = own(new QWidget(panForm));
        panel->setObjectName(QStringLiteral("panData"));
        panel->setGeometry(0, 0, 60, 40);
        ownColours = own(new QWidget(panForm));
        ownColours->setObjectName(QStringLiteral("panOwn"));
        ownColours->setGeometry(70, 0, 60, 40);
        // The tag is set before any styling. With it the red must survive each change of style,
        // while panData beside it is repainted.
        ui::ComponentList::setTag(ownColours, 1);
        QPalette red = ownColours->palette();
        red.setColor(QPalette::Window, Qt::red);
        ownColours->setPalette(red);
        // A plain child widget does not paint its palette's window colour unless it fills its
        // background; without this the red would never reach the sampled pixel.
        ownColours->setAutoFillBackground(true);
        bar = own(new QToolBar(panForm));
        bar->setObjectName(QStringLiteral("ToolBarForm"));
        resize(300, 200);
    }

    QWidget* panel;
    QWidget* ownColours;
    QToolBar* bar;
};

class StyledFrame : public TRUOFrame {
public:
    // A frame is dressed by ApplyAppStyle(), which the test calls once this constructor has made
    // the panel.
    StyledFrame()
    {
        panel = own(new QWidget(this));
        panel->setObjectName(QStringLiteral("panFrame"));
        panel->setGeometry(0, 0, 50, 30);
        resize(100, 60);
    }
    QWidget* panel;
};

// Reads the colour really painted, not the one in the palette. grab() renders the widget even when
// it was never shown, and the centre keeps clear of borders: for a 60 by 40 panel the pixel is
// (30, 20).
QColor pixelOf(QWidget* widget)
{
    return widget->grab().toImage().pixelColor(widget->width() / 2, widget->height() / 2);
}

// Gives each test an environment and a main window built on it. env is declared before window, so
// it is made first and outlives the window.
class MainStylesTest : public ::testing::Test {
protected:
    MainStylesTest()
    {
        env.functions->setConsOptUser(2);
        window = std::make_unique<TFMainRUO>();
    }
    ~MainStylesTest() override
    {
        // The look is the application's: the next test starts from none.
        window.reset();
        QApplication::setPalette(QPalette());
    }

    // Reads the option back through the data module rather than from the window, so a test sees
    // what was saved and not just what is displayed.
    QString stored() { return env.data->GetOptionSTR(QStringLiteral("OPT_STYLE_CONS")); }
    QString caption() { return window->ribbonParts().button(QStringLiteral("btStyle"))->text(); }
    QString look() { return env.data->AppStyle->scheme().name(); }

    ShellEnvironment env;
    std::unique_ptr<TFMainRUO> window;
};

TEST_F(MainStylesTest, ChosenStyleIsStoredAndNamedOnTheButton)
{
    // Styles 2 and 1 share the Windows XP look and differ by the custom mode, which 2 alone turns
    // on. Their order matters: going from 3 to 2 to 1 shows the mode switched on and then off
    // again.
    struct Case {
        int number;
        const char* caption;
        ui::Look look;
    } cases[] = {
        {3, "2003 Bleu", ui::Look::Office2003Blue},   {2, "Classique", ui::Look::WindowsXP},
        {1, "Classique XP", ui::Look::WindowsXP},     {12, "GO-Global && Terminal Server", ui::Look::Terminal},
        {13, "2010 Noir", ui::Look::Office2010Black}, {14, "2010 Bleu", ui::Look::Office2010Blue},
        {7, "2007 Luna", ui::Look::Office2007Luna},
    };
    for (const Case& c : cases) {
        // With true the number is also saved as the user's option, so after 12 the stored text is
        // "12".
        window->SetRUOStyle(c.number, true);
        EXPECT_EQ(stored(), QString::number(c.number));
        EXPECT_EQ(caption(), QString::fromUtf8(c.caption));
        EXPECT_EQ(look(), ui::StyleLooks::scheme(c.look).name()) << c.number;
        EXPECT_EQ(env.data->AppStyle->customMode(), c.number == 2) << c.number;
        EXPECT_EQ(window->styles().currentStyle(), c.number);
        // An override cursor put up during the change must have been taken down again, otherwise
        // it would stay over the whole application.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    // The ribbon is painted with the look.
    window->SetRUOStyle(3, false);
    // The colour comes from the ribbon's own scheme, so this fails if the application's look
    // changes without reaching the ribbon.
    EXPECT_EQ(window->MainPager->styleScheme().colours(ui::ControlKind::RibbonPage).background,
              ui::StyleLooks::scheme(ui::Look::Office2003Blue).colours(ui::ControlKind::RibbonPage).background);
}

TEST_F(MainStylesTest, MetroIsStoredButChangesNothing)
{
    // Style 3 gives a known state to compare with. After 16 the two records differ on purpose: the
    // option says 16, while currentStyle(), the caption and the look remain those of 3.
    window->SetRUOStyle(3, true);
    window->SetRUOStyle(16, true);
    EXPECT_EQ(stored(), QStringLiteral("16"));
    EXPECT_EQ(caption(), QStringLiteral("2003 Bleu"));
    EXPECT_EQ(look(), ui::StyleLooks::scheme(ui::Look::Office2003Blue).name());
    EXPECT_EQ(window->styles().currentStyle(), 3);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainStylesTest, UnknownNumberKeepsTheLookAndEmptiesTheCaption)
{
    window->SetRUOStyle(14, false);
    // The 0 is written straight into the options and then applied without saving. The look stays
    // that of 14, but the caption is emptied, whereas 16 leaves the caption alone.
    env.data->SetOptionSTR(QStringLiteral("OPT_STYLE_CONS"), QStringLiteral("0"));
    window->SetRUOStyle(stored().toInt(), false);
    EXPECT_EQ(caption(), QString());
    EXPECT_EQ(look(), ui::StyleLooks::scheme(ui::Look::Office2010Blue).name());
    EXPECT_EQ(stored(), QStringLiteral("0"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainStylesTest, StyleMenuInItsOrderEachActionChoosingItsStyle)
{
    QStringList items;
    // Each entry is written as name=caption=number, which ties the visible text to the style its
    // action chooses. The menu does not follow the numbers: 12 comes second, and 10 and 11 come
    // after 15.
    for (QAction* action : window->ribbonParts().menu(QStringLiteral("popStyle"))->actions())
        items << (action->isSeparator() ? QStringLiteral("-")
                                        : action->objectName() + u'=' + action->text() + u'='
                          + QString::number(TMainStyles::numberOfAction(action->objectName())));
    EXPECT_EQ(items.join(u' '),
              QStringLiteral("acStyleClassic=Classique RUO=2 acStyleGG=GO-Global && Terminal Server=12 - "
                             "acStyleOfficeblue=2003 Bleu=3 acStyleOfficeOlive=2003 Olive=4 "
                             "acStyleOfficeSilver=2003 Silver=5 acStyleOfficeClassic=2003 Classic=6 - "
                             "acStyleOfficeLuna=2007 Luna=7 acStyleOfficeObsidian=2007 Obsidian=8 "
                             "acStyleOffice07Silver=2007 Silver=9 - acStyle2010Black=2010 Noir=13 "
                             "acStyle2010Blue=2010 Bleu=14 acStyle2010Silver=2010 Silver=15 - "
                             "acStyleVista=Vista=10 acStyleSeven=Seven=11 acStyleMetro=Metro Windows 8=16"));
    QAction* xp = window->MainManager->action(QStringLiteral("acStyleXP"));
    ASSERT_NE(xp, nullptr);
    // The XP action exists in the manager but is attached to no menu or button, which is why 1 is
    // missing from the list above. Triggering it still applies and stores style 1.
    EXPECT_TRUE(xp->associatedObjects().isEmpty());
    for (QAction* action : window->ribbonParts().menu(QStringLiteral("popStyle"))->actions()) {
        if (!action->isSeparator()) {
            EXPECT_EQ(action->property("category").toString(), QStringLiteral("Style"))
                << action->objectName().toStdString();
        }
    }
    // trigger() takes the same path as a click in the menu, and the stored "4" shows that this
    // path saves the choice.
    window->MainManager->action(QStringLiteral("acStyleOfficeOlive"))->trigger();
    EXPECT_EQ(stored(), QStringLiteral("4"));
    EXPECT_EQ(caption(), QStringLiteral("2003 Olive"));
    xp->trigger();
    EXPECT_EQ(stored(), QStringLiteral("1"));
    EXPECT_EQ(caption(), QStringLiteral("Classique XP"));
}

TEST_F(MainStylesTest, ClassicPaintsWindowsAndFramesMadeAfterItFlat)
{
    // The style comes before the window and the frame are made: neither is told of it, so both
    // must pick up the custom mode when they are dressed.
    window->SetRUOStyle(2, true);
    StyledWindow form;
    form.FormCreate();
    StyledFrame frame;
    frame.ApplyAppStyle();
    const QColor flat(0xF3, 0xF5, 0xF9);
    EXPECT_EQ(pixelOf(form.panel), flat);
    EXPECT_EQ(pixelOf(frame.panel), flat);
    EXPECT_EQ(pixelOf(form.ownColours), QColor(Qt::red));
    EXPECT_TRUE(form.StylerRUOForm->isCustom());
    EXPECT_EQ(form.StylerBar->colours(ui::ControlKind::ToolBarButton).stateBorder, QColor(0x3F, 0x5D, 0x38));
    EXPECT_EQ(form.StylerTabSet->colours(ui::ControlKind::TabSet).background, QColor(0xD0, 0xD4, 0xDD));
    // The main window takes the flat panels' border colour.
    EXPECT_EQ(window->palette().color(QPalette::Window),
              window->styles().FormStyle()->part(ui::Styler::Part::Panel)->colours(ui::ControlKind::Panel).border);
}

TEST_F(MainStylesTest, SwitchingStyleRepaintsOpenWindows)
{
    // The window is opened under style 2, and nothing is called on it after that: SetRUOStyle()
    // itself has to reach it. Going 2, 14, 2 shows that the flat colours come off completely and
    // can be put back.
    window->SetRUOStyle(2, false);
    StyledWindow form;
    form.FormCreate();
    window->SetRUOStyle(14, false);
    EXPECT_FALSE(form.StylerRUOForm->isCustom());
    EXPECT_EQ(pixelOf(form.panel),
              ui::StyleLooks::scheme(ui::Look::Office2010Blue).colours(ui::ControlKind::Panel).background);
    EXPECT_EQ(pixelOf(form.ownColours), QColor(Qt::red));
    window->SetRUOStyle(2, false);
    EXPECT_EQ(pixelOf(form.panel), QColor(0xF3, 0xF5, 0xF9));
}

TEST_F(MainStylesTest, WindowsKeepTheirOwnLookUntilAStyleIsSet)
{
    StyledWindow form;
    form.FormCreate();
    // The main window exists but no style was set, so dressing the form must not make its panel
    // fill its background.
    EXPECT_FALSE(form.panel->autoFillBackground());
}

// The start-up shows the default look before the login and the user's own after it.
TEST(MainStylesStartup, LoginAppliesTheStoredStyleAndNoneGivesLuna)
{
    struct Case {
        const char* stored;
        const char* caption;
        ui::Look look;
    } cases[] = {{"14", "2010 Bleu", ui::Look::Office2010Blue}, {"", "2007 Luna", ui::Look::Office2007Luna}};
    for (const Case& c : cases) {
        ShellEnvironment env;
        // There is no where clause, so every row gets the value, whichever user logs in. "14" is
        // written as the number 14 and the empty string as SQL null, which stands for a user who
        // never chose a style.
        env.execute(QStringLiteral("update GEN_CONSEILLER set OPT_STYLE_CONS = ?"),
                    {c.stored[0] ? QVariant(QString::fromLatin1(c.stored).toInt()) : QVariant()});
        std::unique_ptr<TFSplash> splash;
        std::unique_ptr<TFMainRUO> window;
        shelltest::prepareMainWindow(env, splash, window, [](int) {});
        QStringList looks;
        // Connected after the preparation and before FormShow(), so the list holds the looks
        // applied by the start-up itself. The lambda keeps references to env and looks; the window
        // is released at the end of the turn while both still exist.
        QObject::connect(env.data->AppStyle, &ui::AppStyle::changed,
                         [&env, &looks] { looks << env.data->AppStyle->scheme().name(); });
        ASSERT_TRUE(window->FormShow()) << env.recorder.lastText().toStdString();
        EXPECT_EQ(window->ribbonParts().button(QStringLiteral("btStyle"))->text(), QString::fromUtf8(c.caption));
        // first() and last() need at least one entry. For "14" the list runs from Luna to 2010
        // Blue; for null both ends are Luna, so one entry is enough.
        ASSERT_FALSE(looks.isEmpty());
        EXPECT_EQ(looks.first(), ui::StyleLooks::scheme(ui::Look::Office2007Luna).name());
        EXPECT_EQ(looks.last(), ui::StyleLooks::scheme(c.look).name()) << c.stored;
        // Applied without being saved.
        EXPECT_EQ(env.value(QStringLiteral("select OPT_STYLE_CONS from GEN_CONSEILLER where NUM_CONS = ?"),
                            {Session::current().userNumber})
                      .toString(),
                  QString::fromLatin1(c.stored));
        window->setTerminator([](int) {});
        window.reset();
        splash.reset();
        QApplication::setPalette(QPalette());
    }
}

// The main window with a list window open, in four looks.
TEST_F(MainStylesTest, PicturesOfTheMainWindowInFourLooks)
{
    ui::MenuImages::instance().useFallbackTheme(ui::MenuImages::FallbackTheme);
    Session::current().userNumber = 1;
    // Showing the window begins the start-up, which may end by calling the terminator; an empty
    // one keeps the test's event loop running.
    window->setTerminator([](int) {});
    window->resize(1280, 760);
    window->HideMenus();
    window->show();
    QCoreApplication::processEvents();
    // Opened once before the loop, so each picture shows a list window that was already open when
    // the look changed.
    ASSERT_NE(env.data->CreateLstData(QStringLiteral("TFAM012D"), QStringLiteral("FAM012D"),
                                      QStringLiteral("AM012-D:Journal des connexions"), 15, true, true, false),
              nullptr);
    struct Shot {
        int number;
        const char* file;
    } shots[] = {{7, "luna"}, {2, "classique"}, {14, "2010-bleu"}, {13, "2010-noir"}};
    for (const Shot& shot : shots) {
        window->SetRUOStyle(shot.number, false);
        // Lets pending layout and paint events run before the grab. The test checks that the file
        // is written, not what it shows.
        QCoreApplication::processEvents();
        const QString file = QDir(QCoreApplication::applicationDirPath())
                                 .filePath(QStringLiteral("main-window-style-%1.png").arg(QLatin1String(shot.file)));
        EXPECT_TRUE(window->grab().save(file)) << file.toStdString();
    }
    // Closes the list window while the main window and the environment it uses are still there.
    TFormFactory::instance().CloseAllMDIForm();
}

} // namespace
