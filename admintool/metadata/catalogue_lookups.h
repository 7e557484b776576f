#pragma once
// Single answers about the connected database's objects: whether a name is a
// table, a view or a standalone procedure, a table's row count, a generator's
// value, an object's stored description and a function's language.

#include "admintool/metadata/object_type.h"

#include <QString>

namespace wyn {

class SystemQuery;

class CatalogueLookups {
public:
    explicit CatalogueLookups(SystemQuery& query);

    bool IsView(const QString& name);
    bool IsTable(const QString& name);
    bool IsProcedure(const QString& name);
    // Plain names: quoted here with the connection's identifier rule.
    qint64 GetRecordCount(const QString& objectName);
    qint64 GetGenValue(const QString& generatorName);
    // Empty for kinds without a description query, for fields and on any error.
    QString GetDescription(const QString& objectName, TObjectType type);
    // True for a function written in PSQL, false for a declared external one.
    bool IsPsqlFunction(const QString& functionName);

private:
    bool firstColumnIs(const char* sql, const QString& name);

    SystemQuery& m_query;
};

} // namespace wyn
