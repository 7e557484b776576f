/*
 * Reads RDB$DESCRIPTION from the system tables and turns each description into a COMMENT ON
 * statement. The helpers at the top build the queries, which all return OWNER_NAME, OBJECT_NAME
 * and RDB$DESCRIPTION, so that emitKind can handle any kind of object in the same way. Statements
 * gather in m_statements and reach the script later: EmitAllDescriptions gathers and writes in one
 * call, while the Collect methods only gather and need EmitCollected afterwards. Catalogue columns
 * that came with Firebird 3 are used only when the context reports that catalogue.
 */
#include "admintool/extract/description_ddl_writer.h"

#include "admintool/extract/catalogue_rows.h"
#include "admintool/extract/extract_context.h"

#include "platform/db/sql_quoting.h"

namespace wyn {

namespace {

// Each query gives the object's name (OWNER_NAME for what lives inside
// another object: a column, a parameter) and its description; the server's
// own objects are left out as their writers leave them out.
const char* const userObject = "(RDB$SYSTEM_FLAG = 0 OR RDB$SYSTEM_FLAG IS NULL)";

// The condition follows an AND, so it can't be empty; a caller with nothing to restrict passes "1
// = 1". The typed NULL supplies the OWNER_NAME column that emitKind looks up on every row.
QString describedSql(const char* nameColumn, const char* table, const QString& condition)
{
    return QStringLiteral("SELECT CAST(NULL AS VARCHAR(63)) AS OWNER_NAME, %1 AS OBJECT_NAME, RDB$DESCRIPTION FROM %2 "
                          "WHERE RDB$DESCRIPTION IS NOT NULL AND %3 ORDER BY %1")
        .arg(QString::fromLatin1(nameColumn), QString::fromLatin1(table), condition);
}

// `extra` is appended as it stands and has to bring its own leading " AND ". The OR inside
// userObject is in brackets, so whatever is added applies to both of its halves.
QString userCondition(const char* extra = "")
{
    return QString::fromLatin1(userObject) + QString::fromLatin1(extra);
}

// The columns of tables and views (COMMENT ON COLUMN serves both).
QString columnsSql(const QString& condition)
{
    // Both joined tables have columns such as RDB$RELATION_NAME and RDB$SYSTEM_FLAG, so the
    // condition must qualify its names with RFR or REL.
    return QStringLiteral("SELECT RFR.RDB$RELATION_NAME AS OWNER_NAME, RFR.RDB$FIELD_NAME AS OBJECT_NAME, "
                          "RFR.RDB$DESCRIPTION FROM RDB$RELATION_FIELDS RFR JOIN RDB$RELATIONS REL ON "
                          "REL.RDB$RELATION_NAME = RFR.RDB$RELATION_NAME WHERE RFR.RDB$DESCRIPTION IS NOT "
                          "NULL AND %1 ORDER BY RFR.RDB$RELATION_NAME, RFR.RDB$FIELD_POSITION")
        .arg(condition);
}

QString procedureParametersSql(const QString& condition)
{
    // A single table without an alias, so the conditions use bare column names. Ordering by
    // parameter type puts a procedure's inputs before its outputs.
    return QStringLiteral("SELECT RDB$PROCEDURE_NAME AS OWNER_NAME, RDB$PARAMETER_NAME AS OBJECT_NAME, "
                          "RDB$DESCRIPTION FROM RDB$PROCEDURE_PARAMETERS WHERE RDB$DESCRIPTION IS NOT NULL AND %1 "
                          "ORDER BY RDB$PROCEDURE_NAME, RDB$PARAMETER_TYPE, RDB$PARAMETER_NUMBER")
        .arg(condition);
}

// The named arguments of the PSQL functions outside packages (an external
// function's arguments have no names to comment on); `name` empty for all.
QString functionParametersSql(const QString& name)
{
    // From Firebird 3 on, a packaged function may have the same name as a standalone one. The
    // package is therefore tested on both sides of the join, or arguments of one could be matched
    // with the other.
    return QStringLiteral("SELECT ARG.RDB$FUNCTION_NAME AS OWNER_NAME, ARG.RDB$ARGUMENT_NAME AS OBJECT_NAME, "
                          "ARG.RDB$DESCRIPTION FROM RDB$FUNCTION_ARGUMENTS ARG JOIN RDB$FUNCTIONS FUN ON "
                          "FUN.RDB$FUNCTION_NAME = ARG.RDB$FUNCTION_NAME AND FUN.RDB$PACKAGE_NAME IS NULL "
                          "WHERE ARG.RDB$DESCRIPTION IS NOT NULL AND ARG.RDB$ARGUMENT_NAME IS NOT NULL "
                          "AND ARG.RDB$PACKAGE_NAME IS NULL AND FUN.RDB$LEGACY_FLAG = 0 "
                          "AND (FUN.RDB$SYSTEM_FLAG = 0 OR FUN.RDB$SYSTEM_FLAG IS NULL)%1 "
                          "ORDER BY ARG.RDB$FUNCTION_NAME, ARG.RDB$ARGUMENT_POSITION")
        .arg(name.isEmpty() ? QString() : QStringLiteral(" AND ARG.RDB$FUNCTION_NAME = :NAME"));
}

// Tells a view from a table in RDB$RELATIONS, under the given alias prefix.
QString relationKind(bool view, const QString& prefix = QString())
{
    // For a table with the prefix "REL." this gives " AND REL.RDB$VIEW_BLR IS NULL"; for a view
    // without a prefix, " AND RDB$VIEW_BLR IS NOT NULL".
    return QStringLiteral(" AND %1RDB$VIEW_BLR IS %2NULL").arg(prefix, view ? QStringLiteral("NOT ") : QString());
}

QVariantMap nameParameter(const QString& name)
{
    // An empty name yields no parameter, in step with the queries that leave out :NAME when they
    // list every object. The SQL and this map have to be built from the same name.
    QVariantMap params;
    if (!name.isEmpty())
        params.insert(QStringLiteral("NAME"), name);
    return params;
}

// Leaves out the indexes that back a primary key, unique or foreign key constraint. The subquery
// refers to the outer table as RDB$INDICES, so it fits only a query that reads that table without
// an alias.
const char* const notConstraintIndex =
    " AND NOT EXISTS (SELECT * FROM RDB$RELATION_CONSTRAINTS RC WHERE RC.RDB$INDEX_NAME = RDB$INDICES.RDB$INDEX_NAME)";

} // namespace

void DescriptionDdlWriter::EmitAllDescriptions()
{
    const bool firebird3 = m_context.hasFirebird3Catalogue();
    // Catalogues before Firebird 3 have no RDB$PACKAGE_NAME column, and a query naming it would
    // fail there, so the condition becomes empty.
    const QString notInPackage = firebird3 ? QStringLiteral(" AND RDB$PACKAGE_NAME IS NULL") : QString();
    // Anything gathered earlier is dropped, so that the whole-database list holds each description
    // once.
    m_statements.clear();
    emitKind("DATABASE",
             QStringLiteral("SELECT CAST(NULL AS VARCHAR(63)) AS OWNER_NAME, CAST(NULL AS VARCHAR(63)) "
                            "AS OBJECT_NAME, RDB$DESCRIPTION FROM RDB$DATABASE "
                            "WHERE RDB$DESCRIPTION IS NOT NULL"));
    emitKind("FILTER", describedSql("RDB$FUNCTION_NAME", "RDB$FILTERS", QStringLiteral("1 = 1")));
    // RDB$LEGACY_FLAG separates external functions from PSQL ones in the newer catalogue. The
    // older one has no PSQL functions, so there every user function counts as external.
    emitKind("EXTERNAL FUNCTION",
             describedSql("RDB$FUNCTION_NAME", "RDB$FUNCTIONS",
                          userCondition()
                              + (firebird3 ? QStringLiteral(" AND RDB$LEGACY_FLAG = 1") + notInPackage : QString())));
    // Domains named RDB$ and digits only, such as RDB$12, are those the server creates for columns
    // declared with a plain type. They have no definition of their own in a script, so they get no
    // comment.
    emitKind(
        "DOMAIN",
        describedSql("RDB$FIELD_NAME", "RDB$FIELDS", userCondition(" AND NOT RDB$FIELD_NAME SIMILAR TO 'RDB$[0-9]+'")));
    emitKind("TABLE", describedSql("RDB$RELATION_NAME", "RDB$RELATIONS", userCondition(" AND RDB$VIEW_BLR IS NULL")));
    emitKind("VIEW",
             describedSql("RDB$RELATION_NAME", "RDB$RELATIONS", userCondition(" AND RDB$VIEW_BLR IS NOT NULL")));
    emitKind("COLUMN", columnsSql(QStringLiteral("(REL.RDB$SYSTEM_FLAG = 0 OR REL.RDB$SYSTEM_FLAG IS NULL)")));
    emitKind("INDEX", describedSql("RDB$INDEX_NAME", "RDB$INDICES", userCondition(notConstraintIndex)));
    emitKind("GENERATOR", describedSql("RDB$GENERATOR_NAME", "RDB$GENERATORS", userCondition()));
    emitKind("EXCEPTION", describedSql("RDB$EXCEPTION_NAME", "RDB$EXCEPTIONS", userCondition()));
    emitKind("PROCEDURE", describedSql("RDB$PROCEDURE_NAME", "RDB$PROCEDURES", userCondition() + notInPackage));
    emitKind("PROCEDURE PARAMETER", procedureParametersSql(userCondition() + notInPackage));
    if (firebird3) {
        emitKind("FUNCTION",
                 describedSql("RDB$FUNCTION_NAME", "RDB$FUNCTIONS",
                              userCondition(" AND RDB$LEGACY_FLAG = 0") + notInPackage));
        emitKind("FUNCTION PARAMETER", functionParametersSql(QString()));
        emitKind("PACKAGE", describedSql("RDB$PACKAGE_NAME", "RDB$PACKAGES", userCondition()));
    }
    emitKind("TRIGGER", describedSql("RDB$TRIGGER_NAME", "RDB$TRIGGERS", userCondition()));
    emitKind("ROLE", describedSql("RDB$ROLE_NAME", "RDB$ROLES", userCondition()));
    // Checked before the section is opened, so a database without descriptions gets no empty
    // heading.
    if (m_statements.isEmpty())
        return;
    m_context.separateSection();
    m_context.append(QStringLiteral("/* Descriptions */"));
    for (const QString& statement : m_statements)
        m_context.append(statement);
}

void DescriptionDdlWriter::collectNamed(const char* objectWord, const char* nameColumn, const char* table,
                                        const QString& name, const QString& userExtra)
{
    // A name replaces the user-object test, while userExtra applies either way. For an exception
    // called E the condition is "RDB$EXCEPTION_NAME = :NAME"; with an empty name it is the system
    // flag test alone.
    const QString condition = (name.isEmpty() ? QString::fromLatin1(userObject)
                                              : QStringLiteral("%1 = :NAME").arg(QString::fromLatin1(nameColumn)))
        + userExtra;
    emitKind(objectWord, describedSql(nameColumn, table, condition), nameParameter(name));
}

void DescriptionDdlWriter::CollectRelation(const QString& name, bool view)
{
    // relationKind is kept even for a named relation, so asking for a view under a table's name
    // finds nothing here.
    collectNamed(view ? "VIEW" : "TABLE", "RDB$RELATION_NAME", "RDB$RELATIONS", name, relationKind(view));
    // The listing needs the same table or view test as the relations, or the columns of the other
    // kind would come along. With a name, the relation alone decides which columns are read.
    const QString columns = name.isEmpty() ? QStringLiteral("(REL.RDB$SYSTEM_FLAG = 0 OR REL.RDB$SYSTEM_FLAG IS NULL)")
            + relationKind(view, QStringLiteral("REL."))
                                           : QStringLiteral("RFR.RDB$RELATION_NAME = :NAME");
    emitKind("COLUMN", columnsSql(columns), nameParameter(name));
}

void DescriptionDdlWriter::CollectProcedure(const QString& name)
{
    const QString notInPackage =
        m_context.hasFirebird3Catalogue() ? QStringLiteral(" AND RDB$PACKAGE_NAME IS NULL") : QString();
    collectNamed("PROCEDURE", "RDB$PROCEDURE_NAME", "RDB$PROCEDURES", name, notInPackage);
    // Built separately from collectNamed because it filters the parameters table, where the
    // procedure's name is the owner and not the object.
    const QString condition =
        (name.isEmpty() ? userCondition() : QStringLiteral("RDB$PROCEDURE_NAME = :NAME")) + notInPackage;
    emitKind("PROCEDURE PARAMETER", procedureParametersSql(condition), nameParameter(name));
}

void DescriptionDdlWriter::CollectFunction(const QString& name)
{
    // Without the Firebird 3 catalogue there is neither a legacy flag nor a package name to filter
    // on, and functions have no named arguments to describe.
    if (!m_context.hasFirebird3Catalogue()) {
        collectNamed("EXTERNAL FUNCTION", "RDB$FUNCTION_NAME", "RDB$FUNCTIONS", name);
        return;
    }
    const QString notInPackage = QStringLiteral(" AND RDB$PACKAGE_NAME IS NULL");
    // Here the name is added to the user-object test instead of replacing it. Both kinds are
    // queried, and the legacy flag lets a named function show up under only one of the two words.
    const QString byName = name.isEmpty() ? QString() : QStringLiteral(" AND RDB$FUNCTION_NAME = :NAME");
    emitKind("EXTERNAL FUNCTION",
             describedSql("RDB$FUNCTION_NAME", "RDB$FUNCTIONS",
                          userCondition(" AND RDB$LEGACY_FLAG = 1") + notInPackage + byName),
             nameParameter(name));
    emitKind("FUNCTION",
             describedSql("RDB$FUNCTION_NAME", "RDB$FUNCTIONS",
                          userCondition(" AND RDB$LEGACY_FLAG = 0") + notInPackage + byName),
             nameParameter(name));
    emitKind("FUNCTION PARAMETER", functionParametersSql(name), nameParameter(name));
}

void DescriptionDdlWriter::CollectDomain(const QString& name)
{
    collectNamed("DOMAIN", "RDB$FIELD_NAME", "RDB$FIELDS", name,
                 QStringLiteral(" AND NOT RDB$FIELD_NAME SIMILAR TO 'RDB$[0-9]+'"));
}

void DescriptionDdlWriter::CollectDomainsOfTable(const QString& tableName)
{
    // Gathers the domains that the table's columns are based on. The subquery only tests
    // membership, so a domain used by several columns is still described once. The table name must
    // not be empty, as the query always contains :NAME.
    emitKind("DOMAIN",
             describedSql("RDB$FIELD_NAME", "RDB$FIELDS",
                          QStringLiteral("NOT RDB$FIELD_NAME SIMILAR TO 'RDB$[0-9]+' AND RDB$FIELD_NAME IN (SELECT "
                                         "RFR.RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS RFR WHERE "
                                         "RFR.RDB$RELATION_NAME = :NAME)")),
             nameParameter(tableName));
}

void DescriptionDdlWriter::CollectGenerator(const QString& name)
{
    collectNamed("GENERATOR", "RDB$GENERATOR_NAME", "RDB$GENERATORS", name);
}

void DescriptionDdlWriter::CollectException(const QString& name)
{
    collectNamed("EXCEPTION", "RDB$EXCEPTION_NAME", "RDB$EXCEPTIONS", name);
}

void DescriptionDdlWriter::CollectFilter(const QString& name)
{
    // The full list of filters is read without the system flag test that collectNamed would add,
    // which matches EmitAllDescriptions.
    if (name.isEmpty())
        emitKind("FILTER", describedSql("RDB$FUNCTION_NAME", "RDB$FILTERS", QStringLiteral("1 = 1")));
    else
        collectNamed("FILTER", "RDB$FUNCTION_NAME", "RDB$FILTERS", name);
}

void DescriptionDdlWriter::CollectRole(const QString& name)
{
    collectNamed("ROLE", "RDB$ROLE_NAME", "RDB$ROLES", name);
}

void DescriptionDdlWriter::CollectTrigger(const QString& name, bool byTable)
{
    // With byTable the name is that of a table and selects all its triggers; otherwise it is a
    // trigger's own name. An empty name lists every user trigger in both cases.
    if (byTable && !name.isEmpty())
        emitKind("TRIGGER",
                 describedSql("RDB$TRIGGER_NAME", "RDB$TRIGGERS", QStringLiteral("RDB$RELATION_NAME = :NAME")),
                 nameParameter(name));
    else
        collectNamed("TRIGGER", "RDB$TRIGGER_NAME", "RDB$TRIGGERS", name);
}

void DescriptionDdlWriter::CollectIndex(const QString& name, bool byTable)
{
    // The name is read as for triggers, and constraint indexes are left out on either path.
    if (byTable && !name.isEmpty())
        emitKind("INDEX",
                 describedSql("RDB$INDEX_NAME", "RDB$INDICES",
                              QStringLiteral("RDB$RELATION_NAME = :NAME") + QString::fromLatin1(notConstraintIndex)),
                 nameParameter(name));
    else
        collectNamed("INDEX", "RDB$INDEX_NAME", "RDB$INDICES", name, QString::fromLatin1(notConstraintIndex));
}

void DescriptionDdlWriter::EmitCollected()
{
    if (m_statements.isEmpty())
        return;
    m_context.separateSection();
    m_context.append(QStringLiteral("/* Descriptions */"));
    for (const QString& statement : m_statements)
        m_context.append(statement);
    // Emptied after writing, so the next script gathered with this writer doesn't repeat these
    // statements.
    m_statements.clear();
}

void DescriptionDdlWriter::emitKind(const char* objectWord, const QString& sql, const QVariantMap& params)
{
    // Reads the whole result first, so the query is finished before any statement is built from
    // it.
    const CatalogueRows rows = m_context.read(sql, params);
    for (int index = 0; index < rows.size(); ++index) {
        const auto row = rows.row(index);
        QString object = QString::fromLatin1(objectWord);
        // The owner decides the form: a column C of table T gives "COLUMN T.C", a table gives
        // "TABLE T", and the database, with neither name, keeps the bare word. Owner and object
        // are quoted separately, since the dot between them must stay outside any quotes.
        if (!row.isNull("OWNER_NAME"))
            object += QLatin1Char(' ') + m_context.ident(row.text("OWNER_NAME")) + QLatin1Char('.')
                + m_context.ident(row.text("OBJECT_NAME"));
        else if (!row.isNull("OBJECT_NAME"))
            object += QLatin1Char(' ') + m_context.ident(row.text("OBJECT_NAME"));
        // Both values go into one arg() call, so a "%1" or "%2" inside a description or a name is
        // left as text and not taken for a placeholder.
        m_statements << (QStringLiteral("COMMENT ON %1 IS %2;")
                             .arg(object, db::quoteLiteral(row.value("RDB$DESCRIPTION").toString())));
    }
}

} // namespace wyn
