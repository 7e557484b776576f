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

QString describedSql(const char* nameColumn, const char* table, const QString& condition)
{
    return QStringLiteral("SELECT CAST(NULL AS VARCHAR(63)) AS OWNER_NAME, %1 AS OBJECT_NAME, RDB$DESCRIPTION FROM %2 "
                          "WHERE RDB$DESCRIPTION IS NOT NULL AND %3 ORDER BY %1")
        .arg(QString::fromLatin1(nameColumn), QString::fromLatin1(table), condition);
}

QString userCondition(const char* extra = "")
{
    return QString::fromLatin1(userObject) + QString::fromLatin1(extra);
}

} // namespace

void DescriptionDdlWriter::EmitAllDescriptions()
{
    const bool firebird3 = m_context.hasFirebird3Catalogue();
    const QString notInPackage = firebird3 ? QStringLiteral(" AND RDB$PACKAGE_NAME IS NULL") : QString();
    m_statements.clear();
    emitKind("DATABASE",
             QStringLiteral("SELECT CAST(NULL AS VARCHAR(63)) AS OWNER_NAME, CAST(NULL AS VARCHAR(63)) "
                            "AS OBJECT_NAME, RDB$DESCRIPTION FROM RDB$DATABASE "
                            "WHERE RDB$DESCRIPTION IS NOT NULL"));
    emitKind("FILTER", describedSql("RDB$FUNCTION_NAME", "RDB$FILTERS", QStringLiteral("1 = 1")));
    emitKind("EXTERNAL FUNCTION",
             describedSql("RDB$FUNCTION_NAME", "RDB$FUNCTIONS",
                          userCondition()
                              + (firebird3 ? QStringLiteral(" AND RDB$LEGACY_FLAG = 1") + notInPackage : QString())));
    emitKind(
        "DOMAIN",
        describedSql("RDB$FIELD_NAME", "RDB$FIELDS", userCondition(" AND NOT RDB$FIELD_NAME SIMILAR TO 'RDB$[0-9]+'")));
    emitKind("TABLE", describedSql("RDB$RELATION_NAME", "RDB$RELATIONS", userCondition(" AND RDB$VIEW_BLR IS NULL")));
    emitKind("VIEW",
             describedSql("RDB$RELATION_NAME", "RDB$RELATIONS", userCondition(" AND RDB$VIEW_BLR IS NOT NULL")));
    emitKind("COLUMN",
             QStringLiteral("SELECT RFR.RDB$RELATION_NAME AS OWNER_NAME, RFR.RDB$FIELD_NAME AS OBJECT_NAME, "
                            "RFR.RDB$DESCRIPTION FROM RDB$RELATION_FIELDS RFR JOIN RDB$RELATIONS REL ON "
                            "REL.RDB$RELATION_NAME = RFR.RDB$RELATION_NAME WHERE RFR.RDB$DESCRIPTION IS NOT "
                            "NULL AND (REL.RDB$SYSTEM_FLAG = 0 OR REL.RDB$SYSTEM_FLAG IS NULL) "
                            "ORDER BY RFR.RDB$RELATION_NAME, RFR.RDB$FIELD_POSITION"));
    emitKind("INDEX",
             describedSql("RDB$INDEX_NAME", "RDB$INDICES",
                          userCondition(" AND NOT EXISTS (SELECT * FROM RDB$RELATION_CONSTRAINTS RC WHERE "
                                        "RC.RDB$INDEX_NAME = RDB$INDICES.RDB$INDEX_NAME)")));
    emitKind("GENERATOR", describedSql("RDB$GENERATOR_NAME", "RDB$GENERATORS", userCondition()));
    emitKind("EXCEPTION", describedSql("RDB$EXCEPTION_NAME", "RDB$EXCEPTIONS", userCondition()));
    emitKind("PROCEDURE", describedSql("RDB$PROCEDURE_NAME", "RDB$PROCEDURES", userCondition() + notInPackage));
    emitKind("PROCEDURE PARAMETER",
             QStringLiteral("SELECT RDB$PROCEDURE_NAME AS OWNER_NAME, RDB$PARAMETER_NAME AS OBJECT_NAME, "
                            "RDB$DESCRIPTION FROM RDB$PROCEDURE_PARAMETERS WHERE RDB$DESCRIPTION IS NOT NULL AND %1%2 "
                            "ORDER BY RDB$PROCEDURE_NAME, RDB$PARAMETER_TYPE, RDB$PARAMETER_NUMBER")
                 .arg(userCondition(), notInPackage));
    if (firebird3) {
        emitKind("FUNCTION",
                 describedSql("RDB$FUNCTION_NAME", "RDB$FUNCTIONS",
                              userCondition(" AND RDB$LEGACY_FLAG = 0") + notInPackage));
        emitKind("PACKAGE", describedSql("RDB$PACKAGE_NAME", "RDB$PACKAGES", userCondition()));
    }
    emitKind("TRIGGER", describedSql("RDB$TRIGGER_NAME", "RDB$TRIGGERS", userCondition()));
    emitKind("ROLE", describedSql("RDB$ROLE_NAME", "RDB$ROLES", userCondition()));
    if (m_statements.isEmpty())
        return;
    m_context.separateSection();
    m_context.append(QStringLiteral("/* Descriptions */"));
    for (const QString& statement : m_statements)
        m_context.append(statement);
}

void DescriptionDdlWriter::emitKind(const char* objectWord, const QString& sql)
{
    const CatalogueRows rows = m_context.read(sql);
    for (int index = 0; index < rows.size(); ++index) {
        const auto row = rows.row(index);
        QString object = QString::fromLatin1(objectWord);
        if (!row.isNull("OWNER_NAME"))
            object += QLatin1Char(' ') + m_context.ident(row.text("OWNER_NAME")) + QLatin1Char('.')
                + m_context.ident(row.text("OBJECT_NAME"));
        else if (!row.isNull("OBJECT_NAME"))
            object += QLatin1Char(' ') + m_context.ident(row.text("OBJECT_NAME"));
        m_statements << (QStringLiteral("COMMENT ON %1 IS %2;")
                             .arg(object, db::quoteLiteral(row.value("RDB$DESCRIPTION").toString())));
    }
}

} // namespace wyn
