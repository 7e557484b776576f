/*
 * Loads plug-in libraries, connects their plug-ins to the ribbon and windows, and takes everything
 * down again in a safe order for unloading. LoadPlugins calls LoadPlugin for each matching file;
 * that maps the library, lets it register its classes, creates the plug-in and sets it up from the
 * stored context. Handlers given to each plug-in lead back here to open or close frame windows and
 * to run scripts. UnLoadPlugins reverses this: frame windows, plug-ins, registered classes, then
 * libraries, because code must stay mapped while an object still needs it.
 */
#include "shell/UPluginHost.h"

#include "core/framework/RuoPluginEx.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormFactory.h"
#include "shell/UAM004A.h"
#include "shell/UExceptionHandler.h"
#include "shell/UMainRibbon.h"
#include "shell/URuoPluginPackage.h"
#include "shell/UScriptHost.h"

#include "platform/ui/message_service.h"
#include "platform/ui/ribbon_group.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QLibrary>
#include <QPluginLoader>

#include <algorithm>

namespace {

const char* const kFrameWindowClass = "TFAM004A";
constexpr int kFrameWindowImage = 5;

} // namespace

TPluginHost::TPluginHost(TMainRibbon& ribbon) : m_ribbon(ribbon) {}

TPluginHost::~TPluginHost()
{
    UnLoadPlugins();
}

// Derives the class name from the file name by turning the first capital P into T and cutting out
// ".so": "PRuoPlugStats.so" becomes "TRuoPlugStats". The library must register its plug-in under
// exactly that name, or LoadPlugin reports the class as not found.
QString TPluginHost::PluginClassName(const QString& fileName)
{
    QString name = fileName;
    const qsizetype p = name.indexOf(u'P');
    if (p >= 0)
        name[p] = u'T';
    const qsizetype extension = name.indexOf(QLatin1String(".so"));
    if (extension >= 0)
        name.remove(extension, 3);
    return name;
}

// Translates the main window's style numbers into the styles plug-ins know. Number 7 gives
// stLuna2007; 6 has no counterpart, so SetPluginStyle is not called and the plug-in keeps its own
// style.
std::optional<TRuoPlugStyle> TPluginHost::PluginStyleFor(int look)
{
    switch (look) {
    case 3: return stBlue;
    case 4: return stOlive;
    case 5: return stSilver;
    case 7: return stLuna2007;
    case 8: return stObsidian2007;
    case 9: return stSilver2007;
    default: return std::nullopt;
    }
}

QString TPluginHost::initialisationFailureText(const QString& chemin)
{
    return QStringLiteral("Echec d'initialisation du plugin \"") + chemin
        + QStringLiteral("\"\r\n\r\nLe Plugin n'est pas compatible avec cette version de Tamro");
}

void TPluginHost::progress(const QString& line)
{
    if (m_progressLine)
        m_progressLine(line);
}

void TPluginHost::LoadPlugins(const Context& context)
{
    // Kept as a member because setUpPlugin reads the connection, folder, user and look from it for
    // each plug-in.
    m_context = context;
    progress(LoadingText);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const QString folder = context.resourcesFolder + QStringLiteral("Plugins/");
    // The file system gives no order of its own: the libraries load by name.
    QStringList names = QDir(folder).entryList({QStringLiteral("*.so")}, QDir::Files, QDir::NoSort);
    std::sort(names.begin(), names.end());
    for (const QString& name : names) {
        // The prefix is compared without regard to case; other libraries in the folder are passed
        // over without a message.
        if (name.left(8).toUpper() != QLatin1String("PRUOPLUG"))
            continue;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // A library that fails only adds a progress line; the loop goes on with the next.
        if (!LoadPlugin(folder + name))
            progress(LoadErrorText + name);
    }
}

bool TPluginHost::loadPackage(const QString& chemin)
{
    auto loader = std::make_unique<QPluginLoader>(chemin);
    // Unloading means it: the toolkit's plug-in loader would otherwise keep the library mapped for good.
    loader->setLoadHints(loader->loadHints() & ~QLibrary::PreventUnloadHint);
    if (!loader->load())
        return false;
    TClassRegistry& registry = TClassRegistry::instance();
    // Comparing the names before and after finds what this library added. A name that was
    // registered earlier is not counted as its own, so it is not removed when the library goes.
    const QStringList before = registry.RegisteredNames();
    // A library without the package interface registers nothing here but is still kept and later
    // unloaded; LoadPlugin then finds no class for it.
    if (auto* package = qobject_cast<TRuoPluginPackage*>(loader->instance()))
        package->RegisterClasses(registry);
    Package loaded;
    // What the library put into the registry goes with it at shut-down.
    for (const QString& name : registry.RegisteredNames())
        if (!before.contains(name))
            loaded.registeredClasses << name;
    loaded.loader = std::move(loader);
    m_packages.push_back(std::move(loaded));
    // The list exists from the first mapped library on, even if no plug-in comes of it. Its
    // absence makes the plug-in list and ShowRuoForm do nothing.
    if (!m_plugins)
        m_plugins.emplace();
    return true;
}

