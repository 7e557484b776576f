// The invoicing parameters dialog on the demo database: the mask preview, the
// counter kept by every save but "Modifier"'s, the type and payment-mode
// rules, and "&Annuler" undoing everything since the last "&Enregistrer".

#include "modules/sales/UAM002C.h"

#include "FormTestSupport.h"
#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "grid/BMDBGrid.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/message_service.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// Shared ground for the dialog tests. GoogleTest builds a new fixture object for each test, so
// each one edits its own fresh copy of the demo database and no change leaks into the next. A test
// seeds rows with run(), opens the dialog, drives its queries and button handlers directly, then
// checks the outcome through committed(), which only sees what a save has really committed.
class SalesParametersTest : public ::testing::Test {
protected:
    // The members below are initialised before this body runs, so no widget may become a member
    // here: a QWidget needs the application to exist first.
    SalesParametersTest() { formtest::ensureApplication(); }
    void run(const QString& sql, const QVariantList& params = {}) { testdb::execute(*database, sql, params); }
    QVariant value(const QString& sql, const QVariantList& params = {})
    {
        return testdb::firstValue(*database, sql, params);
    }
    // The value as another workstation reads it, committed.
    QVariant committed(const QString& sql, const QVariantList& params = {})
    {
        // A connection of its own, opened at each call, cannot see the open transaction of the
        // dialog. An edit that was posted but not saved therefore reads as absent here.
        auto other = testdb::EmbeddedTestDatabase::connect(path);
        return testdb::firstValue(*other, sql, params);
    }
    // A failed ASSERT leaves only this helper, not the calling test, which then goes on with a
    // dialog whose types are not loaded.
    void open(TFAM002C& dialog)
    {
        dialog.show();
        ASSERT_TRUE(dialog.QTyp->active());
    }
    // The lock rules look at the selected grid column when an edit begins, so a test has to select
    // one before calling edit() on a locked row.
    void selectColumn(TBMDBGrid* grid, int index) { grid->SetSelectedIndex(index); }

    // The order of these three members matters: the connection needs the path, and the environment
    // holds a raw pointer to the connection. Destruction runs backwards, so the environment goes
    // before the database it points to.
    QString path = testdb::EmbeddedTestDatabase::freshCopy(testdb::DemoData::With);
    std::unique_ptr<db::Database> database = testdb::EmbeddedTestDatabase::connect(path);
    formtest::FormEnvironment environment{database.get()};
};

} // namespace

TEST_F(SalesParametersTest, OpensOnTheDemoTypesAndPaymentModes)
{
    TFAM002C dialog;
    open(dialog);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Paramètres du module facturation"));
    // The tab's label has two spaces before the last word, and the comparison is exact.
    EXPECT_EQ(dialog.pgParam->tabText(2), QStringLiteral("Modes de  règlement"));
    EXPECT_EQ(dialog.QTyp->recordCount(), value(QStringLiteral("select count(*) from REF_FAC_TYP")).toInt());
    // locate() also makes the row current, and the nature box checked below follows the current
    // row.
    ASSERT_TRUE(dialog.QTyp->locate(QStringLiteral("NUM_TYP"), 1));
    EXPECT_EQ(dialog.QTyp->fieldByName(QStringLiteral("LIB_TYP"))->asString(), QStringLiteral("Facture"));
    EXPECT_EQ(dialog.QMode->recordCount(), 3);
    EXPECT_EQ(dialog.cbNature->currentText(), QStringLiteral("Facture avec réglement"));
    // The VAT codes are read at the first change of page.
    EXPECT_FALSE(dialog.QTva->active());
    // Showing the page is what opens QTva, so a test that touches the VAT codes must switch to
    // this page first.
    dialog.pgParam->setCurrentWidget(dialog.tsTva);
    EXPECT_EQ(dialog.QTva->recordCount(), 3);
}

