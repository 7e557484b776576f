// The procedure window and the window of domains, triggers, generators and
// exceptions, against objects the test adds to the fixture, offscreen.

#include "admintool/shell/object_images.h"
#include "admintool/shell/wnd_wyn_main.h"
#include "admintool/shell/wyn_stores.h"
#include "admintool/table/object_html_sheet.h"
#include "admintool/table/object_properties.h"
#include "admintool/table/table_ddl_page.h"
#include "admintool/table/table_dependencies_page.h"
#include "admintool/table/table_documentation_page.h"
#include "admintool/table/table_grants_page.h"
#include "admintool/table/table_tree.h"
#include "admintool/table/table_windows.h"
#include "admintool/table/tests/table_fixture.h"
#include "admintool/table/wnd_wyn_domain.h"
#include "admintool/table/wnd_wyn_proc.h"
#include "admintool/shell/html_browser.h"
#include "platform/db/transaction.h"
#include "platform/ui/code_editor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

using namespace wyn;
using wyn::test::TableFixture;

namespace {

// QStringLiteral takes only a literal, so text that arrives as a char pointer, such as the entries
// of kObjects or the name given to open(), is converted here.
QString q(const char* text)
{
    return QString::fromUtf8(text);
}

// A missing file comes back as a message with its path, so the caller's comparison fails and shows
// where the file was looked for. The file is read without text mode: line ends count, and a sheet
// file saved with carriage returns would no longer match.
QString golden(const QString& name)
{
    QFile file(qEnvironmentVariable("TAMRO_SOURCE_DIR") + QStringLiteral("/admintool/table/tests/data/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("missing golden file ") + file.fileName();
    return QString::fromUtf8(file.readAll());
}

// QIcon has no equality operator, so icons are compared as pixels, drawn at 16. Two indexes with
// the same picture would compare equal.
QImage imageOf(int index)
{
    return ObjectImages::instance().icon(index).pixmap(16).toImage();
}

// An item without an icon in that column gives a null image, which equals QImage(); the tests use
// this to check that a cell is empty. The item itself must not be null.
QImage imageAt(const QTreeWidgetItem* item, int column)
{
    return item->icon(column).pixmap(16).toImage();
}

// The order matters, as each statement may use only what exists by then: D_ARG comes before F_LEN,
// G_SEQ before F_NEXT, P_CALC before P_USER and its grants, E_BAD before TR_REF_BI. T_REF is not
// made here and must come with the fixture. G_SEQ is set to 4294967297, which is 2^32 + 1, so a
// value cut to 32 bits would show as 1.
const char* const kObjects[] = {
    "create domain D_MEMO as blob sub_type 1 segment size 100",
    "create domain D_GRID as integer[1:3, 0:4]",
    "create domain D_ARG as varchar(12)",
    "create domain D_UNUSED as integer not null check (value > 0)",
    "create function F_LEN (S D_ARG) returns integer as begin return char_length(s); end",
    "create generator G_SEQ",
    "set generator G_SEQ to 4294967297",
    "create exception E_BAD 'bad <thing>'",
    "create function F_NEXT (STEP integer, LABEL varchar(5)) returns bigint as declare n integer; begin "
    "select count(*) from T_REF into n; return gen_id(G_SEQ, :step) + n; end",
    "create procedure P_CALC (A integer, B varchar(5)) returns (C integer) as begin select count(*) from T_REF "
    "into :c; c = c + a; suspend; end",
    "create procedure P_EMPTY as begin end",
    "create procedure P_USER returns (X integer) as begin for select C from P_CALC(1, 'x') into :x do suspend; end",
    "declare external function UDF_ABS double precision returns double precision by value entry_point 'IB_UDF_abs' "
    "module_name 'ib_udf'",
    "grant execute on procedure P_CALC to CLERK with grant option",
    "grant execute on procedure P_CALC to BOOKKEEPER",
    "comment on procedure P_CALC is 'sums <b>&'",
    "comment on parameter P_CALC.A is 'the first'",
    "create trigger TR_REF_BI for T_REF before insert as begin if (new.ID < 0) then exception E_BAD; end",
    "create procedure P_NEXT returns (N bigint) as begin n = F_NEXT(1, 'a'); suspend; end",
    "create domain D_PKG as integer",
    "create procedure PP (Y integer) as begin end",
    "create package PKG_A as begin procedure PP (X D_PKG); end",
    "create package body PKG_A as begin procedure PP (X D_PKG) as begin end end",
};

// All tests of this suite read one database, made once, so a test must not change the objects in
// it. The recorders below are ordinary members: the framework builds a new object for each test,
// and they start empty every time.
class ObjectWindowsTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, since the objects are costly to make and the
    // tests only look at them.
    static void SetUpTestSuite()
    {
        fixture = new TableFixture;
        QStringList statements;
        for (const char* sql : kObjects)
            statements << q(sql);
        fixture->executeElsewhere(statements);
    }
    static void TearDownTestSuite()
    {
        delete fixture;
        fixture = nullptr;
    }

    // Stands in for the main window: what a window would copy, open or hand to the grant manager
    // is recorded in the members below. The callbacks hold this, so a window must not outlive the
    // test object; the tests keep their windows as locals.
    TObjectWindow::Services services()
    {
        TObjectWindow::Services made;
        made.dataModule = &fixture->dataModule();
        // Plain text only; clipboardHtml keeps whatever an earlier copy left in it.
        made.clipboard = [this](const QString& text) { clipboard = text; };
        made.clipboardPage = [this](const QString& html, const QString& text) {
            clipboardHtml = html;
            clipboard = text;
        };
        made.showObjectProps = [this](TObjectType type, const QString& objectName) {
            opened << qMakePair(type, objectName);
        };
        // The two kinds are stored as numbers in text form, so that one comparison of string lists
        // checks all four arguments and their order.
        made.grantManager = [this](const QString& grantee, TObjectType granteeKind, const QString& objectName,
                                   TObjectType objectKind) {
            grantCalls << QStringList{grantee, QString::number(granteeKind), objectName, QString::number(objectKind)};
        };
        return made;
    }
    // The name and type have to be set before Refresh, which loads the object they identify. The
    // window is not shown, so its children are never visible to Qt; the tests therefore ask
    // isHidden, which tells whether a widget itself was hidden.
    template <class Window>
    std::unique_ptr<Window> open(const char* name, TObjectType type)
    {
        auto window = std::make_unique<Window>(services());
        window->setWindowTitle(q(name));
        window->ObjectName = q(name);
        window->ObjectType = type;
        window->resize(900, 500);
        window->Refresh();
        return window;
    }
    // Searches all levels and gives the first exact match, or null. Object names in the dependency
    // trees stand in column 0, but in the parameter and property lists column 0 holds the picture
    // and the name is in column 1, so those callers pass 1.
    static QTreeWidgetItem* find(QTreeWidget* tree, const QString& text, int column = 0)
    {
        const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive, column);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Reads the window's rows, not its tree, so it also gives values that the tree shows as a
    // picture. A row that is not there gives a text of its own, which keeps it apart from a row
    // with an empty value.
    static QString valueOf(const Twnd_wyn_Domain& window, const char* row)
    {
        for (const TPropertyRow& property : window.properties())
            if (property.name == q(row))
                return property.value;
        return q("<no row>");
    }

    static TableFixture* fixture;
    QString clipboard;
    QString clipboardHtml;
    QList<QPair<TObjectType, QString>> opened;
    QList<QStringList> grantCalls;
};

TableFixture* ObjectWindowsTest::fixture = nullptr;

TEST_F(ObjectWindowsTest, AProcedureListsItsInputsFirstWithTheirImagesAndDescriptions)
{
    auto window = open<Twnd_wyn_Proc>("P_CALC", otProcedure);
    TTableTree* tree = window->parameterTree();
    // Fatal on failure, because the lines below use the three items without checking them.
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    const QStringList names{tree->topLevelItem(0)->text(1), tree->topLevelItem(1)->text(1),
                            tree->topLevelItem(2)->text(1)};
    EXPECT_EQ(names, (QStringList{q("A"), q("B"), q("C")}));
    EXPECT_EQ(imageAt(tree->topLevelItem(0), 0), imageOf(Twnd_wyn_Proc::kInputImage));
    EXPECT_EQ(imageAt(tree->topLevelItem(1), 0), imageOf(Twnd_wyn_Proc::kInputImage));
    EXPECT_EQ(imageAt(tree->topLevelItem(2), 0), imageOf(Twnd_wyn_Proc::kOutputImage));
    EXPECT_EQ(tree->topLevelItem(0)->text(2), q("INTEGER"));
    // Five UTF8 characters, shown as the bytes they take.
    EXPECT_EQ(tree->topLevelItem(1)->text(2), q("VARCHAR(20)"));
    EXPECT_EQ(tree->topLevelItem(0)->text(3), q("the first"));
    EXPECT_EQ(window->descriptionHeader()->text(), q("sums <b>&"));
    EXPECT_EQ(window->statusText(0), q("Count: 3"));

    // Selecting a row drives the description pane: A has a comment in the database and the pane
    // shows it, C has none and the pane is hidden.
    tree->setCurrentItem(tree->topLevelItem(0));
    EXPECT_EQ(window->parameterDescription()->toPlainText(), q("the first"));
    EXPECT_FALSE(window->parameterDescription()->isHidden());
    tree->setCurrentItem(tree->topLevelItem(2));
    EXPECT_TRUE(window->parameterDescription()->isHidden());

    const QStringList sheet = window->documentationLines();
    EXPECT_TRUE(sheet.contains(q("<h3 class=\"\"><a name=\"P_CALC\">P_CALC</a> - sums &lt;b&gt;&amp;</h3>")));
    // The number covers inputs and outputs together: A, B and C.
    EXPECT_TRUE(sheet.contains(q("<tr class=\"subtitle\"><td class=\"subtitle\" style=\"border-width: 1px 1px 0 "
                                 "1px;\">Parameters (3)</td></tr>")));
    EXPECT_TRUE(
        sheet.contains(q("<td align=\"center\" class=\"cell\" style=\"border-width: 1px 0 1px 1px;\">OUT</td>")));
    // The procedure's own description contains <b>, so this tag would turn up anywhere the sheet
    // wrote it unescaped.
    EXPECT_FALSE(sheet.join(q("\n")).contains(q("<b>")));
}

TEST_F(ObjectWindowsTest, AProcedureShowsWhatItUsesWhatCallsItAndItsGrantees)
{
    auto window = open<Twnd_wyn_Proc>("P_CALC", otProcedure);
    TTableDependenciesPage* page = window->dependenciesPage();
    // The dependant tree holds what P_CALC uses, the depending tree what uses P_CALC. In both, an
    // object hangs under a node with the caption of its type.
    QTreeWidgetItem* used = find(page->dependantTree(), q("T_REF"));
    ASSERT_NE(used, nullptr);
    EXPECT_EQ(used->parent()->text(0), GetObjectTypeCaption(otTable));
    QTreeWidgetItem* caller = find(page->dependingTree(), q("P_USER"));
    ASSERT_NE(caller, nullptr);
    EXPECT_EQ(caller->parent()->text(0), GetObjectTypeCaption(otProcedure));
    // The status text follows the current page, so the tab has to be changed before the count is
    // read.
    window->pages()->setCurrentIndex(Twnd_wyn_Proc::pgDependencies);
    // The server also records the character set of the text parameter (code 11): it has no window.
    QTreeWidgetItem* charset = find(page->dependantTree(), q("UTF8"));
    ASSERT_NE(charset, nullptr);
    EXPECT_EQ(charset->parent()->text(0), q("Other objects"));
    // P_USER is the one caller; T_REF and UTF8 are the two objects used.
    EXPECT_EQ(window->statusText(0), q("Count: 1 / 2"));
    page->dependantTree()->setCurrentItem(charset);
    // The signal is emitted directly in place of a mouse double click. The item is made current
    // first, as a real click would do, so the handler finds the same state.
    emit page->dependantTree()->itemDoubleClicked(charset, 0);
    EXPECT_TRUE(opened.isEmpty());
    page->dependingTree()->setCurrentItem(caller);
    emit page->dependingTree()->itemDoubleClicked(caller, 0);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), qMakePair(otProcedure, q("P_USER")));

