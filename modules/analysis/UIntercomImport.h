#pragma once
// The quick import of intercommunalities, without its window: rows of an
// outside table (administrative number, label, INSEE number of a member
// commune, by position) become intercommunalities of one type and their
// memberships, all in the one transaction the caller holds until the user
// keeps ("Ok") or drops ("Annuler") the import. Each step writes a result
// line; a failure undoes that step alone (a savepoint around each insertion)
// and the import goes on. The runner touches only the database it is given,
// so it runs on a connection worker's thread, off the window's.

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

namespace db {
class Database;
class Transaction;
} // namespace db

class TIntercomImport {
public:
    struct Line {
        QString import; // "Importation"
        QString result; // "Résultat"
    };
    // The next source row, or nothing at the end.
    using Source = std::function<std::optional<QStringList>()>;
    // A line as soon as its result is known.
    using Report = std::function<void(const Line&)>;

    TIntercomImport(db::Database& database, db::Transaction& transaction, int typeNumber);

    // Reads rows until the end or a cancel (checked between rows); returns
    // the rows read.
    int run(const Source& source, const Report& report, const std::atomic_bool* cancelled = nullptr);

    static QString creationText(const QString& label);
    static QString membershipText(const QString& insee, const QString& label);
    static inline const QString Success = QStringLiteral("Succés");
    static QString creationFailure(const QString& error) { return QStringLiteral("Echec: ") + error; }
    static QString membershipFailure(const QString& error) { return QStringLiteral("Echec : ") + error; }
    static QString finishedText();

private:
    void importRow(const QStringList& row, const Report& report);
    QVariant findIntercom(const QString& adm, const QString& label);

    db::Database& m_database;
    db::Transaction& m_transaction;
    int m_typeNumber;
    int m_step = 0;
};
