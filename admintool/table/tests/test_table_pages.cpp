// The table window's pages around the object: dependencies, triggers, DDL,
// grants and the documentation sheet, against the fixture and offscreen.

#include "admintool/shell/html_browser.h"
#include "admintool/shell/object_images.h"
#include "admintool/shell/status_bar_pro.h"
#include "admintool/shell/status_panel_pro.h"
#include "admintool/shell/status_panels_pro.h"
#include "admintool/table/count_delegate.h"
#include "admintool/table/dependency_tree.h"
#include "admintool/table/table_ddl_page.h"
#include "admintool/table/table_dependencies_page.h"
#include "admintool/table/table_documentation_page.h"
#include "admintool/table/table_grants_page.h"
#include "admintool/table/table_html_sheet.h"
#include "admintool/table/table_tree.h"
#include "admintool/table/table_triggers_page.h"
#include "admintool/table/tests/table_fixture.h"
#include "admintool/table/wnd_wyn_table.h"
#include "platform/ui/code_editor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using namespace wyn;
using wyn::test::TableFixture;

namespace {

// Decodes the literal as UTF-8, so a non-ASCII name in a test would compare correctly whatever the
// system's locale.
QString q(const char* text)
{
    return QString::fromUtf8(text);
}

// Narrows the container's size to int, so the counts are compared as the same type as the plain
// literals beside them.
int childCount(const TDependencyNode& node)
{
    return int(node.children.size());
}

// Each block builds its own tree, because add() accumulates: rows are merged into what the tree
// already holds. A row is object name, column name and a numeric type code, and the levels that
// come out are category, object, column.
TEST(DependencyTree, RowsBecomeCategoriesObjectsAndColumns)
{
    {
        // Two foreign keys of T_TWO through A and B.
        TDependencyTree tree;
        tree.add({q("T_TWO"), q("A"), 0});
        tree.add({q("T_TWO"), q("B"), 0});
        // ASSERT rather than EXPECT, because the following lines call first(), which must not be
        // called on an empty list. The same holds for the other size checks before an element
        // access.
        ASSERT_EQ(tree.categories().size(), 1);
        EXPECT_EQ(tree.categories().first().kind, otTable);
        ASSERT_EQ(childCount(tree.categories().first()), 1);
        const TDependencyNode& object = tree.categories().first().children.first();
        EXPECT_EQ(object.name, q("T_TWO"));
        EXPECT_TRUE(object.opens);
        ASSERT_EQ(childCount(object), 2);
        EXPECT_EQ(object.children.at(0).kind, otField);
        // A column node carries the name of its object in owner, so it can be traced back without
        // a parent pointer.
        EXPECT_EQ(object.children.at(1).owner, q("T_TWO"));
        // Two rows went in, but objectCount() counts objects and not columns: T_TWO through A and
        // B is 1.
        EXPECT_EQ(tree.objectCount(), 1);
    }
    {
        // The same object and column twice, and the object again in another case.
        TDependencyTree tree;
        tree.add({q("P_ONE"), q("X"), 5});
        tree.add({q("P_ONE"), q("X"), 5});
        // This row folds into P_ONE because names match without regard to case, and its empty
        // column adds no child. Three rows thus leave one category, one object and one column.
        tree.add({q("p_one"), QString(), 5});
        ASSERT_EQ(tree.categories().size(), 1);
        EXPECT_EQ(childCount(tree.categories().first()), 1);
        EXPECT_EQ(childCount(tree.categories().first().children.first()), 1);
        EXPECT_EQ(tree.objectCount(), 1);
    }
    {
        // A CHECK constraint is no view; a package has no window.
        TDependencyTree tree;
        // Code 4 must land in its own category, apart from code 1, the view. Code 18 falls into
        // the collecting category "Other objects". Neither of these two gets the opens flag that
        // the table in the first block has.
        tree.add({q("INTEG_12"), q("QTY"), 4});
        tree.add({q("PKG"), QString(), 18});
        tree.add({q("V_MAIN"), QString(), 1});
        ASSERT_EQ(tree.categories().size(), 3);
        EXPECT_EQ(tree.categories().at(0).name, q("Checks"));
        EXPECT_EQ(tree.categories().at(0).kind, otCheck);
        EXPECT_FALSE(tree.categories().at(0).children.first().opens);
        EXPECT_EQ(tree.categories().at(1).name, q("Other objects"));
        EXPECT_FALSE(tree.categories().at(1).children.first().opens);
        EXPECT_EQ(tree.categories().at(2).kind, otView);
        EXPECT_EQ(tree.objectCount(), 3);
    }
    EXPECT_EQ(TDependencyTree().objectCount(), 0);
    EXPECT_TRUE(TDependencyTree().categories().isEmpty());
}

// A line reads kind code, asterisk, grantee, equals sign, then one letter per privilege. In
// "8*CLERK=SUIG" the 8 gives otUser and the four letters set select, update, insert and
// grantOption; the flags whose letters are absent stay false. The codes 13, 5 and 2 give role,
// procedure and trigger.
TEST(GrantNode, LinesGiveGranteeKindAndPrivileges)
{
    const TGrantNode clerk = TGrantNode::fromLine(q("8*CLERK=SUIG"));
    EXPECT_EQ(clerk.grantee, q("CLERK"));
    EXPECT_EQ(clerk.kind, otUser);
    EXPECT_TRUE(clerk.select && clerk.update && clerk.insert && clerk.grantOption);
    EXPECT_FALSE(clerk.remove || clerk.execute || clerk.reference);
    EXPECT_EQ(TGrantNode::fromLine(q("13*MANAGER=D")).kind, otRole);
    EXPECT_EQ(TGrantNode::fromLine(q("5*P_BOOK=X")).kind, otProcedure);
    EXPECT_TRUE(TGrantNode::fromLine(q("5*P_BOOK=X")).execute);
    EXPECT_EQ(TGrantNode::fromLine(q("2*TR_A=R")).kind, otTrigger);
}

// Returns the message with the path instead of failing here, since a gtest ASSERT cannot be used
// in a function that returns a value. The text then differs from the expected sheet, and the
// caller's EXPECT_EQ prints the path that was tried. TAMRO_SOURCE_DIR must be set for the file to
// be found.
QString golden(const QString& name)
{
    QFile file(qEnvironmentVariable("TAMRO_SOURCE_DIR") + QStringLiteral("/admintool/table/tests/data/") + name);
    // Opened without QIODevice::Text, so line ends are compared as they are stored. A golden file
    // saved with CRLF would no longer match the sheet, which is joined with a bare newline.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("missing golden file ") + file.fileName();
    return QString::fromUtf8(file.readAll());
}

TEST(TableHtmlSheet, WritesTheSheetToTheCharacter)
{
    TFieldNode id;
    id.name = q("ID");
    id.typeName = q("INTEGER");
    id.domain = q("RDB$1");
    id.inPrimaryKey = true;
    id.notNull = true;
    TFieldNode label;
    label.name = q("LABEL");
    label.typeName = q("VARCHAR");
    label.domain = q("D_LABEL");
    label.inUnique = true;
    // The CRLF is deliberate: the golden file also fixes how a line break of this kind inside a
    // description is written.
    label.description = q("shown\r\non two lines");
    TIndexNode primary;
    primary.name = q("PK_T");
    primary.columns = q("ID");
    primary.primary = true;
    TIndexNode unique;
    unique.name = q("UX_T_LABEL");
    unique.columns = q("LABEL");
    unique.unique = true;
    // join() puts newlines only between lines, so the last one is added by hand to match a file
    // that ends in a newline.
    const QString lines =
        TTableHtmlSheet::lines(q("T"), q("The table"), {id, label}, {primary, unique}).join(q("\n")) + q("\n");
    EXPECT_EQ(lines, golden(q("sheet_two_fields_two_indices.html")));
    // The smallest input: a null description and no fields or indices must still give a complete
    // sheet.
    const QString bare = TTableHtmlSheet::lines(q("T"), QString(), {}, {}).join(q("\n")) + q("\n");
    EXPECT_EQ(bare, golden(q("sheet_without_description.html")));
}

TEST(TableHtmlSheet, EscapesEveryValue)
{
    TFieldNode field;
    field.name = q("A<B");
    field.typeName = q("INTEGER");
    field.description = q("<b>&\n\"x\"");
    TIndexNode index;
    index.name = q("I&J");
    index.columns = q("A<B");
    const QStringList lines = TTableHtmlSheet::lines(q("T&\"Q\""), q("<b>&"), {field}, {index});
    const QString text = lines.join(u'\n');
    // contains() on the list wants a whole line to be equal, so this fixes the complete heading,
    // with the name escaped both in the attribute and in the text. The checks on the joined text
    // below look only for a part.
    EXPECT_TRUE(lines.contains(q("<h3 class=\"\"><a name=\"T&amp;&quot;Q&quot;\">T&amp;&quot;Q&quot;</a> - "
                                 "&lt;b&gt;&amp;</h3>")));
    EXPECT_TRUE(text.contains(q(">A&lt;B</td>")));
    // The escaping must leave the break tag intact: the newline in the description becomes a real
    // <br/>, while the tag typed by the user becomes entities.
    EXPECT_TRUE(text.contains(q(">&lt;b&gt;&amp;<br/>&quot;x&quot;</td>")));
    EXPECT_TRUE(text.contains(q(">I&amp;J</td>")));
    // This holds only as long as the sheet's own markup has no bare <b> tag; adding one to the
    // template would break this check without any escaping error.
    EXPECT_FALSE(text.contains(q("<b>")));
}

// One TableFixture serves the whole suite, so a change a test makes to its data would be seen by
// the tests after it. The recorders below are ordinary members, and gtest builds a new object for
// each test, so they start empty every time.
class TablePagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fixture = new TableFixture; }
    static void TearDownTestSuite()
    {
        delete fixture;
        fixture = nullptr;
    }

    // Builds a window whose services write into the recorders instead of reaching the real
    // clipboard or opening other windows. The callbacks capture this, so the window must not
    // outlive the test object; the tests keep it in a local variable. Name and type are set before
    // Refresh(), and the caller then selects the page it wants.
    std::unique_ptr<Twnd_wyn_Table> open(const QString& name, TObjectType type = otTable)
    {
        Twnd_wyn_Table::Services services;
        services.dataModule = &fixture->dataModule();
        services.clipboard = [this](const QString& text) { clipboard = text; };
        // Fills both recorders, whereas the plain callback above leaves clipboardHtml as it was.
        // After a plain copy, clipboardHtml may therefore still hold the text of an earlier one.
        services.clipboardPage = [this](const QString& html, const QString& text) {
            clipboardHtml = html;
            clipboard = text;
        };
        services.showObjectProps = [this](TObjectType type, const QString& objectName) {
            opened << qMakePair(type, objectName);
        };
        services.grantManager = [this](const QString& grantee, TObjectType granteeKind, const QString& objectName,
                                       TObjectType objectKind) {
            // The kinds are stored as decimal strings so that a whole call fits in one QStringList
            // and can be compared in one step.
            grantCalls << QStringList{grantee, QString::number(granteeKind), objectName, QString::number(objectKind)};
        };
        auto window = std::make_unique<Twnd_wyn_Table>(services);
        window->setWindowTitle(name);
        window->ObjectName = name;
        window->ObjectType = type;
        window->resize(1000, 600);
        window->Refresh();
        return window;
    }
    // The pages report their count or caret place in the first panel, so the tests read only that
    // one.
    QString status(Twnd_wyn_Table& window) const { return window.statusBar()->Panels().Items(0)->Text(); }

    static TableFixture* fixture;
    QString clipboard;
    QString clipboardHtml;
    QList<QPair<TObjectType, QString>> opened;
    QList<QStringList> grantCalls;
};

