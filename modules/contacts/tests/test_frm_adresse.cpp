// The address frame: one tab per address of the live contact in their
// order, the postal text of the chosen tab, the contact's telephone and
// mail, and what other users committed since the last reading.

#include "modules/contacts/UFrmAdresse.h"

#include "FormTestSupport.h"
#include "db/testing/committed_statement.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_memo.h"

#include <QTabBar>

#include <gtest/gtest.h>

// Fills a test database by SQL, has the address frame read contact 10 with SetAdresse, then
// compares the tab bar, the memo and the edits with the rows. The fixture builds database,
// environment and frame before its constructor inserts the contact, so a test adds its addresses
// first and calls SetAdresse last. Without another SetAdresse call the second test would not
// expect a new address to appear. This printer lets a failed comparison of QStrings show readable
// text.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

class FrmAdresseTest : public ::testing::Test {
protected:
    FrmAdresseTest()
    {
        environment.main->hide();
        exec(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV, "
                            "RUE_INDIV, NUM_TEL_INDIV, MAIL_INDIV) values (10, 0, 'A029', 0, 'MARTIN', "
                            "'3 rue Haute', '0298000000', 'jean@exemple.fr')"));
        // The same contact number under sequence 4: addresses attached to it must stay out of the
        // tabs of sequence 0.
        exec(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV) "
                            "values (10, 4, 'A029', 0, 'MARTIN')"));
    }

    void exec(const QString& sql) { testdb::execute(*database.connection, sql); }
    void addAddress(int sequence, int category, const QString& street)
    {
        // The values are bound in the order of the column list, category before sequence, although
        // the parameters of addAddress come the other way round. The contact is fixed at 10.
        testdb::execute(*database.connection,
                        QStringLiteral("insert into GEN_INDIV_ADRESSE (NUM_CAT_ADR, NUM_INDIV_ADR, SEQ_INDIV_ADR, "
                                       "NUM_ET_RUE_ADR) values (?, 10, ?, ?)"),
                        {category, sequence, street});
    }
    QStringList tabs() const
    {
        QStringList captions;
        for (int i = 0; i < frame.tabSetAdresse->count(); ++i)
            captions << frame.tabSetAdresse->tabText(i);
        return captions;
    }

    // Declaration order matters: the environment and the frame take the database's connection, so
    // it must be built before them and destroyed after them.
    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
    TFrmAdresse frame{nullptr, database.connection.get()};
};

TEST_F(FrmAdresseTest, EachLiveAddressIsATabInItsOrderAndTheTabShowsItsPostalText)
{
    // Delivery before billing in the categories' order, whatever the order of entry.
    addAddress(0, 108002, QStringLiteral("Hangar"));
    // Entered second, yet expected on tab 1, ahead of the 108002 row entered first.
    addAddress(0, 108001, QStringLiteral("BP 12"));
    addAddress(4, 108001, QStringLiteral("BP ancienne"));
    frame.SetAdresse(10);
    EXPECT_EQ(tabs(), QStringList({"Adresse principale", "Facturation", "Livraison"}));
    EXPECT_EQ(frame.tabSetAdresse->currentIndex(), 0);
    EXPECT_TRUE(frame.mmAdresse->toPlainText().contains(QStringLiteral("3 rue Haute")));
    frame.tabSetAdresse->setCurrentIndex(1);
    EXPECT_TRUE(frame.mmAdresse->toPlainText().contains(QStringLiteral("BP 12")));
    // Choosing a tab replaces the postal text, it does not append to it.
    EXPECT_FALSE(frame.mmAdresse->toPlainText().contains(QStringLiteral("3 rue Haute")));
    // Telephone and mail come from the contact's own row, so they stay filled while an address tab
    // is chosen.
    EXPECT_EQ(frame.edTel->text(), QStringLiteral("0298000000"));
    EXPECT_EQ(frame.edMail->text(), QStringLiteral("jean@exemple.fr"));
}

TEST_F(FrmAdresseTest, AReadingAgainShowsWhatOthersCommitted)
{
    frame.SetAdresse(10);
    EXPECT_EQ(tabs(), QStringList({"Adresse principale"}));
    addAddress(0, 108002, QStringLiteral("Hangar"));
    // The same number again must still read the database; skipping an unchanged contact would
    // leave one tab.
    frame.SetAdresse(10);
    EXPECT_EQ(tabs(), QStringList({"Adresse principale", "Livraison"}));
}

} // namespace
