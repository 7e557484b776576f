// The condition grid shared by the wizard and the assistant: the wizard's
// connector rules, the fields a change clears, the widths and drop-down
// lists, offscreen.

#include "modules/dossiers/UConditionGrid.h"

#include "FormTestSupport.h"
#include "core/framework/UMainLstSearchError.h"
#include "grid/BMDBGrid.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/field.h"
#include "platform/db/memtable.h"
#include "platform/ui/cell_overlay.h"

#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using G = TConditionGrid;

// Walks the cursor through the whole table and does not put it back, so a caller that goes on to
// work on a given row must position the table again with first() or setRecNo().
QStringList connectors(db::MemTable& table)
{
    QStringList result;
    for (table.first(); !table.eof(); table.next())
        result << table.fieldByName(G::Condition)->asString();
    return result;
}

// Suivi is written before Donnee because a change of Suivi clears Donnee. An empty donnee is not
// written at all, so that a value the grid fills in by itself, as it does for Zone, is not
// overwritten.
void addRow(db::MemTable& table, const QString& suivi, const QString& donnee = {})
{
    table.append();
    table.fieldByName(G::Suivi)->setAsString(suivi);
    if (!donnee.isEmpty())
        table.fieldByName(G::Donnee)->setAsString(donnee);
    table.post();
}

TEST(ConditionGrid, TheWizardsConnectorsFollowTheirRules)
{
    // Qt needs an application object before the first widget is built, so this call comes before
    // the window in each test.
    formtest::ensureApplication();
    QWidget window;
    G conditions(G::Kind::Wizard, &window);
    int rewritten = 0;
    // Connected before open(), so a signal sent while the table opens would be counted too.
    QObject::connect(&conditions, &G::rowsChanged, [&rewritten] { ++rewritten; });
    conditions.open();
    db::MemTable& table = *conditions.table();
    EXPECT_EQ(connectors(table), QStringList{"Quand"});
    table.first();
    table.edit();
    table.fieldByName(G::Suivi)->setAsString(QStringLiteral("Individu"));
    table.post();
    addRow(table, QStringLiteral("Zone"));
    addRow(table, QStringLiteral("Individu"));
    EXPECT_EQ(connectors(table), (QStringList{"Quand", "et", "et"}));
    // One edit and two appended rows make three posts, and the count matches them: rewriting the
    // connectors must not send further signals of its own.
    EXPECT_EQ(rewritten, 3);
    // Zone takes its one item by itself.
    table.setRecNo(2);
    EXPECT_EQ(table.fieldByName(G::Donnee)->asString(), QStringLiteral("Libellé"));

    // The first row's connector cannot be changed; the others offer "et" and "ou".
    table.first();
    // The read-only flag and the pick list belong to the column, not to the cell. colEnter() sets
    // them for the current row, which is why it is called again after each move to another row.
    conditions.grid()->SetSelectedIndex(0);
    conditions.colEnter();
    EXPECT_TRUE(conditions.grid()->Columns()[0]->ReadOnly());
    table.setRecNo(2);
    conditions.colEnter();
    EXPECT_FALSE(conditions.grid()->Columns()[0]->ReadOnly());
    EXPECT_EQ(conditions.grid()->Columns()[0]->PickList(), (QStringList{"et", "ou"}));
    table.edit();
    table.fieldByName(G::Condition)->setAsString(QStringLiteral("ou"));
    table.post();

    // The connectors are now Quand, ou, et. Removing the first row brings "ou" to the top, where
    // it must be rewritten as "Quand", giving Quand, et.
    table.first();
    table.remove();
    EXPECT_EQ(connectors(table), (QStringList{"Quand", "et"}));
    // Two rows are left and both are removed. The wizard must still end with one row, its
    // connector "Quand" and its Suivi empty.
    table.first();
    table.remove();
    table.first();
    table.remove();
    EXPECT_EQ(connectors(table), QStringList{"Quand"});
    EXPECT_TRUE(table.fieldByName(G::Suivi)->asString().isEmpty());
}

