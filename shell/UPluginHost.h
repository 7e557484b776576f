#pragma once
// The main window's plug-in host. At login it loads every library of the
// resources folder's Plugins/ whose name starts with PRUOPLUG, creates each
// one's plug-in object through the class registry, hands it the connection,
// the resources folder, the user and the style, and puts its actions into the
// user or the administration plug-in menu of the ribbon. A plug-in's frame is
// shown as a module window (TFAM004A), its "SCRIPT" messages are run by the
// script host, and its extended kind hears of every form created. At
// shut-down the plug-in objects go first, then their libraries.

#include "core/framework/RuoPlugin.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QPluginLoader;
class QWidget;
class TFAM004A;
class TMainRibbon;

namespace db {
class Database;
}

class TPluginHost {
public:
    // What each plug-in is given.
    struct Context {
        db::Database* connection = nullptr;
        QString resourcesFolder; // with its final '/'
        int userNumber = 0;
        int look = 0; // the application style's number
    };

    explicit TPluginHost(TMainRibbon& ribbon);
    ~TPluginHost();
    TPluginHost(const TPluginHost&) = delete;
    TPluginHost& operator=(const TPluginHost&) = delete;

    // Where the loading reports its progress (the splash's line).
    void setProgressLine(std::function<void(const QString&)> line) { m_progressLine = std::move(line); }

    void LoadPlugins(const Context& context);
    bool LoadPlugin(const QString& chemin);
    void UnLoadPlugins();

    void CreateUAM004A(TRuoPlugin* Sender, QWidget* mFrame, const QString& mCaption);
    void CloseUAM004A(TRuoPlugin* Sender, QWidget* mFrame);
    void ReceptPluginMessage(TRuoPlugin* Sender, const QString& mIdentMsg, const QString& mValMsg);
    void acPluginListExecute();
    // A form was created: every extended plug-in hears of it, in load order.
    void ShowRuoForm(QWidget* form, const QString& className);

    int NbPack() const { return int(m_packages.size()); }
    // Absent until the first library loads.
    const std::optional<QList<TRuoPlugin*>>& ListPlug() const { return m_plugins; }

    // PRUOPLUGAgenda.so gives TRUOPLUGAgenda: the first "P" becomes "T" and
    // the first ".so" goes, both as written.
    static QString PluginClassName(const QString& fileName);
    // The plug-in style of an application style number; none for the looks
    // a plug-in has no style of its own for.
    static std::optional<TRuoPlugStyle> PluginStyleFor(int look);

    static inline const QString LoadingText = QStringLiteral("Chargement des plugins....");
    static inline const QString LoadErrorText = QStringLiteral("Erreur de chargement du plugin ");
    static inline const QString ClassNotFoundText = QStringLiteral("Classe de plugin non trouvée");
    static inline const QString NotCompatibleText = QStringLiteral("Plugin non compatible avec cette version de Tamro");
    static inline const QString ListHeaderText = QStringLiteral("Liste des modules chargés : \r\n\r\n");
    static QString initialisationFailureText(const QString& chemin);

private:
    struct Package {
        std::unique_ptr<QPluginLoader> loader;
        QStringList registeredClasses;
    };

    void progress(const QString& line);
    bool loadPackage(const QString& chemin);
    void setUpPlugin(TRuoPlugin* plugin);
    void addActions(TRuoPlugin* plugin);
    TFAM004A* openFrameWindow(const QString& name) const;
    void closeFrameWindowsNow();

    TMainRibbon& m_ribbon;
    std::function<void(const QString&)> m_progressLine;
    Context m_context;
    std::vector<Package> m_packages;
    std::optional<QList<TRuoPlugin*>> m_plugins;
    std::vector<std::unique_ptr<TRuoPlugin>> m_ownedPlugins; // the same objects, in load order
};