TEST_F(SalesParametersTest, TesterPreviewsTheMaskWithTheStoredCounterAndNeverDraws)
{
    // Seeded before the dialog exists, because the dialog reads the types when it is shown.
    run(QStringLiteral(
        "update REF_FAC_TYP set MASK_MAJ_TYP = 'FACT[AAAA]-[####]', NUM_EC_MAJ_TYP = 1 where NUM_TYP = 1"));
    TFAM002C dialog;
    open(dialog);
    ASSERT_TRUE(dialog.QTyp->locate(QStringLiteral("NUM_TYP"), 1));
    dialog.btTesterClick();
    // With counter 1, [AAAA] gives the current year and [####] the counter padded to four digits,
    // so in 2024 the text is FACT2024-0001. The stored counter itself is shown, not the one after
    // it.
    EXPECT_EQ(dialog.edResult->text(), QStringLiteral("FACT%1-0001").arg(QDate::currentDate().year()));
    EXPECT_EQ(dialog.QTyp->fieldByName(QStringLiteral("NUM_EC_MAJ_TYP"))->asInteger(), 1);

    // A locked type's mask is typed in the mask box.
    QApplication::setActiveWindow(&dialog);
    dialog.edMask->setFocus();
    ASSERT_TRUE(dialog.edMask->hasFocus());
    dialog.QTyp->edit();
    // The bracket is never closed, which makes the mask invalid. The tester reads the value being
    // edited, since nothing has been posted yet.
    dialog.QTyp->fieldByName(QStringLiteral("MASK_MAJ_TYP"))->setValue(QStringLiteral("N[#"));
    dialog.btTesterClick();
    EXPECT_EQ(dialog.edResult->text(), QStringLiteral("Erreur dans le masque"));
    dialog.btAnnulerClick();
    // Two previews have run by now, one good and one failed, and neither moved the counter on.
    EXPECT_EQ(committed(QStringLiteral("select NUM_EC_MAJ_TYP from REF_FAC_TYP where NUM_TYP = 1")).toInt(), 1);
}

TEST_F(SalesParametersTest, ANewTypeGetsCounterOneAndTheNextOrder)
{
    // An unlocked type with order 7 gives the new row something to follow: the expected order is 7
    // + 1 = 8.
    run(QStringLiteral("insert into REF_FAC_TYP (NUM_TYP, LIB_TYP, LOCK_TYP, ORDER_TYP) values (50, 'Avoir', 0, 7)"));
    TFAM002C dialog;
    open(dialog);
    dialog.QTyp->append();
    // Only the label is filled in. The counter, the order and the lock flag checked below have to
    // be supplied without the user.
    dialog.QTyp->fieldByName(QStringLiteral("LIB_TYP"))->setValue(QStringLiteral("Acompte"));
    dialog.QTyp->post();
    dialog.btOkClick();
    EXPECT_EQ(committed(QStringLiteral("select NUM_EC_MAJ_TYP from REF_FAC_TYP where LIB_TYP = 'Acompte'")).toInt(), 1);
    // The locked demo types do not count: after the highest unlocked one.
    EXPECT_EQ(committed(QStringLiteral("select ORDER_TYP from REF_FAC_TYP where LIB_TYP = 'Acompte'")).toInt(), 8);
    EXPECT_EQ(committed(QStringLiteral("select LOCK_TYP from REF_FAC_TYP where LIB_TYP = 'Acompte'")).toInt(), 0);
}

