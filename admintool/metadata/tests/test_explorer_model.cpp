// The object explorer's model against the fixture: groups, expansion,
// statements and menu states.

#include "admintool/metadata/explorer_menu_state.h"
#include "admintool/metadata/object_explorer_model.h"
#include "admintool/metadata/tests/metadata_fixture.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

namespace wyn::test {
namespace {

// Each test gets its own database and filled model from SetUp, so a test that drops tables or
// changes the model's settings leaves nothing behind for the next one. The helpers find nodes by
// their displayed text and give raw pointers into the model's tree.
class ExplorerModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture = std::make_unique<MetadataFixture>();
        model = std::make_unique<TObjectExplorerModel>(fixture->dataModule());
        model->RefreshTree();
    }
    // Gives null when no group has exactly this caption. childNamed and texts accept that null, a
    // direct ->Data does not.
    ExplorerNode* group(const QString& caption) const
    {
        ExplorerNode* database = model->databaseNode();
        for (int i = 0; i < database->childCount(); ++i)
            if (database->child(i)->Data.Text == caption)
                return database->child(i);
        return nullptr;
    }
    // Looks at direct children only and gives the first match. A null parent gives null, so
    // lookups can be nested: if "Fields" is missing, the search for "AMOUNT" below it simply finds
    // nothing.
    static ExplorerNode* childNamed(const ExplorerNode* parent, const QString& text)
    {
        for (int i = 0; parent && i < parent->childCount(); ++i)
            if (parent->child(i)->Data.Text == text)
                return parent->child(i);
        return nullptr;
    }
    // A null parent gives an empty list, so a missing group shows up as a failed comparison
    // instead of a crash.
    static QStringList texts(const ExplorerNode* parent)
    {
        QStringList list;
        for (int i = 0; parent && i < parent->childCount(); ++i)
            list << parent->child(i)->Data.Text;
        return list;
    }
    std::unique_ptr<MetadataFixture> fixture;
    // Declared after fixture and so destroyed before it: the model was built on the fixture's data
    // module.
    std::unique_ptr<TObjectExplorerModel> model;
};

TEST_F(ExplorerModelTest, GroupsInTheirOrderWithTheirCounts)
{
    ExplorerNode* database = model->databaseNode();
    ASSERT_NE(database, nullptr);
    EXPECT_EQ(database->Data.Text, QStringLiteral("metadata.fdb"));
    EXPECT_EQ(database->Data.Description, QStringLiteral("(SQL Dialect 3)"));
    EXPECT_EQ(database->Data.FontColor, ColorGreen);
    // The whole list is compared, so an extra, missing or moved group fails here, not only a wrong
    // caption.
    EXPECT_EQ(texts(database),
              (QStringList{"Domains", "Tables", "Views", "Procedures", "Triggers", "Generators", "Exceptions", "UDFs",
                           "Roles", "System Domains", "System Tables", "System Triggers", "System Generators",
                           "System UDFs", "Data Files"}));
    // Names are shown plain, without identifier quoting, and sorted: O'Brien "Q" comes before
    // ORDERS because the apostrophe sorts before the letter R.
    EXPECT_EQ(texts(group("Tables")), (QStringList{"CUSTOMER", MetadataFixture::quotedTable, "ORDERS", "REGION"}));
    EXPECT_EQ(group("Tables")->Data.Description, QStringLiteral("(4)"));
    EXPECT_EQ(group("Tables")->Data.FontStyle, unsigned(fsBold));
    // The packaged twin and the packaged function stay out of the lists.
    EXPECT_EQ(texts(group("Procedures")), (QStringList{"ADD_ORDER", "LONG_LINE", "USE_NET"}));
    EXPECT_EQ(texts(group("UDFs")), (QStringList{"NET_AMOUNT", "UDF_ABS"}));
    // The identity column's generator is a system one.
    EXPECT_EQ(texts(group("Generators")), (QStringList{"G'Q\"", "G_BIG", "G_SMALL"}));
    // Only the presence of an RDB$ name is checked, because the full list of system generators
    // depends on the engine.
    EXPECT_FALSE(texts(group("System Generators")).filter(QStringLiteral("RDB$")).isEmpty());
    EXPECT_EQ(group("System Tables")->Data.FontColor, ColorGrey);
    EXPECT_TRUE(group("System Tables")->child(0)->Data.System);
    EXPECT_EQ(group("Tables")->child(0)->CheckType, TCheckType::Button);
    EXPECT_EQ(group("Roles")->child(0)->CheckType, TCheckType::None);
    EXPECT_EQ(texts(group("Data Files")).size(), 3);
    // Asks through the Qt interface as well: the row count seen by a view must agree with the four
    // nodes of the tree.
    EXPECT_EQ(model->rowCount(model->indexOf(group("Tables"))), 4);
    EXPECT_EQ(model->descriptionHeader(), QStringLiteral("Fixture database"));
}

