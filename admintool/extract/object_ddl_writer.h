#pragma once
// Writes the DDL of exceptions, generators (sequences), BLOB filters, external
// functions (legacy UDF declarations) and roles.

#include <QString>

namespace wyn {

class ExtractContext;

class ObjectDdlWriter {
public:
    explicit ObjectDdlWriter(ExtractContext& context) : m_context(context) {}

    void EmitExceptions(const QString& name);
    void EmitGenerators(const QString& name);
    void EmitFilters(const QString& name);
    void EmitExternalFunctions(const QString& name);
    void EmitRoles(const QString& name);

private:
    ExtractContext& m_context;
};

} // namespace wyn