    EXPECT_TRUE(window->pages()->isTabVisible(Twnd_wyn_Proc::pgGrants));
    window->pages()->setCurrentIndex(Twnd_wyn_Proc::pgGrants);
    TTableTree* grants = window->grantsPage()->tree();
    // The expected number is taken from the tree, so the check does not depend on grantees the
    // server lists besides the two granted in kObjects.
    EXPECT_EQ(window->statusText(0), QStringLiteral("Count: %1").arg(grants->topLevelItemCount()));
    QTreeWidgetItem* clerk = find(grants, q("CLERK"));
    QTreeWidgetItem* bookkeeper = find(grants, q("BOOKKEEPER"));
    ASSERT_NE(clerk, nullptr);
    ASSERT_NE(bookkeeper, nullptr);
    // Column 5 is the execute right. The two grants differ only in the grant option, and the
    // picture alone tells them apart.
    EXPECT_EQ(imageAt(clerk, 5), imageOf(TTableGrantsPage::kHeldWithGrantImage)) << "execute with grant option";
    EXPECT_EQ(imageAt(bookkeeper, 5), imageOf(TTableGrantsPage::kHeldImage));
    // A right that the grantee does not hold has no icon at all, rather than a picture for "no".
    EXPECT_TRUE(clerk->icon(1).isNull());
    grants->setCurrentItem(clerk);
    emit grants->itemDoubleClicked(clerk, 0);
    ASSERT_EQ(grantCalls.size(), 1);
    EXPECT_EQ(grantCalls.first(),
              (QStringList{q("CLERK"), QString::number(otUser), q("P_CALC"), QString::number(otProcedure)}));