TEST_F(SalesParametersTest, DeletingATypeIsRefusedWhenLockedOrUsed)
{
    // Type 2 is unlocked so that its refusal can only come from the orders that use it, while type
    // 1 stays locked for the other rule.
    run(QStringLiteral("update REF_FAC_TYP set LOCK_TYP = 0 where NUM_TYP = 2"));
    TFAM002C dialog;
    open(dialog);
    ASSERT_TRUE(dialog.QTyp->locate(QStringLiteral("NUM_TYP"), 1));
    // The refusal shows its message first and then throws Abort, so the row stays and the caller's
    // own work stops.
    EXPECT_THROW(dialog.QTyp->remove(), db::Abort);
    EXPECT_EQ(environment.messages.lastText(), TFAM002C::LockedDeleteText);

    // A guard on the demo data: without an order of type 2 the second refusal would have no cause
    // and the test would prove nothing.
    ASSERT_GT(value(QStringLiteral("select count(*) from FAC_COMMANDE where TYPE_COM = 2")).toInt(), 0);
    ASSERT_TRUE(dialog.QTyp->locate(QStringLiteral("NUM_TYP"), 2));
    EXPECT_THROW(dialog.QTyp->remove(), db::Abort);
    EXPECT_EQ(environment.messages.lastText(),
              QStringLiteral("Cet élément ne peut pas être supprimer car il éxiste\r\ndes factures de type "
                             "\"Devis - Commande\"."));
    // Saving after the two refusals must not carry out a deletion left pending, so both rows are
    // still counted.
    dialog.btOkClick();
    EXPECT_EQ(committed(QStringLiteral("select count(*) from REF_FAC_TYP where NUM_TYP in (1, 2)")).toInt(), 2);
}

TEST_F(SalesParametersTest, ALockedPaymentModeKeepsItsLabelButTakesAnOrder)
{
    // The lock is set before the dialog loads the modes, so the row is already locked when it is
    // read.
    run(QStringLiteral("update REF_SP set LOCK_REF_SP = 1 where NUM_REF_SP = 231001"));
    TFAM002C dialog;
    open(dialog);
    ASSERT_TRUE(dialog.QMode->locate(QStringLiteral("NUM_REF_SP"), 231001));
    // What decides is the selected column, not the field written later: columns 3 and 0 refuse the
    // edit and column 1 accepts it. Abort comes from edit() itself, so the query never enters the
    // editing state.
    selectColumn(dialog.DBGridMode, 3); // "Libelle"
    EXPECT_THROW(dialog.QMode->edit(), db::Abort);
    EXPECT_FALSE(dialog.QMode->isEditing());
    selectColumn(dialog.DBGridMode, 0); // the lock column, never edited
    EXPECT_THROW(dialog.QMode->edit(), db::Abort);
    selectColumn(dialog.DBGridMode, 1); // "Ordre"
    dialog.QMode->edit();
    dialog.QMode->fieldByName(QStringLiteral("ORDER_REF_SP"))->setValue(9);
    dialog.QMode->post();
    // The order may change on a locked mode, but the row itself still cannot be deleted.
    EXPECT_THROW(dialog.QMode->remove(), db::Abort);
    // A new row starts unlocked, order 0, shown, in the payment category.
    dialog.QMode->append();
    dialog.QMode->fieldByName(QStringLiteral("LIBELLE_REF_SP"))->setValue(QStringLiteral("Espèces"));
    dialog.QMode->post();
    dialog.btOkClick();
    // Reads label and order in one string: the label is unchanged and the 9 was saved.
    EXPECT_EQ(committed(QStringLiteral("select LIBELLE_REF_SP || '/' || ORDER_REF_SP from REF_SP where NUM_REF_SP = "
                                       "231001"))
                  .toString(),
              QStringLiteral("Chèque/9"));
    // In the order of the select: category 231, lock 0, order 0, shown 1. The test typed none of
    // them.
    EXPECT_EQ(committed(QStringLiteral("select NUM_CAT_REF_SP || '/' || LOCK_REF_SP || '/' || ORDER_REF_SP || '/' || "
                                       "VUE_REF_SP from REF_SP where LIBELLE_REF_SP = 'Espèces'"))
                  .toString(),
              QStringLiteral("231/0/0/1"));
}

