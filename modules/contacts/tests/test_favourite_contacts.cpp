// The user's own contacts list: his contacts, marked ones first then by name;
// marking and removing act at once; the pane follows the selected contact.

#include "modules/contacts/UAM009B.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UCurrentUser.h"
#include "core/framework/UFormFactory.h"
#include "db/testing/committed_statement.h"
#include "modules/contacts/UFrmSuivi.h"
#include "modules/contacts/UfrmTache.h"
#include "platform/db/field.h"
#include "platform/db/query.h"

#include <QCoreApplication>
#include <QDir>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class FavouriteContactsTest : public ::testing::Test {
protected:
    FavouriteContactsTest()
    {
        TClassRegistry::instance().RegisterWidgetClass<TFAM009B>(QStringLiteral("TFAM009B"));
        environment.services.modules = {QStringLiteral("ID_SUIVIS")};
        Session::current().userNumber = 1;
        CurrentUser::attach(*database.connection, 1);
        for (const auto& [number, name] : {std::pair{500, "LE GALL"}, {501, "ABALAIN"}, {502, "MORVAN"}})
            exec(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, "
                                "NOM_INDIV) values (?, 0, 'A035', 0, ?)"),
                 {number, QString::fromLatin1(name)});
        for (const auto& [user, contact] : {std::pair{1, 500}, {1, 501}, {1, 502}, {2, 501}})
            exec(QStringLiteral("insert into GEN_CONS_INDIV_FAV (NUM_CONS_INDIV_FAV, NUM_INDIV_FAV) values (?, ?)"),
                 {user, contact});
        exec(QStringLiteral("insert into GEN_SUIVI_INDIV (NUM_SUIV, DATE_DEB_SUIV, NUM_CONS_SUIV, NUM_ACT_SUIV, "
                            "NUM_INDIV_SUIV, NUM_ADM_SUIV) values (81, current_date, 1, 900001, 501, 'A-81')"));
        exec(QStringLiteral("insert into GEN_TACHE (NUM_TAC, LIBELLE_TAC, NUM_CONS_TAC, NUM_CONS_DEM_TAC, "
                            "NUM_INDIV_TAC, SEQ_INDIV_TAC) values (41, 'Relancer', 1, 1, 501, 0)"));
        exec(QStringLiteral("insert into GEN_TACHE (NUM_TAC, LIBELLE_TAC, NUM_CONS_TAC, NUM_CONS_DEM_TAC, "
                            "NUM_INDIV_TAC, SEQ_INDIV_TAC) values (42, 'Pour un autre', 2, 2, 501, 0)"));
    }
    ~FavouriteContactsTest() override
    {
        TFormFactory::instance().CloseAllMDIForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Session::current().userNumber = 0;
    }
    void exec(const QString& sql, const QVariantList& params = {})
    {
        testdb::execute(*database.connection, sql, params);
    }
    TFAM009B* open()
    {
        auto* list = qobject_cast<TFAM009B*>(TFormFactory::instance().CreateLstData(
            QStringLiteral("TFAM009B"), QStringLiteral("FAM009B"), QStringLiteral("AM009-B: Mes interlocuteurs"), 3,
            true, true, false));
        QCoreApplication::processEvents();
        return list;
    }
    static QStringList names(TFAM009B* list)
    {
        QStringList shown;
        for (list->QData->first(); !list->QData->eof(); list->QData->next())
            shown << list->QData->fieldByName(QStringLiteral("NOM_ADR"))->asString();
        list->QData->first();
        return shown;
    }
    static void goTo(TFAM009B* list, const QString& name)
    {
        for (list->QData->first(); !list->QData->eof(); list->QData->next())
            if (list->QData->fieldByName(QStringLiteral("NOM_ADR"))->asString() == name)
                return;
    }

    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
};

} // namespace

TEST_F(FavouriteContactsTest, MarkingMovesAContactToTheTopAndUnmarkingPutsItBackByName)
{
    TFAM009B* list = open();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isToolVisible(list->btAdd));
    EXPECT_FALSE(list->isToolVisible(list->btDel));
    EXPECT_EQ(names(list), (QStringList{"ABALAIN", "LE GALL", "MORVAN"}));
    goTo(list, QStringLiteral("MORVAN"));
    EXPECT_EQ(list->btFav->text(), QStringLiteral("Marquer comme interlocuteur favoris"));
    list->btFav->click();
    EXPECT_EQ(names(list), (QStringList{"MORVAN", "ABALAIN", "LE GALL"}));
    goTo(list, QStringLiteral("MORVAN"));
    EXPECT_EQ(list->btFav->text(), QStringLiteral("Retirer de mes interlocuteurs favoris"));
    list->btFav->click();
    EXPECT_EQ(names(list), (QStringList{"ABALAIN", "LE GALL", "MORVAN"}));
    // The other user's row of the same contact was never touched.
    EXPECT_EQ(testdb::firstValue(*database.connection,
                                 QStringLiteral("select count(*) from GEN_CONS_INDIV_FAV where EST_FAVORIS_FAV = 1"))
                  .toInt(),
              0);
}

TEST_F(FavouriteContactsTest, RemovingAsksNothingAndLeavesTheOtherUsersRow)
{
    TFAM009B* list = open();
    goTo(list, QStringLiteral("ABALAIN"));
    list->btRetirer->click();
    EXPECT_TRUE(environment.messages.shown.isEmpty());
    EXPECT_EQ(names(list), (QStringList{"LE GALL", "MORVAN"}));
    EXPECT_EQ(testdb::firstValue(*database.connection,
                                 QStringLiteral("select count(*) from GEN_CONS_INDIV_FAV where NUM_INDIV_FAV = 501"))
                  .toInt(),
              1);
}

TEST_F(FavouriteContactsTest, ThePaneShowsTheContactsDossiersAndTheUsersOwnTasks)
{
    TFAM009B* list = open();
    EXPECT_EQ(list->pgContactDetail->currentWidget(), list->tsAdresse);
    list->pgContactDetail->setCurrentWidget(list->tsSuivis);
    goTo(list, QStringLiteral("ABALAIN"));
    ASSERT_EQ(list->frmSuivi->lstSuivi->topLevelItemCount(), 1);
    EXPECT_EQ(list->frmSuivi->lstSuivi->topLevelItem(0)->child(0)->text(TFrmSuivi::Admin), QStringLiteral("A-81"));
    list->pgContactDetail->setCurrentWidget(list->tsTaches);
    ASSERT_EQ(list->frmTache->dbTodo->topLevelItemCount(), 1);
    EXPECT_EQ(list->frmTache->dbTodo->topLevelItem(0)->text(TfrmTache::Subject), QStringLiteral("Relancer"));
    list->pgContactDetail->setCurrentWidget(list->tsSuivis);
    list->resize(1200, 600);
    EXPECT_TRUE(list->grab().save(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("favourite-contacts.png"))));
}
