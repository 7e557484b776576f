// The user's own contacts list: his contacts, marked ones first then by name;
// marking and removing act at once; the pane follows the selected contact.

#include "modules/contacts/UAM009B.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UCurrentUser.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UMainDetData.h"
#include "core/framework/UMainMDI.h"
#include "core/framework/UPlanningRole.h"
#include "core/framework/UStandInMainWindow.h"
#include "db/testing/committed_statement.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "modules/contacts/UAM016B.h"
#include "modules/contacts/UPersonDrag.h"
#include "modules/contacts/UFrmSuivi.h"
#include "modules/contacts/UfrmTache.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"
#include "platform/ui/db_lookup_combo_box.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QUrl>
#include <QDir>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// User 1 lists contacts 500, 501 and 502 and user 2 only 501, so 501 shows whether an action
// touches the other user's row. Contact 501 also has the dossier and one task for each user. The
// names are not in the order of the numbers, which makes sorting by name visible.
class FavouriteContactsTest : public ::testing::Test {
protected:
    FavouriteContactsTest()
    {
        TClassRegistry::instance().RegisterWidgetClass<TFAM009B>(QStringLiteral("TFAM009B"));
        // allowAll stays off in this fixture, so the module and the one right below are what the
        // list has to work with.
        environment.services.modules = {QStringLiteral("ID_SUIVIS")};
        // The list shows with the contacts' first level.
        environment.services.rights.insert(QStringLiteral("FIC_INDIV/1"));
        // The user number goes both to the session and to the connection. The session outlives the
        // fixture, so the destructor sets it back to 0 for the tests that follow.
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
        // A task on the same contact but for user 2: it must not appear in the pane of user 1.
        exec(QStringLiteral("insert into GEN_TACHE (NUM_TAC, LIBELLE_TAC, NUM_CONS_TAC, NUM_CONS_DEM_TAC, "
                            "NUM_INDIV_TAC, SEQ_INDIV_TAC) values (42, 'Pour un autre', 2, 2, 501, 0)"));
    }
    // The windows are closed and really destroyed here, before the members behind them, the
    // environment and the database, are.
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
    // Keeps the order of the rows, since the tests check the sorting. It ends on the first row, so
    // the selection a test had made is lost and goTo is needed again before the next action.
    static QStringList names(TFAM009B* list)
    {
        QStringList shown;
        for (list->QData->first(); !list->QData->eof(); list->QData->next())
            shown << list->QData->fieldByName(QStringLiteral("NOM_ADR"))->asString();
        list->QData->first();
        return shown;
    }
    // Moves the list's own cursor row by row, so the pane and the buttons follow as they do for a
    // user. It stops on the first match; a name that is not there leaves the cursor at the end
    // without any error.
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
    // The button's caption depends on the current row: it offers to mark an unmarked contact and
    // to unmark a marked one, so it is read again after each move.
    EXPECT_EQ(list->btFav->text(), QStringLiteral("Marquer comme interlocuteur favoris"));
    list->btFav->click();
    EXPECT_EQ(names(list), (QStringList{"MORVAN", "ABALAIN", "LE GALL"}));
    // The list has been read again from the top by names(), so MORVAN must be selected once more
    // before the second click.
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
    // User 1 had a row for contact 501 as well, so the one that remains is user 2's.
    EXPECT_EQ(testdb::firstValue(*database.connection,
                                 QStringLiteral("select count(*) from GEN_CONS_INDIV_FAV where NUM_INDIV_FAV = 501"))
                  .toInt(),
              1);
}

