// The plug-in host with real plug-in libraries (built beside this program
// from tests/plugins): the menus they fill, the faulty libraries and names,
// the frame window, the messages, the extended kind, the list of loaded
// plug-ins and a process that loads and unloads them.

#include "shell/UPluginHost.h"

#include "core/framework/RuoPluginEx.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormFactory.h"
#include "shell/UAM004A.h"
#include "shell/UMainRUO.h"
#include "shell/UMainRibbon.h"
#include "shell/USplash.h"
#include "shell/tests/shell_test_support.h"

#include "platform/ui/message_service.h"
#include "platform/ui/ribbon_group.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The folder of the built libraries is set by the build through a macro. Tests copy from it into a
// Plugins folder of their own, so each one decides which libraries the host finds.
const QString kPluginFolder = QStringLiteral(TAMRO_TEST_PLUGIN_FOLDER);

// Here the host is filled directly, with a context made by hand, and not through the login. The
// usual order is install(), then load(), then menus, actions and messages. The helpers trigger()
// and plugin() read the list of plug-ins without testing that there is one, so they need a load()
// that found the folder.
class PluginHostTest : public ::testing::Test {
protected:
    // Shown, the window begins the start-up, which stops without a launcher's
    // arguments; it must not end the test program's event loops.
    PluginHostTest()
    {
        window.setTerminator([](int) {});
        // As the start-up does before the plug-ins load: the frame window is known by name.
        TFMainRUO::RegisterFiches();
    }

    // Puts the built library of a kind into Plugins/ under the given name.
    void install(const QString& kind, const QString& name = {})
    {
        QDir().mkpath(plugins());
        const QString source = kPluginFolder + QStringLiteral("/PRUOPLUG") + kind + QStringLiteral(".so");
        // QFile::copy does not overwrite, so installing the same name twice in one test fails.
        // Under another name the library keeps its content, which is how the tests part a file's
        // name from the class inside it.
        ASSERT_TRUE(QFile::copy(source, plugins() + (name.isEmpty() ? QFileInfo(source).fileName() : name)))
            << source.toStdString();
    }
    QString plugins() const { return resources.path() + QStringLiteral("/Plugins/"); }

    void load()
    {
        // These values come back in the checks on a loaded plug-in: user 12, and look 8, which
        // turns into stObsidian2007. The folder is given with its closing slash.
        TPluginHost::Context context;
        context.resourcesFolder = resources.path() + u'/';
        context.userNumber = 12;
        context.look = 8;
        // Set before the loading, as the lines are reported while it goes on.
        host().setProgressLine([this](const QString& line) { lines << line; });
        host().LoadPlugins(context);
    }
    TPluginHost& host() { return window.pluginHost(); }

    // Writes a menu as one line of object names with a dash for a separator, so that a comparison
    // covers items, order and separators together.
    QString menu(const char* name)
    {
        QStringList items;
        for (QAction* action : window.ribbonParts().menu(QLatin1String(name))->actions())
            items << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
        return items.join(u' ');
    }
    bool groupShown(const char* name) { return window.ribbonParts().group(QLatin1String(name))->isGroupVisible(); }
    // Runs the first action of that name among the loaded plug-ins and stops there; the failure is
    // reached when no plug-in has it. The names carry the plug-in's class, as in
    // TRUOPLUGUserA_Show.
    void trigger(const QString& actionName)
    {
        for (TRuoPlugin* plugin : *host().ListPlug())
            for (QAction* action : plugin->pl_GetActionList())
                if (action->objectName() == actionName)
                    return action->trigger();
        FAIL() << "no action " << actionName.toStdString();
    }
    // The description ends in the class name, as in "Module TRUOPLUGAdmin", so the end is compared
    // and not the whole text.
    TRuoPlugin* plugin(const QString& className)
    {
        for (TRuoPlugin* plugin : *host().ListPlug())
            if (plugin->Description().endsWith(className))
                return plugin;
        return nullptr;
    }
    // Taken from the factory's list of open forms, so a window counts until it has really left
    // that list.
    QList<TFAM004A*> frameWindows()
    {
        QList<TFAM004A*> windows;
        for (TFMainMDI* form : TFormFactory::instance().MDIChildren())
            if (auto* window = qobject_cast<TFAM004A*>(form))
                windows << window;
        return windows;
    }

    // Declared before the window and so destroyed after it: the copied library files stay in place
    // while the window may still have them loaded.
    QTemporaryDir resources;
    // Stands before the window so that it is there for the window's whole life, its destruction
    // included.
    ui::MessageRecorder recorder;
    TFMainRUO window;
    QStringList lines;
};