// The static member needs this definition outside the class. It stays null until SetUpTestSuite()
// runs.
TableFixture* TablePagesTest::fixture = nullptr;

TEST_F(TablePagesTest, DependenciesListTheReferencingTableOnceWithBothColumns)
{
    auto window = open(q("T_REF"));
    window->pages()->setCurrentIndex(Twnd_wyn_Table::pgDependencies);
    TTableDependenciesPage* page = window->dependenciesPage();
    QTreeWidget* depending = page->dependingTree();
    ASSERT_EQ(depending->topLevelItemCount(), 1);
    QTreeWidgetItem* tables = depending->topLevelItem(0);
    EXPECT_TRUE(tables->isExpanded());
    EXPECT_TRUE(tables->font(0).bold());
    QStringList objects;
    for (int index = 0; index < tables->childCount(); ++index)
        objects << tables->child(index)->text(0);
    EXPECT_EQ(objects, (QStringList{q("T_MAIN"), q("T_TWO")}));
    QTreeWidgetItem* two = tables->child(1);
    ASSERT_EQ(two->childCount(), 2);
    EXPECT_EQ(two->child(0)->text(0), q("A"));
    EXPECT_EQ(two->child(1)->text(0), q("B"));
    // The count for the delegate is kept in an item role and not in the text, which is why text(0)
    // above is the bare name.
    EXPECT_EQ(two->data(0, TCountDelegate::CountRole).toInt(), 2);
    // Counts objects: T_MAIN and T_TWO make 2, although T_TWO alone has two column rows. The same
    // 2 is the first number in the status text.
    EXPECT_EQ(page->dependingCount(), 2);
    EXPECT_EQ(status(*window), q("Count: 2 / 0"));

    depending->setCurrentItem(two);
    // Emitting the signal stands in for a mouse double click, which would need a shown window and
    // coordinates. The current item is set first, as a real click would do.
    emit depending->itemDoubleClicked(two, 0);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), qMakePair(otTable, q("T_TWO")));
    depending->setCurrentItem(two->child(0));
    EXPECT_FALSE(page->openFocused(depending)) << "a column opens nothing";
    depending->setCurrentItem(tables);
    EXPECT_FALSE(page->openFocused(depending)) << "nor does a category";

    auto main = open(q("T_MAIN"));
    main->pages()->setCurrentIndex(Twnd_wyn_Table::pgDependencies);
    EXPECT_EQ(main->dependenciesPage()->dependantCount(), 1);
    EXPECT_EQ(main->dependenciesPage()->dependantTree()->topLevelItem(0)->child(0)->text(0), q("T_REF"));

    auto view = open(q("V_MAIN"), otView);
    view->pages()->setCurrentIndex(Twnd_wyn_Table::pgDependencies);
    QTreeWidget* reads = view->dependenciesPage()->dependingTree();
    // At least one category is enough here; the check protects the topLevelItem(0) calls below,
    // which would return null on an empty tree.
    ASSERT_GE(reads->topLevelItemCount(), 1);
    EXPECT_EQ(reads->topLevelItem(0)->child(0)->text(0), q("T_MAIN"));
    EXPECT_EQ(reads->topLevelItem(0)->child(0)->childCount(), 3);
}

