#pragma once
// The data module's stores: the data folder and what it holds (settings in
// WYN.ini, the stored connections, the code snippets, the SQL history
// buffer), the event log and the service components. Made in the data module's creation order,
// saved when it ends. The folder's rule takes its facts from Environment,
// so that a test can say the program runs from removable media.

#include "admintool/common/codebase.h"
#include "admintool/common/event_log.h"
#include "admintool/common/ib_connections.h"
#include "admintool/common/sql_history.h"
#include "admintool/shell/service_components.h"
#include "admintool/sql/settings.h"

#include <QString>

#include <memory>

namespace wyn {

class TWynStores {
public:
    // The program file's name without extension names the tool's own files.
    static constexpr const char* kProgramName = "WYN";

    struct Environment {
        bool removable = false;
        QString programFolder;
        QString applicationDataFolder;
        QString companyName;
        QString productName;

        // The running program's facts.
        static Environment current();
    };

    // Raises WynError when the data folder cannot be made, StringFormatError
    // for a stored password that is not hexadecimal text.
    explicit TWynStores(const Environment& environment = Environment::current());
    // Saves the settings, then the stored connections.
    ~TWynStores();
    TWynStores(const TWynStores&) = delete;
    TWynStores& operator=(const TWynStores&) = delete;

    // The stores of the run, while they exist.
    static TWynStores* current();

    QString DataPath() const { return m_dataPath; }
    QString settingsFileName() const { return m_dataPath + kProgramName + QStringLiteral(".ini"); }
    QString codebaseFileName() const { return m_dataPath + kProgramName + QStringLiteral(".cb"); }
    QString historyFileName() const { return m_dataPath + QString::fromLatin1(SqlHistory::kFileName); }
    QString autosaveFileName(int editorNumber) const;

    TSettings Settings;
    TIBConnections& StoredConnections() { return *m_connections; }
    SqlHistory& SQLHistoryBuffer() { return m_history; }
    TCodebase& GlobalCodebase() { return m_codebase; }
    TEventLog& EventLog() { return m_eventLog; }
    ServiceComponents& Services() { return m_services; }

    // Restores the settings (a missing file gives the defaults) and switches the language to Settings.Language.
    void RestoreSettings();
    // Writes the settings section of WYN.ini, user-only. Raises WynError.
    void SaveSettings() const;

private:
    TEventLog m_eventLog;
    QString m_dataPath;
    std::unique_ptr<TIBConnections> m_connections;
    SqlHistory m_history;
    TCodebase m_codebase;
    ServiceComponents m_services;
};

} // namespace wyn
