// The demo database on the loopback server, used by a new account of the
// application's role: the knowledge base searched by two words and by theme
// and an entry opened, a commune of the "Région" tab opened and given a
// postal code and a membership. Every object these windows read or write is
// granted to the role.

#include "modules/analysis/UAM021A.h"
#include "modules/analysis/UAM021B.h"
#include "modules/analysis/UAM035A.h"
#include "modules/analysis/UAM035B.h"
#include "modules/analysis/UAM035C.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormFactory.h"
#include "db/testing/committed_statement.h"
#include "db/testing/server_test_database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Two connections work side by side: the windows run on one opened by a newly created account,
// while the checks read through an administrator's. A missing grant therefore shows up in the
// windows and cannot be hidden by the checks.
class DemoKnowledgeCommunesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip leaves SetUp at once, with every member still null. GoogleTest calls TearDown
        // even then, which is why that method tests the server first.
        TAMRO_SKIP_WITHOUT_SERVER();
        formtest::ensureApplication();
        // The factory is asked for windows by class name, so the names must be registered before a
        // test calls CreateLstData.
        TClassRegistry::instance().RegisterWidgetClass<TFAM035A>(QStringLiteral("TFAM035A"));
        TClassRegistry::instance().RegisterWidgetClass<TFAM035B>(QStringLiteral("TFAM035B"));
        TClassRegistry::instance().RegisterWidgetClass<TFAM035C>(QStringLiteral("TFAM035C"));
        TClassRegistry::instance().RegisterWidgetClass<TFAM021A>(QStringLiteral("TFAM021A"));
        TClassRegistry::instance().RegisterWidgetClass<TFAM021B>(QStringLiteral("TFAM021B"));
        server = std::make_unique<testdb::ServerTestDatabase>(testdb::DemoData::With);
        // A unique name keeps the account from colliding with one left on the server by another
        // run.
        const QString account = testdb::ServerTestDatabase::uniqueName(QStringLiteral("TAMK"));
        server->createUser(account, QStringLiteral("secret"));
        user = server->connect(account, QStringLiteral("secret"));
        admin = server->connectAdmin();
        environment = std::make_unique<formtest::FormEnvironment>(user.get());
        environment->services.allowAll = true;
        Session::current().userNumber = 2;
    }
    void TearDown() override
    {
        if (!server)
            return;
        // The order matters: windows are closed first, then their deferred deletions are carried
        // out by hand, since no event loop is running to do it. Only then can the environment they
        // use go, followed by the connections.
        TFormFactory::instance().CloseAllMDIForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        environment.reset();
        // The session is global to the process, so the user number set for this test must not
        // reach the next one.
        Session::current().userNumber = 0;
    }
    // Reads one value as text through the administrator's connection, which sees a window's
    // changes only once they are committed.
    QString stored(const QString& sql) { return testdb::firstValue(*admin, sql).toString(); }
    // Finds a window that the code under test opened itself and did not hand back. It returns the
    // first widget of that type, or null if there is none.
    template <class Window>
    static Window* window()
    {
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* found = qobject_cast<Window*>(widget))
                return found;
        return nullptr;
    }
    // Collects one field over all rows. Sorting makes the comparison independent of the query's
    // order; the cursor is left at the end.
    static QStringList column(db::Query* query, const QString& field)
    {
        QStringList values;
        for (query->first(); !query->eof(); query->next())
            values << query->fieldByName(field)->asString();
        values.sort();
        return values;
    }

    // Members are destroyed in reverse order, so both connections close before the server database
    // object is destroyed.
    std::unique_ptr<testdb::ServerTestDatabase> server;
    std::unique_ptr<db::Database> user;
    std::unique_ptr<db::Database> admin;
    std::unique_ptr<formtest::FormEnvironment> environment;
};

} // namespace