TEST_F(ExplorerModelTest, ServerCaptionMarksTheLocalComputer)
{
    // The server name is read from the connection, so the test runs on any machine. Passing it in
    // lower case while expecting the original spelling shows that the match ignores case and the
    // caption keeps the server's own form.
    const QString site = fixture->dataModule().IBDBInfo().siteName;
    model->setLocalComputerName(site.toLower());
    model->RefreshTree();
    EXPECT_EQ(model->serverCaption(), QStringLiteral("Server: ") + site + QStringLiteral(" (Local)"));
    model->setLocalComputerName(QStringLiteral("elsewhere"));
    model->RefreshTree();
    EXPECT_EQ(model->serverCaption(), QStringLiteral("Server: ") + site);
}

TEST_F(ExplorerModelTest, TableExpansionShowsFieldsIndicesConstraintsAndMore)
{
    ExplorerNode* orders = childNamed(group("Tables"), "ORDERS");
    // A table starts without children; its six subgroups appear with this call. The record count
    // is not among them and has to be asked for separately.
    model->Expand(orders);
    EXPECT_EQ(texts(orders), (QStringList{"Fields", "Indices", "Constraints", "Grants", "Dependents", "Precedents"}));
    ExplorerNode* constraints = childNamed(orders, "Constraints");
    ASSERT_EQ(constraints->childCount(), 3);
    // The image tells the kinds of constraint apart: 29 for the primary key and 30 for both
    // foreign keys.
    EXPECT_EQ(childNamed(constraints, "PK_ORDERS")->Data.ImageIndex, 29);
    EXPECT_EQ(childNamed(constraints, "FK_ORDERS_CUSTOMER")->Data.ImageIndex, 30);
    EXPECT_EQ(childNamed(constraints, "FK_ORDERS_REGION")->Data.ImageIndex, 30);
    EXPECT_EQ(texts(childNamed(orders, "Fields")),
              (QStringList{"ID", "CUSTOMER_ID", "REGION_ID", "AMOUNT", "CREATED"}));
    // For a table, Dependents holds the tables that its foreign keys point to, here one for each
    // of the two keys.
    EXPECT_EQ(texts(childNamed(orders, "Dependents")), (QStringList{"CUSTOMER", "REGION"}));
    EXPECT_EQ(childNamed(childNamed(orders, "Dependents"), "CUSTOMER")->Data.ObjectType, otTable);
    EXPECT_EQ(texts(childNamed(orders, "Grants")), (QStringList{"ADD_ORDER", "SYSDBA"}));
    model->ExpandRecordCount(orders);
    // The count is appended behind the subgroups, so it is looked up as the last child.
    EXPECT_EQ(orders->child(orders->childCount() - 1)->Data.Text, QStringLiteral("Record Count: 0"));

    ExplorerNode* field = childNamed(childNamed(orders, "Fields"), "AMOUNT");
    model->Expand(field);
    EXPECT_EQ(field->firstChild()->Data.Text, QStringLiteral("Type: NUMERIC(15, 2)"));
    EXPECT_EQ(field->firstChild()->Data.ImageIndex, 19);
    // Remembered to show that a second Expand on an already expanded node adds no duplicate lines.
    const int lines = field->childCount();
    model->Expand(field);
    EXPECT_EQ(field->childCount(), lines);

    // The group count counts every node below the group after the next fill.
    model->RefreshTree();
    EXPECT_EQ(group("Tables")->Data.Description, QStringLiteral("(4)"));
}

