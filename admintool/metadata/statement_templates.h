#pragma once
// The DROP and action statement templates by object kind, shared by the
// object explorer, the extraction wizard and the user manager. Each entry says
// how many values it takes: 1 (the name), 2 (table and field or constraint,
// object and grantee) or 0 (a placeholder the user replaces). Kinds without an
// entry give nothing, never an empty line.

#include "admintool/metadata/object_type.h"

#include <QString>

#include <optional>

namespace wyn {

struct StatementTemplate {
    QString text;
    int valueCount = 1;
};

enum class FunctionLanguage { External, Psql };

class StatementTemplates {
public:
    static std::optional<StatementTemplate> dropTemplate(TObjectType type,
                                                         FunctionLanguage language = FunctionLanguage::External);
    static std::optional<StatementTemplate> actionTemplate(TObjectType type);

    // Names are quoted identifiers already; parent is used by the two-value entries.
    static std::optional<QString> dropStatement(TObjectType type, const QString& name, const QString& parent = {},
                                                FunctionLanguage language = FunctionLanguage::External);
    // first: the field list of a table or view, the name for other kinds.
    static std::optional<QString> actionStatement(TObjectType type, const QString& first, const QString& name);

    static QString fill(const StatementTemplate& entry, const QString& first, const QString& second);
};

} // namespace wyn