TEST_F(TablePagesTest, ATriggerForInsertAndUpdateStandsUnderBothActionsAndCountsTwice)
{
    auto window = open(q("T_MAIN"));
    window->pages()->setCurrentIndex(Twnd_wyn_Table::pgTriggers);
    TTableTriggersPage* page = window->triggersPage();
    QTreeWidget* tree = page->tree();
    QStringList groups;
    // Takes only the first trigger of each group. A second one in a group would not show up in
    // this list, but would raise triggerCount() below above 3.
    for (int index = 0; index < tree->topLevelItemCount(); ++index)
        groups << tree->topLevelItem(index)->text(0) + q(":") + tree->topLevelItem(index)->child(0)->text(0);
    EXPECT_EQ(
        groups,
        (QStringList{q("AFTER DELETE:TR_MAIN_AD"), q("BEFORE INSERT:TR_MAIN_BIU"), q("BEFORE UPDATE:TR_MAIN_BIU")}));
    // Two distinct triggers give 3, because TR_MAIN_BIU is counted under BEFORE INSERT and again
    // under BEFORE UPDATE.
    EXPECT_EQ(page->triggerCount(), 3);
    EXPECT_EQ(status(*window), q("Count: 3"));
    QTreeWidgetItem* trigger = tree->topLevelItem(1)->child(0);
    EXPECT_EQ(trigger->text(1), q("3"));
    // isVisibleTo() asks whether the panel would show if the page did. The window is never shown
    // in this test, so isVisible() would be false in either state.
    EXPECT_FALSE(page->sourcePanel()->isVisibleTo(page));
    tree->setCurrentItem(trigger);
    EXPECT_TRUE(page->sourcePanel()->isVisibleTo(page));
    EXPECT_EQ(page->sourceCaption()->text(), q("TR_MAIN_BIU"));
    EXPECT_TRUE(page->source()->text().contains(q("TR_MAIN_BIU")));
    emit tree->itemDoubleClicked(trigger, 0);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), qMakePair(otTrigger, q("TR_MAIN_BIU")));
    // Item 0 is a group and not a trigger, so selecting it must hide the source panel again.
    tree->setCurrentItem(tree->topLevelItem(0));
    EXPECT_FALSE(page->sourcePanel()->isVisibleTo(page));
}