TEST_F(FavouriteContactsTest, ThePaneShowsTheContactsDossiersAndTheUsersOwnTasks)
{
    TFAM009B* list = open();
    EXPECT_EQ(list->pgContactDetail->currentWidget(), list->tsAdresse);
    // The page is changed before the row, so the dossiers shown have to come from following the
    // selection to ABALAIN.
    list->pgContactDetail->setCurrentWidget(list->tsSuivis);
    goTo(list, QStringLiteral("ABALAIN"));
    // Dossiers sit below a top-level group row, so the dossier's number is read from that row's
    // first child.
    ASSERT_EQ(list->frmSuivi->lstSuivi->topLevelItemCount(), 1);
    EXPECT_EQ(list->frmSuivi->lstSuivi->topLevelItem(0)->child(0)->text(TFrmSuivi::Admin), QStringLiteral("A-81"));
    list->pgContactDetail->setCurrentWidget(list->tsTaches);
    // Contact 501 has two tasks, 41 for user 1 and 42 for user 2; only the first is listed.
    ASSERT_EQ(list->frmTache->dbTodo->topLevelItemCount(), 1);
    EXPECT_EQ(list->frmTache->dbTodo->topLevelItem(0)->text(TfrmTache::Subject), QStringLiteral("Relancer"));
    list->pgContactDetail->setCurrentWidget(list->tsSuivis);
    list->resize(1200, 600);
    EXPECT_TRUE(list->grab().save(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("favourite-contacts.png"))));
}

namespace {

// Adds four contacts, 503 to 506, that are on nobody's list, so that there is something left to
// add.
class FavouriteActionsTest : public FavouriteContactsTest {
protected:
    FavouriteActionsTest()
    {
        TClassRegistry::instance().RegisterWidgetClass<TFAM016B>(QStringLiteral("TFAM016B"));
        for (const auto& [number, name] :
             {std::pair{503, "NEDELEC"}, {504, "PRIGENT"}, {505, "QUEMENER"}, {506, "RIOU"}})
            exec(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, "
                                "NOM_INDIV) values (?, 0, 'A035', 0, ?)"),
                 {number, QString::fromLatin1(name)});
    }
    // Number of the current row, by which the tests check where the list stands after an add.
    static int shownContact(TFAM009B* list) { return list->QData->fieldByName(QStringLiteral("NUM_ADR"))->asInteger(); }
};

// A planning window as the favourites see it: its pages and the person of
// the next appointment.
class PlanningStandIn : public TFMainMDI, public TPlanningRole {
public:
    // The planning page and the day page are both added second. A QTabWidget starts on its first
    // page, so finding these two in front later proves that the action switched to them.
    PlanningStandIn()
    {
        plan = new QTabWidget(this);
        // Made without a parent; addTab gives it to plan, which belongs to this window, so nothing
        // has to be deleted by hand.
        rdv = new QTabWidget;
        plan->addTab(new QWidget, QStringLiteral("Ressources"));
        plan->addTab(rdv, QStringLiteral("Planning"));
        rdv->addTab(new QWidget, QStringLiteral("Semaine"));
        day = new QWidget;
        rdv->addTab(day, QStringLiteral("Journalier"));
    }
    void RefreshPlan() override {}
    QTabWidget* pgPlan() const override { return plan; }
    QWidget* tsRDV() const override { return rdv; }
    QTabWidget* pgRdv() const override { return rdv; }
    QWidget* tsRDVJour() const override { return day; }
    // Keeps the two values for the test to read and shows nothing.
    void setNextPerson(int numIndiv, const QString& caption) override
    {
        nextPerson = numIndiv;
        plannerCaption = caption;
    }
    QTabWidget* plan;
    QTabWidget* rdv;
    QWidget* day;
    int nextPerson = 0;
    QString plannerCaption;
};

// A record window standing for the dossier window of the dossiers module:
// the column the action sets, posted nowhere.
class RecordStandIn : public TFMainDetData {
public:
    // Drops the parent it is given and passes null on to the base.
    explicit RecordStandIn(QWidget* = nullptr) : TFMainDetData(nullptr)
    {
        // An ordinary query by key, so the record has the real columns of a dossier, among them
        // the contact number that the action fills in.
        QDetail->setSql(QStringLiteral("select * from GEN_SUIVI_INDIV where NUM_SUIV = :pKeyValue"));
        // Both statements are blocks that do nothing: posting the record succeeds, no row is
        // written, and the test can still read the values left in the record.
        upDetail->setInsertSQL(QStringLiteral("execute block as begin end"));
        upDetail->setModifySQL(QStringLiteral("execute block as begin end"));
    }
};

