#pragma once
// The replacement of the organisation's copy of the RMA services database.
// Every one of the fourteen sources is opened and its columns read before
// anything is touched, so that a missing source names itself and empties
// nothing; then the copy is emptied and refilled in one transaction,
// committed at the end: any failure rolls it back and the previous copy
// stays whole, other users seeing it until the commit. Columns are matched by
// name without regard to case (a source column the copy lacks is left out,
// a column the source lacks stays null), and each table is filled through one
// prepared insert naming every matched column. The work runs on the thread of
// its database attachment, the source opened there.

#include "platform/extdb/source_error.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace db {
class Database;
}

namespace RmaImport {

struct Step {
    QString source; // the table under the schema CNASEA
    QString target;
};

constexpr int stepCount = 14;
// The import order.
const QList<Step>& steps();
// The emptying order.
const QStringList& emptyingOrder();

enum class Mode {
    Database, // the outside RMA database: tables CNASEA.<table>
    Archive, // the Access archive: tables CNASEA_<table>
};
QString sourceTable(const QString& table, Mode mode);

struct Listener {
    std::function<void(const QString& label)> label;
    std::function<void(qint64 done, qint64 total)> progress; // rows of the table being copied
};

static inline const QString EmptyingText = QStringLiteral("Suppression dans RUO des archives RMA existantes");
QString stepText(int step); // "Intégration des données RMA (n/14)", n from 1
static inline const QString DoneText = QStringLiteral("Terminé");
static inline const QString MissingSourceText = QStringLiteral("La table %1 est absente de la base RMA.");
static inline const QString BusyText =
    QStringLiteral("Une importation RMA est déjà en cours sur un autre poste, veuillez réessayer plus tard.");

// The source's connection itself was refused (its driver's message kept).
class ConnectionFailed : public extdb::SourceError {
public:
    using extdb::SourceError::SourceError;
};

// Raises ConnectionFailed when the source cannot be opened, extdb::SourceError for a source that cannot be opened or
// read, db::DatabaseError for the copy (BusyText while another import runs), and job::Cancelled when cancelled is set;
// the copy then is as it was.
void run(db::Database& database, const QString& connection, Mode mode, const Listener& listener,
         const std::atomic_bool* cancelled);

} // namespace RmaImport
