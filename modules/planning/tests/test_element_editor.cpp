// The planning element editor on a real database: the saving rules, the
// action, contact and dossier reactions, the expenses, OK's allocated time,
// "&Annuler", the lock of another adviser and a save refused because another
// user changed the element.

#include "modules/planning/UAM030B.h"

#include "core/framework/UClassRegistry.h"
#include "modules/admin/UAM012C.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UCurrentUser.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UStandInMainWindow.h"
#include "db/testing/committed_statement.h"
#include "db/testing/server_test_database.h"
#include "framework_test_support.h"
#include "grid/BMDBGrid.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "grid/DBGridInplaceEdit.h"
#include "grid/PopupListbox.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/tree_lookup_combo.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>

#include <gtest/gtest.h>

// GoogleTest finds this overload by argument-dependent lookup, so it has to stand in the global
// namespace beside QString; inside the unnamed namespace below it would not be found. With it, a
// failed comparison prints the text in quotes.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

// Every test starts from one planning element, number 800, owned by adviser 7, while the session
// user is 1. The two numbers differ on purpose: a stored 1 shows that the editor wrote the row,
// and favourites of 7 and of 1 can be told apart.
class ElementEditorTest : public ::testing::Test {
protected:
    // The tests rely on these starting values: 09:00 to 10:00, action 920001, label "Rendez-vous",
    // no validated time and 5 allocated. The place is "Mairie" although the element is not marked
    // as outside, so a save that empties the place is visible.
    ElementEditorTest()
    {
        formtest::ensureApplication();
        Session::current().userNumber = 1;
        CurrentUser::attach(*database.connection, 1);
        run(QStringLiteral("update or insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS, VISU_PLAN_CONS) "
                           "values (7, 'MARTIN', 'Paul', 1) matching (NUM_CONS)"));
        run(QStringLiteral("insert into GEN_PLANNING (NUM_PLAN, NUM_CONS_PLAN, DATE_TIME_DEB_PLAN, "
                           "DATE_TIME_FIN_PLAN, NUM_ACTION_PLAN, LIBELLE_PLAN, RDV_EXT_PLAN, RDV_EXT_LIEU_PLAN, "
                           "TPS_VALID_PLAN, TPS_ALLOUE_PLAN) values (800, 7, '2027-01-04 09:00', "
                           "'2027-01-04 10:00', 920001, 'Rendez-vous', 0, 'Mairie', 0, 5)"));
    }
    // The session is reached through a static accessor, so the user number would carry over into
    // the next test if it were not put back to 0.
    ~ElementEditorTest() override { Session::current().userNumber = 0; }

    // A level I programme (10), its archived action (11) and its task (12,
    // three hours allocated); a level II programme (20).
    void addProgrammes() const
    {
        // Each string fills the first seven columns, and the fiscal year and icon are the same for
        // all rows. The second value is the parent, which gives the chain 12 under 11 under 10;
        // parents are inserted before their children.
        for (const char* row :
             {"10, 1, 'Arboriculture', 'PRG', 1, 0, null", "11, 10, 'Conseil verger', 'ACT', 1, 1, null",
              "12, 11, 'Taille', 'TAC', 1, 0, 3", "20, 1, 'Formation', 'PRG', 2, 0, null"})
            run(QStringLiteral("insert into REF_PLAN_TPS_PRG (NUM_ACTION_PRG, MASTER_ACTION_PRG, LIBELLE_PRG, "
                               "TYPE_PRG, NIVEAU_PRG, ARCHIVE_PRG, ALLOUE_PRG, NUM_FISCAL_PRG, ICON_PRG) "
                               "values (%1, 926003, 3)")
                    .arg(QLatin1String(row)));
    }

    // Opens the element first, then shows the window and handles the pending events, because
    // isVisible() on the editor or on its controls is true only once the window is shown. The
    // caller owns the editor, and letting the pointer go destroys it without a click on OK.
    std::unique_ptr<TFAM030B> openEditor(int number = 800)
    {
        auto editor = std::make_unique<TFAM030B>();
        editor->OpenElement(number);
        editor->show();
        QApplication::processEvents();
        return editor;
    }

    // Looks in QPlan, the dataset of the element itself; the expense lines are in QFrais and have
    // to be read from there.
    db::Field* field(TFAM030B& editor, const char* name) { return editor.QPlan->fieldByName(QLatin1String(name)); }

    // Reads through a connection of its own, so a value the editor has changed but not committed
    // does not show. A null comes back as an empty string, and one null operand makes a whole SQL
    // concatenation null, which is why some queries wrap their columns in coalesce or iif.
    QString stored(const QString& sql) const
    {
        auto other = database.connect();
        return testdb::firstValue(*other, sql).toString();
    }

    // Goes by the database path and not through the editor's connection, so it can also play
    // another user who changes the row while an editor is open.
    void run(const QString& sql) const { frameworktest::execute(database.path, sql, {}); }

    // Must be declared before the environment, whose initialiser takes this database's connection.
    // Destruction runs the other way round, so the connection outlives the environment that uses
    // it.
    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
};

} // namespace

