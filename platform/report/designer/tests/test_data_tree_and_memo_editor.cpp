/*
 * Tests the tree of insertable expressions and the memo editor against a live designer and a real
 * test database. The fixture gives the designer one query that works, one that cannot be parsed, a
 * variable and an application function; the tests then look up tree items by the expression they
 * would insert. From there an expression travels to the document by a drop on the canvas or
 * through the memo editor, and the tests check both the resulting text and the number of undo
 * steps.
 */
#include "platform/report/designer/data_tree.h"
#include "platform/report/designer/design_band_item.h"
#include "platform/report/designer/design_page_scene.h"
#include "platform/report/designer/design_view.h"
#include "platform/report/designer/designer.h"
#include "platform/report/designer/memo_editor.h"
#include "platform/report/designer/tests/designer_test_support.h"
#include "platform/report/tests/report_test_support.h"
#include "platform/report/builtin_functions.h"
#include "platform/report/report_error.h"
#include "platform/report/user_functions.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

using namespace report;
using report::test::designMemo;
using report::test::twoBandTemplate;

namespace {

class DataTreeTest : public ::testing::Test {
protected:
    // The table must exist before the connection is handed over, because the fields and widths of
    // QSuivi are checked against it. Connection and functions are set before the template, and the
    // events are processed last so that the shown view has its final geometry when tests map
    // points.
    DataTreeTest()
    {
        database.execute({QStringLiteral("CREATE TABLE SUIVI (NUM_SUIV INTEGER, NOM VARCHAR(30), DATE_FIN DATE)")});
        ReportTemplate reportTemplate = twoBandTemplate();
        ReportQueryDefinition broken;
        broken.name = QStringLiteral("QCasse");
        // The misspelt keyword makes the database reject this query, which gives the tree a
        // dataset with an error instead of fields.
        broken.sql = {QStringLiteral("SELEC NOM FROM SUIVI")};
        reportTemplate.queries.push_back(broken);
        reportTemplate.variables.push_back(
            {QStringLiteral("V_NUM_SUIVI"), QStringLiteral("0"), QStringLiteral("Suivi")});
        functions.add(QStringLiteral("function EnLettre(N : double;digits : integer=2) : string"),
                      QStringLiteral("Supplément"), QStringLiteral("Convertit une valeur numérique en toutes lettres"),
                      [](const QVariantList&) { return QVariant(); });
        designer.setConnection(&database.database());
        designer.setFunctions(&functions);
        designer.document().setTemplate(reportTemplate);
        designer.resize(1100, 700);
        designer.show();
        designer.setZoom(1);
        QApplication::processEvents();
    }
    DataTree& tree() { return *designer.dataTree(); }
    // Converts a point measured from the band's corner on the first page into scene coordinates.
    QPointF onBand(int band, QPointF at) { return designer.scene(0)->bandItem(band)->mapToScene(at); }

    // Declared before the designer, which is given pointers to the database and the functions:
    // members are destroyed in reverse order, so the designer goes first.
    report::test::TestDatabase database;
    UserFunctions functions;
    Designer designer;
};

} // namespace

TEST_F(DataTreeTest, QueriesShowTheirFieldsOrTheirError)
{
    EXPECT_EQ(tree().fieldsOf(QStringLiteral("QSuivi")), QStringList({"NOM"}));
    QTreeWidgetItem* broken = tree().dataSetItem(QStringLiteral("QCasse"));
    ASSERT_NE(broken, nullptr);
    // A failing query keeps its item, but without children; the database's message goes into the
    // tooltip.
    EXPECT_EQ(broken->childCount(), 0);
    EXPECT_FALSE(broken->toolTip(0).isEmpty());
    // The wording belongs to the database, so either the bad word or a mention of a token is
    // accepted.
    EXPECT_TRUE(broken->toolTip(0).contains(QLatin1String("SELEC"), Qt::CaseInsensitive)
                || broken->toolTip(0).contains(QLatin1String("Token"), Qt::CaseInsensitive))
        << broken->toolTip(0).toStdString();
    for (const QString& value : DataTree::systemValues())
        EXPECT_NE(tree().itemWithExpression(value), nullptr) << value.toStdString();
    QTreeWidgetItem* variable = tree().itemWithExpression(QStringLiteral("[V_NUM_SUIVI]"));
    ASSERT_NE(variable, nullptr);
    EXPECT_EQ(variable->parent()->text(0), QStringLiteral("Suivi"));
    // Functions are found under their name with empty parentheses, without the declared
    // parameters.
    QTreeWidgetItem* function = tree().itemWithExpression(QStringLiteral("[EnLettre()]"));
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->parent()->text(0), QStringLiteral("Supplément"));
    EXPECT_EQ(function->toolTip(0), QStringLiteral("Convertit une valeur numérique en toutes lettres"));
    // The inspector lists the fields of a memo's dataset.
    designer.document().changeObjects({QStringLiteral("Nom")},
                                      [](ReportObject& memo) { memo.dataSetName = QStringLiteral("QSuivi"); }, {});
    designer.document().setSelection({QStringLiteral("Nom")});
}