TEST_F(SalesParametersTest, AnnulerLeavesTheDatabaseAsAtTheLastSave)
{
    TFAM002C dialog;
    open(dialog);
    // The first parameter box belongs to FAC_DECIM_LIGNE, as the check after the save shows.
    dialog.edParams[0]->setText(QStringLiteral("3"));
    dialog.pgParam->setCurrentWidget(dialog.tsTva);
    ASSERT_TRUE(dialog.QTva->locate(QStringLiteral("CODE_TVA"), QStringLiteral("REDUIT")));
    dialog.QTva->edit();
    dialog.QTva->fieldByName(QStringLiteral("VAL_TVA"))->setValue(7);
    dialog.QTva->post();
    // This save commits but leaves the dialog usable, and it sets the point that the later cancel
    // goes back to.
    dialog.btEnregistrerClick();
    EXPECT_EQ(committed(QStringLiteral("select VAL_TVA from REF_FAC_TVA where CODE_TVA = 'REDUIT'")).toDouble(), 7.0);
    EXPECT_EQ(environment.services.params.value(QStringLiteral("FAC_DECIM_LIGNE")), QStringLiteral("3"));

    // Edits on several pages after the save, then "&Annuler".
    ASSERT_TRUE(dialog.QTva->locate(QStringLiteral("CODE_TVA"), QStringLiteral("NORMAL")));
    dialog.QTva->edit();
    dialog.QTva->fieldByName(QStringLiteral("VAL_TVA"))->setValue(21);
    dialog.QTva->post();
    // Each row below is posted, so the cancel has to undo posted rows as well as a parameter that
    // was only typed.
    dialog.pgParam->setCurrentWidget(dialog.tsModes);
    dialog.QMode->append();
    dialog.QMode->fieldByName(QStringLiteral("LIBELLE_REF_SP"))->setValue(QStringLiteral("Carte"));
    dialog.QMode->post();
    dialog.pgParam->setCurrentWidget(dialog.tsTypes);
    dialog.QTyp->append();
    dialog.QTyp->fieldByName(QStringLiteral("LIB_TYP"))->setValue(QStringLiteral("Avoir"));
    dialog.QTyp->post();
    dialog.edParams[0]->setText(QStringLiteral("4"));
    dialog.btAnnulerClick();
    // The parameter falls back to 3, the saved value, and not to what it was when the dialog
    // opened. The rate of 7 checked at the end follows the same rule.
    EXPECT_EQ(environment.services.params.value(QStringLiteral("FAC_DECIM_LIGNE")), QStringLiteral("3"));
    EXPECT_EQ(committed(QStringLiteral("select VAL_TVA from REF_FAC_TVA where CODE_TVA = 'NORMAL'")).toDouble(), 20.0);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from REF_SP where LIBELLE_REF_SP = 'Carte'")).toInt(), 0);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from REF_FAC_TYP where LIB_TYP = 'Avoir'")).toInt(), 0);
    EXPECT_EQ(committed(QStringLiteral("select VAL_TVA from REF_FAC_TVA where CODE_TVA = 'REDUIT'")).toDouble(), 7.0);
}

TEST_F(SalesParametersTest, ANumberDrawnWhileTheDialogIsOpenSurvivesItsSave)
{
    TFAM002C dialog;
    open(dialog);
    ASSERT_TRUE(dialog.QTyp->locate(QStringLiteral("NUM_TYP"), 1));
    // A workstation draws a number after the dialog read the type.
    {
        auto other = testdb::EmbeddedTestDatabase::connect(path);
        // Committed behind the dialog's back: the dialog still holds the counter it read at
        // opening.
        testdb::execute(*other, QStringLiteral("update REF_FAC_TYP set NUM_EC_MAJ_TYP = 42 where NUM_TYP = 1"));
    }
    // The order is column 2 in this grid but column 1 in the payment modes grid, so the indexes
    // cannot be shared.
    selectColumn(dialog.DBGridTyp, 2); // "Ordre", which a locked type takes
    dialog.QTyp->edit();
    dialog.QTyp->fieldByName(QStringLiteral("ORDER_TYP"))->setValue(4);
    dialog.QTyp->post();
    dialog.btOkClick();
    // The order from the dialog is saved while the 42 stays. Writing back the old counter would
    // make the next invoices reuse numbers already drawn.
    EXPECT_EQ(committed(QStringLiteral("select NUM_EC_MAJ_TYP || '/' || ORDER_TYP from REF_FAC_TYP where NUM_TYP = 1"))
                  .toString(),
              QStringLiteral("42/4"));
}