TEST_F(ElementEditorTest, BeforePostRules)
{
    // The last case points the element at this contact; its sequence 0 is the value expected to
    // replace the old 3.
    run(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV) "
                       "values (500, 0, 'A035', 0, 'LE GALL')"));
    // The start stays at 09:00 throughout. An end that is not later than the start becomes start
    // plus one minute: 08:00 and 09:00 both give 09:01, which the query writes as "9:1" because
    // extract does not pad with zeros.
    struct Case {
        const char* what;
        const char* end;
        int outside;
        QVariant contact;
        const char* expected; // end minute | place | sequence
    } cases[] = {
        {"an end equal to the start", "2027-01-04 09:00", 0, {}, "9:1||"},
        {"an end before the start", "2027-01-04 08:00", 0, {}, "9:1||"},
        {"exactly one minute after stays", "2027-01-04 09:01", 0, {}, "9:1||"},
        {"a later end stays, the place kept outside", "2027-01-04 11:00", 1, {}, "11:0|Mairie|"},
        {"a contact takes sequence 0", "2027-01-04 11:00", 0, 500, "11:0||0"},
    };
    for (const Case& c : cases) {
        // Each case saves the row, so the place, the contact and the sequence are put back first.
        // The 3 is a leftover sequence: without it, the last case could not show that choosing a
        // contact sets the value to 0.
        run(QStringLiteral("update GEN_PLANNING set RDV_EXT_LIEU_PLAN = 'Mairie', SEQ_INDIV_PLAN = 3, "
                           "NUM_INDIV_PLAN = null where NUM_PLAN = 800"));
        auto editor = openEditor();
        editor->QPlan->edit();
        field(*editor, "DATE_TIME_FIN_PLAN")
            ->setValue(QDateTime::fromString(QString::fromLatin1(c.end), "yyyy-MM-dd hh:mm"));
        field(*editor, "RDV_EXT_PLAN")->setValue(c.outside);
        field(*editor, "NUM_INDIV_PLAN")->setValue(c.contact);
        editor->btOKClick();
        // A place emptied by the save is null, and coalesce keeps it from turning the whole text
        // null. The sequence is blanked when there is no contact, so these cases say nothing about
        // what is stored in it then.
        EXPECT_EQ(stored(QStringLiteral("select extract(hour from DATE_TIME_FIN_PLAN) || ':' || "
                                        "extract(minute from DATE_TIME_FIN_PLAN) || '|' || "
                                        "coalesce(RDV_EXT_LIEU_PLAN, '') || '|' || "
                                        "iif(NUM_INDIV_PLAN is null, '', SEQ_INDIV_PLAN) from GEN_PLANNING "
                                        "where NUM_PLAN = 800")),
                  QString::fromLatin1(c.expected))
            << c.what;
        // The modifier is the session user 1, not adviser 7 who owns the element.
        EXPECT_EQ(stored(QStringLiteral("select NUM_CONS_MODIF_PLAN from GEN_PLANNING where NUM_PLAN = 800")),
                  QStringLiteral("1"))
            << c.what;
    }
}

// The calls play the user entering the action list and choosing from it. actionEnter sets
// AllowLibelleChange while the old action and label are still in place, and actionChosen then
// replaces the label or leaves it, so the order of the two matters.
TEST_F(ElementEditorTest, TheLabelFollowsTheActionUnlessTyped)
{
    {
        auto editor = openEditor();
        editor->actionEnter();
        EXPECT_TRUE(editor->AllowLibelleChange);
        editor->QPlan->edit();
        field(*editor, "NUM_ACTION_PLAN")->setValue(920003);
        editor->actionChosen();
        EXPECT_EQ(field(*editor, "LIBELLE_PLAN")->asString(), QStringLiteral("Réunion"));
    }
    // A second editor starts again from the stored row, since the first one was dropped without
    // saving.
    auto editor = openEditor();
    editor->QPlan->edit();
    field(*editor, "LIBELLE_PLAN")->setValue(QStringLiteral("Visite du verger"));
    // The element has no absence type at first, so one is set here to make its removal by
    // actionChosen visible.
    field(*editor, "NUM_TYP_ABSENT_PLAN")->setValue(921002);
    editor->actionEnter();
    EXPECT_FALSE(editor->AllowLibelleChange);
    field(*editor, "NUM_ACTION_PLAN")->setValue(920005);
    editor->actionChosen();
    EXPECT_EQ(field(*editor, "LIBELLE_PLAN")->asString(), QStringLiteral("Visite du verger"));
    // Any action empties the absence type, the absence action too.
    EXPECT_TRUE(field(*editor, "NUM_TYP_ABSENT_PLAN")->isNull());
    // Action 920005 brings up the absence list. The check needs the shown window that openEditor
    // provides.
    EXPECT_TRUE(editor->cbAbsence->isVisible());
    field(*editor, "NUM_TYP_ABSENT_PLAN")->setValue(921002);
    // Choosing an absence type writes its name over the label even when the label was typed:
    // "Visite du verger" becomes "RTT" although actionEnter had answered false.
    editor->absenceChosen();
    EXPECT_EQ(field(*editor, "LIBELLE_PLAN")->asString(), QStringLiteral("RTT"));
}

// Only the reaction to the choice is tested and nothing is saved, so contact 500 need not exist in
// the database.
TEST_F(ElementEditorTest, AContactChangeEmptiesTheDossier)
{
    run(QStringLiteral("update GEN_PLANNING set NUM_SUIV_PLAN = 44 where NUM_PLAN = 800"));
    auto editor = openEditor();
    editor->QPlan->edit();
    field(*editor, "NUM_INDIV_PLAN")->setValue(500);
    editor->contactChosen();
    EXPECT_TRUE(field(*editor, "NUM_SUIV_PLAN")->isNull());
}

TEST_F(ElementEditorTest, TheCoefficientIsEditableOnlyWithBloqueFraisExactlyNON)
{
    // The comparison is exact and case-sensitive, and everything else locks the column: "non",
    // another value, an empty one and a missing parameter row alike.
    struct Case {
        const char* value; // null: no parameter
        bool editable;
    } cases[] = {{"NON", true}, {"non", false}, {"OUI", false}, {"", false}, {nullptr, false}};
    for (const Case& c : cases) {
        // Removes the row left by the previous case; for the last case this is also what makes the
        // parameter absent.
        run(QStringLiteral("delete from APP_PARAM where ID_PARAM = 'BLOQUE_FRAIS'"));
        if (c.value)
            frameworktest::execute(database.path,
                                   QStringLiteral("insert into APP_PARAM (ID_PARAM, VALUE_PARAM) values "
                                                  "('BLOQUE_FRAIS', ?)"),
                                   {QString::fromLatin1(c.value)});
        auto editor = openEditor();
        EXPECT_EQ(editor->coefficientEditable(), c.editable) << (c.value ? c.value : "(none)");
        // The locked column is painted in the button face colour, the other columns are not.
        const QColor buttonFace = editor->gridFrais->palette().color(QPalette::Button);
        for (int index = 0; index < editor->gridFrais->Columns().Count(); ++index) {
            TDBGColumn* column = editor->gridFrais->Columns().Items(index);
            const bool coefficient = column->FieldName() == QLatin1String("COEF_FRAIS");
            // Compares two truth values, so it fails both when the locked coefficient keeps its
            // normal colour and when any other column, or an editable coefficient, is painted like
            // a button.
            EXPECT_EQ(column->Color() == buttonFace, coefficient && !c.editable)
                << column->FieldName().toStdString() << ' ' << (c.value ? c.value : "(none)");
            if (coefficient) {
                EXPECT_EQ(column->ReadOnly(), !c.editable);
            }
        }
    }
}