TEST(PluginHostNames, ClassNameAndStyleRules)
{
    // The first capital P becomes T and the first ".so" goes. PRUOPLUGcomPta.so therefore keeps
    // its second P, and a doubled ending loses one half.
    const QList<std::pair<QString, QString>> names = {
        {"PRUOPLUGAgenda.so", "TRUOPLUGAgenda"},
        {"pruoplug_x.so", "pruoplug_x"}, // no capital P: the name keeps its lower-case p
        {"PRUOPLUGCarte.so.so", "TRUOPLUGCarte.so"}, // only the first of each
        {"PRUOPLUGcomPta.so", "TRUOPLUGcomPta"},
    };
    for (const auto& [file, className] : names)
        EXPECT_EQ(TPluginHost::PluginClassName(file), className) << file.toStdString();
    // Looks from 0 to 10, with both ends and the gap at 6: a look without a counterpart gives no
    // style at all, not a default one.
    const QList<std::pair<int, std::optional<TRuoPlugStyle>>> styles = {
        {0, std::nullopt}, {1, std::nullopt}, {2, std::nullopt},   {3, stBlue},       {4, stOlive},       {5, stSilver},
        {6, std::nullopt}, {7, stLuna2007},   {8, stObsidian2007}, {9, stSilver2007}, {10, std::nullopt},
    };
    for (const auto& [look, style] : styles)
        EXPECT_EQ(TPluginHost::PluginStyleFor(look), style) << look;
}

// The libraries are installed in another order than the one they load in, so the results show that
// names decide. Each loaded plug-in closes its turn with a separator in every group visible at
// that moment, whether or not it added items there.
TEST_F(PluginHostTest, EachPluginsItemsAreFollowedByASeparatorInEachVisibleGroup)
{
    install(QStringLiteral("UserA"));
    install(QStringLiteral("UserB"));
    install(QStringLiteral("Admin"));
    install(QStringLiteral("Special"));
    load();
    EXPECT_TRUE(recorder.shown.isEmpty()) << recorder.lastText().toStdString();
    EXPECT_EQ(host().NbPack(), 4);
    // In name order: Admin, Special, UserA, UserB.
    EXPECT_EQ(menu("popPluginUSER"),
              "TRUOPLUGUserA_Show TRUOPLUGUserA_Close TRUOPLUGUserA_Message - "
              "TRUOPLUGUserB_Show TRUOPLUGUserB_Close TRUOPLUGUserB_Message -");
    // One separator belongs to the menu itself, after acPluginList. The other four come from the
    // four plug-ins, as the group shows from the first one on.
    EXPECT_EQ(menu("popPluginADMIN"),
              "acPluginList - TRUOPLUGAdmin_Show TRUOPLUGAdmin_Close TRUOPLUGAdmin_Message - - - -");
    EXPECT_TRUE(groupShown("tbDeciPlugin"));
    EXPECT_TRUE(groupShown("tbAdminPlugin"));
    EXPECT_EQ(lines,
              QStringList({"Chargement des plugins....", "Chargement du plugin Module TRUOPLUGAdmin",
                           "Chargement du plugin Module TRUOPLUGSpecial", "Chargement du plugin Module TRUOPLUGUserA",
                           "Chargement du plugin Module TRUOPLUGUserB"}));
    TRuoPlugin* admin = plugin(QStringLiteral("TRUOPLUGAdmin"));
    ASSERT_TRUE(admin);
    EXPECT_EQ(admin->AppliPath(), resources.path() + u'/');
    EXPECT_EQ(admin->NumConseiller(), 12);
    EXPECT_EQ(admin->PluginStyle(), stObsidian2007);
}

// The plug-in is in the list and makes the administration group visible, but gives no action. What
// it leaves in that menu is the second separator.
TEST_F(PluginHostTest, ASpecialUserPluginAddsNoItemButTheAdministrationGroupShows)
{
    install(QStringLiteral("Special"));
    load();
    EXPECT_EQ(host().ListPlug()->size(), 1);
    EXPECT_EQ(menu("popPluginUSER"), "");
    EXPECT_EQ(menu("popPluginADMIN"), "acPluginList - -");
    EXPECT_FALSE(groupShown("tbDeciPlugin"));
    EXPECT_TRUE(groupShown("tbAdminPlugin"));
}

