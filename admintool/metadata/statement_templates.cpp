/*
 * Picks a statement pattern for an object kind and puts names into its "%s" slots. Each pattern
 * carries its number of slots, which decides how the drop builder orders its arguments. Kinds
 * without a pattern give nullopt, and the public builders hand that on, so callers must test the
 * result. Names are inserted as given, in the form they are to have in the statement.
 */
#include "admintool/metadata/statement_templates.h"

namespace wyn {

namespace {

// valueCount must equal the number of "%s" in the text, since fill stops at that count even if
// slots remain.
StatementTemplate entry(const char* text, int valueCount = 1)
{
    return {QString::fromLatin1(text), valueCount};
}

} // namespace

std::optional<StatementTemplate> StatementTemplates::dropTemplate(TObjectType type, FunctionLanguage language)
{
    switch (type) {
    case otDomain: return entry("DROP DOMAIN %s;");
    case otTable: return entry("DROP TABLE %s;");
    case otView: return entry("DROP VIEW %s;");
    case otProcedure: return entry("DROP PROCEDURE %s;");
    case otTrigger: return entry("DROP TRIGGER %s;");
    // The system tables are read-only since Firebird 3.
    case otGenerator: return entry("DROP GENERATOR %s;");
    case otException: return entry("DROP EXCEPTION %s;");
    // PSQL functions and external ones are dropped by different statements, so the language
    // matters for this kind alone.
    case otFunction:
        return language == FunctionLanguage::Psql ? entry("DROP FUNCTION %s;") : entry("DROP EXTERNAL FUNCTION %s;");
    case otRole: return entry("DROP ROLE %s;");
    case otField: return entry("ALTER TABLE %s DROP %s;", 2);
    case otIndex: return entry("DROP INDEX %s;");
    case otPrimary:
    case otForeign:
    case otCheck:
    case otUnique: return entry("ALTER TABLE %s DROP CONSTRAINT %s;", 2);
    // No slot: the user replaces _number_ by hand, and the name passed in is not used.
    case otShadow: return entry("DROP SHADOW _number_;", 0);
    case otGrant: return entry("REVOKE ALL ON %s FROM %s;", 2);
    default: return std::nullopt;
    }
}

std::optional<StatementTemplate> StatementTemplates::actionTemplate(TObjectType type)
{
    switch (type) {
    case otTable: return entry("SELECT\r\n%s\r\nFROM %s;", 2);
    case otView: return entry("SELECT %s FROM %s;", 2);
    case otProcedure: return entry("EXECUTE PROCEDURE %s;");
    case otGenerator: return entry("SET GENERATOR %s TO _value_;");
    default: return std::nullopt;
    }
}

QString StatementTemplates::fill(const StatementTemplate& entry, const QString& first, const QString& second)
{
    QString text = entry.text;
    const QString values[2] = {first, second};
    int from = 0;
    for (int i = 0; i < entry.valueCount && i < 2; ++i) {
        const int at = text.indexOf(QLatin1String("%s"), from);
        if (at < 0)
            break;
        text.replace(at, 2, values[i]);
        // Steps over the inserted value, so that a "%s" within the first name does not swallow the
        // second.
        from = at + int(values[i].size());
    }
    return text;
}

std::optional<QString> StatementTemplates::dropStatement(TObjectType type, const QString& name, const QString& parent,
                                                         FunctionLanguage language)
{
    const auto found = dropTemplate(type, language);
    if (!found)
        return std::nullopt;
    // Two-slot patterns name the owner first: field F of table T gives "ALTER TABLE T DROP F;".
    // With one slot the parent is left out.
    return found->valueCount == 2 ? fill(*found, parent, name) : fill(*found, name, QString());
}

std::optional<QString> StatementTemplates::actionStatement(TObjectType type, const QString& first, const QString& name)
{
    const auto found = actionTemplate(type);
    if (!found)
        return std::nullopt;
    // The first slot takes first, which is the column list for a table or view: "A, B" and T give
    // "FROM T;" as the last line. Procedures and generators have one slot, so their own name must
    // come in first, and name is ignored.
    return fill(*found, first, name);
}

} // namespace wyn
