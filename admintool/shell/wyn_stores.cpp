/*
 * Loads the tool's stored data into one object and writes it back when that object ends. The
 * constructor settles the data folder first, since the later steps take their paths from it, and
 * loading the settings also applies the language and the server call limit. The destructor saves
 * the settings, then releases the connections. In between, current() hands the object out through
 * a file-wide pointer.
 */
#include "admintool/shell/wyn_stores.h"

#include "platform/db/call_watchdog.h"

#include "admintool/common/system_info.h"
#include "admintool/common/wyn_error.h"
#include "admintool/metadata/metadata_globals.h"
#include "admintool/shell/data_folder.h"
#include "admintool/shell/language_catalogue.h"

#include <QFileInfo>

namespace wyn {

namespace {

TWynStores* g_current = nullptr;

} // namespace

TWynStores::Environment TWynStores::Environment::current()
{
    Environment environment;
    environment.removable = SystemInfo::IsMediaRemovable();
    environment.programFolder = QFileInfo(SystemInfo::programPath()).absolutePath();
    environment.applicationDataFolder = SystemInfo::applicationDataFolder();
    const TVersionInfo version = SystemInfo::programVersion();
    environment.companyName = version.CompanyName;
    environment.productName = version.ProductName;
    return environment;
}

TWynStores::TWynStores(const Environment& environment)
{
    ServiceServerName.clear();
    m_dataPath =
        DataFolder::resolve(environment.removable, environment.programFolder, environment.applicationDataFolder,
                            environment.companyName, environment.productName);
    DataFolder::create(m_dataPath, !environment.removable);
    m_connections = std::make_unique<TIBConnections>(m_dataPath, environment.applicationDataFolder);
    m_history.load(m_dataPath, environment.programFolder);
    m_codebase.Load(codebaseFileName());
    m_codebase.Sort();
    RestoreSettings();
    // Set last: a constructor that throws runs no destructor, so an earlier assignment would leave
    // the pointer dangling.
    g_current = this;
}

TWynStores::~TWynStores()
{
    // A newer object may have taken the pointer over and must keep it.
    if (g_current == this)
        g_current = nullptr;
    try {
        SaveSettings();
    } catch (const WynError&) {
        // Nothing is left to report it to at the end of the run.
    }
    // The name is taken while the object still exists; the file is restricted after the reset,
    // because that is when it is written.
    const QString connectionsFile = m_connections->fileName();
    m_connections.reset();
    DataFolder::restrictFile(connectionsFile);
}

TWynStores* TWynStores::current()
{
    return g_current;
}

QString TWynStores::autosaveFileName(int editorNumber) const
{
    // No separator is added, so m_dataPath must end with one; editor 2 gets WynQuery2.sql.
    return m_dataPath + QStringLiteral("WynQuery%1.sql").arg(editorNumber);
}

void TWynStores::RestoreSettings()
{
    Settings.loadFromFile(settingsFileName());
    LanguageCatalogue::instance().switchTo(Settings.Language);
    // A server that stops answering ends the call after the tool's own limit.
    db::CallWatchdog::setDefaultLimitSeconds(Settings.ServerCallTimeLimit);
}

void TWynStores::SaveSettings() const
{
    Settings.saveToFile(settingsFileName());
    DataFolder::restrictFile(settingsFileName());
}

} // namespace wyn