TEST_F(DemoKnowledgeCommunesTest, ANewUserSearchesTheKnowledgeBaseAndOpensAnEntry)
{
    auto* search = qobject_cast<TFAM035C*>(TFormFactory::instance().CreateLstData(
        QStringLiteral("TFAM035C"), QStringLiteral("FAM035C"),
        QStringLiteral("AM035-C: Recherche dans la base de connaissance"), 4, true, true, false));
    ASSERT_NE(search, nullptr);
    // An entry needs only one of the two words: "blé semis densité" has just the first and "lait
    // cellules traite" just the second, yet both are expected.
    search->edRecherche->setText(QStringLiteral("semis lait"));
    search->btRechercher->click();
    // "Lait" only with an initial capital is not found.
    EXPECT_EQ(column(search->QMotClef, QStringLiteral("MOT_CLEF_BCN")),
              (QStringList{QStringLiteral("blé semis densité"), QStringLiteral("lait cellules traite"),
                           QStringLiteral("maïs semis SOL")}));
    // The theme narrows the word search, which is still in the edit box: of the three entries
    // found above, one remains.
    search->cbTheme->setCurrentIndex(search->cbTheme->findText(QStringLiteral("Elevage")));
    search->btRechercher->click();
    EXPECT_EQ(column(search->QMotClef, QStringLiteral("MOT_CLEF_BCN")),
              QStringList{QStringLiteral("lait cellules traite")});

    auto* list = qobject_cast<TFAM035A*>(
        TFormFactory::instance().CreateLstData(QStringLiteral("TFAM035A"), QStringLiteral("FAM035A"),
                                               QStringLiteral("AM035-A: Base de connaissance"), 4, true, true, false));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->QData->recordCount(), 6);
    list->btDetailClick();
    QCoreApplication::processEvents();
    auto* record = window<TFAM035B>();
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->QDetail->fieldByName(QStringLiteral("QUESTION_BCN"))->asString().isEmpty());
    EXPECT_GT(record->QTheme->recordCount(), 0);
}

TEST_F(DemoKnowledgeCommunesTest, ANewUserGivesACommuneOfTheRegionAPostalCodeAndAMembership)
{
    auto* list = qobject_cast<TFAM021A*>(
        TFormFactory::instance().CreateLstData(QStringLiteral("TFAM021A"), QStringLiteral("FAM021A"),
                                               QStringLiteral("AM021-A:Communes"), 49, true, true, false));
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->QData->recordCount(), 0);
    list->QData->first();
    // The end of the data is tested before the field is read. If the commune is absent the loop
    // stops there, and the next assertion reports it.
    while (!list->QData->eof() && list->QData->fieldByName(QStringLiteral("NUM_INSEE"))->asString() != "35188")
        list->QData->next();
    ASSERT_FALSE(list->QData->eof());
    list->btDetailClick();
    QCoreApplication::processEvents();
    auto* record = window<TFAM021B>();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->communeNumber(), QStringLiteral("35188"));
    record->pcCommune->setCurrentIndex(1);
    record->QCodPostal->append();
    // Only the postal code is set here. The count at the end selects rows by commune number, so
    // the window itself has to supply that number to the new row.
    record->QCodPostal->fieldByName(QStringLiteral("CODE_POSTAL_CP"))->setValue(35161);
    record->QCodPostal->post();
    record->pcCommune->setCurrentIndex(2);
    record->QLiaInter->append();
    // The membership's number is looked up by its label, so the test does not depend on how the
    // demonstration data is numbered.
    record->QLiaInter->fieldByName(QStringLiteral("NUM_ICOM_LIA"))
        ->setValue(
            stored(QStringLiteral("select NUM_ICOM from REF_COM_INTER where LIBELLE_ICOM = 'Rennes Métropole'")));
    record->QLiaInter->post();
    record->btOkClick();
    // One row was appended to each table, so a count of 2 means one was already there. Reading
    // through the other connection also proves that OK committed both rows.
    EXPECT_EQ(stored(QStringLiteral("select count(*) from REF_COD_POSTAL where NUM_INSEE_COM_CP = '35188'")),
              QStringLiteral("2"));
    EXPECT_EQ(stored(QStringLiteral("select count(*) from LIA_COM_INTER where NUM_INSEE_COM_LIA = '35188'")),
              QStringLiteral("2"));
}