TEST_F(TablePagesTest, DdlPageShowsTheObjectAndTheCaretPlace)
{
    auto window = open(q("T_REF"));
    window->pages()->setCurrentIndex(Twnd_wyn_Table::pgDDL);
    ui::CodeEditor* editor = window->ddlPage()->editor();
    EXPECT_TRUE(editor->isReadOnly());
    EXPECT_TRUE(editor->text().contains(q("CREATE TABLE")));
    // Only the line is fixed; what follows the second colon is left open.
    EXPECT_TRUE(status(*window).startsWith(q("Line: 1:")));
}

TEST_F(TablePagesTest, GrantsShowTheGrantOptionImageAndOpenTheGrantManager)
{
    auto window = open(q("T_MAIN"));
    window->pages()->setCurrentIndex(Twnd_wyn_Table::pgGrants);
    TTableGrantsPage* page = window->grantsPage();
    TTableTree* tree = page->tree();
    QTreeWidgetItem* clerk = nullptr;
    // Searches by name instead of by position, so other grantees in the fixture do not matter. The
    // ASSERT below stops the test if CLERK is missing, before the pointer is used.
    for (QTreeWidgetItem* item : tree->nodes())
        if (item->text(0) == q("CLERK"))
            clerk = item;
    ASSERT_NE(clerk, nullptr);
    // QIcon has no comparison operator, so both icons are rendered at the same size and their
    // pixels compared.
    const QImage withGrant = ObjectImages::instance().icon(TTableGrantsPage::kHeldWithGrantImage).pixmap(16).toImage();
    EXPECT_EQ(clerk->icon(1).pixmap(16).toImage(), withGrant) << "select with grant option";
    EXPECT_TRUE(clerk->icon(3).isNull()) << "no delete";
    // The expected number comes from the tree itself, so more grants in the fixture do not break
    // this check.
    EXPECT_EQ(status(*window), QStringLiteral("Count: %1").arg(tree->topLevelItemCount()));
    tree->setCurrentItem(clerk);
    emit tree->itemDoubleClicked(clerk, 0);
    ASSERT_EQ(grantCalls.size(), 1);
    EXPECT_EQ(grantCalls.first(),
              (QStringList{q("CLERK"), QString::number(otUser), q("T_MAIN"), QString::number(otTable)}));
}

