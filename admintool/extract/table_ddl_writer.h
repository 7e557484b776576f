#pragma once
// Writes the DDL of tables and their columns, domains, indices, foreign keys
// and check constraints. Each writer reads its system tables set-wise (all
// objects of the kind, or those of one name) and appends entries to the
// extraction's output.

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace wyn {

class CatalogueRows;
class ExtractContext;

class TableDdlWriter {
public:
    explicit TableDdlWriter(ExtractContext& context) : m_context(context) {}

    // Empty name: every user table. Otherwise the named table.
    void EmitTables(const QString& tableName);
    void EmitDomains(const QString& name, bool byTable);
    void EmitIndices(const QString& name, bool byTable);
    void EmitForeignKeys(const QString& name, bool byTable);
    void EmitChecks(const QString& name, bool byTable);

private:
    void emitTable(const CatalogueRows& columns, int first, int end, const CatalogueRows& keys);
    std::vector<int> tableKeysInOrder(const CatalogueRows& keys, const QString& tableName);
    QString columnEntry(const CatalogueRows& columns, int index, bool& collationFlag);
    QString typeAndLengthText(const CatalogueRows& columns, int index);
    QString computedTypeText(const CatalogueRows& columns, int index);
    QString computedCollation(const CatalogueRows& columns, int index);
    QString ownTypeText(const CatalogueRows& columns, int index, bool& collationFlag);
    QString notNullText(const QString& tableName, const QString& columnName);
    void loadNotNullConstraints(const QString& tableName);
    QString domainTypeText(const CatalogueRows& domains, int index);

    ExtractContext& m_context;
    QHash<QString, QStringList> m_notNullNames; // "table.column" -> constraint names
};

} // namespace wyn