// The dossier opener of the main window, on the stand-in, recording its calls.
class DossierOpeningMain : public TStandInMainWindow {
public:
    // Notes the call and then really opens a window through the factory, because the action goes
    // on to fill in the record of the window it gets back. The parent is noted as 1 or 0, for
    // present or null.
    TFMainMDI* CreateUAM024F(int mNumSuivi, TFMainLstData* mParentForm, const QString& mCaption, int mActivite) override
    {
        calls << QStringLiteral("%1|%2|%3|%4").arg(mNumSuivi).arg(mParentForm ? 1 : 0).arg(mCaption).arg(mActivite);
        return TFormFactory::instance().CreateDetData(QStringLiteral("TFAM024F"), mNumSuivi, QStringLiteral("NUM_SUIV"),
                                                      mParentForm, QStringLiteral("AM024F"), mCaption, 63, true, true,
                                                      0, QString());
    }
    QStringList calls;
};

// Looks below the main window first and then among the top-level windows, since an opened record
// can be either. Null means that none was opened.
RecordStandIn* openRecord(QWidget& main)
{
    if (auto* record = main.findChild<RecordStandIn*>())
        return record;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* record = dynamic_cast<RecordStandIn*>(widget))
            return record;
    return nullptr;
}

} // namespace

TEST_F(FavouriteActionsTest, TheNewDossierActionLeavesTheContactInTheDossiersPostedRecord)
{
    TClassRegistry::instance().UnregisterClass(QStringLiteral("TFAM024F"));
    TClassRegistry::instance().RegisterClass(QStringLiteral("TFAM024F"),
                                             [](QObject*) -> QObject* { return new RecordStandIn; });
    environment.services.allowAll = true;
    DossierOpeningMain main;
    // Kept to be put back at the end: main is a local object, and the shared environment must not
    // point to it after the test.
    TMainWindowInterface* before = TFormEnvironment::current().mainWindow;
    TFormEnvironment::current().mainWindow = &main;
    TFAM009B* list = open();
    ASSERT_NE(list, nullptr);
    goTo(list, QStringLiteral("MORVAN"));
    QAction type(QStringLiteral("Conseil"));
    // The follow-up type travels as the menu entry's data and arrives as the last part of the
    // recorded call.
    type.setData(900001);
    list->MenuSuiv_Click(&type);
    ASSERT_EQ(main.calls, QStringList{QStringLiteral("-1|1|Nouveau suivi|900001")});
    auto* dossier = openRecord(main);
    ASSERT_NE(dossier, nullptr);
    EXPECT_EQ(dossier->QDetail->fieldByName(QStringLiteral("NUM_INDIV_SUIV"))->asInteger(), 502);
    // The record is no longer being edited, so the contact number was not only set but posted.
    EXPECT_FALSE(dossier->QDetail->isEditing());
    // The windows are destroyed while main still exists, and only then are the main window pointer
    // and the registration undone.
    TFormFactory::instance().CloseAllMDIForm();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TFormEnvironment::current().mainWindow = before;
    TClassRegistry::instance().UnregisterClass(QStringLiteral("TFAM024F"));
}

