#pragma once
// The generic import without its window: rows of an outside table become
// contacts (individuals or companies) and follow-ups of one type with their
// attribute data, through the two mapping tables the user filled in. Every
// write goes into the import transaction the caller holds until the user
// confirms; the reference look-ups use a transaction of their own, committed
// before each look-up. The pane lines, the progress and the duplicate
// question go through sinks, so the import runs on a connection worker's
// thread with its source opened there.

#include "platform/ui/message_service.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <functional>

namespace db {
class Database;
class Transaction;
} // namespace db
namespace extdb {
class Source;
}

class GenericImport {
public:
    // One row of a mapping grid, copied to plain values before a run.
    struct Mapping {
        QString destination;
        QString source; // a column of the source table, or empty
        QString value; // a fixed value, or empty
        QString comment;
    };
    struct Sinks {
        std::function<void(const QString&)> line; // a pane line
        std::function<void(const QString& label, qint64 total)> stage; // the progress bar's label and maximum
        std::function<void(qint64 done)> progress;
        // The duplicate question with "Oui", "Non", "Non à tout", "Oui à tout".
        std::function<ui::MessageAnswer(const QString& question)> ask;
        std::function<void(const QString&)> warn; // a warning box
    };

    GenericImport(db::Database& database, db::Transaction& importTransaction, db::Transaction& lookupTransaction,
                  Sinks sinks);

    // The individual mapping rows in the order of the contact record, with their hints.
    static QList<Mapping> individualRows();
    // The bold (required) destinations of the individuals grid.
    static const QStringList RequiredIndividualRows;
    // The seven follow-up record rows, then one "C_" row per attribute item of the type.
    static QList<Mapping> followUpRows(db::Database& database, db::Transaction& transaction, int typeNumber);
    static const QStringList RequiredFollowUpRows;

    // Clears every import identifier, in a transaction of its own committed at once.
    static void clearImportIdentifiers(db::Database& database);
    // The look-up transaction only reads, and is committed before every
    // look-up: read-only, its commits cost the server almost nothing.
    static const QStringList LookupTransactionParams;

    // Trailing blanks (character 32 only) removed; a value without text passes unchanged.
    static QVariant TrimImportValue(const QVariant& value);
    // The value written into a new contact for a destination (references checked).
    QVariant ConvertIndivValue(const QString& destination, const QVariant& value);

    // Without a table: the "Pas d'importation" line. cancelled is checked between rows.
    void importIndividuals(extdb::Source* source, const QString& table, const QList<Mapping>& rows,
                           const std::atomic_bool* cancelled = nullptr);
    void importFollowUps(extdb::Source* source, const QString& table, const QList<Mapping>& rows, int typeNumber,
                         const std::atomic_bool* cancelled = nullptr);

    static QString duplicateQuestion(const QString& name);
    static QString missingContactWarning(const QString& value);
    static inline const QString NoIndividualsLine = QStringLiteral("-- Pas d'importation individu --");
    static inline const QString NoFollowUpsLine = QStringLiteral("-- Pas d'importation de dossiers --");
    static inline const QString IndividualsStage = QStringLiteral("Importation des individus / sociétés");
    static inline const QString FollowUpsStage = QStringLiteral("Importation des dossiers");

private:
    QVariant findContact(const QString& name, const QVariant& firstName, const QVariant& birthDate, bool company,
                         QVariant* importIdentifier);
    QVariant resolveContact(const QVariant& sourceValue);
    qint64 nextValue(const QString& generator);

    db::Database& m_database;
    db::Transaction& m_import;
    db::Transaction& m_lookup;
    Sinks m_sinks;
    bool m_yesToAll = false;
    bool m_noToAll = false;
};