    // On this page the first status panel changes from a count to the position in the editor; only
    // its start is checked.
    window->pages()->setCurrentIndex(Twnd_wyn_Proc::pgDDL);
    EXPECT_TRUE(window->ddlPage()->editor()->text().contains(q("P_CALC")));
    EXPECT_TRUE(window->statusText(0).startsWith(q("Line: ")));
}

TEST_F(ObjectWindowsTest, AProcedureWithoutParametersHasAnEmptyListAndASheetWithItsHeaderOnly)
{
    auto window = open<Twnd_wyn_Proc>("P_EMPTY", otProcedure);
    EXPECT_EQ(window->parameterTree()->topLevelItemCount(), 0);
    EXPECT_EQ(window->statusText(0), q("Count: 0"));
    // The joined lines have no newline after the last one, while the stored file ends with one, so
    // it is added before the comparison.
    EXPECT_EQ(window->documentationLines().join(q("\n")) + q("\n"),
              golden(q("sheet_procedure_without_parameters.html")));
}

// The declaration only records the function in the database; its library is not needed, since
// nothing here calls it.
TEST_F(ObjectWindowsTest, AnExternalFunctionShowsItsReturnArgumentAsOutputAndHidesGrants)
{
    auto window = open<Twnd_wyn_Proc>("UDF_ABS", otFunction);
    TTableTree* tree = window->parameterTree();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    // The arguments were declared without names, so the rows are found by position: ARG0 is the
    // return value, ARG1 the one input.
    QTreeWidgetItem* result = find(tree, q("ARG0"), 1);
    QTreeWidgetItem* argument = find(tree, q("ARG1"), 1);
    ASSERT_NE(result, nullptr);
    ASSERT_NE(argument, nullptr);
    EXPECT_EQ(imageAt(result, 0), imageOf(Twnd_wyn_Proc::kOutputImage));
    EXPECT_EQ(imageAt(argument, 0), imageOf(Twnd_wyn_Proc::kInputImage));
    EXPECT_EQ(argument->text(2), q("DOUBLE PRECISION"));
    EXPECT_FALSE(window->pages()->isTabVisible(Twnd_wyn_Proc::pgGrants));
}