// The fields depend on each other in the order Suivi, Donnee, Operateur, Valeur. The checks are
// made before post(), so the clearing has to happen as each field is written and not when the row
// is stored.
TEST(ConditionGrid, AChangeClearsWhatDependsOnIt)
{
    formtest::ensureApplication();
    QWidget window;
    G conditions(G::Kind::Wizard, &window);
    conditions.open();
    db::MemTable& table = *conditions.table();
    table.first();
    table.edit();
    table.fieldByName(G::Suivi)->setAsString(QStringLiteral("Individu"));
    table.fieldByName(G::Donnee)->setAsString(QStringLiteral("Nom"));
    table.fieldByName(G::Operateur)->setAsString(QStringLiteral("="));
    table.fieldByName(G::Valeur)->setAsString(QStringLiteral("MARTIN"));
    // "Est vide" compares with nothing, so choosing it drops the value already entered.
    table.fieldByName(G::Operateur)->setAsString(QStringLiteral("Est vide"));
    EXPECT_TRUE(table.fieldByName(G::Valeur)->asString().isEmpty());
    // Operator and value are filled again, so that the next change, on Donnee, has something to
    // clear in both.
    table.fieldByName(G::Operateur)->setAsString(QStringLiteral("="));
    table.fieldByName(G::Valeur)->setAsString(QStringLiteral("MARTIN"));
    table.fieldByName(G::Donnee)->setAsString(QStringLiteral("Prénom"));
    EXPECT_TRUE(table.fieldByName(G::Operateur)->asString().isEmpty());
    EXPECT_TRUE(table.fieldByName(G::Valeur)->asString().isEmpty());
    table.fieldByName(G::Suivi)->setAsString(QStringLiteral("Conversion"));
    EXPECT_TRUE(table.fieldByName(G::Donnee)->asString().isEmpty());
    table.post();
}

TEST(ConditionGrid, WidthsAndLists)
{
    formtest::ensureApplication();
    // The widths add up to 30 less than the width given: 570 for 600 and 1140 for 1170. The second
    // total is twice the first, so each column doubles exactly.
    EXPECT_EQ(G::wizardWidths(600), (QList<int>{55, 145, 145, 80, 145}));
    EXPECT_EQ(G::wizardWidths(1170), (QList<int>{110, 290, 290, 160, 290}));
    QWidget window;
    G conditions(G::Kind::Assistant, &window);
    conditions.pickList = [](const QString& field) {
        return field == G::OPERATEUR ? QStringList{"=", "<>", "Est vide"} : QStringList{"a", "b"};
    };
    bool dateLike = false;
    conditions.dateLikeRow = [&dateLike] { return dateLike; };
    conditions.open();
    window.resize(500, 300);
    // A child widget reports isVisible() only when its window is shown, so without this the date
    // picker could not pass the visible check below.
    window.show();
    // The column widths are read straight after this resize, without running the event loop, so
    // they cannot wait for a later event.
    conditions.grid()->resize(480, 200);
    TDBGGridColumns& columns = conditions.grid()->Columns();
    EXPECT_EQ(columns[0]->Width(), 173);
    // The operator column is wide enough for its title whatever the font.
    EXPECT_GE(columns[1]->Width(),
              std::max(57, conditions.grid()->fontMetrics().horizontalAdvance(QStringLiteral("Opérateur")) + 12));
    EXPECT_EQ(columns[2]->Width(), 188);
    db::MemTable& table = *conditions.table();
    table.append();
    conditions.grid()->SetSelectedIndex(1);
    conditions.colEnter();
    // The operator list drops down as many rows as it has entries, here 3. The value column below
    // asks for 15 although its list holds only two.
    EXPECT_EQ(columns[1]->DropDownRows(), 3);
    conditions.grid()->SetSelectedIndex(2);
    conditions.colEnter();
    EXPECT_EQ(columns[2]->DropDownRows(), 15);
    EXPECT_EQ(columns[2]->PickList(), (QStringList{"a", "b"}));
    conditions.dateOverlay()->refresh();
    EXPECT_FALSE(conditions.datePicker()->isVisible());
    // The callback reads this flag by reference, and refresh() then has to ask it again for the
    // current row to show the picker.
    dateLike = true;
    conditions.dateOverlay()->refresh();
    EXPECT_TRUE(conditions.datePicker()->isVisible());
    // A complete date is written to the value; an emptied picker empties it.
    conditions.datePicker()->setText(QStringLiteral("02/03/2015"));
    // QLineEdit sends textEdited only for the user's typing, not for setText() or clear(), so the
    // test emits the signal itself.
    emit conditions.datePicker()->textEdited(conditions.datePicker()->text());
    EXPECT_EQ(table.fieldByName(G::VALEUR)->asString(), QStringLiteral("02/03/2015"));
    conditions.datePicker()->clear();
    emit conditions.datePicker()->textEdited(conditions.datePicker()->text());
    EXPECT_TRUE(table.fieldByName(G::VALEUR)->asString().isEmpty());
}

