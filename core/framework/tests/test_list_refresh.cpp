/*
 * Checks where the cursor of a list stands after a record window opened from it has been saved.
 * The fixture fills a table with eighty contacts and opens a list on them; each test moves to a
 * row, opens the record window, changes the name and clicks OK. That click saves the record and
 * refreshes the list, so what listValue() reads afterwards comes from the row the list has chosen
 * for itself.
 */
#include "FormTestSupport.h"
#include "TestForms.h"

#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormFactory.h"

#include "platform/db/field.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// A list of eighty contacts without key fields, and the record window the
// list opens on its rows; closing a record window refreshes the list.
class ListRefreshTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        formtest::ensureApplication();
        database = new formtest::FormTestDatabase;
        for (int number = 1; number <= 80; ++number)
            database->insertContact(number, QStringLiteral("Contact %1").arg(number), QStringLiteral("Rennes"));
        // Puts new numbers far above the eighty inserted ones, so that a number over 1000 can only
        // belong to a record created by a test.
        database->exec(QStringLiteral("set generator INC_NUM_CT to 1000"));
        TClassRegistry& registry = TClassRegistry::instance();
        registry.RegisterWidgetClass<TFTestUnkeyedList>(QStringLiteral("TFTestUnkeyedList"));
        registry.RegisterWidgetClass<TFTestDetail>(QStringLiteral("TFTestDetail"));
    }
    static void TearDownTestSuite()
    {
        delete database;
        database = nullptr;
    }
    void SetUp() override
    {
        environment = std::make_unique<formtest::FormEnvironment>(database->connection.get());
        environment->main->setLockDatabase(database->connection.get(), 1);
        environment->services.params.insert(QStringLiteral("OPT_REFRESH_LISTE"), QStringLiteral("OUI"));
        list = qobject_cast<TFTestUnkeyedList*>(
            TFormFactory::instance().CreateLstData(QStringLiteral("TFTestUnkeyedList"), QStringLiteral("FTEST"),
                                                   QStringLiteral("AM:Liste"), 1, true, true, false));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the list
        // without checking it.
        ASSERT_TRUE(list);
        list->RefreshData();
    }
    void TearDown() override { environment.reset(); }

    TFTestDetail* open(const TRecordKey& key)
    {
        return qobject_cast<TFTestDetail*>(list->OpenRecord(QStringLiteral("TFTestDetail"), key,
                                                            QStringLiteral("AM009C"), QStringLiteral("Contact"), 3));
    }
    QVariant listValue(const char* field) const
    {
        return list->QData->fieldByName(QString::fromLatin1(field))->value();
    }

    static formtest::FormTestDatabase* database;
    std::unique_ptr<formtest::FormEnvironment> environment;
    TFTestUnkeyedList* list = nullptr;
};

formtest::FormTestDatabase* ListRefreshTest::database = nullptr;

} // namespace

TEST_F(ListRefreshTest, SavingARecordWindowLeavesTheListOnThatRecordWithItsNewValue)
{
    // From the first row, 49 steps lead to contact 50. The row number is checked again after the
    // save, since a refresh that reopens the list could leave it on the first row.
    list->QData->moveBy(49);
    ASSERT_EQ(listValue("NUM_CT").toInt(), 50);
    TFTestDetail* form = open(list->CurrentRecordKey(QStringLiteral("NUM_CT")));
    ASSERT_TRUE(form);
    form->QDetail->edit();
    form->QDetail->fieldByName(QStringLiteral("NOM_CT"))->setValue(QStringLiteral("Contact cinquante"));
    form->btOk->click();

    EXPECT_EQ(list->QData->recNo(), 50);
    EXPECT_EQ(listValue("NUM_CT").toInt(), 50);
    EXPECT_EQ(listValue("NOM_CT").toString(), "Contact cinquante");
}

TEST_F(ListRefreshTest, SavingANewRecordLeavesTheListOnTheNewRow)
{
    // Starts from the tenth row, so a list that merely kept its place would show "Contact 10" and
    // fail.
    list->QData->moveBy(9);
    TFTestDetail* form = open(TRecordKey::newRecord(QStringLiteral("NUM_CT")));
    ASSERT_TRUE(form);
    // A window opened for a new record accepts values at once; the test above has to call edit()
    // first.
    form->QDetail->fieldByName(QStringLiteral("NOM_CT"))->setValue(QStringLiteral("Nouveau contact"));
    form->btOk->click();

    EXPECT_EQ(listValue("NOM_CT").toString(), "Nouveau contact");
    EXPECT_GT(listValue("NUM_CT").toInt(), 1000);
}