TEST_F(ObjectWindowsTest, APsqlFunctionShowsNamedArgumentsAndItsOwnDependencies)
{
    auto window = open<Twnd_wyn_Proc>("F_NEXT", otFunction);
    TTableTree* tree = window->parameterTree();
    ASSERT_NE(find(tree, q("STEP"), 1), nullptr);
    ASSERT_NE(find(tree, q("LABEL"), 1), nullptr);
    EXPECT_EQ(find(tree, q("STEP"), 1)->text(2), q("INTEGER"));
    // Counted over the parameters, not looked up in the tree, because the return value has no
    // declared name to search for.
    int outputs = 0;
    for (const TRoutineParameter& parameter : window->parameters())
        outputs += parameter.output ? 1 : 0;
    EXPECT_EQ(outputs, 1) << "the return value";
    TTableDependenciesPage* page = window->dependenciesPage();
    QTreeWidgetItem* generator = find(page->dependantTree(), q("G_SEQ"));
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(generator->parent()->text(0), GetObjectTypeCaption(otGenerator));
    EXPECT_NE(find(page->dependantTree(), q("T_REF")), nullptr);
    // The caller is recognised by text, so P_NEXT in kObjects has to keep the name and its
    // parenthesis together, as in F_NEXT(1, 'a').
    QTreeWidgetItem* caller = find(page->dependingTree(), q("P_NEXT"));
    ASSERT_NE(caller, nullptr) << "its name and \"(\" in the caller's source";
    EXPECT_EQ(caller->parent()->text(0), GetObjectTypeCaption(otProcedure));
}