// What is typed in a cell ends up in the definition block of the query's
// comment: ";", "*/" and line breaks are refused as typed with the block's
// message, the cell keeping what it held; what the program writes (a stored
// definition read back) keeps its form.
TEST(ConditionGrid, ATypedTextTheDefinitionBlockCannotHoldIsRefused)
{
    formtest::ensureApplication();
    const QString refusal = QStringLiteral("Une condition ne peut contenir ni \";\", ni \"*/\", ni retour à la ligne.");
    struct Case {
        G::Kind kind;
        QString field;
        QString typed;
        bool refused;
    };
    const Case cases[] = {
        {G::Kind::Wizard, G::Valeur, QStringLiteral("12;13"), true},
        {G::Kind::Wizard, G::Valeur, QStringLiteral("a */ b"), true},
        {G::Kind::Wizard, G::Valeur, QStringLiteral("ligne\nsuite"), true},
        {G::Kind::Wizard, G::Valeur, QStringLiteral("ligne\r"), true},
        {G::Kind::Wizard, G::Donnee, QStringLiteral("x;y"), true},
        {G::Kind::Wizard, G::Valeur, QStringLiteral("29 * 2 / 3"), false},
        {G::Kind::Assistant, G::VALEUR, QStringLiteral("a;b"), true},
        {G::Kind::Assistant, G::VALEUR, QStringLiteral("fin */"), true},
        {G::Kind::Assistant, G::VALEUR, QStringLiteral("O'Neil /* note"), false},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.typed.toStdString());
        QWidget window;
        G conditions(entry.kind, &window);
        conditions.open();
        db::MemTable& table = *conditions.table();
        // The wizard opens with a row ready to edit, whereas the assistant case appends its own.
        if (entry.kind == G::Kind::Wizard) {
            table.first();
            table.edit();
        } else {
            table.append();
        }
        db::Field* field = table.fieldByName(entry.field);
        // setEditText() stands for typing, setAsString() for a write by the program. "avant" is
        // the content that a refused text must leave in place.
        field->setEditText(QStringLiteral("avant"));
        QString message;
        try {
            field->setEditText(entry.typed);
        } catch (const EMainLstSearch& error) {
            message = error.message();
        }
        // The message stays empty when nothing is thrown, so this line also checks that an
        // accepted text raises no error.
        EXPECT_EQ(message, entry.refused ? refusal : QString());
        EXPECT_EQ(field->asString(), entry.refused ? QStringLiteral("avant") : entry.typed);
        // The program's own write is not the user's typing.
        field->setAsString(entry.typed);
        EXPECT_EQ(field->asString(), entry.typed);
    }
}

} // namespace