TEST_F(TablePagesTest, DocumentationShowsThePreviewAndCopiesBothForms)
{
    auto window = open(q("T_REF"));
    window->pages()->setCurrentIndex(Twnd_wyn_Table::pgDocumentation);
    TTableDocumentationPage* page = window->documentationPage();
    // Page 1, the preview, is current without the test choosing it. copyToClipboard() goes by the
    // current page: here it hands over rendered text together with HTML, and on page 0 the HTML
    // source as plain text.
    EXPECT_EQ(page->pages()->currentIndex(), 1);
    EXPECT_TRUE(page->lines().contains(q("<h3 class=\"\"><a name=\"T_REF\">T_REF</a>&nbsp;</h3>")));
    EXPECT_TRUE(page->preview()->toPlainText().contains(q("Fields (2)")));
    page->copyToClipboard();
    EXPECT_TRUE(clipboard.contains(q("Indices (1)")));
    EXPECT_TRUE(clipboardHtml.contains(q("LABEL")));
    page->pages()->setCurrentIndex(0);
    page->copyToClipboard();
    EXPECT_TRUE(clipboard.startsWith(q("<!DOCTYPE HTML PUBLIC")));
    // The copied source ends right at the closing tag, without the trailing newline that the
    // golden file comparison has to add.
    EXPECT_TRUE(clipboard.endsWith(q("</body></html>")));

    // Back to the preview, so that the picture shows the rendered sheet and not its source.
    page->pages()->setCurrentIndex(1);
    window->show();
    QTest::qWaitForWindowExposed(window.get());
    const QString shots = qEnvironmentVariable("TAMRO_BINARY_DIR", QDir::tempPath()) + "/screenshots";
    // save() does not create directories and would return false without this. If TAMRO_BINARY_DIR
    // is not set, the picture goes below the system's temporary directory.
    QDir().mkpath(shots);
    EXPECT_TRUE(window->grab().save(shots + "/wyn_table_documentation.png"));
}

} // namespace