// The charge is left unset on purpose, and so is the element number: OK has to supply 925001 and
// 800 itself, and to save the expense line along with the element.
TEST_F(ElementEditorTest, AnExpenseWithoutChargeGetsTheDefaultCharge)
{
    run(QStringLiteral("update or insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP, OBS_REF_SP, "
                       "VUE_REF_SP) values (923001, 923, 'Kilomètres', 'km', 1) matching (NUM_REF_SP)"));
    auto editor = openEditor();
    editor->QFrais->append();
    editor->QFrais->fieldByName(QStringLiteral("NUM_TYPE_FRAIS"))->setValue(923001);
    editor->QFrais->fieldByName(QStringLiteral("VAL_FRAIS"))->setValue(12.5);
    // The coefficient is already 1 before the save, without the test setting it.
    EXPECT_EQ(editor->QFrais->fieldByName(QStringLiteral("COEF_FRAIS"))->value().toDouble(), 1.0);
    editor->btOKClick();
    // The amount is 12.5 times 1. The trailing zeros come from the database turning the product
    // into text, and the comparison is on that text, so a change to the expression may change the
    // expected string.
    EXPECT_EQ(
        stored(QStringLiteral("select NUM_PLAN_FRAIS || '|' || NUM_CHARGE_FRAIS || '|' || (VAL_FRAIS * COEF_FRAIS) "
                              "from GEN_PLANNING_FRAIS")),
        QStringLiteral("800|925001|12.50000000000000"));
}

TEST_F(ElementEditorTest, TheExpenseGridShowsAndPicksChargeAndTypeByName)
{
    // The values are number, category, name, unit, visible flag and order. Category 923 holds the
    // expense types and 925 the charges; 923009 and 923010 are both hidden, but only the first is
    // used by the element. The accents need fromUtf8.
    for (const char* row : {"923001, 923, 'Kilomètres', 'km', 1, 1", "923002, 923, 'Péage', 'EUR', 1, 2",
                            "923009, 923, 'Ancien forfait', 'j', 0, 3", "923010, 923, 'Jamais utilisé', 'j', 0, 4",
                            "925001, 925, 'Frais réels', null, 1, 1", "925002, 925, 'Forfait', null, 1, 2"})
        run(QStringLiteral("update or insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP, OBS_REF_SP, "
                           "VUE_REF_SP, ORDER_REF_SP) values (%1) matching (NUM_REF_SP)")
                .arg(QString::fromUtf8(row)));
    // The coefficient 1.5 differs from the 1 expected after the type changes, so a coefficient
    // that did not follow the type would be noticed.
    run(QStringLiteral("insert into GEN_PLANNING_FRAIS (NUM_PLAN_FRAIS, NUM_TYPE_FRAIS, NUM_CHARGE_FRAIS, VAL_FRAIS, "
                       "COEF_FRAIS) values (800, 923009, 925002, 2, 1.5)"));
    auto editor = openEditor();
    // The expense page has to be the current one before the grid can take the focus and open a
    // cell editor.
    editor->pgElement->setCurrentIndex(3);
    QApplication::processEvents();
    // A hidden type the element uses is shown by name like any other.
    EXPECT_EQ(editor->QFrais->fieldByName(QStringLiteral("LIB_TYPE_FRAIS"))->displayText(),
              QStringLiteral("Ancien forfait"));
    EXPECT_EQ(editor->QFrais->fieldByName(QStringLiteral("LIB_CHARGE_FRAIS"))->displayText(),
              QStringLiteral("Forfait"));
    // The unit is looked up from the type: "j" is the fourth value of row 923009.
    EXPECT_EQ(editor->QFrais->fieldByName(QStringLiteral("calc_UniteFrais"))->displayText(), QStringLiteral("j"));
    // The positions of these two columns matter below, where SetSelectedIndex picks the cell to
    // edit by number.
    EXPECT_EQ(editor->gridFrais->Columns().Items(0)->FieldName(), QStringLiteral("LIB_CHARGE_FRAIS"));
    EXPECT_EQ(editor->gridFrais->Columns().Items(1)->FieldName(), QStringLiteral("LIB_TYPE_FRAIS"));

    // The type's pick list: the offered types and the one in use, never another hidden one.
    TBMDBGrid& grid = *editor->gridFrais;
    grid.setFocus();
    // Index 1 is the type column checked above. The in-place editor belongs to the selected cell,
    // so the column is chosen before the list is opened.
    grid.SetSelectedIndex(1);
    grid.ShowEditorList();
    TDBGridInplaceEdit* cell = grid.InplaceEditor();
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(cell->ListVisible());
    QStringList offered;
    for (int row = 0; row < cell->DataList()->count(); ++row)
        offered << cell->DataList()->item(row)->text();
    // The whole list is compared, so one type too many fails as well: 923010 must be missing while
    // 923009 is there. The names come in the order 1, 2, 3 given to the rows, not alphabetically.
    EXPECT_EQ(offered.join(u'|'), QStringLiteral("Kilomètres|Péage|Ancien forfait"));
    // Picking "Péage" stores its number, and the coefficient follows the type (none for the agent: 1).
    cell->DataList()->setCurrentRow(1);
    // Closing with true accepts the highlighted row; moving the highlight alone does not write to
    // the dataset.
    cell->CloseUp(true);
    EXPECT_EQ(editor->QFrais->fieldByName(QStringLiteral("NUM_TYPE_FRAIS"))->asInteger(), 923002);
    EXPECT_EQ(editor->QFrais->fieldByName(QStringLiteral("COEF_FRAIS"))->value().toDouble(), 1.0);
    EXPECT_EQ(editor->QFrais->fieldByName(QStringLiteral("LIB_TYPE_FRAIS"))->displayText(), QStringLiteral("Péage"));
    // Ends the edit of the type cell before the selection moves to the charge column.
    grid.hideEditor();

    // The charge's pick list lists the charge kinds by name.
    grid.SetSelectedIndex(0);
    grid.ShowEditorList();
    // The editor is asked for again after the move, so the test does not depend on the grid
    // reusing the same object.
    cell = grid.InplaceEditor();
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(cell->ListVisible());
    QStringList charges;
    for (int row = 0; row < cell->DataList()->count(); ++row)
        charges << cell->DataList()->item(row)->text();
    // The list may hold other charges than the two inserted here, so the test looks for one name
    // and takes its row from the position found instead of a fixed index.
    EXPECT_TRUE(charges.contains(QStringLiteral("Frais réels"))) << charges.join(u'|').toStdString();
    cell->DataList()->setCurrentRow(int(charges.indexOf(QStringLiteral("Frais réels"))));
    cell->CloseUp(true);
    EXPECT_EQ(editor->QFrais->fieldByName(QStringLiteral("NUM_CHARGE_FRAIS"))->asInteger(), 925001);
    grid.hideEditor();
    const QString folder = QDir::tempPath() + QStringLiteral("/tamro-pictures");
    // QPixmap::save does not create folders, so the folder is made first. The picture is there to
    // be looked at: the test checks that it was written and compares it with nothing.
    QDir().mkpath(folder);
    EXPECT_TRUE(editor->grab().save(folder + QStringLiteral("/element-editor-expenses.png")));
    editor->btOKClick();
    // Both numbers differ from the 923009 and 925002 inserted at the start, so OK has stored the
    // two picks and not just the names shown in the grid.
    EXPECT_EQ(stored(QStringLiteral("select NUM_TYPE_FRAIS || '|' || NUM_CHARGE_FRAIS from GEN_PLANNING_FRAIS")),
              QStringLiteral("923002|925001"));
}