TEST_F(ExplorerModelTest, ExpansionOfRoutinesGeneratorsAndTriggers)
{
    ExplorerNode* procedure = childNamed(group("Procedures"), "ADD_ORDER");
    model->Expand(procedure);
    // Inputs come first and outputs last.
    EXPECT_EQ(texts(childNamed(procedure, "Parameters")), (QStringList{"CUSTOMER_ID", "AMOUNT", "NEW_ID"}));
    // The description is the value part of the data module's line in brackets: "NEW_ID=OUT
    // INTEGER" becomes the node NEW_ID with "[OUT INTEGER]".
    EXPECT_EQ(childNamed(childNamed(procedure, "Parameters"), "NEW_ID")->Data.Description,
              QStringLiteral("[OUT INTEGER]"));
    EXPECT_TRUE(texts(childNamed(procedure, "Precedents")).contains(QStringLiteral("E_NEGATIVE")));

    ExplorerNode* function = childNamed(group("UDFs"), "NET_AMOUNT");
    model->Expand(function);
    // ARG0 is the function's return value, listed ahead of the two declared arguments.
    EXPECT_EQ(texts(childNamed(function, "Parameters")), (QStringList{"ARG0", "GROSS", "RATE"}));
    EXPECT_EQ(texts(childNamed(function, "Dependents")), QStringList{"USE_NET"});

    ExplorerNode* generator = childNamed(group("Generators"), "G_BIG");
    model->Expand(generator);
    // The value is 2^32 + 1, one that does not fit 32 bits: cut to them it would show as 1.
    EXPECT_EQ(texts(generator), QStringList{"Value: 4294967297"});

    ExplorerNode* trigger = childNamed(group("Triggers"), "TR_ORDERS_AU");
    model->Expand(trigger);
    // Only the first four children are detail lines; subgroups such as Dependents follow, so the
    // list is cut before comparing.
    EXPECT_EQ(texts(trigger).mid(0, 4),
              (QStringList{"Relation name: ORDERS", "Sequence: 0", "Type: AFTER UPDATE", "Active: False"}));
    // The exception used by a trigger is expected under Dependents, while the one used by
    // ADD_ORDER above is expected under Precedents.
    EXPECT_TRUE(texts(childNamed(trigger, "Dependents")).contains(QStringLiteral("E_NEGATIVE")));

    ExplorerNode* exception = childNamed(group("Exceptions"), "E_NEGATIVE");
    model->Expand(exception);
    EXPECT_TRUE(texts(childNamed(exception, "Dependents")).contains(QStringLiteral("ADD_ORDER")));
}

TEST_F(ExplorerModelTest, ActionStatementOfTheTickedFields)
{
    ExplorerNode* orders = childNamed(group("Tables"), "ORDERS");
    // Before expansion there are no field nodes to read ticks from, so the statement selects
    // everything with a star.
    EXPECT_EQ(model->actionStatement(orders).statement, QStringLiteral("SELECT\r\n*\r\nFROM \"ORDERS\";"));
    model->Expand(orders);
    ExplorerNode* fields = childNamed(orders, "Fields");
    // Two ways to untick are covered: this one writes the node directly, the next goes through
    // setData as a view does. Both fields must be left out, which leaves three of the five.
    childNamed(fields, "CUSTOMER_ID")->Checked = false;
    model->setData(model->indexOf(childNamed(fields, "CREATED")), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(model->actionStatement(orders).statement,
              QStringLiteral("SELECT\r\n\"ID\",\r\n\"REGION_ID\",\r\n\"AMOUNT\"\r\nFROM \"ORDERS\";"));
    // A trigger is a suitable node without a template, so the result is applicable with an empty
    // statement and a warning. A group, checked last, is not applicable at all.
    const ActionStatementResult trigger = model->actionStatement(childNamed(group("Triggers"), "TR_ORDERS_AU"));
    EXPECT_TRUE(trigger.applicable);
    EXPECT_TRUE(trigger.statement.isEmpty());
    EXPECT_EQ(trigger.warning, QStringLiteral("No shortcut available for this object."));
    EXPECT_EQ(model->actionStatement(childNamed(group("Procedures"), "ADD_ORDER")).statement,
              QStringLiteral("EXECUTE PROCEDURE \"ADD_ORDER\";"));
    EXPECT_FALSE(model->actionStatement(group("Tables")).applicable);
}

TEST_F(ExplorerModelTest, DropStatementsOfASelection)
{
    ExplorerNode* quotedTable = childNamed(group("Tables"), MetadataFixture::quotedTable);
    // The field node used next exists only after its table has been expanded.
    model->Expand(quotedTable);
    const ExplorerNode* field = childNamed(childNamed(quotedTable, "Fields"), "it's");
    const ExplorerNode* generator = childNamed(group("Generators"), MetadataFixture::quotedGenerator);
    const ExplorerNode* function = childNamed(group("UDFs"), "NET_AMOUNT");
    const ExplorerNode* external = childNamed(group("UDFs"), "UDF_ABS");
    // The selection is passed from the bottom of the tree upwards, yet the statements must come
    // out from the top down. The database node has no DROP statement and adds no line as long as
    // other nodes give one.
    const DropStatementResult result =
        model->dropStatement({external, function, generator, field, model->databaseNode()});
    // Double quotes inside a name are doubled and apostrophes stay single: O'Brien "Q" becomes
    // "O'Brien ""Q""". A field needs its table and turns into ALTER TABLE. The two functions show
    // that the language of a function picks DROP FUNCTION or DROP EXTERNAL FUNCTION.
    EXPECT_EQ(result.text,
              QStringLiteral("ALTER TABLE \"O'Brien \"\"Q\"\"\" DROP \"it's\";\r\n"
                             "DROP GENERATOR \"G'Q\"\"\";\r\n"
                             "DROP FUNCTION \"NET_AMOUNT\";\r\n"
                             "DROP EXTERNAL FUNCTION \"UDF_ABS\";\r\n"));
    EXPECT_EQ(model->dropStatement({model->databaseNode()}).warning,
              QStringLiteral("No shortcut available for this object."));

    // Unlike the statements, these records carry the plain names. A field brings its table as
    // Parent, and a generator has none.
    const std::vector<TDBObject> objects = model->selectedObjects({generator, field});
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].Name, QStringLiteral("it's"));
    EXPECT_EQ(objects[0].Typ, otField);
    EXPECT_EQ(objects[0].Parent, MetadataFixture::quotedTable);
    EXPECT_TRUE(objects[1].Parent.isEmpty());
}