TEST_F(PluginHostTest, FaultyLibrariesAndNamesAreToldAndTheOthersStillLoad)
{
    install(QStringLiteral("Alien"));
    QDir().mkpath(plugins());
    // A text file with a plug-in's name: it passes the choice by name and then cannot be loaded as
    // a library.
    QFile broken(plugins() + QStringLiteral("PRUOPLUGBroken.so"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a library");
    broken.close();
    install(QStringLiteral("Fails"));
    install(QStringLiteral("UserA"));
    // The library is a sound one, but by the naming rule the class looked for is "pruoplug_x",
    // which it does not register.
    install(QStringLiteral("Special"), QStringLiteral("pruoplug_x.so"));
    // A working library whose name does not begin like a plug-in's. It must leave neither a
    // message nor a progress line.
    install(QStringLiteral("UserB"), QStringLiteral("Other.so"));
    load();
    QStringList messages;
    for (const auto& shown : recorder.shown) {
        EXPECT_EQ(shown.kind, ui::MessageKind::Error);
        messages << shown.text;
    }
    // Four files fail and three messages come, so one failure is told by its progress line alone.
    // The loading goes on after each of them.
    EXPECT_EQ(messages,
              QStringList({TPluginHost::NotCompatibleText,
                           TPluginHost::initialisationFailureText(plugins() + "PRUOPLUGFails.so"),
                           TPluginHost::ClassNotFoundText}));
    EXPECT_EQ(TPluginHost::initialisationFailureText("/p/PRUOPLUGFails.so"),
              QStringLiteral("Echec d'initialisation du plugin \"/p/PRUOPLUGFails.so\"\r\n\r\n"
                             "Le Plugin n'est pas compatible avec cette version de Tamro"));
    EXPECT_EQ(
        lines,
        QStringList({"Chargement des plugins....", "Erreur de chargement du plugin PRUOPLUGAlien.so",
                     "Erreur de chargement du plugin PRUOPLUGBroken.so",
                     "Erreur de chargement du plugin PRUOPLUGFails.so", "Chargement du plugin Module TRUOPLUGUserA",
                     "Erreur de chargement du plugin pruoplug_x.so"}));
    // Every library that loaded stays until shut-down; Other.so was never opened.
    EXPECT_EQ(host().NbPack(), 4);
    EXPECT_EQ(menu("popPluginUSER"), "TRUOPLUGUserA_Show TRUOPLUGUserA_Close TRUOPLUGUserA_Message -");
}

// The first Show creates the window and leaves AlreadyOpen false. The second finds the same
// window, sets the flag and brings it to the front, and the plug-in's Close removes it.
TEST_F(PluginHostTest, AFrameShownTwiceHasOneWindowThatItsPluginCloses)
{
    install(QStringLiteral("UserA"));
    load();
    trigger(QStringLiteral("TRUOPLUGUserA_Show"));
    ASSERT_EQ(frameWindows().size(), 1);
    TFAM004A* frameWindow = frameWindows().first();
    EXPECT_EQ(frameWindow->objectName(), QStringLiteral("FFrameTRUOPLUGUserA"));
    EXPECT_EQ(frameWindow->windowTitle(), QStringLiteral("Cadre TRUOPLUGUserA "));
    EXPECT_FALSE(frameWindow->AlreadyOpen);
    EXPECT_TRUE(frameWindow->PanBottom->isHidden());
    QWidget* frame = frameWindow->panForm->findChild<QWidget*>(QStringLiteral("FrameTRUOPLUGUserA"));
    ASSERT_TRUE(frame);
    window.resize(800, 500);
    window.show();
    // Layouts settle when the window is shown and its events have run; before that the frame's
    // geometry would say nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->geometry(), frameWindow->panForm->rect());
    EXPECT_TRUE(window.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath("plugin-frame-window.png")));

    trigger(QStringLiteral("TRUOPLUGUserA_Show"));
    ASSERT_EQ(frameWindows().size(), 1);
    EXPECT_TRUE(frameWindow->AlreadyOpen);
    EXPECT_EQ(window.MDIArea->activeSubWindow(), frameWindow->subWindow());

    trigger(QStringLiteral("TRUOPLUGUserA_Close"));
    // The closed window is deleted later by an event, and no event loop runs in the test, so the
    // event is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frameWindows().isEmpty());
}

TEST_F(PluginHostTest, ScriptMessagesRunAndOtherMessagesAreIgnored)
{
    install(QStringLiteral("UserA"));
    load();
    TRuoPlugin* userA = plugin(QStringLiteral("TRUOPLUGUserA"));
    ASSERT_TRUE(userA);
    // The test plug-in takes the message's ident and text from these two properties, so the test
    // decides what its Message action sends to the host.
    userA->setProperty("messageIdent", QStringLiteral("Journal"));
    userA->setProperty("messageText", QStringLiteral("begin ShowMessage('ignoré'); end."));
    trigger(QStringLiteral("TRUOPLUGUserA_Message"));
    EXPECT_TRUE(recorder.shown.isEmpty());

    // The text is unchanged: the same script that had no effect as "Journal" now runs, so the
    // ident alone decides.
    userA->setProperty("messageIdent", QStringLiteral("Script"));
    trigger(QStringLiteral("TRUOPLUGUserA_Message"));
    ASSERT_EQ(recorder.shown.size(), 1);
    EXPECT_EQ(recorder.lastText(), QStringLiteral("ignoré"));

    // The closing parenthesis is missing. The script error must reach the user as a plain message;
    // its wording is left open, it just may not be empty or the earlier text.
    userA->setProperty("messageText", QStringLiteral("begin ShowMessage('x' end."));
    trigger(QStringLiteral("TRUOPLUGUserA_Message"));
    ASSERT_EQ(recorder.shown.size(), 2);
    EXPECT_EQ(recorder.shown.last().kind, ui::MessageKind::Plain);
    EXPECT_FALSE(recorder.lastText().isEmpty());
    EXPECT_NE(recorder.lastText(), QStringLiteral("ignoré"));
}

TEST_F(PluginHostTest, AnExtendedPluginHearsOfTheFormsCreatedAfterItLoaded)
{
    // Created before the plug-ins load, so it must not appear in what UserB has seen. The one
    // created after the loading must, by its class name.
    TFAM004A before;
    before.FormCreate();
    install(QStringLiteral("UserA"));
    install(QStringLiteral("UserB"));
    load();
    TFAM004A after;
    after.FormCreate();
    TRuoPlugin* userB = plugin(QStringLiteral("TRUOPLUGUserB"));
    ASSERT_TRUE(userB);
    EXPECT_EQ(userB->property("formsSeen").toStringList(), QStringList({"TFAM004A"}));
    // The frame window the plain plug-in opens is a form like any other.
    trigger(QStringLiteral("TRUOPLUGUserA_Show"));
    EXPECT_EQ(userB->property("formsSeen").toStringList(), QStringList({"TFAM004A", "TFAM004A"}));
}

// Admin is installed second and listed first, since the order is that of loading, by name. Each
// line gives the description and the version in parentheses.
TEST_F(PluginHostTest, TheListNamesEveryPluginInLoadOrder)
{
    install(QStringLiteral("UserA"));
    install(QStringLiteral("Admin"));
    load();
    window.acPluginListExecute();
    ASSERT_EQ(recorder.shown.size(), 1);
    EXPECT_EQ(recorder.shown.first().kind, ui::MessageKind::Information);
    EXPECT_EQ(recorder.lastText(),
              QStringLiteral("Liste des modules chargés : \r\n\r\n"
                             "- Module TRUOPLUGAdmin (2.1)\r\n"
                             "- Module TRUOPLUGUserA (2.0)\r\n"));
}

// Without a folder there is no list at all, which is not the same as an empty one. The command
// that shows the list then stays silent.
TEST_F(PluginHostTest, NoPluginsFolderLeavesBothGroupsHiddenAndTheListSilent)
{
    load();
    EXPECT_FALSE(host().ListPlug().has_value());
    EXPECT_FALSE(groupShown("tbDeciPlugin"));
    EXPECT_FALSE(groupShown("tbAdminPlugin"));
    window.acPluginListExecute();
    EXPECT_TRUE(recorder.shown.isEmpty());
    EXPECT_EQ(host().NbPack(), 0);
}

TEST_F(PluginHostTest, UnloadingTakesTheLibrariesClassesAndWindowsAway)
{
    install(QStringLiteral("UserA"));
    load();
    trigger(QStringLiteral("TRUOPLUGUserA_Show"));
    ASSERT_EQ(frameWindows().size(), 1);
    // No deferred deletion is run by hand after this, unlike in the test of the frame window: the
    // unloading has to finish off the windows itself, because their frames' code lies in the
    // library it takes away.
    window.UnLoadPlugins();
    EXPECT_TRUE(frameWindows().isEmpty());
    EXPECT_FALSE(host().ListPlug().has_value());
    EXPECT_EQ(host().NbPack(), 0);
    EXPECT_FALSE(TClassRegistry::instance().IsRegistered(QStringLiteral("TRUOPLUGUserA")));
    // The plug-in's actions go with it; the separator that followed them stays in the menu.
    EXPECT_EQ(menu("popPluginUSER"), "-");
    // Linux lists here the files mapped into the process. The name's absence shows that the
    // library was really unmapped, and not just forgotten by the host.
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    EXPECT_FALSE(maps.readAll().contains("PRUOPLUGUserA")) << "the library is still mapped";
}

// Run by the next test in a process of its own: loads, shows a frame, unloads.
TEST_F(PluginHostTest, ChildProcessLoadsAndUnloads)
{
    // In an ordinary run of the whole program this test skips. It does its work when the parent
    // test has set the variable.
    if (qEnvironmentVariableIsEmpty("TAMRO_PLUGIN_CHILD"))
        GTEST_SKIP() << "run by AProcessThatLoadsAndUnloadsPluginsEndsWithZero";
    install(QStringLiteral("UserA"));
    install(QStringLiteral("UserB"));
    load();
    trigger(QStringLiteral("TRUOPLUGUserA_Show"));
    trigger(QStringLiteral("TRUOPLUGUserB_Show"));
    // Unloading with two frame windows still open is the case under test; what goes wrong after
    // it, up to the end of the process, shows in the exit status.
    window.UnLoadPlugins();
}

// Starts this same program again with a filter for one test, because a crash at the end of a
// process can be seen just from outside it.
TEST(PluginHostProcess, AProcessThatLoadsAndUnloadsPluginsEndsWithZero)
{
    QProcess child;
    // The variable is added to the full environment, since the child needs the same library paths
    // and display settings as this process. A skipped test also ends with 0, so without the
    // variable the check would pass with nothing loaded.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TAMRO_PLUGIN_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=PluginHostTest.ChildProcessLoadsAndUnloads")});
    // False as well when the child could not start, so a wrong path does not pass for a good end.
    ASSERT_TRUE(child.waitForFinished(120000));
    // A crash gives another exit status than a normal end, and a failed check in the child gives
    // an exit code other than 0, so the two are told apart.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << child.readAllStandardError().toStdString();
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
}

} // namespace