// OK asks for the time that applies and overwrites the stored 5 with it, unless the time is
// already validated or the answer is -1. Task 12 gives 3, so only the first case changes the row.
TEST_F(ElementEditorTest, OkUpdatesTheAllocatedTimeUnlessValidatedOrNoneApplies)
{
    addProgrammes();
    const QString item = QStringLiteral("12");
    struct Case {
        const char* what;
        int validated;
        bool withItem;
        const char* expected;
    } cases[] = {
        {"an item with a time", 0, true, "3"},
        {"a validated time stays", 1, true, "5"},
        {"no time applies (-1)", 0, false, "5"},
    };
    // Checks the starting point: if the procedure did not give 3 for task 12, the cases below
    // would fail for a reason that has nothing to do with the editor.
    ASSERT_EQ(stored(QStringLiteral("select TPS_ALLOUE from P_PLAN_TPS_ALLOUE(1, null, %1)").arg(item)),
              QStringLiteral("3"));
    for (const Case& c : cases) {
        // The first case leaves 3 in the row, so the allocated time goes back to 5 each time. The
        // empty QVariant stores a null item.
        frameworktest::execute(database.path,
                               QStringLiteral("update GEN_PLANNING set TPS_ALLOUE_PLAN = 5, TPS_VALID_PLAN = ?, "
                                              "NUM_ACTION_PRG_PLAN = ? where NUM_PLAN = 800"),
                               {c.validated, c.withItem ? QVariant(item.toInt()) : QVariant()});
        auto editor = openEditor();
        editor->btOKClick();
        // The cast drops the decimals, so the text is "3" whatever scale the column has.
        EXPECT_EQ(
            stored(QStringLiteral("select cast(TPS_ALLOUE_PLAN as integer) from GEN_PLANNING where NUM_PLAN = 800")),
            QString::fromLatin1(c.expected))
            << c.what;
    }
}

TEST_F(ElementEditorTest, CancelResavesUnchangedButAReadOnlyEditorWritesNothing)
{
    // An old synchronisation date and modifier 7 make any later write visible: a save moves the
    // date past 2021 and puts the session user in place of 7.
    run(QStringLiteral("update GEN_PLANNING set DATE_SYNCHRO_PLAN = '2020-01-01 00:00', NUM_CONS_MODIF_PLAN = 7 "
                       "where NUM_PLAN = 800"));
    {
        auto editor = openEditor();
        editor->QPlan->edit();
        field(*editor, "LIBELLE_PLAN")->setValue(QStringLiteral("Oublié"));
        editor->btAnnulerClick();
    }
    // The typed label is gone, yet the modifier is now 1 and the date has moved: Cancel drops the
    // edits and still writes the row. A Cancel that left the row alone would end in "7|kept".
    EXPECT_EQ(stored(QStringLiteral("select LIBELLE_PLAN || '|' || NUM_CONS_MODIF_PLAN || '|' || "
                                    "iif(DATE_SYNCHRO_PLAN > '2021-01-01', 'moved', 'kept') from GEN_PLANNING")),
              QStringLiteral("Rendez-vous|1|moved"));

    // Locked by adviser 7: user 2 gets the warning and a read-only editor.
    run(QStringLiteral("update GEN_PLANNING set DATE_SYNCHRO_PLAN = '2020-01-01 00:00', VERROU_PLAN = 1, "
                       "NUM_CONS_MODIF_PLAN = 7 where NUM_PLAN = 800"));
    // User 2 is not the adviser 7 who last changed the element, so the lock flag applies to him.
    Session::current().userNumber = 2;
    auto editor = openEditor();
    EXPECT_EQ(environment.messages.lastText(), TFAM030B::LockedText);
    EXPECT_TRUE(editor->locked());
    EXPECT_TRUE(editor->imgLock->isVisible());
    EXPECT_FALSE(editor->QPlan->canModify());
    editor->btAnnulerClick();
    // Opens a new editor so that OK is tried on its own, after Cancel was tried on the first one.
    auto again = openEditor();
    again->btOKClick();
    // The database pads the shorter literal of iif to the length of the longer one, so "kept"
    // would come back with a trailing space. The earlier query expects "moved", the longer one,
    // and needs no trim.
    EXPECT_EQ(stored(QStringLiteral("select NUM_CONS_MODIF_PLAN || '|' || "
                                    "trim(iif(DATE_SYNCHRO_PLAN > '2021-01-01', 'moved', 'kept')) from GEN_PLANNING")),
              QStringLiteral("7|kept"));
}