TEST_F(FavouriteActionsTest, ThePickerAndADropAddContactsAndADuplicateIsRefusedWithoutBlockingTheNextAdd)
{
    TFAM009B* list = open();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isToolVisible(list->btAdd) == false);
    // The picker loads the names from the first letter typed.
    list->ListIndivKeyPress(list->CbIndiv, u'N');
    // A key counts only if the loaded names contain it, so the letter has to be typed first; the
    // assertion below stops the test if the name was not loaded.
    list->CbIndiv->setKeyValue(503);
    ASSERT_EQ(list->CbIndiv->keyValue().toInt(), 503);
    list->btAjouter->click();
    EXPECT_EQ(shownContact(list), 503);
    EXPECT_EQ(names(list), (QStringList{"ABALAIN", "LE GALL", "MORVAN", "NEDELEC"}));

    // Already listed: the table's key refuses it, for the application's handler to report.
    try {
        // An accepted duplicate would never reach the catch block, so the next line records the
        // failure itself.
        list->addContact(503);
        ADD_FAILURE() << "a duplicate was accepted";
    } catch (const db::DatabaseError& error) {
        EXPECT_EQ(error.firebirdCode(), 335544665L) << error.what();
    }
    // Three persons dropped from the side panel, in selection order: the last one is shown.
    TPersonDrag drag;
    // The numbers are deliberately out of order: ending on 505 shows that the last one dropped is
    // selected, not the highest one.
    for (const int number : {506, 504, 505})
        drag.selected.append(TDraggedPerson{number, 0, 0, QString()});
    list->dropPersons(drag);
    // Three contacts from the fixture, one from the picker and three dropped make seven. The
    // refused duplicate adds none and does not stop the drop that follows it.
    EXPECT_EQ(list->QData->recordCount(), 7);
    EXPECT_EQ(shownContact(list), 505);
    EXPECT_EQ(testdb::firstValue(*database.connection,
                                 QStringLiteral("select count(*) from GEN_CONS_INDIV_FAV where NUM_CONS_INDIV_FAV = 1"))
                  .toInt(),
              7);
}

TEST_F(FavouriteActionsTest, TheOperationsMenuRebuildsItsRequestOriginsAndItsActionsSetTheContact)
{
    TFAM009B* list = open();
    ASSERT_NE(list, nullptr);
    goTo(list, QStringLiteral("ABALAIN"));
    // Every right: the request window reads its record only with the requests' rights.
    environment.services.allowAll = true;
    environment.main->contactOrigins = {{951001, QStringLiteral("Téléphone")}, {951002, QStringLiteral("Visite")}};
    // Sent twice to show that the origins are rebuilt and not appended: two entries are expected
    // afterwards, not four.
    emit list->popOperation->aboutToShow();
    emit list->popOperation->aboutToShow();
    ASSERT_EQ(list->popContact->actions().size(), 2);
    // Without the sheets part, every time the menu opens.
    EXPECT_EQ(environment.main->contactMenuSheets, (QList<bool>{false, false}));
    QStringList captions;
    for (QAction* item : list->popOperation->actions())
        captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(captions,
              (QStringList{"Editer la fiche", "-", "Localiser", "-", "Créer un nouveau suivi...",
                           "Créer une nouvelle fiche contact...", "-", "Fixer un rendez-vous", "Envoyer un EMail", "-",
                           "Créer une nouvelle tâche"}));

    // A new request from an origin: the contact set in its posted record.
    list->popContact->actions().at(1)->trigger();
    // The request window may be a child of the main window, lie inside another top-level window or
    // be one itself, so the three places are tried in turn.
    auto* request = environment.main->findChild<TFAM016B*>();
    if (!request)
        for (QWidget* widget : QApplication::topLevelWidgets())
            if ((request = widget->findChild<TFAM016B*>()) || (request = qobject_cast<TFAM016B*>(widget)))
                break;
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->QDetail->fieldByName(QStringLiteral("NUM_INDIV_TEL"))->asInteger(), 501);
    // The second entry of the menu was triggered, so its origin is 951002. The contact is 501
    // because ABALAIN was selected before the menu opened.
    EXPECT_EQ(request->QDetail->fieldByName(QStringLiteral("NUM_ORIGIN_TEL"))->asInteger(), 951002);
    EXPECT_EQ(request->QDetail->fieldByName(QStringLiteral("NUM_ETAPE_TEL"))->asInteger(), 953001);
    EXPECT_FALSE(request->QDetail->isEditing());

    // An appointment: the planning's day view, for this contact, with its caption.
    PlanningStandIn planning;
    environment.main->planningWindow = &planning;
    goTo(list, QStringLiteral("MORVAN"));
    list->mnRdv->trigger();
    EXPECT_EQ(planning.nextPerson, 502);
    EXPECT_EQ(planning.plannerCaption, QStringLiteral("Veuillez fixer un rendez-vous pour  MORVAN"));
    EXPECT_EQ(planning.plan->currentWidget(), planning.rdv);
    EXPECT_EQ(planning.rdv->currentWidget(), planning.day);
    environment.main->planningWindow = nullptr;

    // The mail address goes percent-encoded as the URL's path.
    exec(QStringLiteral("update GEN_INDIV set MAIL_INDIV = 'j.morvan+ferme@exemple.fr' where NUM_INDIV = 502"));
    // The address was written straight to the table, so the list has to read its rows again before
    // the action can use it, and MORVAN is then selected anew.
    list->RefreshData();
    goTo(list, QStringLiteral("MORVAN"));
    QList<QUrl> opened;
    // Replaces the real opening, so no mail program starts and the address can be examined; true
    // reports success to the caller.
    list->openUrl = [&opened](const QUrl& url) {
        opened << url;
        return true;
    };
    list->mnMail->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().scheme(), QStringLiteral("mailto"));
    // path() gives the decoded text, so it has to equal the stored address, plus sign included.
    EXPECT_EQ(opened.first().path(), QStringLiteral("j.morvan+ferme@exemple.fr"));
}