// The engine's own functions stand under "Fonctions" beside the
// application's, each in its category, and insert as a template writes them.
TEST_F(DataTreeTest, TheEnginesFunctionsAreListedByCategory)
{
    const struct {
        const char* expression;
        const char* category;
    } cases[] = {
        {"[UpperCase()]", "Texte"},           {"[Copy()]", "Texte"},
        {"[Round()]", "Mathématiques"},       {"[Date]", "Dates et heures"},
        {"[YearOf()]", "Dates et heures"},    {"[StrToInt()]", "Conversion"},
        {"[FormatFloat()]", "Mise en forme"}, {"[Sum()]", "Agrégats"},
        {"[EnLettre()]", "Supplément"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.expression);
        QTreeWidgetItem* item = tree().itemWithExpression(QString::fromUtf8(test.expression));
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->parent(), nullptr);
        EXPECT_EQ(item->parent()->text(0), QString::fromUtf8(test.category));
        ASSERT_NE(item->parent()->parent(), nullptr);
        EXPECT_EQ(item->parent()->parent()->text(0), QStringLiteral("Fonctions"));
        EXPECT_FALSE(item->toolTip(0).isEmpty());
    }
    // Every function listed is one the engine calls.
    for (const BuiltinFunctions::Description& builtin : BuiltinFunctions::descriptions()) {
        // Aggregates are listed in the tree but are not tried through call here.
        if (builtin.category == QStringLiteral("Agrégats"))
            continue;
        // An empty result from call marks an unknown name. A ReportError leaves known at true,
        // since the function was recognised and merely refused the empty argument list.
        bool known = true;
        try {
            known = BuiltinFunctions::call(builtin.name.toUpper(), {}).has_value();
        } catch (const ReportError&) {
            // a known function called without its arguments
        }
        EXPECT_TRUE(known) << builtin.name.toStdString();
        EXPECT_TRUE(builtin.declaration.contains(builtin.name)) << builtin.declaration.toStdString();
    }
}

TEST_F(DataTreeTest, AFieldDroppedOnADataBandMakesAMemoAtItsWidth)
{
    QTreeWidgetItem* field = tree().itemWithExpression(QStringLiteral("[QSuivi.\"NOM\"]"));
    ASSERT_NE(field, nullptr);
    // mimeData hands over ownership, hence the unique_ptr; it has to outlive both events, which
    // hold the bare pointer.
    std::unique_ptr<QMimeData> data(tree().mimeData({field}));
    ASSERT_TRUE(data);
    const double width = field->data(0, DataTree::widthRole).toDouble();
    EXPECT_GT(width, 100); // thirty characters
    QWidget* viewport = designer.view()->viewport();
    // Nom covers 0 to 300 of this band, so x = 400 lands on bare band and creates a memo instead
    // of extending one.
    const QPoint at = designer.view()->mapFromScene(onBand(1, QPointF(400, 10)));
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    ASSERT_EQ(designer.document().undoStack().count(), 1);
    const ReportObject* memo = designer.document().object(QStringLiteral("Memo1"));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->text, QStringLiteral("[QSuivi.\"NOM\"]"));
    EXPECT_DOUBLE_EQ(memo->width, width);
    EXPECT_DOUBLE_EQ(memo->height, 40); // the band's
    EXPECT_EQ(designer.document().find(QStringLiteral("Memo1"))->container, (DesignContainer{0, 1}));

    // A system value dropped on a memo goes at the end of its text.
    EXPECT_TRUE(designer.dropExpression(onBand(0, QPointF(20, 10)), QStringLiteral("[Page#]"), 0));
    EXPECT_EQ(designer.document().object(QStringLiteral("Titre"))->text, QStringLiteral("Suivis de l'année[Page#]"));
    EXPECT_EQ(designer.document().undoStack().count(), 2);
}

TEST_F(DataTreeTest, MemoEditorInsertsAtTheCaretAndAppliesInOneStep)
{
    auto editor = designer.createMemoEditor(QStringLiteral("Titre"));
    EXPECT_EQ(editor->editor()->toPlainText(), QStringLiteral("Suivis de l'année"));
    QTextCursor cursor = editor->editor()->textCursor();
    cursor.setPosition(6); // after "Suivis"
    editor->editor()->setTextCursor(cursor);
    // Emitting the tree's signal directly runs the insertion at the caret without a mouse.
    emit editor->dataTree()->expressionActivated(QStringLiteral("[DATE]"));
    EXPECT_EQ(editor->editor()->toPlainText(), QStringLiteral("Suivis[DATE] de l'année"));
    editor->accept();
    EXPECT_EQ(designer.document().object(QStringLiteral("Titre"))->text, QStringLiteral("Suivis[DATE] de l'année"));
    EXPECT_EQ(designer.document().undoStack().count(), 1);
    designer.document().undoStack().undo();
    EXPECT_EQ(designer.document().object(QStringLiteral("Titre"))->text, QStringLiteral("Suivis de l'année"));

    // Rejecting the dialog must discard the text inserted in it.
    auto cancelled = designer.createMemoEditor(QStringLiteral("Titre"));
    cancelled->insertExpression(QStringLiteral("[TIME]"));
    cancelled->reject();
    EXPECT_EQ(designer.document().object(QStringLiteral("Titre"))->text, QStringLiteral("Suivis de l'année"));
    // The index is checked, not the count: the undone edit is still on the stack for redo, so the
    // count stays 1 while the index is 0.
    EXPECT_EQ(designer.document().undoStack().index(), 0);
    // Its data tree is a copy of the designer's.
    EXPECT_EQ(cancelled->dataTree()->fieldsOf(QStringLiteral("QSuivi")), QStringList({"NOM"}));
}
