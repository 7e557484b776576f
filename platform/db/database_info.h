#pragma once
// Facts the server reports about an attached database (isc_info_* items).

#include <QMap>
#include <QString>
#include <QStringList>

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
    qint64 currentMemory = 0; // bytes the server uses now
    int numBuffers = 0; // page buffers of the cache
    // Operations of this attachment per table, by relation id; tables without
    // such an operation are absent.
    QMap<int, qint64> sequentialReads;
    QMap<int, qint64> indexedReads;
    QMap<int, qint64> inserts;
    QMap<int, qint64> updates;
    QMap<int, qint64> deletes;
    QMap<int, qint64> backouts;
    QMap<int, qint64> purges;
    QMap<int, qint64> expunges;
    // One entry per attachment of the database (a user attached twice shows twice).
    QStringList attachedUsers;
};

} // namespace db
