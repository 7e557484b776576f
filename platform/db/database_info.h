#pragma once
// Facts the server reports about an attached database (isc_info_* items).

#include <QString>

namespace db {

struct DatabaseInfo {
    QString siteName; // isc_info_db_id: the server's host name
    QString fileName; // isc_info_db_id: the database file as the server sees it
    QString serverVersion; // isc_info_firebird_version, e.g. "LI-V3.0.11.33637 Firebird 3.0"
    int odsMajor = 0;
    int odsMinor = 0;
    int pageSize = 0;
    int sqlDialect = 0;
    qint64 pages = 0; // allocated pages
    qint64 fetches = 0;
    qint64 marks = 0;
    qint64 reads = 0;
    qint64 writes = 0;
    bool readOnly = false;
    bool forcedWrites = false;
    int sweepInterval = 0;
};

} // namespace db
