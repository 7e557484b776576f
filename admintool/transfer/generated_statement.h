#pragma once
// A generated editing statement run with its values bound by name. The
// tool's statement builders name parameters as quoted identifiers
// (:"NAME", :"OLD_NAME") so that any column name gives valid SQL; the layer
// binds plain names only, so the names are turned into positions here, each
// position remembering its name as written.

#include "platform/db/statement.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace wyn {

class GeneratedStatement {
public:
    GeneratedStatement(db::Database* database, db::Transaction* transaction) : m_statement(database, transaction) {}

    void prepare(const QString& sql);
    bool hasParam(const QString& name) const { return m_names.contains(name); }
    // Every position of that name; raises WynError for a name the statement lacks.
    void setParam(const QString& name, const QVariant& value);
    const db::ColumnInfo& paramInfo(const QString& name) const;
    db::Statement& statement() { return m_statement; }

    // Positional SQL and the name of each position, as written (case kept).
    static QString positionalSql(const QString& sql, QStringList& names);

private:
    int firstPosition(const QString& name) const;

    db::Statement m_statement;
    QStringList m_names;
};

} // namespace wyn