TEST_F(ExplorerModelTest, RefreshAfterAnotherAttachmentChangedTheTables)
{
    // The pointer is kept across the refresh on purpose: the same node must still stand for
    // CUSTOMER afterwards.
    ExplorerNode* customer = childNamed(group("Tables"), "CUSTOMER");
    model->Expand(customer);
    ASSERT_TRUE(customer->hasChildren());
    // The order matters: REGION cannot be dropped while the foreign key of ORDERS still refers to
    // it. Each statement is committed on the other attachment, so the refresh can see the changes.
    fixture->executeElsewhere(QStringList{QStringLiteral("ALTER TABLE ORDERS DROP CONSTRAINT FK_ORDERS_REGION"),
                                          QStringLiteral("DROP TABLE REGION"),
                                          QStringLiteral("CREATE TABLE NEW_ONE (ID INTEGER)")});
    model->RefreshTree();
    EXPECT_EQ(texts(group("Tables")), (QStringList{"CUSTOMER", "NEW_ONE", MetadataFixture::quotedTable, "ORDERS"}));
    // Surviving tables keep their node object, but lose the expanded children, which may no longer
    // be true after the change.
    EXPECT_EQ(childNamed(group("Tables"), "CUSTOMER"), customer);
    EXPECT_FALSE(customer->hasChildren());
}

TEST_F(ExplorerModelTest, DomainExpansionAndTargets)
{
    ExplorerNode* domain = childNamed(group("Domains"), "D_NAME");
    model->Expand(domain);
    EXPECT_EQ(domain->firstChild()->Data.Text, QStringLiteral("Type: VARCHAR(20)"));
    EXPECT_EQ(domain->firstChild()->Data.ObjectType, otData);
    const ExplorerNode* users = childNamed(domain, "Dependents");
    // The users of a domain can be tables and views alike. Each gets its own object type, and the
    // description names the column that uses the domain.
    EXPECT_EQ(texts(users), (QStringList{"CUSTOMER", "V_CUSTOMER_ORDERS"}));
    EXPECT_EQ(childNamed(users, "V_CUSTOMER_ORDERS")->Data.ObjectType, otView);
    EXPECT_EQ(childNamed(users, "CUSTOMER")->Data.Description, QStringLiteral("[NAME]"));
    EXPECT_TRUE(domain->Expanded);

    // Nothing happens for groups and the database node.
    const int groups = model->databaseNode()->childCount();
    model->Expand(model->databaseNode());
    model->Expand(group("Tables"));
    EXPECT_EQ(model->databaseNode()->childCount(), groups);
    EXPECT_EQ(group("Tables")->childCount(), 4);

    // Properties exist for real objects and for the database itself. Groups and data files give no
    // target, and the name in a target is the plain one, not the quoted identifier.
    const auto table = model->propertiesTarget(childNamed(group("Tables"), MetadataFixture::quotedTable));
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->kind, otTable);
    EXPECT_EQ(table->name, MetadataFixture::quotedTable);
    EXPECT_TRUE(model->propertiesTarget(model->databaseNode()).has_value());
    EXPECT_FALSE(model->propertiesTarget(group("Tables")).has_value());
    EXPECT_FALSE(model->propertiesTarget(group("Data Files")->child(0)).has_value());
    EXPECT_EQ(model->recordCountStatement(childNamed(group("Tables"), MetadataFixture::quotedTable)),
              QStringLiteral("SELECT count(*) from \"O'Brien \"\"Q\"\"\""));
}