TEST_F(ObjectWindowsTest, ABlobDomainShowsItsSubTypeAndSegmentLength)
{
    auto window = open<Twnd_wyn_Domain>("D_MEMO", otDomain);
    EXPECT_EQ(window->domainInfo().SQLTyp, 261);
    EXPECT_EQ(valueOf(*window, "Type"), window->domainInfo().Typ + q(" ") + window->domainInfo().SubType);
    EXPECT_TRUE(valueOf(*window, "Type").startsWith(q("BLOB ")));
    // Needed beside the check above: with an empty sub type the row would still read "BLOB " and
    // pass.
    EXPECT_FALSE(window->domainInfo().SubType.isEmpty());
    // For a blob this row carries the segment size from the create statement.
    EXPECT_EQ(valueOf(*window, "Length"), q("100"));
    EXPECT_EQ(window->propertyTree()->topLevelItemCount(), 9);
    EXPECT_EQ(window->statusText(0), q("Count: 9"));
    for (QTreeWidgetItem* item : window->propertyTree()->nodes())
        EXPECT_EQ(imageAt(item, 0), imageOf(Twnd_wyn_Domain::kRowImage)) << item->text(1).toStdString();
    EXPECT_TRUE(window->pages()->isTabVisible(Twnd_wyn_Domain::pgDocumentation));
    // The documentation opens on its second sub-page; the clipboard test relies on the same start.
    EXPECT_EQ(window->documentationPage()->pages()->currentIndex(), 1);
}

TEST_F(ObjectWindowsTest, ATwoDimensionalArrayDomainShowsBothBoundPairs)
{
    auto window = open<Twnd_wyn_Domain>("D_GRID", otDomain);
    // The domain is declared as integer[1:3, 0:4]. Each dimension gets brackets of its own, with
    // the lower bound first, zero included.
    EXPECT_EQ(valueOf(*window, "Array"), q("[1:3][0:4]"));
}

TEST_F(ObjectWindowsTest, ANotNullDomainWithNoUsersShowsTheTickAndAnEmptyTree)
{
    auto window = open<Twnd_wyn_Domain>("D_UNUSED", otDomain);
    QTreeWidgetItem* notNull = find(window->propertyTree(), q("Not Null"), 1);
    ASSERT_NE(notNull, nullptr);
    // The flag is shown by its picture alone, so the text beside it must stay empty.
    EXPECT_TRUE(notNull->text(2).isEmpty());
    EXPECT_EQ(imageAt(notNull, 2), imageOf(Twnd_wyn_Domain::kSetImage));
    // The domain is no array, and its row then has no picture: a null image equals QImage().
    EXPECT_EQ(imageAt(find(window->propertyTree(), q("Array"), 1), 2), QImage());
    EXPECT_TRUE(window->descriptionHeader()->isHidden());
    window->pages()->setCurrentIndex(Twnd_wyn_Domain::pgDependencies);
    EXPECT_EQ(window->dependencyNodeCount(), 0);
    EXPECT_EQ(window->statusText(0), q("Count: 0"));
    // Without a description the heading ends in a non-breaking space, where a described object has
    // a dash and its text.
    EXPECT_TRUE(
        window->documentationLines().contains(q("<h3 class=\"\"><a name=\"D_UNUSED\">D_UNUSED</a>&nbsp;</h3>")));
}

