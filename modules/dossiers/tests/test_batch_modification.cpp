// The batch modification of the follow-ups of a list by type, on the
// demonstration database: the scope of the statement, the items it offers,
// its three refusals, the count it asks about and the update it makes.

#include "modules/dossiers/UAM024M.h"

#include "FormTestSupport.h"
#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "platform/db/database.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using testdb::DemoData;
using testdb::EmbeddedTestDatabase;
using testdb::firstValue;

// Each test drives a real dialog on a fresh copy of the demonstration data, while the form
// environment records the messages shown and gives the queued answers. The type 900001 has two
// follow-ups there, which is where the counts of 2 below come from.
class BatchModificationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        formtest::ensureApplication();
        database = EmbeddedTestDatabase::connect(EmbeddedTestDatabase::freshCopy(DemoData::With));
        // Made before the dialog, which shows its messages through it.
        environment = std::make_unique<formtest::FormEnvironment>(database.get());
        environment->services.allowAll = true;
        dialog = std::make_unique<TFAM024M>();
        // The list passed here has a single entry, yet the questions below count 2 follow-ups: the
        // scope comes from the view and the filter, not from this list. The empty last argument
        // means no filter.
        dialog->SetParam(900001, {QStringLiteral("1")}, QStringLiteral("V_GEN_SUIV_ENTETE_ALL"), QString());
    }
    void TearDown() override
    {
        // The dialog goes first, while the environment and the database it was opened on still
        // exist.
        dialog.reset();
        environment.reset();
    }
    void choose(const QString& label)
    {
        const int index = dialog->cbDonnee->findText(label);
        // findText gives -1 for an unknown label, and setting that index would quietly clear the
        // choice; the assertion names the missing label instead.
        ASSERT_GE(index, 0) << qPrintable(label);
        dialog->cbDonnee->setCurrentIndex(index);
    }
    QString shownTexts() const
    {
        // Joined with a bar, so one comparison checks the texts, their number and their order.
        QStringList texts;
        for (const auto& message : environment->messages.shown)
            texts << message.text;
        return texts.join(u'|');
    }
    // Read as text, so a null and an empty string look the same here.
    QString values(const QString& sql) { return firstValue(*database, sql).toString(); }

    std::unique_ptr<db::Database> database;
    std::unique_ptr<formtest::FormEnvironment> environment;
    std::unique_ptr<TFAM024M> dialog;
};

TEST(BatchModificationScope, TheScopeIsTheListsViewAndFilterAndTheTypeForTheFollowUpRecords)
{
    // Without a filter only the blank before the closing bracket remains. GEN_SUIVI_INDIV holds
    // follow-ups of several types, so the type's condition is added.
    EXPECT_EQ(TFAM024M::scopeText(QStringLiteral("V_GEN_SUIV_ENTETE_EC"), QString(), QStringLiteral("GEN_SUIVI_INDIV"),
                                  900001),
              QStringLiteral(" WHERE NUM_SUIV in (select num_suiv_et from V_GEN_SUIV_ENTETE_EC ) AND NUM_ACT_SUIV = "
                             "900001"));
    // The filter arrives with its own "where" and is placed inside the subquery. ATTR_900001
    // belongs to one type already, so no condition on NUM_ACT_SUIV follows.
    EXPECT_EQ(TFAM024M::scopeText(QStringLiteral("V_GEN_SUIV_ENTETE_ALL"), QStringLiteral("where NUM_ADM_SUIV = 'A'"),
                                  QStringLiteral("ATTR_900001"), 900001),
              QStringLiteral(" WHERE NUM_SUIV in (select num_suiv_et from V_GEN_SUIV_ENTETE_ALL where NUM_ADM_SUIV = "
                             "'A')"));
    EXPECT_EQ(TFAM024M::questionText(QStringLiteral("Conseiller"), 2),
              QStringLiteral("Cette action modifiera la valeur du champ \"Conseiller\"\r\npour 2 suivis.\r\nEtes vous "
                             "sûr de vouloir continuer ?"));
}

