// Two workstations on the loopback server: the contact card reads in a
// read-committed transaction, so it sees what the other one commits while it
// is open. Its save, and that of its address grid, never write back a value
// the other one changed: a column the user did not touch keeps the other's
// value, and a column both changed refuses the save with the French message,
// the user's edits kept to be made again after a reload.

#include "modules/contacts/UAM009C.h"
#include "CardOpeningWindow.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UStandInMainWindow.h"
#include "db/testing/committed_statement.h"
#include "db/testing/server_test_database.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"
#include "shell/UModuleOpeners.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

// What the other workstation commits, and what this one then changes.
struct OverlapCase {
    const char* name;
    // Put into the SQL text with arg(), so it must be a plain column name; the value beside it
    // travels as a parameter.
    const char* otherColumn;
    QString otherValue;
    const char* ownColumn;
    QString ownValue;
    // True when both workstations change the same column, which is when the save has to fail.
    bool refused;
};

// Two connections to one server database play the two workstations: the card works on
// `workstation`, while the test's own statements and readings go through `other`. A reading
// through `other` therefore shows what the card has committed, not what it still holds.
class CardCommittedChangesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // When this skips, `server` stays null, which is what TearDown() tests for before it
        // undoes anything.
        TAMRO_SKIP_WITHOUT_SERVER();
        formtest::ensureApplication();
        TClassRegistry::instance().RegisterWidgetClass<TFAM009C>(QStringLiteral("TFAM009C"));
        server = std::make_unique<testdb::ServerTestDatabase>();
        workstation = server->connectAdmin();
        other = server->connectAdmin();
        run(QStringLiteral("insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS) values (1, 'MARTIN', 'Paul')"));
        // Number 7 with sequence 0 is the record openCard() asks for. The mail and first name are
        // set again before each case of the first test.
        run(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV, "
                           "PNOM_INDIV, RAISON_INDIV, SEXE_INDIV, ARCHIVE_INDIV, A_VALID_INDIV, MAIL_INDIV) values "
                           "(7, 0, 'A029', 0, 'LE GALL', 'Anne', 'LE GALL', 'F', 0, 0, 'anne@ancien.fr')"));
        run(QStringLiteral("insert into GEN_INDIV_ADRESSE (NUM_CAT_ADR, NUM_INDIV_ADR, SEQ_INDIV_ADR, "
                           "IDENTITE_DEST_ADR, NUM_ET_RUE_ADR, COD_POS_ADR) values (108002, 7, 0, 'Mme LE GALL', "
                           "'3 rue du Port', '29000')"));
        environment = std::make_unique<formtest::FormEnvironment>(workstation.get());
        environment->services.allowAll = true;
        // The environment's own main window gives way to `main`, whose opener creates the card.
        // The global pointer is moved to it below and moved back in TearDown().
        environment->main->hide();
        main.setLockDatabase(workstation.get(), 1);
        main.show();
        TFormEnvironment::current().mainWindow = &main;
        Session::current().departmentCode = QStringLiteral("29");
    }
    void TearDown() override
    {
        if (!server)
            return;
        // Order matters: the forms are closed and their deferred deletion carried out while the
        // connection they use is still there. Then the global pointer leaves `main`, which is
        // destroyed with the fixture, and the environment goes last.
        TFormFactory::instance().CloseAllMDIForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TFormEnvironment::current().mainWindow = environment->main.get();
        environment.reset();
        Session::current().departmentCode = QStringLiteral("00");
    }

    // Committed by the other workstation.
    void run(const QString& sql, const QVariantList& params = {}) const { testdb::execute(*other, sql, params); }
    QString stored(const QString& sql) const { return testdb::firstValue(*other, sql).toString(); }

    TFAM009C* openCard()
    {
        // The cast gives null when the opener returns nothing or another class, so the tests
        // assert the result before using it. The events are processed so that work the card has
        // posted to itself is done before the test goes on.
        auto* card = qobject_cast<TFAM009C*>(main.CreateUAM009C(7, 0, nullptr, QStringLiteral("AM009-C:Contact"), 0));
        QCoreApplication::processEvents();
        return card;
    }

    // Members are destroyed in reverse order, so the server outlives both connections and the
    // window goes first.
    std::unique_ptr<testdb::ServerTestDatabase> server;
    std::unique_ptr<db::Database> workstation;
    std::unique_ptr<db::Database> other;
    std::unique_ptr<formtest::FormEnvironment> environment;
    CardOpeningWindow main;
};