TEST_F(ObjectWindowsTest, ADomainUsedOnlyByAFunctionArgumentListsThatFunction)
{
    auto window = open<Twnd_wyn_Domain>("D_ARG", otDomain);
    QTreeWidget* tree = window->dependenciesPage()->dependingTree();
    QTreeWidgetItem* function = find(tree, q("F_LEN"));
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->parent()->text(0), GetObjectTypeCaption(otFunction));
    // Under the function hangs the argument that has the domain as its type, here S.
    ASSERT_EQ(function->childCount(), 1);
    EXPECT_EQ(function->child(0)->text(0), q("S"));
    window->pages()->setCurrentIndex(Twnd_wyn_Domain::pgDependencies);
    // This count takes in every level of the tree: the group of functions, F_LEN and its argument
    // S make 3.
    EXPECT_EQ(window->statusText(0), q("Count: 3"));
    tree->setCurrentItem(function);
    emit tree->itemDoubleClicked(function, 0);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), qMakePair(otFunction, q("F_LEN")));
}

TEST_F(ObjectWindowsTest, APackagedRoutineStaysApartFromAStandaloneOneOfTheSameName)
{
    auto procedure = open<Twnd_wyn_Proc>("PP", otProcedure);
    // The packaged PP has a parameter X and the standalone one Y. If the two were mixed, the list
    // would hold two rows, or X instead of Y.
    ASSERT_EQ(procedure->parameterTree()->topLevelItemCount(), 1);
    EXPECT_EQ(procedure->parameterTree()->topLevelItem(0)->text(1), q("Y"));

    // The domain's user is the package, which opens no window, not the standalone PP.
    auto domain = open<Twnd_wyn_Domain>("D_PKG", otDomain);
    QTreeWidget* tree = domain->dependenciesPage()->dependingTree();
    QTreeWidgetItem* package = find(tree, q("PKG_A"));
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(package->parent()->text(0), q("Other objects"));
    // The name of the packaged routine must not appear as an object, since it would lead to the
    // standalone PP, which does not use the domain.
    EXPECT_EQ(find(tree, q("PP")), nullptr);
    tree->setCurrentItem(package);
    emit tree->itemDoubleClicked(package, 0);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(domain->ddlPage()->editor()->text().contains(q("CREATE DOMAIN")));
}

TEST_F(ObjectWindowsTest, ClosingTheProcedureWindowEndsTheSystemTransaction)
{
    auto window = open<Twnd_wyn_Proc>("F_NEXT", otFunction);
    EXPECT_TRUE(window->ddlPage()->editor()->text().contains(q("F_NEXT")));
    db::Transaction* system = fixture->dataModule().transSystem;
    // Loading may or may not have left the transaction running. It is started if needed, so that
    // the close surely has one to end.
    if (!system->active())
        system->start();
    window->show();
    window->close();
    // The transaction belongs to the data module, which outlives the window and is shared by the
    // suite, so it can still be asked after the close.
    EXPECT_FALSE(system->active());
}

