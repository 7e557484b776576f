#pragma once
// The server's service manager: version, accounts, statistics, validation,
// database properties, the server log and backup/restore. For a local database
// it is the embedded engine's "service_mgr"; for "host:path" it is
// "host:service_mgr". Parameter lines "user_name=", "password=" (and
// "sql_role_name=") as for Database.

#include "platform/db/server_facts.h"
#include "platform/db/server_user.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace Firebird {
class IService;
}

namespace db {

class Services {
public:
    enum class ShutdownMode { Forced, DenyNewAttachments, DenyNewTransactions };
    enum class ShutdownState { Normal, Multi, Single, Full }; // Normal = fully online
    enum ValidationOption {
        ValidateDatabase = 0x01, // structure check (isc_spb_rpr_validate_db)
        CheckRecordFragments = 0x02, // full check of records (isc_spb_rpr_full)
        Mend = 0x04, // mark corrupt structures (isc_spb_rpr_mend_db)
        IgnoreChecksums = 0x08,
        KillShadows = 0x10,
        ReadOnly = 0x20 // report only (isc_spb_rpr_check_db)
    };
    // HeaderPages goes alone; the others combine.
    enum StatisticsOption {
        HeaderPages = 0x01,
        DataPages = 0x02,
        IndexPages = 0x04,
        SystemRelations = 0x08,
        RecordVersions = 0x10
    };
    using LineHandler = std::function<void(const QString& line)>;

    Services();
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    // "" or a local path = embedded engine; "host", "host/port" or a "host:path"
    // database name = that server.
    void setServer(const QString& serverOrDatabaseName);
    QString server() const { return m_server; }
    void setParams(const QStringList& params);
    QStringList params() const { return m_params; }

    void attach();
    void detach();
    bool attached() const { return m_service != nullptr; }

    QString serverVersion(); // e.g. "LI-V3.0.11.33637 Firebird 3.0"
    QString implementation(); // e.g. "Firebird/Linux/AMD/Intel/x64"
    int serviceVersion(); // the service manager's protocol version (2 since InterBase 6)

    QList<ServerUser> users();
    void addUser(const ServerUser& user, const QString& password);
    // Empty password leaves it unchanged; so do null name fields (an empty one clears it).
    void modifyUser(const ServerUser& user, const QString& password = {});
    void deleteUser(const QString& userName);

    // Database paths are as the server sees them (no host prefix).
    QString databaseStatistics(const QString& databasePath, int options = HeaderPages);
    // The same report delivered line by line as the server writes it. A handler
    // that throws ends the reading; detach() then ends the service's work.
    void streamDatabaseStatistics(const QString& databasePath, int options, const LineHandler& onLine);
    QString validate(const QString& databasePath, int options = ValidateDatabase | CheckRecordFragments);
    void setSweepInterval(const QString& databasePath, int transactions);
    void setForcedWrites(const QString& databasePath, bool on);
    void setReadOnly(const QString& databasePath, bool on);
    void setDialect(const QString& databasePath, int dialect);
    void shutdown(const QString& databasePath, ShutdownMode mode, int timeoutSeconds,
                  ShutdownState state = ShutdownState::Full);
    void bringOnline(const QString& databasePath, ShutdownState state = ShutdownState::Normal);
    QString serverLog();
    // Validation and the log as the server writes them, line by line (a
    // handler that throws ends the reading, as for the statistics).
    void streamValidate(const QString& databasePath, int options, const LineHandler& onLine);
    void streamServerLog(const LineHandler& onLine);
    // The server's folders ($FIREBIRD, lock and message folders) and its security database.
    ServerConfiguration serverConfiguration();
    // Attachments, databases in use and their names.
    ServerDatabases serverDatabases();

    // Verbose lines are delivered while the backup runs.
    void backup(const QString& databasePath, const QString& backupFile, const LineHandler& onLine = {});
    void restore(const QString& backupFile, const QString& databasePath, bool replace, const LineHandler& onLine = {},
                 int pageSize = 0);
    // The backup's bytes handed to the caller as the server writes them (the
    // server's "stdout"), so that a database file only the server can read is
    // backed up into a file of the caller's; no verbose lines, since they would
    // share the one output. A handler that throws ends the reading; detach()
    // then ends the service's work.
    using DataHandler = std::function<void(const QByteArray& chunk)>;
    void backupToCaller(const QString& databasePath, const DataHandler& onData);

    // Database path without its "host:" / "host/port:" prefix.
    static QString localPath(const QString& databaseName);
    // "host/port" part of a database name, empty for a local one.
    static QString hostPart(const QString& databaseName);

private:
    void requireAttached() const;
    void startAction(const QByteArray& spb, const char* what);
    QString collectText(const LineHandler& onLine, const char* what);
    QByteArray query(const QByteArray& items, const char* what);

    QString m_server;
    QStringList m_params;
    Firebird::IService* m_service = nullptr;
};

} // namespace db