TEST_F(SalesParametersTest, ModifierWritesAWholeNumberOnlyAfterTheWarning)
{
    TFAM002C dialog;
    open(dialog);
    ASSERT_TRUE(dialog.QTyp->locate(QStringLiteral("NUM_TYP"), 1));
    // Answering No to the warning ends the click before any number is asked for, hence the empty
    // list of prompts.
    environment.messages.answers = {ui::MessageAnswer::No};
    dialog.btModifierClick();
    EXPECT_TRUE(environment.messages.prompts.isEmpty());

    environment.messages.answers = {ui::MessageAnswer::Yes};
    // Text that is not a whole number throws after the warning was accepted, and the counter keeps
    // the demo's 5.
    environment.messages.inputAnswers = {QStringLiteral("douze")};
    EXPECT_THROW(dialog.btModifierClick(), std::runtime_error);
    EXPECT_EQ(dialog.QTyp->fieldByName(QStringLiteral("NUM_EC_MAJ_TYP"))->asInteger(), 5);

    environment.messages.answers = {ui::MessageAnswer::Yes};
    environment.messages.inputAnswers = {QStringLiteral("12")};
    dialog.btModifierClick();
    // The input box opens with the current counter, which also proves that the failed attempt did
    // not change it.
    EXPECT_EQ(environment.messages.initialValues.last(), QStringLiteral("5"));
    EXPECT_FALSE(dialog.CanModify);
    dialog.btOkClick();
    // Unlike the other saves, this one does write the counter, because the user changed it on
    // purpose.
    EXPECT_EQ(committed(QStringLiteral("select NUM_EC_MAJ_TYP from REF_FAC_TYP where NUM_TYP = 1")).toInt(), 12);
}

TEST_F(SalesParametersTest, ANumberThatIsNoneAndATooLongLabelAreRefusedNamingTheField)
{
    // All types are unlocked so that the lock rule cannot refuse an edit before the value is even
    // checked.
    run(QStringLiteral("update REF_FAC_TYP set LOCK_TYP = 0"));
    TFAM002C dialog;
    open(dialog);
    dialog.pgParam->setCurrentWidget(dialog.tsTva);
    selectColumn(dialog.DBGridMode, 3); // "Libelle", not the lock column
    struct Case {
        db::Query* rows;
        const char* field;
        QString typed;
        // Compared as the start of the message, so the payment label case can leave out the length
        // limit. The names in the messages are the captions the user sees, such as 'Ordre' for
        // ORDER_TYP. 51 characters is one more than the type label may hold.
        QString message;
    } cases[] = {
        {dialog.QTyp, "ORDER_TYP", QStringLiteral("deux"),
         QStringLiteral("'deux' n'est pas une valeur correcte pour le champ 'Ordre'")},
        {dialog.QTva, "VAL_TVA", QStringLiteral("vingt"),
         QStringLiteral("'vingt' n'est pas une valeur correcte pour le champ 'TVA'")},
        {dialog.QTyp, "LIB_TYP", QString(51, QLatin1Char('x')),
         QStringLiteral("Le champ Type ne peut dépasser 50 caractères.")},
        {dialog.QMode, "LIBELLE_REF_SP", QString(300, QLatin1Char('x')),
         QStringLiteral("Le champ Libelle ne peut dépasser")},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.field);
        test.rows->first();
        test.rows->edit();
        // The refusal may come from setValue() or from post(), and the test accepts either. Only
        // passing both counts as a failure.
        try {
            test.rows->fieldByName(QLatin1String(test.field))->setValue(test.typed);
            test.rows->post();
            ADD_FAILURE() << "accepted";
        } catch (const db::DatabaseError& error) {
            EXPECT_TRUE(error.message().startsWith(test.message)) << error.message().toStdString();
        }
        // The edit is kept for the user to mend.
        EXPECT_TRUE(test.rows->isEditing());
        // QTyp appears in two cases, so the refused edit is dropped before its next case calls
        // edit() again.
        test.rows->cancel();
    }
}