TEST_F(ObjectWindowsTest, ATriggerGeneratorAndExceptionShowTheirRowsAndUsers)
{
    // This trigger comes with the fixture, unlike TR_REF_BI below, which is made in kObjects.
    auto trigger = open<Twnd_wyn_Domain>("TR_MAIN_BIU", otTrigger);
    EXPECT_EQ(valueOf(*trigger, "Relation name"), q("T_MAIN"));
    EXPECT_EQ(valueOf(*trigger, "Sequence"), q("3"));
    EXPECT_EQ(valueOf(*trigger, "Active"), q("1"));
    EXPECT_FALSE(valueOf(*trigger, "Type").isEmpty());
    EXPECT_FALSE(trigger->pages()->isTabVisible(Twnd_wyn_Domain::pgDocumentation));
    // The row's value is the text 1, but the tree shows it as the same picture that marks Not Null
    // on a domain.
    EXPECT_EQ(imageAt(find(trigger->propertyTree(), q("Active"), 1), 2), imageOf(Twnd_wyn_Domain::kSetImage));

    auto guard = open<Twnd_wyn_Domain>("TR_REF_BI", otTrigger);
    // For a trigger this tree lists what the trigger uses. For the generator and the exception
    // below, the same tree lists the objects that use them.
    EXPECT_NE(find(guard->dependenciesPage()->dependingTree(), q("E_BAD")), nullptr);

    auto generator = open<Twnd_wyn_Domain>("G_SEQ", otGenerator);
    // The full 64-bit value has to come through; no test calls F_NEXT, whose gen_id would move it.
    EXPECT_EQ(valueOf(*generator, "Value"), q("4294967297"));
    QTreeWidgetItem* user = find(generator->dependenciesPage()->dependingTree(), q("F_NEXT"));
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->parent()->text(0), GetObjectTypeCaption(otFunction));

    auto exception = open<Twnd_wyn_Domain>("E_BAD", otException);
    EXPECT_EQ(valueOf(*exception, "Message"), q("bad <thing>"));
    EXPECT_NE(find(exception->dependenciesPage()->dependingTree(), q("TR_REF_BI")), nullptr);
    EXPECT_TRUE(exception->ddlPage()->editor()->text().contains(q("E_BAD")));
}

TEST_F(ObjectWindowsTest, CopyToClipboardOnBothSubPagesOfTheDomainSheet)
{
    auto window = open<Twnd_wyn_Domain>("D_ARG", otDomain);
    TTableDocumentationPage* page = window->documentationPage();
    // On the sub-page shown at the start, the copy carries the sheet both as HTML and as plain
    // text.
    page->copyToClipboard();
    EXPECT_TRUE(clipboard.contains(q("VARCHAR(")));
    EXPECT_TRUE(clipboardHtml.contains(q("D_ARG")));
    // On the first sub-page the plain text is the HTML source itself, so it starts with the
    // document type. The earlier copy is overwritten, which makes the second check independent of
    // the first.
    page->pages()->setCurrentIndex(0);
    page->copyToClipboard();
    EXPECT_TRUE(clipboard.startsWith(q("<!DOCTYPE HTML PUBLIC")));
}

// Needs no server: the domain is filled in by hand, and the result depends only on these fields
// and the defaults of the rest. The description has a line break and markup characters, so their
// treatment is part of the comparison with the stored sheet.
TEST(ObjectHtmlSheet, WritesTheDomainSheetToTheCharacter)
{
    TDomainInfo domain;
    domain.Typ = q("VARCHAR");
    domain.SQLTyp = 37;
    domain.Length = 12;
    domain.Check = q("CHECK (VALUE <> '')");
    domain.NullFlag = true;
    const QString lines =
        TObjectHtmlSheet::domainLines(q("D_NAME"), q("A name\r\nof <b>&"), domain).join(q("\n")) + q("\n");
    EXPECT_EQ(lines, golden(q("sheet_domain.html")));
}

TEST(ObjectHtmlSheet, EscapesTheParameterValues)
{
    TRoutineParameter parameter;
    parameter.name = q("A<B");
    parameter.type = q("INTEGER");
    // Covers each replacement at once: the angle brackets and the ampersand are escaped, the line
    // break becomes <br/> and the quotes become &quot;.
    parameter.description = q("<b>&\n\"x\"");
    const QString text = TObjectHtmlSheet::routineLines(q("P&Q"), QString(), {parameter}).join(u'\n');
    EXPECT_TRUE(text.contains(q(">A&lt;B</td>")));
    EXPECT_TRUE(text.contains(q(">&lt;b&gt;&amp;<br/>&quot;x&quot;</td>")));
    EXPECT_TRUE(text.contains(q("<a name=\"P&amp;Q\">P&amp;Q</a>&nbsp;</h3>")));
    // The output flag was not set, so the parameter counts as an input.
    EXPECT_TRUE(text.contains(q("style=\"border-width: 1px 0 1px 1px;\">IN</td>")));
    EXPECT_FALSE(text.contains(q("<b>")));
}

