// The current user's contacts list as the database shows it: each attachment
// sees the rows and marks of the user it is attached for, none without one.

#include "FormTestSupport.h"
#include "core/framework/UCurrentUser.h"
#include "db/testing/committed_statement.h"

#include <gtest/gtest.h>

namespace {

class FavouriteContactsViewTest : public ::testing::Test {
protected:
    FavouriteContactsViewTest()
    {
        for (const auto& [number, name] : {std::pair{500, "LE GALL"}, {501, "ABALAIN"}, {502, "MORVAN"}})
            database.exec(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, "
                                         "NOM_INDIV) values (%1, 0, 'A035', 0, '%2')")
                              .arg(number)
                              .arg(QLatin1String(name)));
        for (const auto& [user, contact, mark] : {std::tuple{1, 500, 1}, {1, 501, 0}, {2, 501, 0}, {2, 502, 0}})
            database.exec(QStringLiteral("insert into GEN_CONS_INDIV_FAV (NUM_CONS_INDIV_FAV, NUM_INDIV_FAV, "
                                         "SEQ_INDIV_FAV, EST_FAVORIS_FAV) values (%1, %2, 0, %3)")
                              .arg(user)
                              .arg(contact)
                              .arg(mark));
    }

    // "NAME:mark" in the list's order.
    static QString listed(db::Database& attachment)
    {
        return testdb::firstValue(attachment,
                                  QStringLiteral("select list(NOM_ADR || ':' || EST_FAVORIS_FAV, ',') from "
                                                 "(select NOM_ADR, EST_FAVORIS_FAV from V_GEN_ADRESSE_CONS_FAV "
                                                 "order by EST_FAVORIS_FAV desc, NOM_ADR)"))
            .toString();
    }

    formtest::FormTestDatabase database;
};

} // namespace

TEST_F(FavouriteContactsViewTest, EachUserSeesHisOwnContactsAndMarks)
{
    auto first = database.connect();
    auto second = database.connect();
    EXPECT_EQ(listed(*first), QString());
    CurrentUser::attach(*first, 1);
    CurrentUser::attach(*second, 2);
    EXPECT_EQ(listed(*first), QStringLiteral("LE GALL:1,ABALAIN:0"));
    EXPECT_EQ(listed(*second), QStringLiteral("ABALAIN:0,MORVAN:0"));

    // A mark of one stays his: the other's row of the same contact is unmarked.
    testdb::execute(*first,
                    QStringLiteral("update GEN_CONS_INDIV_FAV set EST_FAVORIS_FAV = 1 "
                                   "where NUM_CONS_INDIV_FAV = 1 and NUM_INDIV_FAV = 501"));
    EXPECT_EQ(listed(*first), QStringLiteral("ABALAIN:1,LE GALL:1"));
    EXPECT_EQ(listed(*second), QStringLiteral("ABALAIN:0,MORVAN:0"));
}
