/*
 * Drives the lookup dialog over three contacts and checks the key it gives back as text. Each test
 * gets a new dialog, filled by SetDialog and then shown, while the contacts stay for the suite.
 * The key and the standard dialog code are separate results: accepting without a choice still
 * gives "-1".
 */
#include "FormTestSupport.h"

#include "core/framework/ULookupDialog.h"
#include "platform/ui/db_lookup_combo_box.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class LookupDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        formtest::ensureApplication();
        database = new formtest::FormTestDatabase;
        // The rows cover two edge cases: a key of zero, and one label shared by keys 5 and 6.
        database->insertContact(0, QStringLiteral("Zéro"), QStringLiteral("Lyon"));
        database->insertContact(5, QStringLiteral("Même"), QStringLiteral("Paris"));
        database->insertContact(6, QStringLiteral("Même"), QStringLiteral("Nancy"));
    }
    static void TearDownTestSuite()
    {
        delete database;
        database = nullptr;
    }
    void SetUp() override
    {
        environment = std::make_unique<formtest::FormEnvironment>(database->connection.get());
        dialog = std::make_unique<TFLookupDialog>();
        // Sorting by NUM_CT fixes the indexes the tests use: 0 is key 0, 1 is key 5 and 2 is key
        // 6.
        dialog->SetDialog(QStringLiteral("select NUM_CT, NOM_CT from TEST_CONTACT order by NUM_CT"),
                          QStringLiteral("NOM_CT"), QStringLiteral("NUM_CT"), QStringLiteral("Choisir un contact"));
        dialog->show();
    }
    void TearDown() override
    {
        dialog.reset();
        environment.reset();
    }

    static formtest::FormTestDatabase* database;
    std::unique_ptr<formtest::FormEnvironment> environment;
    std::unique_ptr<TFLookupDialog> dialog;
};

formtest::FormTestDatabase* LookupDialogTest::database = nullptr;

} // namespace

TEST_F(LookupDialogTest, EnterWithoutChoiceGivesMinusOneWithOk)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choisir un contact"));
    EXPECT_EQ(dialog->lkData->count(), 3);
    QTest::keyClick(dialog->lkData, Qt::Key_Return);
    // The qualified call is needed because the dialog's own result, which returns the key, hides
    // the one of QDialog.
    EXPECT_EQ(dialog->QDialog::result(), QDialog::Accepted);
    EXPECT_EQ(dialog->result(), QStringLiteral("-1"));
}

TEST_F(LookupDialogTest, KeyZeroIsReturnedAsZero)
{
    dialog->lkData->setCurrentIndex(0);
    dialog->btOK->click();
    EXPECT_EQ(dialog->result(), QStringLiteral("0"));
    EXPECT_EQ(dialog->QDialog::result(), QDialog::Accepted);
}

TEST_F(LookupDialogTest, SameLabelGivesTheKeyOfTheChosenRow)
{
    // Index 1 has the same label, so a search by text could stop at key 5 instead of 6.
    dialog->lkData->setCurrentIndex(2);
    EXPECT_EQ(dialog->lkData->text(), QStringLiteral("Même"));
    QTest::keyClick(dialog.get(), Qt::Key_Enter);
    EXPECT_EQ(dialog->result(), QStringLiteral("6"));
}

TEST_F(LookupDialogTest, CancelGivesMinusOne)
{
    // A row is chosen first, to show that cancelling discards it.
    dialog->lkData->setCurrentIndex(1);
    dialog->btAnnuler->click();
    EXPECT_EQ(dialog->result(), QStringLiteral("-1"));
    EXPECT_EQ(dialog->QDialog::result(), QDialog::Rejected);
}
