#pragma once
// Writes the DDL of the database header, views, stored procedures, PSQL
// functions, packages and triggers. Procedure, function and trigger bodies sit
// between SET TERM lines so that a script runner can replay them; for a whole
// database the procedures and functions are first declared with empty bodies,
// so that views and other routines that use them can be created before them.

#include <QString>
#include <QStringList>

namespace wyn {

class CatalogueRows;
class ExtractContext;

class ProgramDdlWriter {
public:
    explicit ProgramDdlWriter(ExtractContext& context) : m_context(context) {}

    void EmitDatabaseHeader();
    void EmitViews(const QString& viewName);
    void EmitProcedures(const QString& procedureName, bool alterOnly);
    // Every procedure with its parameters and an empty body.
    void EmitProcedureHeaders();
    void EmitFunctions(const QString& functionName);
    void EmitFunctionHeaders();
    void EmitPackageHeaders(const QString& packageName);
    void EmitPackageBodies(const QString& packageName);
    void EmitTriggers(const QString& name, bool byTable);

private:
    QStringList procedureDeclaration(const QString& procedureName, const CatalogueRows& params);
    QString parameterText(const CatalogueRows& params, int index, bool withName);
    QString parameterTypeText(const CatalogueRows& params, int index);
    CatalogueRows procedureParameters(const QString& procedureName);
    CatalogueRows functionArguments(const QString& functionName);
    QStringList functionDeclaration(const CatalogueRows& functions, int index, const CatalogueRows& arguments);
    CatalogueRows psqlFunctions(const QString& functionName);
    void appendBody(const QString& source);
    void EmitPackageSection(const QString& packageName, const QString& sourceColumn, const QString& condition,
                            const QString& sectionTitle, const QString& statementHead);
    void emitFileComments(bool& commentOpen);
    void emitLogFiles(bool& commentOpen);

    ExtractContext& m_context;
};

} // namespace wyn
