/*
 * Turns the rows of RDB$USER_PRIVILEGES into GRANT statements and appends them to the context's
 * output list. The query methods group rows by object name, and emitObject writes the statements
 * of one object from those groups. EmitObjectGrants does this for a single name, while
 * EmitAllGrants goes through relations, role memberships and procedures, followed from ODS 12 on
 * by sequences, exceptions, functions and packages. Within an object, the order of the rows comes
 * from the ORDER BY of each query, since grouping keeps it.
 */
#include "admintool/extract/grant_ddl_writer.h"

#include "admintool/extract/catalogue_rows.h"
#include "admintool/extract/extract_context.h"

namespace wyn {

namespace {

const QString crlf = QStringLiteral("\r\n");

// The join limits the rows to names found among relations. Role memberships ('M') are shut out
// because they keep the role's name in the same column, and the owner's rights are left out
// because an owner holds them without a grant. %1 takes the optional filter on one object.
const char* const relationPrivilegesSql =
    "SELECT PRV.RDB$RELATION_NAME, PRV.RDB$USER, PRV.RDB$GRANT_OPTION, PRV.RDB$FIELD_NAME,        PRV.RDB$USER_TYPE, "
    "PRV.RDB$PRIVILEGE FROM RDB$USER_PRIVILEGES PRV, RDB$RELATIONS REL WHERE   "
    "PRV.RDB$RELATION_NAME = REL.RDB$RELATION_NAME AND   PRV.RDB$PRIVILEGE <> 'M' AND   "
    "REL.RDB$OWNER_NAME <> PRV.RDB$USER %1 "
    "ORDER BY  PRV.RDB$RELATION_NAME, PRV.RDB$USER, PRV.RDB$FIELD_NAME, PRV.RDB$GRANT_OPTION";

// The owner's own EXECUTE (Firebird 3 records it) is no grant to write.
const char* const procedurePrivilegesSql =
    "SELECT PRV.RDB$USER, PRV.RDB$GRANT_OPTION, PRV.RDB$FIELD_NAME,        PRV.RDB$USER_TYPE, PRV.RDB$PRIVILEGE, "
    "PRV.RDB$RELATION_NAME FROM RDB$USER_PRIVILEGES PRV, RDB$PROCEDURES PRC where   PRV.RDB$OBJECT_TYPE = 5 AND   "
    "PRV.RDB$RELATION_NAME = PRC.RDB$PROCEDURE_NAME AND   PRV.RDB$PRIVILEGE = 'X' %1 %2 "
    "ORDER BY PRV.RDB$RELATION_NAME, PRV.RDB$USER, PRV.RDB$FIELD_NAME, PRV.RDB$GRANT_OPTION";

// Object type 13 is a role and user type 8 a user, so these are the roles granted to users.
// RDB$RELATION_NAME holds the role and RDB$USER its member.
const char* const roleMembersSql =
    "SELECT RDB$USER, RDB$GRANT_OPTION, RDB$RELATION_NAME, RDB$USER_TYPE FROM RDB$USER_PRIVILEGES WHERE   "
    "RDB$OBJECT_TYPE = 13 AND   RDB$USER_TYPE = 8  AND   RDB$PRIVILEGE = 'M' %1 ORDER BY RDB$RELATION_NAME, RDB$USER";

// Firebird 3 grants on sequences (14), exceptions (7), functions (15) and
// packages (18) of users' objects, the owners' own rights left out.
const char* const usagePrivilegesSql =
    "SELECT PRV.RDB$OBJECT_TYPE, PRV.RDB$RELATION_NAME, PRV.RDB$USER, PRV.RDB$GRANT_OPTION, PRV.RDB$USER_TYPE "
    "FROM RDB$USER_PRIVILEGES PRV WHERE PRV.RDB$PRIVILEGE IN ('X', 'G') AND ("
    "(PRV.RDB$OBJECT_TYPE = 14 AND EXISTS (SELECT 1 FROM RDB$GENERATORS O WHERE O.RDB$GENERATOR_NAME = "
    "PRV.RDB$RELATION_NAME "
    "AND (O.RDB$SYSTEM_FLAG = 0 OR O.RDB$SYSTEM_FLAG IS NULL) AND O.RDB$OWNER_NAME <> PRV.RDB$USER)) OR "
    "(PRV.RDB$OBJECT_TYPE = 7 AND EXISTS (SELECT 1 FROM RDB$EXCEPTIONS O WHERE O.RDB$EXCEPTION_NAME = "
    "PRV.RDB$RELATION_NAME "
    "AND (O.RDB$SYSTEM_FLAG = 0 OR O.RDB$SYSTEM_FLAG IS NULL) AND O.RDB$OWNER_NAME <> PRV.RDB$USER)) OR "
    "(PRV.RDB$OBJECT_TYPE = 15 AND EXISTS (SELECT 1 FROM RDB$FUNCTIONS O WHERE O.RDB$FUNCTION_NAME = "
    "PRV.RDB$RELATION_NAME "
    "AND O.RDB$PACKAGE_NAME IS NULL AND (O.RDB$SYSTEM_FLAG = 0 OR O.RDB$SYSTEM_FLAG IS NULL) AND O.RDB$OWNER_NAME <> "
    "PRV.RDB$USER)) OR "
    "(PRV.RDB$OBJECT_TYPE = 18 AND EXISTS (SELECT 1 FROM RDB$PACKAGES O WHERE O.RDB$PACKAGE_NAME = "
    "PRV.RDB$RELATION_NAME "
    "AND (O.RDB$SYSTEM_FLAG = 0 OR O.RDB$SYSTEM_FLAG IS NULL) AND O.RDB$OWNER_NAME <> PRV.RDB$USER))) "
    "ORDER BY PRV.RDB$OBJECT_TYPE, PRV.RDB$RELATION_NAME, PRV.RDB$USER, PRV.RDB$GRANT_OPTION";

// Serves queries with different column lists: roleMembersSql selects neither a field nor a
// privilege, so hasColumn is asked before those are read. A null field name means that the right
// covers the whole object and not a single column.
PrivilegeRow privilegeRow(const CatalogueRows::Row& row)
{
    PrivilegeRow privilege;
    privilege.user = row.text("RDB$USER");
    privilege.grantOption = int(row.number("RDB$GRANT_OPTION"));
    privilege.fieldNull = !row.hasColumn("RDB$FIELD_NAME") || row.isNull("RDB$FIELD_NAME");
    privilege.fieldName = privilege.fieldNull ? QString() : row.text("RDB$FIELD_NAME");
    privilege.userType = int(row.number("RDB$USER_TYPE", 8));
    privilege.privilege = row.hasColumn("RDB$PRIVILEGE") ? row.text("RDB$PRIVILEGE") : QString();
    return privilege;
}

} // namespace

// The dialect is handed to the merger here, so the context must have been refreshed before a
// writer is made.
GrantDdlWriter::GrantDdlWriter(ExtractContext& context) : m_context(context), m_merger(context.sqlDialect()) {}

// An empty name reads the privileges of all relations at once. The parameter is bound only
// together with the filter that contains its placeholder.
GrantDdlWriter::RowsByObject GrantDdlWriter::relationPrivileges(const QString& objectName)
{
    QVariantMap params;
    if (!objectName.isEmpty())
        params.insert(QStringLiteral("METAOBJECT"), objectName);
    const CatalogueRows rows = m_context.read(
        QString::fromLatin1(relationPrivilegesSql)
            .arg(objectName.isEmpty() ? QString() : QStringLiteral("AND   PRV.RDB$RELATION_NAME = :METAOBJECT")),
        params);
    RowsByObject grouped;
    for (int index = 0; index < rows.size(); ++index)
        grouped[rows.row(index).text("RDB$RELATION_NAME")].push_back(privilegeRow(rows.row(index)));
    return grouped;
}

GrantDdlWriter::RowsByObject GrantDdlWriter::procedurePrivileges(const QString& objectName)
{
    QVariantMap params;
    if (!objectName.isEmpty())
        params.insert(QStringLiteral("METAOBJECT"), objectName);
    // Both markers are filled in one arg call: the name filter goes to %1 and the owner condition
    // to %2. Below ODS 12 the owner condition is empty.
    const CatalogueRows rows = m_context.read(
        QString::fromLatin1(procedurePrivilegesSql)
            .arg(objectName.isEmpty() ? QString() : QStringLiteral("AND   PRV.RDB$RELATION_NAME = :METAOBJECT"),
                 m_context.hasFirebird3Catalogue() ? QStringLiteral("AND   PRC.RDB$OWNER_NAME <> PRV.RDB$USER")
                                                   : QString()),
        params);
    RowsByObject grouped;
    for (int index = 0; index < rows.size(); ++index)
        grouped[rows.row(index).text("RDB$RELATION_NAME")].push_back(privilegeRow(rows.row(index)));
    return grouped;
}

GrantDdlWriter::RowsByObject GrantDdlWriter::rolePrivileges(const QString& objectName)
{
    QVariantMap params;
    if (!objectName.isEmpty())
        params.insert(QStringLiteral("METAOBJECT"), objectName);
    const CatalogueRows rows = m_context.read(
        QString::fromLatin1(roleMembersSql)
            .arg(objectName.isEmpty() ? QString() : QStringLiteral("AND   RDB$RELATION_NAME = :METAOBJECT")),
        params);
    RowsByObject grouped;
    for (int index = 0; index < rows.size(); ++index)
        grouped[rows.row(index).text("RDB$RELATION_NAME")].push_back(privilegeRow(rows.row(index)));
    return grouped;
}

// Writes from the first map that holds rows for the name, in the order relations, procedures,
// roles, and does not look at the ones after it. Callers pass an empty map for a kind they want
// left out.
bool GrantDdlWriter::emitObject(const QString& objectName, const RowsByObject& relations,
                                const RowsByObject& procedures, const RowsByObject& roles, const QString& terminator)
{
    const auto relationRows = relations.constFind(objectName);
    if (relationRows != relations.constEnd() && !relationRows->empty()) {
        // Relation rows go to the merger as one set, because the catalogue keeps a row per
        // privilege: SELECT and INSERT for one user are two rows.
        for (const QString& statement : m_merger.merge(objectName, *relationRows, terminator))
            m_context.append(statement);
        return true;
    }
    const auto procedureRows = procedures.constFind(objectName);
    if (procedureRows != procedures.constEnd() && !procedureRows->empty()) {
        // Procedure rows are written one by one. The 5 is the same object type that
        // procedurePrivilegesSql filters on.
        for (const PrivilegeRow& row : *procedureRows)
            m_context.append(m_merger.objectGrant(5, objectName, row, terminator));
        return true;
    }
    const auto roleRows = roles.constFind(objectName);
    if (roleRows != roles.constEnd() && !roleRows->empty()) {
        // For a role, objectName is what is granted and the row's user is who receives it. Any
        // non-zero grant option is written as WITH ADMIN OPTION.
        for (const PrivilegeRow& row : *roleRows)
            m_context.append(QStringLiteral("GRANT %1 TO %2%3%4")
                                 .arg(m_context.ident(objectName), m_context.asReadName(row.user),
                                      row.grantOption != 0 ? QStringLiteral(" WITH ADMIN OPTION") : QString(),
                                      terminator));
        return true;
    }
    return false;
}

void GrantDdlWriter::EmitObjectGrants(const QString& objectName, const QString& terminator)
{
    // Without this check an empty name would drop the filter from the queries, and the privileges
    // of all objects would be read.
    if (objectName.isEmpty())
        return;
    const RowsByObject relations = relationPrivileges(objectName);
    m_context.separateSection();
    RowsByObject procedures;
    RowsByObject roles;
    // Each further query runs only when the earlier ones found nothing, which matches the
    // precedence in emitObject and saves catalogue reads.
    if (relations.isEmpty())
        procedures = procedurePrivileges(objectName);
    if (relations.isEmpty() && procedures.isEmpty())
        roles = rolePrivileges(objectName);
    emitObject(objectName, relations, procedures, roles, terminator);
}

void GrantDdlWriter::EmitRoleGrants(const QString& terminator)
{
    // The empty argument removes the %1 marker, which would otherwise stay in the SQL text; with
    // no filter, the members of all roles are read.
    const CatalogueRows rows = m_context.read(QString::fromLatin1(roleMembersSql).arg(QString()));
    for (int index = 0; index < rows.size(); ++index) {
        const auto row = rows.row(index);
        // Unlike the role grants in emitObject, each statement here carries a line break after its
        // terminator, inside the same list entry.
        m_context.append(
            QStringLiteral("GRANT %1 TO %2%3%4%5")
                .arg(m_context.ident(row.text("RDB$RELATION_NAME")), m_context.asReadName(row.text("RDB$USER")),
                     row.number("RDB$GRANT_OPTION") != 0 ? QStringLiteral(" WITH ADMIN OPTION") : QString(), terminator,
                     crlf));
    }
}

void GrantDdlWriter::EmitAllGrants()
{
    m_context.separateSection();
    m_context.append(QStringLiteral("/* Grant permissions for this database */"));
    m_context.append(QString());
    const QString terminator = QStringLiteral(";");
    // Read once for all relations, so the loop below finds each table's rows in memory and sends
    // no query per table.
    const RowsByObject relations = relationPrivileges(QString());
    const CatalogueRows tables = m_context.read(QStringLiteral(
        "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE   (RDB$SYSTEM_FLAG <> 1 OR RDB$SYSTEM_FLAG IS NULL) AND   "
        "RDB$SECURITY_CLASS STARTING WITH 'SQL$' ORDER BY RDB$RELATION_NAME"));
    // Stands in for the other kinds in emitObject, so the first loop writes relation grants only
    // and the second procedure grants only, even where a name occurs in both.
    const RowsByObject none;
    for (int index = 0; index < tables.size(); ++index) {
        const QString name = tables.row(index).text("RDB$RELATION_NAME");
        // Each object's grants follow an empty entry, as a single object's do.
        m_context.separateSection();
        emitObject(name, relations, none, none, terminator);
    }
    EmitRoleGrants(terminator);
    const RowsByObject procedures = procedurePrivileges(QString());
    // RDB$PACKAGE_NAME exists in this table only from ODS 12 on, so the condition is added just
    // there. It leaves packaged procedures out, as they get their rights through the package.
    const CatalogueRows procedureNames = m_context.read(
        QStringLiteral("select RDB$PROCEDURE_NAME from RDB$PROCEDURES %1 Order BY RDB$PROCEDURE_NAME")
            .arg(m_context.hasFirebird3Catalogue() ? QStringLiteral("WHERE RDB$PACKAGE_NAME IS NULL") : QString()));
    for (int index = 0; index < procedureNames.size(); ++index) {
        const QString name = procedureNames.row(index).text("RDB$PROCEDURE_NAME");
        m_context.separateSection();
        emitObject(name, none, procedures, none, terminator);
    }
    // The query behind this call reads RDB$PACKAGES, a table that older structures do not have, so
    // it must not run below ODS 12.
    if (m_context.hasFirebird3Catalogue())
        emitRoutineAndUsageGrants();
}

// Writes the grants of four kinds of object from one query, as a single section. Nothing is
// appended, not even the separator, when there are no rows.
void GrantDdlWriter::emitRoutineAndUsageGrants()
{
    const CatalogueRows rows = m_context.read(QString::fromLatin1(usagePrivilegesSql));
    if (rows.isEmpty())
        return;
    m_context.separateSection();
    for (int index = 0; index < rows.size(); ++index) {
        const auto row = rows.row(index);
        // The query selects no field or privilege column, so those members keep their initial
        // values and only the grantee, its type and the grant option are filled in.
        PrivilegeRow privilege;
        privilege.user = row.text("RDB$USER");
        privilege.grantOption = int(row.number("RDB$GRANT_OPTION"));
        privilege.userType = int(row.number("RDB$USER_TYPE", 8));
        // The object type from the row goes along with the name, so one loop serves all four
        // kinds: 14 for a sequence, 7 for an exception, 15 for a function and 18 for a package.
        m_context.append(m_merger.objectGrant(int(row.number("RDB$OBJECT_TYPE")), row.text("RDB$RELATION_NAME"),
                                              privilege, QStringLiteral(";")));
    }
}

} // namespace wyn
