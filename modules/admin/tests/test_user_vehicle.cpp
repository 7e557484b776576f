// The user record's favourite vehicle: chosen among the vehicles only, by
// name and registration, and saved with the record.

#include "modules/admin/UAM012B.h"
#include "modules/admin/UAM012C.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UStandInMainWindow.h"
#include "framework_test_support.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/db_lookup_combo_box.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// Opens a user record over four seeded resources, reads which rows the vehicle lookup offers and
// in what order, then plays a choice and reads the saved column back. The rows must be in the
// database before openUser runs, because the record loads its lists as it opens. The text printer
// sits outside the anonymous namespace because GoogleTest finds it by argument-dependent lookup,
// which searches the namespace of QString.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

class UserVehicleTest : public ::testing::Test {
protected:
    UserVehicleTest()
    {
        formtest::ensureApplication();
        TClassRegistry::instance().RegisterWidgetClass<TFAM012C>(QStringLiteral("TFAM012C"));
        environment.main->setLockDatabase(database.connection.get(), 1);
        database.exec(QStringLiteral("UPDATE GEN_CONSEILLER SET NICKNAME_CONS = 'TAM_0_' || NUM_CONS"));
        Session::current().userNumber = 1;
        // Three rows share type 927001 and the meeting room has 927002, so the lookup must offer
        // three. The two Clios are numbered against their registrations: 2 has EF-456-GH and 4 has
        // AB-123-CD, so a list sorted by number would not start with AB-123-CD.
        for (auto [number, name, serial, type] : {std::tuple{1, "Trafic", "CC-333-CC", 927001},
                                                  {2, "Clio", "EF-456-GH", 927001},
                                                  {3, "Salle du conseil", "", 927002},
                                                  {4, "Clio", "AB-123-CD", 927001}})
            frameworktest::execute(database.path,
                                   QStringLiteral("INSERT INTO GEN_RESSOURCE (NUM_RES, LIBELLE_RES, NUM_SERIE_RES, "
                                                  "TYPE_RES) VALUES (?, ?, ?, ?)"),
                                   {number, QString::fromUtf8(name), QString::fromUtf8(serial), type});
    }
    // The session is reached through a static accessor and outlives the fixture, so the user
    // number must be put back.
    ~UserVehicleTest() override { Session::current().userNumber = 0; }

    TFAM012C* openUser(int number)
    {
        auto* user = qobject_cast<TFAM012C*>(TFormFactory::instance().CreateDetData(
            QStringLiteral("TFAM012C"), number, QStringLiteral("NUM_CONS"), nullptr, QStringLiteral("AM012C"),
            QStringLiteral("AM012-C:Agent"), TFAM012B::kRecordImage, true, true, 0, QString()));
        QCoreApplication::processEvents();
        return user;
    }

    // The environment is built from the database's connection, so the database must stay declared
    // first.
    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
};

} // namespace

TEST_F(UserVehicleTest, TheFavouriteVehicleIsChosenAmongTheVehiclesAndSavedWithTheRecord)
{
    TFAM012C* user = openUser(2);
    ASSERT_NE(user, nullptr);
    ui::DBLookupComboBox* picker = user->lkVehiculeFav;
    // The record opens its lists with it.
    ASSERT_TRUE(user->QVehicule->active());
    QStringList offered;
    for (int row = 0; row < picker->count(); ++row)
        offered << picker->itemText(row);
    EXPECT_EQ(offered.size(), 3);
    ASSERT_FALSE(offered.isEmpty());
    EXPECT_TRUE(offered.at(0).contains(QStringLiteral("Clio")) && offered.at(0).contains(QStringLiteral("AB-123-CD")))
        << offered.join(u'|').toStdString();
    EXPECT_FALSE(offered.join(u'|').contains(QStringLiteral("Salle")));

    if (user->QDetail->state() == db::DataSetState::Browse)
        user->QDetail->edit();
    // The user picks the second Clio.
    picker->setCurrentIndex(1);
    // On a Qt combo box setCurrentIndex does not emit activated, which is kept for the user's own
    // choices, so the test emits it.
    emit picker->activated(1);
    // The stored 2 is the number of the vehicle at index 1, not its position.
    EXPECT_EQ(user->QDetail->fieldByName(QStringLiteral("NUM_VEHICULE_FAV_CONS"))->asInteger(), 2);
    user->btOkClick();
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT NUM_VEHICULE_FAV_CONS FROM GEN_CONSEILLER WHERE NUM_CONS = 2")),
              2);
}