TEST_F(ExplorerModelTest, TablesGroupFollowsTheExpandTablesSetting)
{
    EXPECT_FALSE(group("Tables")->Expanded);
    model->setExpandTables(true);
    // The setting is applied by filling the tree again, so the refresh has to follow it. Until
    // then the group is closed.
    model->RefreshTree();
    EXPECT_TRUE(group("Tables")->Expanded);
    EXPECT_TRUE(model->databaseNode()->Expanded);
}

TEST_F(ExplorerModelTest, ModelStaysConsistentThroughRefreshesAndExpansions)
{
    // Warning mode reports through Qt's message handler, which the test can redirect to gtest; the
    // QtTest mode would report to QTest instead. The tester watches the model's signals until the
    // end of the test.
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Warning);
    // The tester reports each broken rule as a warning: each one fails the test.
    const auto previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtDebugMsg)
            ADD_FAILURE() << message.toStdString();
    });
    // No ASSERT may stand between here and the restoring call: its early return would leave the
    // handler installed for the tests that follow. ADD_FAILURE does not return, so the handler is
    // put back even after a broken rule.
    ExplorerNode* orders = childNamed(group("Tables"), "ORDERS");
    model->Expand(orders);
    model->ExpandRecordCount(orders);
    // Expanded again with the record count already present, a state in which the tree must stay
    // consistent too.
    model->Expand(orders);
    model->Expand(childNamed(childNamed(orders, "Fields"), "ID"));
    model->Expand(childNamed(group("Procedures"), "ADD_ORDER"));
    model->RefreshTree();
    model->Expand(childNamed(group("Generators"), "G_BIG"));
    qInstallMessageHandler(previous);
    EXPECT_EQ(texts(childNamed(group("Tables"), "ORDERS")), QStringList{});
}

TEST_F(ExplorerModelTest, MenuStatesAsATruthTable)
{
    struct Case {
        bool connected;
        std::optional<FocusedNode> focused;
        ExplorerMenuState expected;
    };
    using S = ExplorerMenuState;
    // The flags follow by position: the first needs a connection, the second level 0 or 2, the
    // third and fourth a table or role at level 2, the fifth the Button check type, the sixth both
    // Button and the table at level 2, and the last any focused node. Without a connection
    // everything is off, even with a table in focus.
    const Case cases[] = {
        {false, std::nullopt, S{}},
        {false, FocusedNode{2, otTable, TCheckType::Button}, S{}},
        {true, std::nullopt, S{true, false, false, false, false, false, false}},
        {true, FocusedNode{0, otDatabase, TCheckType::Button}, S{true, true, false, false, true, false, true}},
        {true, FocusedNode{1, otTable, TCheckType::None}, S{true, false, false, false, false, false, true}},
        {true, FocusedNode{2, otTable, TCheckType::Button}, S{true, true, true, true, true, true, true}},
        {true, FocusedNode{2, otRole, TCheckType::None}, S{true, true, true, true, false, false, true}},
        {true, FocusedNode{2, otDataFile, TCheckType::None}, S{true, true, false, false, false, false, true}},
        {true, FocusedNode{4, otDependant, TCheckType::Button}, S{true, false, false, false, true, false, true}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(ExplorerMenuState::SetControls(c.connected, c.focused ? &*c.focused : nullptr) == c.expected)
            << c.connected << " " << (c.focused ? c.focused->level : -1);
}

TEST_F(ExplorerModelTest, ARefreshReadsItsGroupsInOneTransaction)
{
    // With no transaction active, each call runs in a new one and returns its number, which makes
    // the numbers usable as a counter.
    auto currentTransaction = [this] {
        return fixture->dataModule()
            .systemQuery()
            .select(QStringLiteral("select current_transaction from rdb$database"))
            .rows.at(0)
            .at(0)
            .toLongLong();
    };
    const qint64 before = currentTransaction();
    model->RefreshTree();
    // The second reading takes a number itself, hence the minus one: with 100 before and 103 now,
    // the refresh started 101 and 102, which is two.
    const qint64 started = currentTransaction() - before - 1;
    // The database's description is read on its own; the fifteen groups share one.
    EXPECT_LE(started, 2);
    // A transaction left open by the refresh would also be reused by later reads and hide changes
    // from them.
    EXPECT_FALSE(fixture->dataModule().transSystem->active());
}

} // namespace
} // namespace wyn::test
