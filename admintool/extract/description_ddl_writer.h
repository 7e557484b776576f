#pragma once
// Writes the descriptions (RDB$DESCRIPTION) of the database's objects as
// COMMENT ON statements, after every object they describe exists.

#include <QString>
#include <QStringList>

namespace wyn {

class ExtractContext;

class DescriptionDdlWriter {
public:
    explicit DescriptionDdlWriter(ExtractContext& context) : m_context(context) {}

    // The descriptions of every user object, under their own heading.
    void EmitAllDescriptions();

private:
    // Collects the statements of one kind of object.
    void emitKind(const char* objectWord, const QString& sql);

    ExtractContext& m_context;
    QStringList m_statements;
};

} // namespace wyn
