#pragma once
// Writes the descriptions (RDB$DESCRIPTION) of the database's objects as
// COMMENT ON statements, after every object they describe exists: all of them
// at the end of a whole-database script, or those of the objects a
// single-object script holds (the object and its columns or parameters).

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace wyn {

class ExtractContext;

class DescriptionDdlWriter {
public:
    explicit DescriptionDdlWriter(ExtractContext& context) : m_context(context) {}

    // The descriptions of every user object, under their own heading.
    void EmitAllDescriptions();

    // What a single-object script holds; an empty name stands for every user
    // object of the kind, as the writers list them. The descriptions gathered
    // are written by EmitCollected.
    void CollectRelation(const QString& name, bool view); // and its columns
    void CollectProcedure(const QString& name); // and its parameters
    void CollectFunction(const QString& name); // and its parameters
    void CollectDomain(const QString& name);
    void CollectDomainsOfTable(const QString& tableName);
    void CollectGenerator(const QString& name);
    void CollectException(const QString& name);
    void CollectFilter(const QString& name);
    void CollectRole(const QString& name);
    void CollectTrigger(const QString& name, bool byTable);
    void CollectIndex(const QString& name, bool byTable);
    // The gathered statements under their heading, when there are any.
    void EmitCollected();

private:
    // Collects the statements of one kind of object.
    void emitKind(const char* objectWord, const QString& sql, const QVariantMap& params = {});
    // One kind of object read by its name column: the one named, or all the user ones.
    void collectNamed(const char* objectWord, const char* nameColumn, const char* table, const QString& name,
                      const QString& userExtra = QString());

    ExtractContext& m_context;
    QStringList m_statements;
};

} // namespace wyn
