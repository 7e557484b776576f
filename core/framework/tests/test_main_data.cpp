// The shared datasets of the main data module on a real database.

#include "framework_test_support.h"

#include "core/framework/UMainData.h"

#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

namespace {

// The tests commit what they write, so each one asks for a fresh demo database instead of sharing
// one.
class MainDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        functions = frameworktest::connectedFunctions(frameworktest::freshDemoDatabase());
        ASSERT_TRUE(functions);
        mainData = std::make_unique<TMainData>(functions.get());
    }
    // Declared before mainData, which keeps a raw pointer to it: members are destroyed in reverse
    // order, so mainData goes first.
    std::unique_ptr<TGlobalFunction> functions;
    std::unique_ptr<TMainData> mainData;
};

TEST_F(MainDataTest, VersionRowIsReadAndWrittenBack)
{
    // The parameter selects the row and has to be set before the dataset is opened.
    mainData->QVersion->setParam(QStringLiteral("pNom"), QStringLiteral("DBBRELAC"));
    mainData->QVersion->open();
    ASSERT_EQ(mainData->QVersion->recordCount(), 1);
    EXPECT_EQ(mainData->QVersion->fieldByName(QStringLiteral("LOG_VERSION"))->asString(), QStringLiteral("420"));
    mainData->QVersion->edit();
    mainData->QVersion->fieldByName(QStringLiteral("LOG_PELMOR"))->setAsString(QStringLiteral("35"));
    mainData->QVersion->post();
    mainData->trVersion->commit();
    // Opened again after the commit, so that 35 is read back from the database and not from the
    // edited row.
    mainData->QVersion->open();
    EXPECT_EQ(mainData->QVersion->fieldByName(QStringLiteral("LOG_PELMOR"))->asString(), QStringLiteral("35"));
    // The second read used the transaction again, so it is ended here too.
    mainData->trVersion->commit();
}

TEST_F(MainDataTest, SessionRowTakesItsNumberFromTheGenerator)
{
    // The same number goes into NUM_CONS_SES below, which lets the reopened dataset find the new
    // row.
    mainData->QSession->setParam(QStringLiteral("pNUM_CONS"), 2);
    mainData->QSession->open();
    mainData->QSession->append();
    mainData->QSession->fieldByName(QStringLiteral("ID_LOG_SES"))->setAsString(QStringLiteral("Tamro"));
    mainData->QSession->fieldByName(QStringLiteral("NUM_CONS_SES"))->setValue(2);
    mainData->QSession->fieldByName(QStringLiteral("NOM_CONS_SES"))->setAsString(QStringLiteral("Claire MARTIN"));
    mainData->QSession->fieldByName(QStringLiteral("TYPE_SES"))->setAsString(QStringLiteral("O"));
    mainData->QSession->post();
    // The test never sets ID_SES. The value is available right after post, before the commit.
    const qint64 sessionNumber = mainData->QSession->fieldByName(QStringLiteral("ID_SES"))->value().toLongLong();
    EXPECT_GT(sessionNumber, 0);
    mainData->trSession->commit();
    mainData->QSession->open();
    // Exactly one row for this parameter: the appended session was stored, and stored once.
    EXPECT_EQ(mainData->QSession->recordCount(), 1);
    mainData->trSession->commit();
}

TEST_F(MainDataTest, OrganisationAndServerNameAreReadable)
{
    mainData->QEntreprise->open();
    EXPECT_EQ(mainData->QEntreprise->fieldByName(QStringLiteral("IDENT_INSTALL_ENT"))->asString(),
              QStringLiteral("DEMO"));
    // Reading alone also leaves a transaction to end.
    mainData->trEntreprise->commit();
    EXPECT_FALSE(functions->GetServerName().isEmpty());
}

} // namespace