namespace {

// The real start-up: the splash loads the plug-ins of the resources folder
// after the login, with the connection, the user and the look; closing the
// main window unloads them.
TEST(PluginHostStartup, TheLoginLoadsThePluginsAndTheClosingUnloadsThem)
{
    shelltest::ShellEnvironment env;
    std::unique_ptr<TFSplash> splash;
    std::unique_ptr<TFMainRUO> window;
    QList<int> endings;
    shelltest::prepareMainWindow(env, splash, window, [&endings](int code) { endings << code; });
    // The library must be in place before FormShow, as the login inside it loads the plug-ins.
    const QString plugins = Session::current().resourcesFolder + QStringLiteral("Plugins/");
    ASSERT_TRUE(QDir().mkpath(plugins));
    ASSERT_TRUE(QFile::copy(kPluginFolder + QStringLiteral("/PRUOPLUGUserA.so"), plugins + "PRUOPLUGUserA.so"));
    // Every user's look: 2003 Bleu.
    env.execute("update GEN_CONSEILLER set OPT_STYLE_CONS = '3'");
    ASSERT_TRUE(window->FormShow()) << env.recorder.lastText().toStdString();
    const auto& loaded = window->pluginHost().ListPlug();
    // The list is optional, so its presence is tested before its size.
    ASSERT_TRUE(loaded && loaded->size() == 1);
    TRuoPlugin* plugin = loaded->first();
    // The plug-in gets the application's own connection, the same object and not a second one.
    EXPECT_EQ(plugin->FBConnexion(), env.functions->DBBrelac);
    EXPECT_EQ(plugin->AppliPath(), Session::current().resourcesFolder);
    EXPECT_EQ(plugin->NumConseiller(), Session::current().userNumber);
    // The equality above would also hold if both numbers were 0, that is, before a login had
    // filled the session.
    EXPECT_NE(plugin->NumConseiller(), 0);
    EXPECT_EQ(plugin->PluginStyle(), stBlue);
    EXPECT_TRUE(window->ribbonParts().group(QStringLiteral("tbDeciPlugin"))->isGroupVisible());

    window->close();
    EXPECT_FALSE(window->pluginHost().ListPlug().has_value());
    EXPECT_EQ(endings, QList<int>{0});
    // The window's end callback refers to endings, which as the last declared would be destroyed
    // first. Releasing the window and the splash here keeps it valid for as long as they live.
    window.reset();
    splash.reset();
}

} // namespace