// The other user's write falls between the moment the editor read the row and the click on OK. The
// save must then be refused and not overwrite it, and the editor must keep what was typed.
TEST_F(ElementEditorTest, OkAfterAnotherUserChangedTheElementKeepsTheEdits)
{
    auto editor = openEditor();
    editor->QPlan->edit();
    field(*editor, "LIBELLE_PLAN")->setValue(QStringLiteral("Ma version"));
    run(QStringLiteral("update GEN_PLANNING set LIBELLE_PLAN = 'Sa version', DATE_SYNCHRO_PLAN = CURRENT_TIMESTAMP "
                       "where NUM_PLAN = 800"));
    try {
        editor->btOKClick();
        // Reached only when btOKClick returns normally; without it, a save that went through would
        // leave the catch block unused and its check skipped.
        ADD_FAILURE() << "the save went through";
    } catch (const db::DatabaseError& refused) {
        // The wording may be in what() or in message(), and either one is enough.
        EXPECT_TRUE(QString::fromStdString(refused.what()).contains(QStringLiteral("autre utilisateur"))
                    || QString(refused.message()).contains(QStringLiteral("autre utilisateur")))
            << refused.what();
    }
    // The window stays open with the user's text in it, while the database keeps the other user's
    // label.
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(field(*editor, "LIBELLE_PLAN")->asString(), QStringLiteral("Ma version"));
    EXPECT_EQ(stored(QStringLiteral("select LIBELLE_PLAN from GEN_PLANNING")), QStringLiteral("Sa version"));
}

TEST_F(ElementEditorTest, ATooLongPlaceIsRefusedNamingTheField)
{
    auto editor = openEditor();
    editor->QPlan->edit();
    // The place has to be marked as outside: otherwise the save empties it, as BeforePostRules
    // shows, and the 60 characters would never reach the length check.
    field(*editor, "RDV_EXT_PLAN")->setValue(1);
    field(*editor, "RDV_EXT_LIEU_PLAN")->setValue(QString(60, u'x'));
    EXPECT_THROW(editor->btOKClick(), db::DatabaseError);
    EXPECT_TRUE(editor->isVisible());
    // The text is neither cut nor cleared, so the user can shorten it.
    EXPECT_EQ(field(*editor, "RDV_EXT_LIEU_PLAN")->asString().size(), 60);
}

TEST_F(ElementEditorTest, TheDetailsPageWithBothProgrammesIsKeptAsAPicture)
{
    addProgrammes();
    run(QStringLiteral(
        "update GEN_PLANNING set NUM_ACTION_PRG_PLAN = 12, NUM_ACTION_PRG2_PLAN = 20 where NUM_PLAN = 800"));
    auto editor = openEditor();
    editor->pgElement->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_EQ(editor->cbPrg1->currentText(), QStringLiteral("Taille"));
    EXPECT_EQ(editor->cbPrg2->currentText(), QStringLiteral("Formation"));
    // The archived action stays offered while its task is the element's choice.
    EXPECT_TRUE(editor->QRefSuiviPRG->locate(QStringLiteral("NUM_ACTION_PRG"), 11));
    // QRefSuiviPRG is the list of level I, so the level II programme 20 must not be found in it.
    EXPECT_FALSE(editor->QRefSuiviPRG->locate(QStringLiteral("NUM_ACTION_PRG"), 20));
    const QString folder = QDir::tempPath() + QStringLiteral("/tamro-pictures");
    QDir().mkpath(folder);
    EXPECT_TRUE(editor->grab().save(folder + QStringLiteral("/element-editor-details.png")));
}