// The first part checks the columns, images and report settings of a list opened with the right,
// the second opens it again without the right.
TEST_F(FavouriteActionsTest, TheListShowsTheKindAndStarColumnsFirstTwoFrozenAndNeedsTheContactsRight)
{
    TFAM009B* list = open();
    ASSERT_NE(list, nullptr);
    QStringList fields;
    for (int column = 0; column < list->gridData->Columns().Count(); ++column)
        fields << list->gridData->Columns()[column]->FieldName();
    EXPECT_EQ(fields,
              (QStringList{"SOCIETE_ADR", "NUM_ADR", "EST_FAVORIS_FAV", "TITRE_ADR", "NOM_ADR", "COD_POS_ADR",
                           "COMMUNE_ADR", "NUM_TEL_ADR", "NUM_PORT_ADR", "NUM_FAX_ADR", "MAIL_ADR"}));
    // The two frozen columns are the first two of the order above, the kind and the number.
    EXPECT_EQ(list->gridData->FrozenCols(), 2);
    EXPECT_EQ(list->gridData->Columns()[1]->Title()->Caption(), QStringLiteral("N° RUO"));
    // Persons, companies and groups (kinds 0, 1 and 2) each have a picture of their own in this
    // list.
    EXPECT_EQ(TFAM009B::kindImage(0), 3);
    EXPECT_EQ(TFAM009B::kindImage(1), 7);
    EXPECT_EQ(TFAM009B::kindImage(2), 145);
    EXPECT_EQ(list->ReportPath.right(15), QStringLiteral("Etats/Individu/"));
    EXPECT_EQ(list->ParamName, QStringLiteral("V_NUM_INDIV"));
    EXPECT_TRUE(list->panForm->isVisible());
    // The first window has to be gone before the right is taken away, so that the check is made on
    // a list opened without it.
    TFormFactory::instance().CloseAllMDIForm();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Without the contacts' first level, the list itself stays hidden.
    environment.services.rights.remove(QStringLiteral("FIC_INDIV/1"));
    // The old pointer is dead after the deferred delete and is replaced here. A window still comes
    // back without the right; only its panel is not shown.
    list = open();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->panForm->isVisible());
}