bool TPluginHost::LoadPlugin(const QString& chemin)
{
    if (!loadPackage(chemin))
        return false;
    const QString className = PluginClassName(QFileInfo(chemin).fileName());
    TClassRegistry& registry = TClassRegistry::instance();
    if (!registry.IsRegistered(className)) {
        ui::messages().error(ClassNotFoundText);
        return false;
    }
    // A plug-in's own code may fail in any way: the user is told and the next library loads.
    try {
        // The registry knows constructors, not classes: the kind is told by the object made.
        std::unique_ptr<QObject> made(registry.Create(className, nullptr));
        auto* plugin = qobject_cast<TRuoPlugin*>(made.get());
        if (!plugin) {
            ui::messages().error(NotCompatibleText);
            return false;
        }
        // Ownership moves from the local pointer to m_ownedPlugins before set-up begins. If set-up
        // throws, the plug-in is therefore not destroyed here but in UnLoadPlugins, before its
        // library goes.
        made.release();
        m_ownedPlugins.emplace_back(plugin);
        m_plugins->append(plugin);
        setUpPlugin(plugin);
    } catch (...) {
        ui::messages().error(initialisationFailureText(chemin));
        return false;
    }
    return true;
}

void TPluginHost::setUpPlugin(TRuoPlugin* plugin)
{
    // Initialisation comes before any other call on the plug-in, and the actions are asked for
    // last, once the connection, path, user and style have been given.
    plugin->pl_InitializePlugin();
    progress(QStringLiteral("Chargement du plugin ") + plugin->Description());
    plugin->SetFBConnexion(m_context.connection);
    plugin->SetAppliPath(m_context.resourcesFolder);
    plugin->SetNumConseiller(m_context.userNumber);
    if (const std::optional<TRuoPlugStyle> style = PluginStyleFor(m_context.look))
        plugin->SetPluginStyle(*style);
    addActions(plugin);
}

void TPluginHost::addActions(TRuoPlugin* plugin)
{
    const TActionList actions = plugin->pl_GetActionList();
    // The handlers capture this, so the host must outlive the plug-ins; the destructor sees to
    // that by unloading them first.
    plugin->SetOnShowMDIForm(
        [this](TRuoPlugin* sender, QWidget* frame, const QString& caption) { CreateUAM004A(sender, frame, caption); });
    plugin->SetOnCloseMDIForm([this](TRuoPlugin* sender, QWidget* frame) { CloseUAM004A(sender, frame); });
    plugin->SetOnMessageToRUO([this](TRuoPlugin* sender, const QString& ident, const QString& value) {
        ReceptPluginMessage(sender, ident, value);
    });
    ui::RibbonGroup* userGroup = m_ribbon.group(QStringLiteral("tbDeciPlugin"));
    ui::RibbonGroup* adminGroup = m_ribbon.group(QStringLiteral("tbAdminPlugin"));
    QMenu* userMenu = m_ribbon.menu(QStringLiteral("popPluginUSER"));
    QMenu* adminMenu = m_ribbon.menu(QStringLiteral("popPluginADMIN"));
    // Administrators can always list the loaded plug-ins.
    adminGroup->show();
    for (QAction* action : actions) {
        if (plugin->ModuleType() == pmUser) {
            // QMenu does not take ownership of an action added this way, and a destroyed QAction
            // leaves its menus by itself.
            userMenu->addAction(action);
            userGroup->show();
        } else if (plugin->ModuleType() == pmAdmin) {
            adminMenu->addAction(action);
        }
    }
    // The test is on the group, not on this plug-in's kind, so a separator can be added to a menu
    // that got no new entry; by default QMenu draws neighbouring separators as one.
    if (userGroup->isGroupVisible())
        userMenu->addSeparator();
    if (adminGroup->isGroupVisible())
        adminMenu->addSeparator();
}

TFAM004A* TPluginHost::openFrameWindow(const QString& name) const
{
    for (TFMainMDI* form : TFormFactory::instance().MDIChildren())
        if (auto* window = qobject_cast<TFAM004A*>(form); window && window->objectName() == name)
            return window;
    return nullptr;
}