TEST_F(ElementEditorTest, TheFavouritesMenusAreTheElementAgentsAndActByTheirNames)
{
    addProgrammes();
    run(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV) "
                       "values (500, 0, 'A035', 0, 'LE GALL')"));
    // Adviser 7 (the element's) likes task 12 and contact 500; user 1 likes programme 10.
    run(QStringLiteral("insert into GEN_CONS_PRG_FAV (NUM_CONS_PRG_FAV, NUM_TAC_PRG_FAV) values (7, 12)"));
    run(QStringLiteral("insert into GEN_CONS_PRG_FAV (NUM_CONS_PRG_FAV, NUM_TAC_PRG_FAV) values (1, 10)"));
    run(QStringLiteral("insert into GEN_CONS_INDIV_FAV (NUM_CONS_INDIV_FAV, NUM_INDIV_FAV, SEQ_INDIV_FAV, "
                       "EST_FAVORIS_FAV) values (7, 500, 0, 1)"));
    run(QStringLiteral("update GEN_PLANNING set NUM_SUIV_PLAN = 44 where NUM_PLAN = 800"));
    auto editor = openEditor();
    // Sums up a menu as the object names of its entries in order, which makes one comparison cover
    // what is present, what is missing and the sequence. A favourite's name ends in its number, as
    // in P12 for item 12.
    const auto names = [](QMenu* menu) {
        QStringList shown;
        for (QAction* item : menu->actions())
            shown << item->objectName();
        return shown.join(u' ');
    };
    editor->buildProgrammeMenu(1);
    // P12 comes from adviser 7's favourites. There is no P10, which user 1 likes: the menu follows
    // the element's agent, not the user at the screen.
    EXPECT_EQ(names(editor->popProgFav), QStringLiteral("P12 S1 M1 S2 M2"));
    editor->buildContactMenu();
    EXPECT_EQ(names(editor->popIndivFav), QStringLiteral("I500 S3 M3"));

    editor->buildProgrammeMenu(1);
    // The test does not put the dataset into edit first, so the click alone has to be enough to
    // change the element.
    editor->FavClick(editor->popProgFav->actions().at(0));
    EXPECT_EQ(field(*editor, "NUM_ACTION_PRG_PLAN")->asInteger(), 12);
    // Picking a favourite contact has the same effect as choosing one in the list: dossier 44 is
    // emptied.
    editor->FavClick(editor->popIndivFav->actions().at(0));
    EXPECT_EQ(field(*editor, "NUM_INDIV_PLAN")->asInteger(), 500);
    EXPECT_TRUE(field(*editor, "NUM_SUIV_PLAN")->isNull());
    // "Modifier mes ..." on another agent's element changes nothing.
    editor->FavClick(editor->popIndivFav->actions().last());
    EXPECT_EQ(environment.messages.lastText(), TFAM030B::OtherAgentFavouritesText);
}

TEST_F(ElementEditorTest, TheFollowUpFavouritesCloseEachProgrammeMenuAndOnlyThoseTheListOffers)
{
    addProgrammes();
    // Dossier 44 does not exist: the list is the actions of type 0 (5 and 8).
    run(QStringLiteral("update GEN_PLANNING set NUM_SUIV_PLAN = 44 where NUM_PLAN = 800"));
    // The last value is the type compared with the list. Action 6 has type 999, so it is not
    // offered here even though adviser 7 likes it.
    for (const char* row : {"5, 'Visite', 0", "6, 'Bilan', 999", "8, 'Audit', 0"})
        run(QStringLiteral("insert into REF_PLAN_TPS_SUIVI (NUM_ACTION_TPS, LIBELLE_TPS, NUM_ACTIVITE_TPS, "
                           "MASTER_ACTION_TPS, TYPE_TPS, NUM_FISCAL_TPS) values (%1, 0, 'TAC', 926003)")
                .arg(QLatin1String(row)));
    // Adviser 7 (the element's) likes 5 and 6; user 1 likes 8.
    run(QStringLiteral("insert into GEN_CONS_SUIV_FAV (NUM_CONS_SUIV_FAV, NUM_TAC_SUIV_FAV) values (7, 5)"));
    run(QStringLiteral("insert into GEN_CONS_SUIV_FAV (NUM_CONS_SUIV_FAV, NUM_TAC_SUIV_FAV) values (7, 6)"));
    run(QStringLiteral("insert into GEN_CONS_SUIV_FAV (NUM_CONS_SUIV_FAV, NUM_TAC_SUIV_FAV) values (1, 8)"));
    auto editor = openEditor();
    const auto names = [](QMenu* menu) {
        QStringList shown;
        for (QAction* item : menu->actions())
            shown << item->objectName();
        return shown.join(u' ');
    };
    editor->buildProgrammeMenu(1);
    // T5 is the one follow-up favourite left: 6 is not in the list and 8 belongs to user 1. No P
    // entry appears because adviser 7 has no favourite programme in this test.
    EXPECT_EQ(names(editor->popProgFav), QStringLiteral("S1 M1 T5 S2 M2"));
    editor->buildProgrammeMenu(2);
    EXPECT_EQ(names(editor->popProgFav2), QStringLiteral("S1 M1 T5 S2 M2"));
    // Index 2 is T5 in the sequence just checked.
    QAction* visit = editor->popProgFav2->actions().at(2);
    EXPECT_EQ(editor->popProgFav2->actions().last()->text(), QStringLiteral("Modifier mes actions favoris"));

    // Goes through the action's signal, so the connection to the handler is tested too, unlike a
    // direct call of FavClick. Both programme menus write the same follow-up field, here from the
    // second one.
    visit->trigger();
    EXPECT_EQ(field(*editor, "NUM_ACTION_TPS_PLAN")->asInteger(), 5);
    // The level I programme stays untouched by a follow-up favourite.
    EXPECT_TRUE(field(*editor, "NUM_ACTION_PRG_PLAN")->isNull());
    // "M2" on another agent's element is refused like the other "M" items.
    editor->popProgFav2->actions().last()->trigger();
    EXPECT_EQ(environment.messages.lastText(), TFAM030B::OtherAgentFavouritesText);
}

TEST_F(ElementEditorTest, TheModificationGroupShowsCreatedModifiedAndByWhomReadOnly)
{
    run(QStringLiteral("update GEN_PLANNING set DATE_CRE_PLAN = '2026-12-01 08:05:09', DATE_MODIF_PLAN = "
                       "'2026-12-24 17:30:00', NUM_CONS_MODIF_PLAN = 7 where NUM_PLAN = 800"));
    auto editor = openEditor();
    // Counts from the end, so the group is expected on the last page however many pages come
    // before it.
    editor->pgElement->setCurrentIndex(editor->pgElement->count() - 1);
    QApplication::processEvents();
    EXPECT_EQ(editor->gbModif->title(), QStringLiteral(" Modification de l'élément "));
    EXPECT_TRUE(editor->gbModif->isVisible());
    // Shown as day, month and two-digit year with the seconds: 2026-12-01 08:05:09 becomes
    // 01/12/26 08:05:09.
    EXPECT_EQ(editor->edDateCre->text(), QStringLiteral("01/12/26 08:05:09"));
    EXPECT_EQ(editor->edDateModif->text(), QStringLiteral("24/12/26 17:30:00"));
    // The name is looked up from the modifier number 7, surname first.
    EXPECT_EQ(editor->edModifPar->text(), QStringLiteral("MARTIN Paul"));
    for (ui::DBEdit* stamp : {editor->edNumPlan, editor->edDateCre, editor->edDateModif, editor->edModifPar})
        EXPECT_TRUE(stamp->isReadOnly()) << stamp->objectName().toStdString();
    const QString folder = QDir::tempPath() + QStringLiteral("/tamro-pictures");
    QDir().mkpath(folder);
    EXPECT_TRUE(editor->grab().save(folder + QStringLiteral("/element-editor-special.png")));
    // "&Annuler" re-saves: the stamps shown were read, never written by the editor.
    editor->btAnnulerClick();
    EXPECT_EQ(stored(QStringLiteral("select extract(day from DATE_CRE_PLAN) from GEN_PLANNING where NUM_PLAN = 800")),
              QStringLiteral("1"));
}

