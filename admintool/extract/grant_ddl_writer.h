#pragma once
// Writes GRANT statements: those on one table, view or procedure, the role
// memberships, and every grant of a database (read set-wise, one query per
// kind of object).

#include "admintool/extract/grant_merger.h"

#include <QHash>
#include <QString>

namespace wyn {

class CatalogueRows;
class ExtractContext;

class GrantDdlWriter {
public:
    explicit GrantDdlWriter(ExtractContext& context);

    void EmitObjectGrants(const QString& objectName, const QString& terminator);
    void EmitRoleGrants(const QString& terminator);
    // Roles, then every grant; the roles are written by the caller's role writer.
    void EmitAllGrants();

private:
    using RowsByObject = QHash<QString, std::vector<PrivilegeRow>>;
    RowsByObject relationPrivileges(const QString& objectName);
    RowsByObject procedurePrivileges(const QString& objectName);
    RowsByObject rolePrivileges(const QString& objectName);
    // Written lines for one object, in the order the single-object writer uses.
    bool emitObject(const QString& objectName, const RowsByObject& relations, const RowsByObject& procedures,
                    const RowsByObject& roles, const QString& terminator);
    void emitRoutineAndUsageGrants();

    ExtractContext& m_context;
    GrantMerger m_merger;
};

} // namespace wyn
