#pragma once
// The DDL extraction component: writes the DDL of a whole database, or of one
// of its objects, as SQL script text appended to Items. It reads nothing but
// the RDB$ system tables. A whole-database script replays on an empty
// database: the server's own objects are left out and the objects come in an
// order in which each finds what it uses.

#include "platform/db/database.h"
#include "platform/db/database_info.h"
#include "platform/db/transaction.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>

namespace wyn {

class ExtractContext;

enum class TExtractObjectTypes {
    eoDatabase,
    eoDomain,
    eoTable,
    eoView,
    eoProcedure,
    eoFunction,
    eoGenerator,
    eoException,
    eoBLOBFilter,
    eoRole,
    eoTrigger,
    eoForeign,
    eoIndexes,
    eoChecks,
    eoData
};

enum TExtractType {
    etDomain = 0,
    etTable = 1,
    etRole = 2,
    etTrigger = 3,
    etForeign = 4,
    etIndex = 5,
    etData = 6,
    etGrant = 7,
    etCheck = 8,
    etAlterProc = 9
};

class TExtractTypes {
public:
    TExtractTypes() = default;
    TExtractTypes(std::initializer_list<TExtractType> types)
    {
        for (TExtractType type : types)
            m_bits |= 1u << type;
    }
    bool contains(TExtractType type) const { return m_bits & (1u << type); }

private:
    unsigned m_bits = 0;
};

class TQIBExtract : public QObject {
    Q_OBJECT
public:
    // An owner that is a database or a transaction becomes the one to read.
    explicit TQIBExtract(QObject* owner = nullptr);
    ~TQIBExtract() override;

    db::Database* Database() const { return m_database; }
    void setDatabase(db::Database* database);
    // Without one of its own the component reads in a transaction it owns.
    db::Transaction* Transaction() const;
    void setTransaction(db::Transaction* transaction);
    bool ShowSystem() const { return m_showSystem; }
    void setShowSystem(bool show) { m_showSystem = show; }

    const QStringList& Items() const { return m_items; }
    // The entries joined by CR LF: the script as a file holds it.
    QString text() const;
    db::DatabaseInfo DatabaseInfo() const;

    void ExtractObject(TExtractObjectTypes objectType, const QString& objectName = QString(),
                       TExtractTypes extractTypes = {});

    QString GetCharacterSets(int charSetId, int collation, bool collateOnly);
    QString GetArrayField(const QString& fieldName);
    QString GetFieldType(int fieldType, int fieldSubType, int fieldScale, int fieldSize, int fieldPrec, int fieldLen);

private:
    void dispatch(TExtractObjectTypes objectType, const QString& objectName, TExtractTypes extractTypes);
    void ExtractWholeDatabase();
    void runWholeDatabase();
    void requireDatabase() const;
    // Starts the transaction when idle; true when it did.
    bool beginRead();
    void endRead(bool startedHere, bool succeeded);

    QPointer<db::Database> m_database;
    QPointer<db::Transaction> m_transaction;
    std::unique_ptr<db::Transaction> m_ownTransaction;
    bool m_showSystem = false;
    QStringList m_items;
    std::unique_ptr<ExtractContext> m_context;
};

} // namespace wyn