// Goes through the real main window instead of recorded callbacks. Each test gets a database of
// its own, so the objects added in SetUp do not meet those of the other suite.
class ObjectWindowsOpenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        environment.programFolder = folder.filePath(QStringLiteral("program"));
        environment.applicationDataFolder = folder.filePath(QStringLiteral("config"));
        environment.companyName = QStringLiteral("Quenz");
        environment.productName = QStringLiteral("Wynhaus");
        QDir().mkpath(environment.programFolder);
        fixture.executeElsewhere({q("create domain D_CODE as char(4)"),
                                  q("create procedure P_ONE returns (X integer) as begin x = 1; suspend; end")});
        // The environment has to be complete before the stores are built from it, and the stores
        // before the window that refers to them. The last step installs the openers, without which
        // the main window could not show an object.
        stores = std::make_unique<TWynStores>(environment);
        window = std::make_unique<Twnd_wyn_Main>(*stores, &fixture.dataModule());
        window->resize(900, 700);
        TableWindows::install(*window);
    }
    // Gives the open windows of one class and skips the rest. A test can thus count them and see
    // whether a request made a new window or used the one already there.
    template <class Window>
    QList<Window*> windows() const
    {
        QList<Window*> found;
        for (QMdiSubWindow* sub : window->mdiArea()->subWindowList())
            if (auto* made = qobject_cast<Window*>(sub->widget()))
                found << made;
        return found;
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // window goes before the stores and the data module it uses, and the folder is removed after
    // both.
    TableFixture fixture;
    QTemporaryDir folder;
    TWynStores::Environment environment;
    std::unique_ptr<TWynStores> stores;
    std::unique_ptr<Twnd_wyn_Main> window;
};

TEST_F(ObjectWindowsOpenTest, ShowObjectPropsOpensTheProcedureAndDomainWindows)
{
    EXPECT_TRUE(window->objectProps().hasOpener(ObjectPropsRegistry::Window::Procedure));
    EXPECT_TRUE(window->objectProps().hasOpener(ObjectPropsRegistry::Window::Domain));
    QString procedure = q("P_ONE");
    window->ShowObjectProps(otProcedure, procedure, QString());
    ASSERT_EQ(windows<Twnd_wyn_Proc>().size(), 1);
    Twnd_wyn_Proc* proc = windows<Twnd_wyn_Proc>().first();
    EXPECT_EQ(proc->parameterTree()->topLevelItemCount(), 1);
    // The configuration folder is new and empty for each test, so no placement can have been
    // stored.
    EXPECT_TRUE(window->subWindowOf(proc)->isMaximized()) << "no stored placement: maximised";

    QString domain = q("D_CODE");
    window->ShowObjectProps(otDomain, domain, QString());
    ASSERT_EQ(windows<Twnd_wyn_Domain>().size(), 1);
    Twnd_wyn_Domain* shown = windows<Twnd_wyn_Domain>().first();
    EXPECT_EQ(shown->ObjectType, otDomain);
    // The leading bracket keeps VARCHAR( from matching, so only a cell that starts with CHAR(
    // counts, and exactly one line may have it.
    EXPECT_EQ(shown->documentationLines().filter(q(">CHAR(")).size(), 1);
    QString again = q("D_CODE");
    window->ShowObjectProps(otDomain, again, QString());
    // A second request for the same object must bring back the open window, so the number stays at
    // 1.
    EXPECT_EQ(windows<Twnd_wyn_Domain>().size(), 1);
    // When the database is disconnected, this window asks to be closed rather than kept, since
    // what it shows comes from that connection.
    EXPECT_EQ(shown->disconnecting(), IConnectionBound::Close);

    window->show();
    QTest::qWaitForWindowExposed(window.get());
    const QString shots = qEnvironmentVariable("TAMRO_BINARY_DIR", QDir::tempPath()) + "/screenshots";
    // Saving does not create folders, so without this the check below would fail on a new build
    // folder. The picture is for a person to look at; only its writing is tested.
    QDir().mkpath(shots);
    EXPECT_TRUE(window->grab().save(shots + "/wyn_domain_general.png"));
}

} // namespace
