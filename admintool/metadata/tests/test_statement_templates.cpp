// The DROP and action templates by kind and the parts extracted per kind.

#include "admintool/metadata/object_extraction.h"
#include "admintool/metadata/statement_templates.h"

#include <gtest/gtest.h>

namespace wyn {
namespace {

TEST(StatementTemplatesTest, DropTemplatesByKind)
{
    struct Case {
        TObjectType type;
        std::optional<QString> expected;
    };
    // Names go in already quoted. Where a parent is needed it comes first in the text, although
    // the call passes the name first: N and P give ALTER TABLE "P" DROP "N". A shadow keeps the
    // placeholder _number_ in its text. The last five kinds have no DROP statement and must give
    // no value, not an empty text.
    const Case cases[] = {
        {otDomain, "DROP DOMAIN \"N\";"},
        {otGenerator, "DROP GENERATOR \"N\";"},
        {otFunction, "DROP EXTERNAL FUNCTION \"N\";"},
        {otField, "ALTER TABLE \"P\" DROP \"N\";"},
        {otUnique, "ALTER TABLE \"P\" DROP CONSTRAINT \"N\";"},
        {otGrant, "REVOKE ALL ON \"P\" FROM \"N\";"},
        {otShadow, "DROP SHADOW _number_;"},
        {otDatabase, std::nullopt},
        {otDataFile, std::nullopt},
        {otStorage, std::nullopt},
        {otData, std::nullopt},
        {otUser, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatementTemplates::dropStatement(c.type, "\"N\"", "\"P\""), c.expected) << c.type;
    // Without a language a function is dropped as an external one, as in the cases above; Psql
    // leaves out the word EXTERNAL.
    EXPECT_EQ(StatementTemplates::dropStatement(otFunction, "\"N\"", {}, FunctionLanguage::Psql),
              QStringLiteral("DROP FUNCTION \"N\";"));
    // The count is how many names the template takes: a field needs its table as well, a table
    // only itself.
    EXPECT_EQ(StatementTemplates::dropTemplate(otField)->valueCount, 2);
    EXPECT_EQ(StatementTemplates::dropTemplate(otTable)->valueCount, 1);
}

TEST(StatementTemplatesTest, ActionTemplatesByKind)
{
    EXPECT_EQ(StatementTemplates::actionStatement(otView, "*", "\"V\""), QStringLiteral("SELECT * FROM \"V\";"));
    // Both values are the generator's name, so this check does not tell which of them is used;
    // _value_ stays in the text for the user to replace.
    EXPECT_EQ(StatementTemplates::actionStatement(otGenerator, "\"G\"", "\"G\""),
              QStringLiteral("SET GENERATOR \"G\" TO _value_;"));
    EXPECT_EQ(StatementTemplates::actionStatement(otTrigger, "\"T\"", "\"T\""), std::nullopt);
}

TEST(ObjectExtractionTest, PartsByKindAndLineSplitting)
{
    const ExtractPlan table = ObjectExtraction::planFor(otTable, true);
    EXPECT_EQ(table.objectType, TExtractObjectTypes::eoTable);
    for (TExtractType type : {etTable, etTrigger, etForeign, etIndex, etGrant, etCheck, etData})
        EXPECT_TRUE(table.extractTypes.contains(type)) << type;
    EXPECT_FALSE(table.extractTypes.contains(etRole));
    EXPECT_FALSE(ObjectExtraction::planFor(otView, false).extractTypes.contains(etData));
    // An index has no extraction object type of its own and is planned under the database.
    EXPECT_EQ(ObjectExtraction::planFor(otIndex, false).objectType, TExtractObjectTypes::eoDatabase);
    const QString longLine(3000, QLatin1Char('y'));
    // A CR LF pair ends one line, not two, and a lone CR or LF ends a line as well. The end of a
    // list item also ends a line, which separates c from d. The line of 3000 characters must come
    // through uncut.
    EXPECT_EQ(ObjectExtraction::splitLines({"a\r\nb\n" + longLine + "\rc", "d"}),
              (QStringList{"a", "b", longLine, "c", "d"}));
}

} // namespace
} // namespace wyn

#include "admintool/metadata/dependency_codes.h"
#include "admintool/metadata/object_explorer_model.h"

namespace wyn {
namespace {

TEST(DependencyCodesTest, ServerCodesAsKinds)
{
    // Codes 1 and 4 both give a view, while 3, 8 and 18 must give no kind instead of falling back
    // to a table.
    const std::pair<int, std::optional<TObjectType>> cases[] = {
        {0, otTable},  {1, otView},       {4, otView},      {2, otTrigger},    {5, otProcedure},  {7, otException},
        {9, otDomain}, {14, otGenerator}, {15, otFunction}, {3, std::nullopt}, {8, std::nullopt}, {18, std::nullopt}};
    for (const auto& [code, kind] : cases)
        EXPECT_EQ(DependencyCodes::kindOf(code), kind) << code;
}

TEST(DependencyCodesTest, ExplorerImagesAndKindsOfMarkers)
{
    struct Case {
        QString marker;
        int image;
        TObjectType kind;
    };
    // These markers do not follow the table of codes above: 3 is shown as a view here but has no
    // kind there. An empty or non-numeric marker gets the same image as 0, yet its kind is otGrant
    // and not otTable.
    const Case cases[] = {{"0", 3, otTable},     {"3", 4, otView},       {"2", 6, otTrigger},   {"4", 32, otGrant},
                          {"5", 5, otProcedure}, {"10", 21, otGrant},    {"7", 8, otException}, {"8", 33, otGrant},
                          {"13", 10, otGrant},   {"14", 7, otGenerator}, {"15", 9, otFunction}, {"11", 23, otGrant},
                          {"", 3, otGrant},      {"x", 3, otGrant}};
    for (const Case& c : cases) {
        TNodeData data;
        // Each case starts from image 23 and otGrant, so expecting otGrant means that the kind is
        // left as it was, and marker 11 ends with both starting values.
        data.ImageIndex = 23;
        data.ObjectType = otGrant;
        TObjectExplorerModel::applyDependencyCode(data, c.marker);
        EXPECT_EQ(data.ImageIndex, c.image) << c.marker.toStdString();
        EXPECT_EQ(data.ObjectType, c.kind) << c.marker.toStdString();
    }
}

} // namespace
} // namespace wyn