TEST_F(BatchModificationTest, TheDataComboOffersTheHeaderFieldsThenTheItemsOfTheAttributeTable)
{
    QStringList labels;
    for (int i = 0; i < dialog->cbDonnee->count(); ++i)
        labels << dialog->cbDonnee->itemText(i);
    // The four header fields are compared with their order; the items after them are only looked
    // up by label, so a new item in the demonstration data does not break the test.
    EXPECT_EQ(labels.mid(0, 4),
              (QStringList{"Date de début de suivi", "Date de fin de suivi", "Motif de fin de suivi", "Conseiller"}));
    EXPECT_TRUE(labels.contains(QStringLiteral("Conseiller référent")));
    EXPECT_TRUE(labels.contains(QStringLiteral("Atelier principal")));
    EXPECT_FALSE(labels.contains(QStringLiteral("Cédant"))); // a contact
    EXPECT_FALSE(labels.contains(QStringLiteral("Exploitation reprise")));
    // Nothing is chosen on opening, which the first refusal in the next test relies on.
    EXPECT_EQ(dialog->cbDonnee->currentIndex(), -1);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Modification de données par lot"));
}

TEST_F(BatchModificationTest, TheThreeRefusalsComeInTheirOrder)
{
    // Neither field nor value, then a value without a field, then a field without a value. The x
    // typed before the field was chosen does not count as that field's value.
    dialog->btAppliquerClick();
    dialog->edTexte->setText(QStringLiteral("x"));
    dialog->btAppliquerClick();
    choose(QStringLiteral("Production principale"));
    dialog->btAppliquerClick();
    EXPECT_EQ(shownTexts(), TFAM024M::NoFieldNoValueText + u'|' + TFAM024M::NoFieldText + u'|' + TFAM024M::NoValueText);
}

TEST_F(BatchModificationTest, ANullEndDateReopensEveryFollowUpOfTheScopeAfterTheQuestionsCount)
{
    // Only one of the two follow-ups has an end date, but the question must announce 2: it counts
    // the rows in the scope, not those whose value will change.
    ASSERT_EQ(values(QStringLiteral("select count(*) from GEN_SUIVI_INDIV where NUM_ACT_SUIV = 900001 and "
                                    "DATE_FIN_SUIV is not null")),
              QStringLiteral("1"));
    choose(QStringLiteral("Date de fin de suivi"));
    // Ticking the box counts as giving a value, so the refusal for a missing value does not come,
    // and the date editor is hidden.
    dialog->ckNull->setChecked(true);
    EXPECT_FALSE(dialog->edDate->isVisibleTo(dialog.get()));
    // Queued before the click, because the question is asked and answered while btAppliquerClick
    // runs.
    environment->messages.answers << ui::MessageAnswer::Yes;
    dialog->btAppliquerClick();
    ASSERT_EQ(environment->messages.shown.size(), 1);
    EXPECT_EQ(environment->messages.shown[0].text, TFAM024M::questionText(QStringLiteral("Date de fin de suivi"), 2));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(values(QStringLiteral("select count(*) from GEN_SUIVI_INDIV where DATE_FIN_SUIV is not null")),
              QStringLiteral("0"));
}

TEST_F(BatchModificationTest, AnAdviserItemIsSetThroughTheAdviserLookupOnlyAfterYes)
{
    choose(QStringLiteral("Conseiller référent"));
    EXPECT_TRUE(dialog->cbCons->isVisibleTo(dialog.get()));
    // The list entries carry the adviser's number as their data, and it is this number that C_5
    // stores.
    dialog->cbCons->setCurrentIndex(dialog->cbCons->findData(4));
    dialog->btAppliquerClick(); // the recorder answers No
    // One value for each row, so "3,3" means that both follow-ups still have adviser 3 after the
    // No.
    EXPECT_EQ(values(QStringLiteral("select list(C_5) from ATTR_900001")), QStringLiteral("3,3"));
    environment->messages.answers << ui::MessageAnswer::Yes;
    // The dialog stays usable after a No: the same choice is applied again without being made
    // again.
    dialog->btAppliquerClick();
    EXPECT_EQ(environment->messages.shown.last().text,
              TFAM024M::questionText(QStringLiteral("Conseiller référent"), 2));
    EXPECT_EQ(values(QStringLiteral("select list(C_5) from ATTR_900001")), QStringLiteral("4,4"));
}