TEST_F(SalesParametersTest, AVatRateAnotherAdministratorChangedMeanwhileIsRefusedInFrench)
{
    TFAM002C dialog;
    open(dialog);
    dialog.pgParam->setCurrentWidget(dialog.tsTva);
    ASSERT_TRUE(dialog.QTva->locate(QStringLiteral("CODE_TVA"), QStringLiteral("NORMAL")));
    {
        auto other = testdb::EmbeddedTestDatabase::connect(path);
        // The dialog has already read 20 for this code when the other connection commits 19.6.
        testdb::execute(*other, QStringLiteral("update REF_FAC_TVA set VAL_TVA = 19.6 where CODE_TVA = 'NORMAL'"));
    }
    dialog.QTva->edit();
    dialog.QTva->fieldByName(QStringLiteral("VAL_TVA"))->setValue(21);
    try {
        // The row no longer matches what the dialog read, so the update is refused instead of
        // replacing 19.6 with 21.
        dialog.QTva->post();
        ADD_FAILURE() << "overwritten";
    } catch (const db::DatabaseError& error) {
        EXPECT_EQ(error.message(), db::UpdateSQL::ChangedByAnotherUserText);
    }
    // The typed 21 stays in the open edit, so the user can see it and decide. The cancel then
    // drops it and the other administrator's 19.6 remains.
    EXPECT_TRUE(dialog.QTva->isEditing());
    EXPECT_EQ(dialog.QTva->fieldByName(QStringLiteral("VAL_TVA"))->asDouble(), 21.0);
    dialog.btAnnulerClick();
    EXPECT_EQ(committed(QStringLiteral("select VAL_TVA from REF_FAC_TVA where CODE_TVA = 'NORMAL'")).toDouble(), 19.6);
}

TEST_F(SalesParametersTest, ALockedTypeKeepsItsNatureWhenAnotherIsChosen)
{
    // Type 2 is unlocked to show the accepted case beside the refused one on type 1.
    run(QStringLiteral("update REF_FAC_TYP set LOCK_TYP = 0 where NUM_TYP = 2"));
    TFAM002C dialog;
    open(dialog);
    ASSERT_TRUE(dialog.QTyp->locate(QStringLiteral("NUM_TYP"), 1));
    dialog.cbNature->setCurrentIndex(3);
    // Qt emits activated only when a user picks an entry, not from setCurrentIndex(), so the
    // signal is sent by hand to reach the dialog's handler.
    emit dialog.cbNature->activated(3);
    EXPECT_FALSE(dialog.QTyp->isEditing());
    // The box must return to the stored nature, or it would show a choice that was never applied.
    EXPECT_EQ(dialog.cbNature->currentIndex(), 0);

    ASSERT_TRUE(dialog.QTyp->locate(QStringLiteral("NUM_TYP"), 2));
    dialog.cbNature->setCurrentIndex(2);
    emit dialog.cbNature->activated(2);
    dialog.btOkClick();
    // The nature is stored as the index of the box: entry 2 is saved as 2, and type 1 keeps 0.
    EXPECT_EQ(committed(QStringLiteral("select NATURE_TYP from REF_FAC_TYP where NUM_TYP = 2")).toInt(), 2);
    EXPECT_EQ(committed(QStringLiteral("select NATURE_TYP from REF_FAC_TYP where NUM_TYP = 1")).toInt(), 0);
}