TEST_F(CardCommittedChangesTest, TheCardsSaveNeverWritesBackWhatAnotherWorkstationCommitted)
{
    const OverlapCase cases[] = {
        {"the other changed the mail, this one the first name", "MAIL_INDIV", QStringLiteral("anne@nouveau.fr"),
         "PNOM_INDIV", QStringLiteral("Annie"), false},
        {"both changed the mail", "MAIL_INDIV", QStringLiteral("anne@nouveau.fr"), "MAIL_INDIV",
         QStringLiteral("anne@autre.fr"), true},
    };
    for (const OverlapCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before leaves its own values behind, such as the first name Annie, so both
        // columns are put back before the card reads them.
        run(QStringLiteral("update GEN_INDIV set MAIL_INDIV = 'anne@ancien.fr', PNOM_INDIV = 'Anne' where "
                           "NUM_INDIV = 7"));
        TFAM009C* card = openCard();
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(card->QDetail->updateObject());
        run(QStringLiteral("update GEN_INDIV set %1 = ? where NUM_INDIV = 7").arg(QLatin1String(c.otherColumn)),
            {c.otherValue});
        card->QDetail->edit();
        card->QDetail->fieldByName(QLatin1String(c.ownColumn))->setValue(c.ownValue);
        if (c.refused) {
            // Caught by hand, not with EXPECT_THROW, because the message is compared as well.
            try {
                card->btEnregDetClick();
                ADD_FAILURE() << "the save went through";
            } catch (const db::DatabaseError& error) {
                EXPECT_EQ(error.message(), db::UpdateSQL::ChangedByAnotherUserText);
            }
            EXPECT_TRUE(card->QDetail->isEditing()) << "the edits stay to be made again";
            EXPECT_EQ(card->QDetail->fieldByName(QLatin1String(c.ownColumn))->asString(), c.ownValue);
            EXPECT_EQ(
                stored(
                    QStringLiteral("select %1 from GEN_INDIV where NUM_INDIV = 7").arg(QLatin1String(c.otherColumn))),
                c.otherValue);
            // Drops the refused edit, so that the card is closed with nothing pending.
            card->QDetail->cancel();
        } else {
            EXPECT_NO_THROW(card->btEnregDetClick());
            EXPECT_EQ(
                stored(
                    QStringLiteral("select %1 from GEN_INDIV where NUM_INDIV = 7").arg(QLatin1String(c.otherColumn))),
                c.otherValue)
                << "the other's change is kept";
            EXPECT_EQ(
                stored(QStringLiteral("select %1 from GEN_INDIV where NUM_INDIV = 7").arg(QLatin1String(c.ownColumn))),
                c.ownValue);
        }
        // Each case needs a card that reads the record afresh, so this one is closed and really
        // deleted before the next is opened.
        TFormFactory::instance().CloseAllMDIForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(CardCommittedChangesTest, TheAddressGridNeverWritesBackWhatAnotherWorkstationCommitted)
{
    const OverlapCase cases[] = {
        {"the other changed the street, this one the addressee", "NUM_ET_RUE_ADR", QStringLiteral("5 quai Neuf"),
         "IDENTITE_DEST_ADR", QStringLiteral("Madame LE GALL"), false},
        {"both changed the street", "NUM_ET_RUE_ADR", QStringLiteral("5 quai Neuf"), "NUM_ET_RUE_ADR",
         QStringLiteral("7 place Ronde"), true},
    };
    for (const OverlapCase& c : cases) {
        SCOPED_TRACE(c.name);
        run(QStringLiteral("update GEN_INDIV_ADRESSE set IDENTITE_DEST_ADR = 'Mme LE GALL', NUM_ET_RUE_ADR = '3 rue "
                           "du Port' where NUM_INDIV_ADR = 7"));
        TFAM009C* card = openCard();
        ASSERT_NE(card, nullptr);
        auto* addresses = card->findChild<db::Query*>(QStringLiteral("QAdresses"));
        ASSERT_NE(addresses, nullptr);
        ASSERT_TRUE(addresses->active());
        // With a single row the query stands on the address to change, and no search is needed
        // before edit().
        ASSERT_EQ(addresses->recordCount(), 1);
        run(QStringLiteral("update GEN_INDIV_ADRESSE set %1 = ? where NUM_INDIV_ADR = 7")
                .arg(QLatin1String(c.otherColumn)),
            {c.otherValue});
        addresses->edit();
        addresses->fieldByName(QLatin1String(c.ownColumn))->setValue(c.ownValue);
        if (c.refused) {
            try {
                // Here the refusal comes from the grid's own post, before the card's save is asked
                // for.
                addresses->post();
                ADD_FAILURE() << "the post went through";
            } catch (const db::DatabaseError& error) {
                EXPECT_EQ(error.message(), db::UpdateSQL::ChangedByAnotherUserText);
            }
            EXPECT_TRUE(addresses->isEditing()) << "the edits stay to be made again";
            EXPECT_EQ(addresses->fieldByName(QLatin1String(c.ownColumn))->asString(), c.ownValue);
            addresses->cancel();
            // After the cancel the card itself can still be saved: the refused post has not
            // blocked it.
            EXPECT_NO_THROW(card->btEnregDetClick());
        } else {
            EXPECT_NO_THROW(addresses->post());
            EXPECT_NO_THROW(card->btEnregDetClick());
            EXPECT_EQ(stored(QStringLiteral("select %1 from GEN_INDIV_ADRESSE where NUM_INDIV_ADR = 7")
                                 .arg(QLatin1String(c.ownColumn))),
                      c.ownValue);
        }
        // Checked in both cases: the street ends as 5 quai Neuf whether this workstation changed
        // the addressee or tried 7 place Ronde.
        EXPECT_EQ(stored(QStringLiteral("select %1 from GEN_INDIV_ADRESSE where NUM_INDIV_ADR = 7")
                             .arg(QLatin1String(c.otherColumn))),
                  c.otherValue)
            << "the other's change is kept";
        TFormFactory::instance().CloseAllMDIForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