TEST_F(BatchModificationTest, AnAdvancedFilterNarrowsTheScopeAndAQuoteInATextIsStoredAsTyped)
{
    // A second SetParam replaces the scope set in SetUp. The filter keeps one follow-up of the
    // two, hence the 1 in the question.
    dialog->SetParam(900001, {}, QStringLiteral("V_GEN_SUIV_ENTETE_ALL"),
                     QStringLiteral("where NUM_ADM_SUIV = 'INST-2024-012'"));
    choose(QStringLiteral("Ancien numéro de dossier"));
    // The apostrophe would end a quoted SQL text too early if it were pasted in as it is.
    dialog->edTexte->setText(QStringLiteral("l'ancien"));
    environment->messages.answers << ui::MessageAnswer::Yes;
    dialog->btAppliquerClick();
    EXPECT_EQ(environment->messages.shown.last().text,
              TFAM024M::questionText(QStringLiteral("Ancien numéro de dossier"), 1));
    EXPECT_EQ(values(QStringLiteral("select C_17 from ATTR_900001 where NUM_SUIV = 1")), QStringLiteral("l'ancien"));
    // Follow-up 2 is of the same type but outside the filter, so it must not receive the text;
    // coalesce turns a null into an empty text for the comparison.
    EXPECT_NE(values(QStringLiteral("select coalesce(C_17, '') from ATTR_900001 where NUM_SUIV = 2")),
              QStringLiteral("l'ancien"));
}

TEST_F(BatchModificationTest, WithoutParametersTheDialogOpensOnAnEmptyChoiceWithoutAMessage)
{
    // No SetParam call here: an empty combo must be accepted quietly, without a message on show.
    TFAM024M bare;
    EXPECT_EQ(bare.cbDonnee->count(), 0);
    bare.show();
    EXPECT_TRUE(environment->messages.shown.isEmpty());
}

} // namespace

namespace {

TEST_F(BatchModificationTest, AReferenceItemOffersTheRowsOfItsCategoryAndStoresTheNumber)
{
    choose(QStringLiteral("Forme juridique"));
    ASSERT_TRUE(dialog->cbRef->isVisibleTo(dialog.get()));
    // Without this check, an empty list would equal an empty category and the choice of index 0
    // below would select nothing.
    ASSERT_GT(dialog->cbRef->count(), 0);
    EXPECT_EQ(dialog->cbRef->count(),
              firstValue(*database, QStringLiteral("select count(*) from REF_SP where NUM_CAT_REF_SP = 201")).toInt());
    dialog->cbRef->setCurrentIndex(0);
    // Read from the list rather than written out, so the test does not depend on which row of the
    // category comes first.
    const int chosen = dialog->cbRef->currentData().toInt();
    environment->messages.answers << ui::MessageAnswer::Yes;
    dialog->btAppliquerClick();
    // With distinct, two follow-ups holding one number give that number alone; different numbers
    // would give a text with a comma and fail.
    EXPECT_EQ(values(QStringLiteral("select list(distinct C_9) from ATTR_900001")), QString::number(chosen));
}

} // namespace

namespace {

TEST_F(BatchModificationTest, AProductionItemOffersTheProductionsUnderItsCategories)
{
    // Production items share the cbRef list with the reference items, so choosing one has to
    // refill it. findData gives -1 for a production that is not offered.
    choose(QStringLiteral("Atelier principal"));
    EXPECT_GE(dialog->cbRef->findData(4101001), 0);
    EXPECT_GE(dialog->cbRef->findData(4102002), 0);
}

} // namespace