TEST_F(ElementEditorTest, EditingOnesOwnFavouritesSavesClosesAndOpensTheUserRecordOnTheirPage)
{
    // The editor opens the record through the registry, so the class has to be known under this
    // name before a "Modifier mes ..." item is answered with "Yes". It is taken out again at the
    // end because the registry is shared with the other tests.
    TClassRegistry::instance().RegisterWidgetClass<TFAM012C>(QStringLiteral("TFAM012C"));
    // The session and the current user both become 7, the element's own agent; as user 1 the click
    // would end in the refusal tested above.
    Session::current().userNumber = 7;
    CurrentUser::attach(*database.connection, 7);
    // M1 and M2 lead to the same page, M3 to the contacts page, which has no inner page to check.
    struct Case {
        const char* item; // the "Modifier mes ..." item clicked
        const char* consPage; // the page of pgCons shown
        const char* planPage; // the page of pgPlan shown (the one holding pgFavTPS), or null
    } cases[] = {{"M1", "TsPlan", "tsTpsTravaux"}, {"M2", "TsPlan", "tsTpsTravaux"}, {"M3", "tsContact", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        auto editor = openEditor();
        QPointer<TFAM030B> alive(editor.get());
        editor->edLibelle->setFocus();
        editor->QPlan->edit();
        // The item's own name serves as the label, so the stored text shows later that this case's
        // click saved the element.
        editor->QPlan->fieldByName(QStringLiteral("LIBELLE_PLAN"))->setValue(QString::fromLatin1(c.item));
        editor->buildProgrammeMenu(1);
        editor->buildContactMenu();
        QAction* item = nullptr;
        // M1 and M2 are in the programme menu and M3 in the contact menu, so both are searched.
        for (QMenu* menu : {editor->popProgFav, editor->popIndivFav})
            for (QAction* action : menu->actions())
                if (action->objectName() == QLatin1String(c.item))
                    item = action;
        ASSERT_NE(item, nullptr);

        // "No" leaves everything as it was: nothing saved, the editor open, no record.
        environment.messages.answers << ui::MessageAnswer::No;
        item->trigger();
        EXPECT_EQ(environment.messages.lastText(), TFAM030B::EditFavouritesQuestion);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(stored(QStringLiteral("select LIBELLE_PLAN from GEN_PLANNING where NUM_PLAN = 800")),
                  QStringLiteral("Rendez-vous"));
        EXPECT_EQ(qApp->findChild<TFAM012C*>(), nullptr);

        // "Yes" saves the element, closes the editor and opens the user's own record.
        environment.messages.answers << ui::MessageAnswer::Yes;
        item->trigger();
        EXPECT_EQ(stored(QStringLiteral("select LIBELLE_PLAN from GEN_PLANNING where NUM_PLAN = 800")),
                  QString::fromLatin1(c.item));
        // The editor is closed but not destroyed: the test still owns it, so its result can be
        // read.
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(editor->result(), QDialog::Accepted);
        TFAM012C* record = nullptr;
        // The record may be a window of its own or sit inside the main window, so both places are
        // tried.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<TFAM012C*>(window))
                record = found;
        if (!record)
            record = environment.main->findChild<TFAM012C*>();
        ASSERT_NE(record, nullptr);
        // The record of the current user (its own caption names the agent).
        EXPECT_TRUE(record->windowTitle().contains(QStringLiteral("N°7"))) << record->windowTitle().toStdString();
        auto* consPages = record->findChild<QTabWidget*>(QStringLiteral("pgCons"));
        ASSERT_NE(consPages, nullptr);
        EXPECT_EQ(consPages->currentWidget()->objectName(), QLatin1String(c.consPage));
        if (c.planPage) {
            auto* planPages = record->findChild<QTabWidget*>(QStringLiteral("pgPlan"));
            ASSERT_NE(planPages, nullptr);
            EXPECT_EQ(planPages->currentWidget()->objectName(), QLatin1String(c.planPage));
        }
        record->close();
        delete record;
        // Objects released with deleteLater normally wait for an event loop, which this test does
        // not run. Sending those events here keeps leftovers of this record out of the next case.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The next case expects "Rendez-vous" after answering "No", so the label saved by "Yes" is
        // put back.
        run(QStringLiteral("update GEN_PLANNING set LIBELLE_PLAN = 'Rendez-vous' where NUM_PLAN = 800"));
    }
    TClassRegistry::instance().UnregisterClass(QStringLiteral("TFAM012C"));
}

namespace {

// Two workstations on the loopback server.
class ElementEditorServerTest : public ::testing::Test {
protected:
    // The preparation is here and not in a constructor so that the skip can leave it early;
    // GoogleTest then does not run the test body.
    void SetUp() override
    {
        TAMRO_SKIP_WITHOUT_SERVER();
        formtest::ensureApplication();
        server = std::make_unique<testdb::ServerTestDatabase>();
        // The first connection serves the editor under test; the second prepares and reads the
        // data, so it sees what has been committed.
        workstation = server->connectAdmin();
        other = server->connectAdmin();
        run(QStringLiteral("update or insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS, VISU_PLAN_CONS) "
                           "values (1, 'MARTIN', 'Paul', 1) matching (NUM_CONS)"));
        run(QStringLiteral("update or insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS, VISU_PLAN_CONS) "
                           "values (2, 'DUPONT', 'Anne', 1) matching (NUM_CONS)"));
        // The element belongs to adviser 2 and has no synchronisation date. The test later counts
        // rows with a date to show that nothing was written.
        run(QStringLiteral("insert into GEN_PLANNING (NUM_PLAN, NUM_CONS_PLAN, DATE_TIME_DEB_PLAN, "
                           "DATE_TIME_FIN_PLAN, NUM_ACTION_PLAN, LIBELLE_PLAN) values (800, 2, '2027-01-04 09:00', "
                           "'2027-01-04 10:00', 920001, 'Rendez-vous')"));
        environment = std::make_unique<formtest::FormEnvironment>(workstation.get());
        environment->main->hide();
        // This main window takes locks on the editor's connection as user 1 and replaces the
        // environment's own window, which is hidden.
        main.setLockDatabase(workstation.get(), 1);
        TFormEnvironment::current().mainWindow = &main;
        Session::current().userNumber = 1;
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp, when nothing has been created yet.
        if (!server)
            return;
        // Puts the environment's own window back before the environment is destroyed, so that the
        // global pointer is no longer on this fixture's window.
        TFormEnvironment::current().mainWindow = environment->main.get();
        environment.reset();
        Session::current().userNumber = 0;
    }
    void run(const QString& sql) const { testdb::execute(*other, sql, {}); }

    // Declared first and so destroyed last: the connections below must be gone before the server
    // database they belong to.
    std::unique_ptr<testdb::ServerTestDatabase> server;
    std::unique_ptr<db::Database> workstation;
    std::unique_ptr<db::Database> other;
    std::unique_ptr<formtest::FormEnvironment> environment;
    TStandInMainWindow main;
};

} // namespace

TEST_F(ElementEditorServerTest, ASecondWorkstationOpensReadOnlyNamingTheHolderUntilItLetsGo)
{
    {
        // The other workstation holds the element.
        auto dying = server->connectAdmin();
        // Declared after the connection it locks through, so it is destroyed before that
        // connection.
        TStandInMainWindow holder;
        holder.setLockDatabase(dying.get(), 2);
        // The lock name is AM030B followed by the element number, the same name the editor reports
        // later. An empty answer means the lock was obtained.
        ASSERT_TRUE(holder.Lock(QStringLiteral("AM030B800"), QString(), false).isEmpty());
        // Forgets earlier messages, so that the last one can only come from opening the element.
        environment->messages.shown.clear();
        TFAM030B editor;
        editor.OpenElement(800);
        EXPECT_TRUE(editor.locked());
        EXPECT_EQ(environment->messages.lastText(), TStandInMainWindow::lockMessage(QStringLiteral("Anne DUPONT")));
        editor.btAnnulerClick();
        // The fixture left the date null, so a count of 0 shows that Cancel on the read-only
        // editor did not re-save the element.
        EXPECT_EQ(testdb::firstValue(*other,
                                     QStringLiteral("select count(*) from GEN_PLANNING where "
                                                    "DATE_SYNCHRO_PLAN is not null"))
                      .toInt(),
                  0);
        // The holder closes its editor. (A holder that dies leaves a lock
        // the record-lock procedure clears for a caller that does not wait;
        // the framework's lock tests show it.)
        holder.UnLock(QStringLiteral("AM030B800"), QString());
    }
    environment->messages.shown.clear();
    TFAM030B editor;
    editor.OpenElement(800);
    EXPECT_FALSE(editor.locked());
    EXPECT_EQ(editor.heldLock(), QStringLiteral("AM030B800"));
    editor.QPlan->edit();
    editor.QPlan->fieldByName(QStringLiteral("LIBELLE_PLAN"))->setValue(QStringLiteral("Visite"));
    editor.btOKClick();
    // Once OK has saved, the lock is given back and other workstations can open the element for
    // editing.
    EXPECT_TRUE(editor.heldLock().isEmpty());
    EXPECT_EQ(testdb::firstValue(*other, QStringLiteral("select LIBELLE_PLAN from GEN_PLANNING")).toString(),
              QStringLiteral("Visite"));
}

TEST_F(ElementEditorTest, OkTellsThePlanningWhetherTheElementIsWorks)
{
    // Trav is read after OK, when the planning would ask for it. Action 920006 counts as works and
    // 920001 does not, so a constant answer would fail one of the two rounds.
    for (const auto& [action, works] : {std::pair{920006, true}, std::pair{920001, false}}) {
        frameworktest::execute(database.path,
                               QStringLiteral("update GEN_PLANNING set NUM_ACTION_PLAN = ? where NUM_PLAN = 800"),
                               {action});
        auto editor = openEditor();
        editor->btOKClick();
        EXPECT_EQ(editor->Trav, works) << action;
    }
}

TEST_F(ElementEditorTest, AnExpenseValueThatIsNoNumberIsRefusedNamingTheColumn)
{
    auto editor = openEditor();
    editor->QFrais->append();
    try {
        // The refusal comes at the assignment, before any save.
        editor->QFrais->fieldByName(QStringLiteral("VAL_FRAIS"))->setAsString(QStringLiteral("douze"));
        ADD_FAILURE() << "the text was taken";
    } catch (const std::exception& refused) {
        // The message uses the column's label, "Valeur ou montant", and not the field name
        // VAL_FRAIS.
        EXPECT_EQ(QString::fromUtf8(refused.what()),
                  QStringLiteral("'douze' n'est pas une valeur correcte pour le champ 'Valeur ou montant'"));
    }
    EXPECT_TRUE(editor->isVisible());
    // The new line is still being edited, so the user can correct the value without starting
    // again.
    EXPECT_TRUE(editor->QFrais->isEditing());
}