void TPluginHost::CreateUAM004A(TRuoPlugin* Sender, QWidget* mFrame, const QString& mCaption)
{
    Q_UNUSED(Sender);
    // The frame's object name identifies its window: a frame "Stats" lives in "FStats".
    // CloseUAM004A builds the same name, so the frame must not be renamed while it is shown.
    const QString name = QStringLiteral("F") + mFrame->objectName();
    if (TFAM004A* open = openFrameWindow(name)) {
        open->AlreadyOpen = true;
        if (QMdiSubWindow* sub = open->subWindow()) {
            sub->show();
            if (QMdiArea* area = sub->mdiArea())
                area->setActiveSubWindow(sub);
            sub->raise();
        }
        open->raise();
        return;
    }
    // Every frame has a window of its own, found again by the frame's name.
    TFMainMDI* form = TFormFactory::instance().CreateLstData(QLatin1String(kFrameWindowClass), name, mCaption,
                                                             kFrameWindowImage, true, true, true);
    // The frame is placed only in a newly made window.
    if (auto* window = qobject_cast<TFAM004A*>(form); window && !window->AlreadyOpen)
        window->setFrame(mFrame);
}

void TPluginHost::CloseUAM004A(TRuoPlugin* Sender, QWidget* mFrame)
{
    Q_UNUSED(Sender);
    const QString name = QStringLiteral("F") + mFrame->objectName();
    for (TFMainMDI* form : TFormFactory::instance().MDIChildren())
        if (qobject_cast<TFAM004A*>(form) && form->objectName() == name)
            form->closeWindow();
}

void TPluginHost::ReceptPluginMessage(TRuoPlugin* Sender, const QString& mIdentMsg, const QString& mValMsg)
{
    Q_UNUSED(Sender);
    // Only the identifier "SCRIPT", in any case, is acted on; other messages are ignored.
    if (mIdentMsg.toUpper() != QLatin1String("SCRIPT"))
        return;
    // The request comes from inside the plug-in's own event handler: an error
    // of the script ends here, in the application's handler, not in the plug-in.
    try {
        TScriptHost::instance().RunScript(mValMsg);
    } catch (...) {
        TExceptionHandler::handle(std::current_exception());
    }
}

void TPluginHost::acPluginListExecute()
{
    if (!m_plugins)
        return;
    QString lines;
    for (TRuoPlugin* plugin : *m_plugins)
        lines += QStringLiteral("- ") + plugin->Description() + QStringLiteral(" (") + plugin->Version()
            + QStringLiteral(")\r\n");
    ui::messages().information(ListHeaderText + lines);
}

void TPluginHost::ShowRuoForm(QWidget* form, const QString& className)
{
    if (!m_plugins)
        return;
    // The cast gives null for a widget that is not a TRUOForm; the extended plug-ins are still
    // called, with the class name to go by.
    auto* ruoForm = qobject_cast<TRUOForm*>(form);
    for (TRuoPlugin* plugin : *m_plugins)
        if (auto* extended = qobject_cast<TRuoPluginEx*>(plugin))
            extended->pl_ShowRuoForm(ruoForm, className);
}

void TPluginHost::closeFrameWindowsNow()
{
    // A frame's code lives in its library: its window goes before the library does.
    for (TFMainMDI* form : TFormFactory::instance().MDIChildren())
        if (qobject_cast<TFAM004A*>(form)) {
            // Deleted outright instead of closed, because a close can be refused or put off, and
            // the frame's code is about to be unmapped.
            if (QMdiSubWindow* sub = form->subWindow())
                delete sub;
            else
                delete form;
        }
    // Objects waiting for deleteLater are destroyed now, while their library is still mapped.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TPluginHost::UnLoadPlugins()
{
    // Makes a second call do nothing, as when the destructor runs after an explicit unload.
    if (m_packages.empty() && !m_plugins)
        return;
    closeFrameWindowsNow();
    // Objects whose code is in a library cannot outlive it: the plug-ins go
    // first, last loaded first, then the libraries in load order.
    while (!m_ownedPlugins.empty())
        m_ownedPlugins.pop_back();
    m_plugins.reset();
    // The plug-ins' destructors may have posted further deferred deletions; these too must run
    // before the libraries go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (Package& package : m_packages) {
        // The registry's constructors for these classes point into the library, so they are
        // removed before it is unmapped. The explicit unload() is needed: destroying a
        // QPluginLoader does not unload its library.
        for (const QString& name : package.registeredClasses)
            TClassRegistry::instance().UnregisterClass(name);
        package.loader->unload();
    }
    m_packages.clear();
}
