// The follow-up record window on the demonstration database, offscreen, with
// the message recorder in place of message boxes: a new follow-up's defaults
// and first save, the type's pages and rights, the end and switch rules, the
// snapshot of the contact, drops, the attribute values, deadlines, notes and
// comments.

#include "modules/dossiers/UAM024E.h"
#include "modules/contacts/UFrmBureau.h"
#include "modules/dossiers/UAM024F.h"
#include "modules/dossiers/UAM024G.h"
#include "modules/dossiers/UFrmTableAttr.h"
#include "modules/dossiers/UFollowUpAttrValues.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UGlobalFunction.h"
#include "core/framework/UStandInMainWindow.h"
#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "grid/BMDBGrid.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "modules/contacts/UFrmRTF.h"
#include "modules/contacts/UPersonDrag.h"
#include "modules/contacts/UfrmFiles.h"
#include "platform/db/field.h"
#include "platform/db/memtable.h"
#include "platform/db/query.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/db_rich_edit.h"
#include "shell/UModuleOpeners.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QDragEnterEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <QTest>

#include <gtest/gtest.h>

namespace {

using testdb::DemoData;
using testdb::EmbeddedTestDatabase;

class FollowUpOpeningWindow : public TStandInMainWindow {
public:
    TFMainMDI* CreateUAM024F(int mNumSuivi, TFMainLstData* mParentForm, const QString& mCaption, int mActivite) override
    {
        return openers.CreateUAM024F(mNumSuivi, mParentForm, mCaption, mActivite);
    }
    TModuleOpeners openers{*this};
};

class FollowUpWindowTest : public ::testing::Test {
public:
    FollowUpWindowTest()
    {
        TClassRegistry::instance().RegisterWidgetClass<TFAM024F>(QStringLiteral("TFAM024F"));
        Session::current().installation.passwordPassPhrase = QStringLiteral("test");
        functions = std::make_unique<TGlobalFunction>();
        functions->DBBrelac->setDatabaseName(path);
        functions->ConnectDataBase(QStringLiteral("SYSDBA"), QString());
        GlobalFunction = functions.get();
        environment.services.allowAll = true;
        environment.main->hide();
        main.setLockDatabase(connection.get(), 3);
        main.show();
        TFormEnvironment::current().mainWindow = &main;
        Session::current().userNumber = 3;
    }
    ~FollowUpWindowTest() override
    {
        TFormFactory::instance().CloseAllMDIForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TFormEnvironment::current().mainWindow = environment.main.get();
        Session::current().userNumber = 0;
        GlobalFunction = nullptr;
    }

    void exec(const QString& sql, const QVariantList& params = {}) { testdb::execute(*connection, sql, params); }
    QVariant value(const QString& sql, const QVariantList& params = {})
    {
        return testdb::firstValue(*connection, sql, params);
    }
    TFAM024F* open(int number, int type = -1)
    {
        auto* window = qobject_cast<TFAM024F*>(main.CreateUAM024F(number, nullptr, QString::number(number), type));
        QCoreApplication::processEvents();
        return window;
    }
    bool tabShown(TFAM024F* window, QWidget* page)
    {
        return window->pgSuivi->isTabVisible(window->pgSuivi->indexOf(page));
    }
    QVariant field(TFAM024F* window, const char* name)
    {
        return window->QDetail->fieldByName(QLatin1String(name))->value();
    }
    int shown(const QString& text) const
    {
        int count = 0;
        for (const auto& message : environment.messages.shown)
            count += message.text == text ? 1 : 0;
        return count;
    }

    QString path = EmbeddedTestDatabase::freshCopy(DemoData::With);
    std::unique_ptr<db::Database> connection = EmbeddedTestDatabase::connect(path);
    formtest::FormEnvironment environment{connection.get()};
    std::unique_ptr<TGlobalFunction> functions;
    FollowUpOpeningWindow main;
};

TEST_F(FollowUpWindowTest, ANewFollowUpTakesTodayItsTypeAndTheUserAndIsSavedWhenSuiviIsLeft)
{
    TFAM024F* window = open(-1, 900002);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(field(window, "DATE_DEB_SUIV").toDate(), QDate::currentDate());
    EXPECT_EQ(field(window, "NUM_ACT_SUIV").toInt(), 900002);
    EXPECT_EQ(field(window, "NUM_CONS_SUIV").toInt(), 3);
    EXPECT_FALSE(window->edAct->isEnabled());
    EXPECT_FALSE(window->btEnregDet->isDefault());
    EXPECT_FALSE(window->btOk->isVisible());
    window->QDetail->fieldByName(QStringLiteral("NUM_INDIV_SUIV"))->setValue(4);
    window->pgSuivi->setCurrentWidget(window->tsEch);
    ASSERT_EQ(window->pgSuivi->currentWidget(), window->tsEch);
    const int number = window->numSuiv();
    ASSERT_GT(number, 4);
    EXPECT_EQ(value(QStringLiteral("select NUM_ACT_SUIV || '|' || NUM_CONS_SUIV || '|' || NUM_INDIV_SUIV || '|' || "
                                   "SEQ_INDIV_SUIV from GEN_SUIVI_INDIV where NUM_SUIV = ?"),
                    {number})
                  .toString(),
              QStringLiteral("900002|3|4|0"));
    EXPECT_EQ(window->FEditMode, ruEdit);
}

TEST_F(FollowUpWindowTest, TheTypesPageSettingsHideItsPagesAndATypeWithoutThemKeepsThemAll)
{
    exec(QStringLiteral("update REF_SUIVI set ONG_ECHEANCE = 0 where NUM_ACT_SUIV = 900002"));
    TFAM024F* window = open(3);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->pgSuivi->isVisible());
    EXPECT_FALSE(tabShown(window, window->tsEch));
    EXPECT_TRUE(tabShown(window, window->tsDonnees));
    EXPECT_TRUE(tabShown(window, window->TSDoc));
    window->closeWindow();

    exec(QStringLiteral("delete from REF_SUIVI where NUM_ACT_SUIV = 900002"));
    window = open(3);
    for (QWidget* page : {window->tsSuivi, window->tsDonnees, window->tsComment, window->tsEch, window->TSDoc})
        EXPECT_TRUE(tabShown(window, page)) << qPrintable(page->objectName());
    // The desk shows only with one of its modules.
    EXPECT_FALSE(tabShown(window, window->tsBureau));
}

TEST_F(FollowUpWindowTest, TheDeskPageListsTheFollowUpsOwnElements)
{
    environment.services.modules.insert(QStringLiteral("ID_AGENDA"));
    TFAM024F* window = open(1);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(tabShown(window, window->tsBureau));
    EXPECT_FALSE(window->frmBureau->loaded());
    window->pgSuivi->setCurrentWidget(window->tsBureau);
    EXPECT_TRUE(window->frmBureau->loaded());
    EXPECT_EQ(window->frmBureau->QPlanning->param(QStringLiteral("pNUM_SUIV")).toInt(), 1);
    EXPECT_EQ(window->frmBureau->QPlanning->recordCount(),
              value(QStringLiteral("select count(*) from V_GEN_BUREAU where NUM_SUIV_PA = 1 and SEQ_INDIV_PA = 0 "
                                   "and (PRIVEE_PA = 0 or NUM_CONS_PA = ?)"),
                    {Session::current().userNumber})
                  .toInt());
}

TEST_F(FollowUpWindowTest, WithoutTheModifyRightTheWindowIsReadOnlyAndWithoutTheSeeRightItShowsNothing)
{
    environment.services.allowAll = false;
    environment.services.rights.insert(QStringLiteral("SUIV_900001/1"));
    TFAM024F* window = open(1);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->imgClos->isVisible());
    EXPECT_FALSE(window->btEnregDet->isEnabled());
    EXPECT_EQ(window->lbInfoPanBot->text(), TFMainDetData::noModifyRightText());
    EXPECT_TRUE(window->QDetail->active());
    EXPECT_EQ(field(window, "NUM_ADM_SUIV").toString(), QStringLiteral("INST-2024-012"));
    EXPECT_EQ(window->QDetail->updateObject(), nullptr);
    window->closeWindow();

    TFAM024F* hidden = open(3);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->QDetail->active());
    EXPECT_FALSE(hidden->panForm->isVisible());
    EXPECT_EQ(shown(QStringLiteral("Vous n'avez pas les droits nécessaire pour visualiser ces informations.")), 1);
}

TEST_F(FollowUpWindowTest, ClearingTheEndDateClearsTheReasonAndTheSwitchAndAnotherReasonClearsTheSwitch)
{
    exec(QStringLiteral("update GEN_SUIVI_INDIV set DATE_FIN_SUIV = '2025-01-01', NUM_MOTIF_FIN_SUIV = 910003, "
                        "NUM_NEW_SUIV = 4 where NUM_SUIV = 2"));
    TFAM024F* window = open(2);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->edMotifFin->isEnabled());
    EXPECT_FALSE(window->edBascule->isHidden());
    EXPECT_EQ(field(window, "NUM_NEW_SUIV").toInt(), 4);
    // Tied to a snapshot of its contact, the follow-up keeps its contact.
    EXPECT_FALSE(window->edIndiv->isEnabled());
    EXPECT_FALSE(window->btHisto->isEnabled());
    window->QDetail->edit();
    window->QDetail->fieldByName(QStringLiteral("NUM_MOTIF_FIN_SUIV"))->setValue(910001);
    EXPECT_TRUE(field(window, "NUM_NEW_SUIV").isNull());
    EXPECT_TRUE(window->edBascule->isHidden());
    window->QDetail->fieldByName(QStringLiteral("NUM_MOTIF_FIN_SUIV"))->setValue(910003);
    window->QDetail->fieldByName(QStringLiteral("NUM_NEW_SUIV"))->setValue(4);
    window->QDetail->fieldByName(QStringLiteral("DATE_FIN_SUIV"))->clear();
    EXPECT_TRUE(field(window, "NUM_MOTIF_FIN_SUIV").isNull());
    EXPECT_TRUE(field(window, "NUM_NEW_SUIV").isNull());
    EXPECT_FALSE(window->edMotifFin->isEnabled());
    EXPECT_TRUE(window->edBascule->isHidden());
    EXPECT_TRUE(window->btSuiv->isHidden());
}

TEST_F(FollowUpWindowTest, HistoriserTiesTheFollowUpToANewSnapshotOfItsContact)
{
    environment.messages.answers << ui::MessageAnswer::Yes;
    TFAM024F* window = open(1);
    ASSERT_NE(window, nullptr);
    window->btHistoClick();
    EXPECT_EQ(shown(TFAM024F::histoQuestion()), 1);
    const int sequence = value(QStringLiteral("select SEQ_INDIV_SUIV from GEN_SUIVI_INDIV where NUM_SUIV = 1")).toInt();
    EXPECT_GT(sequence, 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from GEN_INDIV where NUM_INDIV = 2 and SEQ_INDIV = ?"), {sequence})
                  .toInt(),
              1);
    EXPECT_FALSE(window->btHisto->isEnabled());
    EXPECT_FALSE(window->edIndiv->isEnabled());
    // The copy names the dossier's type in the card's history.
    EXPECT_EQ(
        value(QStringLiteral("select TYP_DOSSIER_INDIV from V_GEN_INDIV_HISTO where NUM_INDIV = 2 and SEQ_INDIV = ?"),
              {sequence})
            .toString()
            .trimmed(),
        QStringLiteral("Installation"));
}

TEST_F(FollowUpWindowTest, OnlyThePersonsOfTheSidePanelsSearchGridCanBeDropped)
{
    TFAM024F* window = open(1);
    ASSERT_NE(window, nullptr);
    TPersonDrag persons;
    persons.current.NUM_ADR = 4;
    std::unique_ptr<QMimeData> data(persons.toMimeData());
    QObject otherGrid;
    otherGrid.setObjectName(QStringLiteral("gridData"));
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window->edIndiv, &refused);
    EXPECT_FALSE(refused.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window->edIndiv, &drop);
    EXPECT_EQ(field(window, "NUM_INDIV_SUIV").toInt(), 2);
    // The side panel's person goes in, tied to the contact's current record.
    window->dropIndiv(persons.current);
    EXPECT_EQ(field(window, "NUM_INDIV_SUIV").toInt(), 4);
    EXPECT_EQ(field(window, "SEQ_INDIV_SUIV").toInt(), 0);
}

TEST_F(FollowUpWindowTest, AttributeValuesAreEditedCheckedAndSavedWithTheFollowUp)
{
    TFAM024F* window = open(1);
    ASSERT_NE(window, nullptr);
    window->pgSuivi->setCurrentWidget(window->tsDonnees);
    QStringList tabs;
    for (int i = 0; i < window->tabAttr->count(); ++i)
        tabs << window->tabAttr->tabText(i);
    EXPECT_EQ(
        tabs,
        (QStringList{QStringLiteral("Financement"), QStringLiteral("Projet"), QStringLiteral("Toutes les données")}));
    // The last tab shows every shown item.
    EXPECT_EQ(window->memAttr->recordCount(), 10);
    window->tabAttr->setCurrentIndex(0);
    EXPECT_EQ(window->memAttr->recordCount(), 3);
    window->tabAttr->setCurrentIndex(2);
    ASSERT_TRUE(window->memAttr->locate(QStringLiteral("NUM_MOD_DON"), 10));
    // A value of the wrong kind is refused with its warning and stays typed.
    window->memAttr->edit();
    window->memAttr->fieldByName(QStringLiteral("Valeur"))->setValue(QStringLiteral("12a"));
    EXPECT_ANY_THROW(window->memAttr->post());
    EXPECT_EQ(shown(QStringLiteral("Votre donnée n'est pas de type Entier !")), 1);
    EXPECT_TRUE(window->memAttr->isEditing());
    EXPECT_EQ(window->memAttr->fieldByName(QStringLiteral("Valeur"))->asString(), QStringLiteral("12a"));
    window->memAttr->fieldByName(QStringLiteral("Valeur"))->setValue(QStringLiteral("4"));
    window->memAttr->post();
    ASSERT_TRUE(window->memAttr->locate(QStringLiteral("NUM_MOD_DON"), 2));
    window->memAttr->edit();
    window->memAttr->fieldByName(QStringLiteral("Valeur"))->setValue(QStringLiteral("3,5"));
    window->memAttr->post();
    window->btEnregDetClick();
    EXPECT_EQ(value(QStringLiteral("select C_10 from ATTR_900001 where NUM_SUIV = 1")).toInt(), 4);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select C_2 from ATTR_900001 where NUM_SUIV = 1")).toDouble(), 3.5);
    // The tab selected before the save is selected again.
    EXPECT_EQ(window->tabAttr->currentIndex(), 2);
    EXPECT_EQ(window->memAttr->recordCount(), 10);
}

TEST_F(FollowUpWindowTest, TheDataPageShowsTheDateEditorOverTheFocusedDateCell)
{
    TFAM024F* window = open(1);
    ASSERT_NE(window, nullptr);
    window->resize(1000, 650);
    window->pgSuivi->setCurrentWidget(window->tsDonnees);
    window->tabAttr->setCurrentIndex(window->tabAttr->count() - 1);
    ASSERT_TRUE(window->memAttr->locate(QStringLiteral("NUM_MOD_DON"), 1));
    window->dbgAttr->setFocus();
    window->dbgAttr->SetSelectedField(window->memAttr->fieldByName(QStringLiteral("Valeur")));
    QCoreApplication::processEvents();
    window->dbgAttr->repaint();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->DatePicker->isVisible());
    EXPECT_EQ(window->DatePicker->date(), QDate(2025, 4, 1));
    EXPECT_FALSE(window->lkConseiller->isVisible());
    const QString folder = QDir::temp().filePath(QStringLiteral("tamro-follow-up-window"));
    QDir().mkpath(folder);
    EXPECT_TRUE(window->grab().save(QDir(folder).filePath(QStringLiteral("TFAM024F-donnees.png")), "PNG"));
    // The editor's toolbar and ruler scroll inside their page: the window keeps its width.
    EXPECT_LE(window->pgSuivi->minimumSizeHint().width(), 1000);
    window->pgSuivi->setCurrentWidget(window->tsEch);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->grab().save(QDir(folder).filePath(QStringLiteral("TFAM024F-echeances.png")), "PNG"));
}

TEST_F(FollowUpWindowTest, DeadlinesAreColouredByTheirDateAndADeletedOneComesBackWithoutASave)
{
    const QDate today(2026, 5, 10);
    EXPECT_EQ(TFAM024F::deadlineColor(today.addDays(-1), 0, today), QColor(255, 128, 64));
    EXPECT_EQ(TFAM024F::deadlineColor(today.addDays(-1), QVariant(), today), QColor(255, 128, 64));
    EXPECT_EQ(TFAM024F::deadlineColor(today, 0, today), QColor(128, 255, 128));
    EXPECT_NE(TFAM024F::deadlineColor(today.addDays(-1), 1, today), QColor(255, 128, 64));
    EXPECT_NE(TFAM024F::deadlineColor(today.addDays(-1), 1, today), QColor(128, 255, 128));

    TFAM024F* window = open(1);
    ASSERT_NE(window, nullptr);
    window->pgSuivi->setCurrentWidget(window->tsEch);
    ASSERT_TRUE(window->QEchSuiv->active());
    EXPECT_EQ(window->QEchSuiv->recordCount(), 3);
    // The model labels, an empty one first.
    EXPECT_EQ(
        window->dbgEch->Columns()[2]->PickList(),
        (QStringList{QString(), QStringLiteral("Dépôt du plan d'entreprise"), QStringLiteral("Stage de 21 heures")}));
    // A new deadline whose done box was never touched is an open one.
    window->QEchSuiv->append();
    window->QEchSuiv->fieldByName(QStringLiteral("LIBELLE_ECH"))->setValue(QStringLiteral("Visite"));
    window->QEchSuiv->fieldByName(QStringLiteral("DATE_ECH"))->setValue(QDate(2030, 1, 1));
    window->QEchSuiv->post();
    window->QEchSuiv->first();
    window->QEchSuiv->remove();
    window->btEnregDetClick();
    EXPECT_EQ(value(QStringLiteral("select REALISE_ECH from GEN_SUIVI_INDIV_ECH where LIBELLE_ECH = 'Visite'")).toInt(),
              0);
    const int kept = value(QStringLiteral("select count(*) from GEN_SUIVI_INDIV_ECH where NUM_SUIVI_ECH = 1")).toInt();
    EXPECT_EQ(kept, 3);

    window->pgSuivi->setCurrentWidget(window->tsSuivi);
    window->pgSuivi->setCurrentWidget(window->tsEch);
    ASSERT_TRUE(window->QEchSuiv->active());
    window->QEchSuiv->first();
    window->QEchSuiv->remove();
    window->closeWindow();
    QCoreApplication::processEvents();
    EXPECT_EQ(value(QStringLiteral("select count(*) from GEN_SUIVI_INDIV_ECH where NUM_SUIVI_ECH = 1")).toInt(), kept);
}

TEST_F(FollowUpWindowTest, CommentTabsAreNumberedAndKeepWhatWasTypedAcrossTabs)
{
    exec(QStringLiteral("delete from REF_SUIVI where NUM_ACT_SUIV = 900002"));
    TFAM024F* window = open(4);
    ASSERT_NE(window, nullptr);
    window->pgSuivi->setCurrentWidget(window->tsDonnees);
    window->pgDonnees->setCurrentWidget(window->pgcomm);
    ASSERT_EQ(window->tabComm->count(), 10);
    EXPECT_EQ(window->tabComm->tabText(0), QStringLiteral("1: "));
    EXPECT_EQ(window->tabComm->tabText(9), QStringLiteral("10: "));
    window->FrmRTFSuiv->RTFEdit->setPlainText(QStringLiteral("Premier commentaire"));
    window->tabComm->setCurrentIndex(1);
    EXPECT_EQ(window->FrmRTFSuiv->RTFEdit->dataField(), QStringLiteral("COMMENTAIRE_2_SUIV"));
    window->btEnregDetClick();
    const QString stored =
        value(QStringLiteral("select COMMENTAIRE_1_SUIV from GEN_SUIVI_INDIV where NUM_SUIV = 4")).toString();
    EXPECT_TRUE(stored.contains(QStringLiteral("Premier commentaire"))) << qPrintable(stored);
    EXPECT_EQ(window->tabComm->currentIndex(), 1);
}

} // namespace

namespace {

TEST_F(FollowUpWindowTest, AFollowUpJustCreatedOrHeldOpensReadOnlyForAnotherUserWithTheHoldersName)
{
    std::unique_ptr<db::Database> other = EmbeddedTestDatabase::connect(path);
    TStandInMainWindow otherWorkstation;
    otherWorkstation.setLockDatabase(other.get(), 2);

    TFAM024F* window = open(-1, 900001);
    ASSERT_NE(window, nullptr);
    window->QDetail->fieldByName(QStringLiteral("NUM_INDIV_SUIV"))->setValue(4);
    window->btEnregDet->click();
    ASSERT_EQ(window->FEditMode, ruEdit);
    const int number = window->numSuiv();
    const QString lock = QStringLiteral("AM024F") + QString::number(number);
    EXPECT_FALSE(otherWorkstation.Lock(lock, QString(), false).isEmpty());
    window->closeWindow();
    QCoreApplication::processEvents();
    EXPECT_TRUE(otherWorkstation.Lock(lock, QString(), false).isEmpty());

    environment.messages.shown.clear();
    TFAM024F* held = open(number);
    ASSERT_NE(held, nullptr);
    ASSERT_FALSE(environment.messages.shown.isEmpty());
    EXPECT_TRUE(environment.messages.shown.first().text.contains(QStringLiteral("Claire MARTIN")))
        << qPrintable(environment.messages.shown.first().text);
    EXPECT_FALSE(held->btEnregDet->isEnabled());
    EXPECT_TRUE(held->imgClos->isVisible());
    otherWorkstation.UnLock(lock, QString());
}

} // namespace

namespace {

// A new adviser of the demonstration opens a follow-up of a demonstration
// type for a contact, fills values of each kind, a deadline and a comment,
// saves, and finds everything again on reopening it.
TEST_F(FollowUpWindowTest, ANewAdviserFillsAFollowUpOfADemonstrationTypeAndFindsItAgain)
{
    exec(QStringLiteral("insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS) values (60, 'NOUVEL', 'Agent')"));
    Session::current().userNumber = 60;
    TFAM024F* window = open(-1, 900001);
    ASSERT_NE(window, nullptr);
    window->QDetail->fieldByName(QStringLiteral("NUM_INDIV_SUIV"))->setValue(5);
    window->pgSuivi->setCurrentWidget(window->tsDonnees);
    const int number = window->numSuiv();
    ASSERT_GT(number, 0);
    ASSERT_EQ(window->memAttr->recordCount(), 10);
    struct Typed {
        int item;
        const char* text;
        QVariant key;
    } typed[] = {
        {1, "15/03/2026", {}},
        {2, "12,75", {}},
        {3, "Maraîchage", {}},
        {4, "Oui", {}},
        {5, "", 2},
        {6, "", 7},
        {7, "", 2},
        {8, "", 4102001},
        {9, "", 201003},
        {10, "3", {}},
    };
    for (const Typed& t : typed) {
        ASSERT_TRUE(window->memAttr->locate(QStringLiteral("NUM_MOD_DON"), t.item));
        window->memAttr->edit();
        window->memAttr->fieldByName(QStringLiteral("Valeur"))->setValue(QString::fromUtf8(t.text));
        if (!t.key.isNull())
            window->memAttr->fieldByName(QStringLiteral("ValRef"))->setValue(t.key);
        window->memAttr->post();
    }
    // A value of the wrong kind gets its warning, and what was typed stays.
    ASSERT_TRUE(window->memAttr->locate(QStringLiteral("NUM_MOD_DON"), 1));
    window->memAttr->edit();
    window->memAttr->fieldByName(QStringLiteral("Valeur"))->setValue(QStringLiteral("demain"));
    EXPECT_ANY_THROW(window->memAttr->post());
    EXPECT_EQ(shown(QStringLiteral("Votre donnée n'est pas de type Date !")), 1);
    EXPECT_EQ(window->memAttr->fieldByName(QStringLiteral("Valeur"))->asString(), QStringLiteral("demain"));
    window->memAttr->fieldByName(QStringLiteral("Valeur"))->setValue(QStringLiteral("15/03/2026"));
    window->memAttr->post();

    window->pgDonnees->setCurrentWidget(window->pgcomm);
    window->FrmRTFSuiv->RTFEdit->setFocus();
    QTest::keyClicks(window->FrmRTFSuiv->RTFEdit, QStringLiteral("Projet maraicher bio"));
    window->pgSuivi->setCurrentWidget(window->tsEch);
    window->QEchSuiv->append();
    window->QEchSuiv->fieldByName(QStringLiteral("LIBELLE_ECH"))->setValue(QStringLiteral("Stage de 21 heures"));
    window->QEchSuiv->fieldByName(QStringLiteral("DATE_ECH"))->setValue(QDate(2026, 6, 1));
    window->QEchSuiv->post();
    window->btEnregDetClick();
    window->closeWindow();
    QCoreApplication::processEvents();

    EXPECT_EQ(value(QStringLiteral("select C_1 || '|' || cast(C_2 as numeric(9, 2)) || '|' || C_3 || '|' || C_4 || '|' "
                                   "|| C_5 || '|' || C_6 "
                                   "|| '|' || C_7 || '|' || C_8 || '|' || C_9 || '|' || C_10 from ATTR_900001 "
                                   "where NUM_SUIV = ?"),
                    {number})
                  .toString(),
              QStringLiteral("2026-03-15|12.75|Maraîchage|1|2|7|2|4102001|201003|3"));
    EXPECT_EQ(value(QStringLiteral("select NUM_CONS_SUIV from GEN_SUIVI_INDIV where NUM_SUIV = ?"), {number}).toInt(),
              60);
    EXPECT_EQ(value(QStringLiteral("select count(*) from V_GEN_SUIV_ECH_ALL where NUM_SUIVI_ECH = ? and "
                                   "NUM_CONS_ECH = 60"),
                    {number})
                  .toInt(),
              1);

    TFAM024F* again = open(number);
    ASSERT_NE(again, nullptr);
    again->pgSuivi->setCurrentWidget(again->tsDonnees);
    ASSERT_TRUE(again->memAttr->locate(QStringLiteral("NUM_MOD_DON"), 7));
    EXPECT_EQ(again->memAttr->fieldByName(QStringLiteral("Valeur"))->asString(), QStringLiteral("EARL du Moulin"));
    ASSERT_TRUE(again->memAttr->locate(QStringLiteral("NUM_MOD_DON"), 2));
    EXPECT_EQ(again->memAttr->fieldByName(QStringLiteral("Valeur"))->asString(), QStringLiteral("12,75"));
    EXPECT_TRUE(value(QStringLiteral("select COMMENTAIRE_1_SUIV from GEN_SUIVI_INDIV where NUM_SUIV = ?"), {number})
                    .toString()
                    .contains(QStringLiteral("Projet maraicher bio")));
}

} // namespace

namespace {

TEST_F(FollowUpWindowTest, TheDocumentsPageListsTheFollowUpsDocumentsInItsTypesFolder)
{
    exec(QStringLiteral("insert into GEN_SUIVI_DOC (NUM_DOC, NUM_SUIVI_DOC, LIBELLE_DOC, EXT_DOC, DATE_DOC) "
                        "values (70, 1, 'plan.pdf', '.pdf', current_timestamp)"));
    exec(QStringLiteral("insert into GEN_SUIVI_DOC (NUM_DOC, NUM_SUIVI_DOC, LIBELLE_DOC, EXT_DOC, DATE_DOC) "
                        "values (71, 3, 'autre.pdf', '.pdf', current_timestamp)"));
    TFAM024F* window = open(1);
    ASSERT_NE(window, nullptr);
    window->pgSuivi->setCurrentWidget(window->TSDoc);
    ASSERT_TRUE(window->frmFiles1->QDoc->active());
    EXPECT_EQ(window->frmFiles1->QDoc->recordCount(), 1);
    EXPECT_EQ(window->frmFiles1->mFieldName, QStringLiteral("NUM_SUIVI_DOC"));
    EXPECT_EQ(window->frmFiles1->mFieldValue, QStringLiteral("1"));
    EXPECT_TRUE(window->frmFiles1->mFilePath.endsWith(QStringLiteral("Files/900001/")))
        << qPrintable(window->frmFiles1->mFilePath);
}

} // namespace

namespace {

TEST_F(FollowUpWindowTest, TheReportsOfAFollowUpAreThoseOfItsTypesFolderWithItsNumber)
{
    exec(QStringLiteral("update REF_SP set LIBELLE_REF_SP = 'Aide/projet: <A|B>' where NUM_REF_SP = 900001"));
    TFAM024F* window = open(1);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->ReportPath.endsWith(QStringLiteral("Etats/Suivi/Aide-projet- -A-B-/")))
        << qPrintable(window->ReportPath);
    EXPECT_EQ(window->ParamName, QStringLiteral("V_NUM_SUIVI"));
    EXPECT_EQ(window->ParamFieldName, QStringLiteral("NUM_SUIV"));
    // The type's label is shown as it stands, never read as markup.
    EXPECT_EQ(window->DBText1->textFormat(), Qt::PlainText);
    EXPECT_TRUE(window->DBText1->text().startsWith(QStringLiteral("Aide/projet: <A|B>: ")))
        << qPrintable(window->DBText1->text());
}

} // namespace

namespace {

QStringList tabCaptions(QTabBar* tabs)
{
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i)
        captions << tabs->tabText(i);
    return captions;
}

TEST_F(FollowUpWindowTest, ATableItemHasItsTabAmongTheGroupsAndShowsItsRowsInPlaceOfTheGrid)
{
    TFAM024F* window = open(3);
    ASSERT_NE(window, nullptr);
    window->pgSuivi->setCurrentWidget(window->tsDonnees);
    EXPECT_EQ(
        tabCaptions(window->tabAttr),
        (QStringList{QStringLiteral("Troupeau"), QStringLiteral("Visites"), QStringLiteral("Toutes les données")}));
    EXPECT_FALSE(window->isTableTab(0));
    EXPECT_TRUE(window->isTableTab(1));
    EXPECT_FALSE(window->isTableTab(2));
    // The grid shows every item first; the table tab shows the follow-up's visits.
    EXPECT_EQ(window->tabAttr->currentIndex(), 2);
    window->tabAttr->setCurrentIndex(1);
    EXPECT_TRUE(window->dbgAttr->isHidden());
    EXPECT_FALSE(window->FrmTableAttr->isHidden());
    ASSERT_TRUE(window->FrmTableAttr->QTabAttr->active());
    EXPECT_EQ(window->FrmTableAttr->QTabAttr->recordCount(), 2);
    EXPECT_TRUE(window->FrmTableAttr->pnTabAttr2->isHidden());

    // A row typed in the table is kept by the follow-up's save, and the tab stays selected.
    window->FrmTableAttr->QTabAttr->append();
    window->FrmTableAttr->QTabAttr->fieldByName(QStringLiteral("C_16"))->setValue(QStringLiteral("Visite d'été"));
    window->btEnregDetClick();
    EXPECT_EQ(value(QStringLiteral("select count(*) from ATTR_900002_C_14 where NUM_SUIV = 3")).toInt(), 3);
    EXPECT_EQ(window->tabAttr->currentIndex(), 1);
    EXPECT_EQ(window->mTabActif, 1);
    EXPECT_EQ(window->FrmTableAttr->QTabAttr->recordCount(), 3);
    EXPECT_TRUE(window->dbgAttr->isHidden());

    // A group tab brings the grid back.
    window->tabAttr->setCurrentIndex(0);
    EXPECT_FALSE(window->dbgAttr->isHidden());
    EXPECT_TRUE(window->FrmTableAttr->isHidden());
    EXPECT_EQ(window->memAttr->recordCount(), 3);
}

TEST_F(FollowUpWindowTest, ClosingTheWindowFreesWhatTheTablesMade)
{
    exec(QStringLiteral("update REF_MODELE_DON set TYPE_MOD_DON = 'Conseiller' where NUM_MOD_DON = 16"));
    TFAM024F* window = open(3);
    ASSERT_NE(window, nullptr);
    window->pgSuivi->setCurrentWidget(window->tsDonnees);
    window->tabAttr->setCurrentIndex(1);
    EXPECT_EQ(window->FrmTableAttr->createdObjectCount(), 1);
    QPointer<TFrmTableAttr> frame = window->FrmTableAttr;
    window->closeWindow();
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(frame->createdObjectCount(), 0);
    EXPECT_EQ(frame->QTabAttr->fieldCount(), 0);
}

TEST_F(FollowUpWindowTest, WithoutTheModifyRightTheTableRowsAreReadOnly)
{
    environment.services.allowAll = false;
    environment.services.rights.insert(QStringLiteral("SUIV_900002/1"));
    TFAM024F* window = open(3);
    ASSERT_NE(window, nullptr);
    window->pgSuivi->setCurrentWidget(window->tsDonnees);
    window->tabAttr->setCurrentIndex(1);
    ASSERT_TRUE(window->FrmTableAttr->QTabAttr->active());
    EXPECT_EQ(window->FrmTableAttr->QTabAttr->updateObject(), nullptr);
    EXPECT_FALSE(window->btLierDossier->isEnabled());
}

TEST_F(FollowUpWindowTest, EachDossierLinkCommandSavesThenShowsTheDialogOfItsKind)
{
    TFAM024F* window = open(-1, 900001);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->btLierDossier->parentWidget(), window->tsSuivi);
    QStringList entries;
    for (QAction* action : window->btLierDossier->menu()->actions())
        entries << action->text();
    EXPECT_EQ(entries, TFAM024G::LinkEntries);
    window->QDetail->fieldByName(QStringLiteral("NUM_INDIV_SUIV"))->setValue(4);

    int shownKind = 0;
    int shownSuivi = 0;
    int listed = -1;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TFAM024G*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shownKind = dialog->FTypDossier;
        shownSuivi = dialog->FSuivi;
        listed = dialog->QDossier->recordCount();
        dialog->btLierClick();
        dialog->reject();
    });
    // "Dossier CAD", the second entry.
    window->btLierDossier->menu()->actions().at(1)->trigger();
    const int number = window->numSuiv();
    ASSERT_GT(number, 0);
    EXPECT_EQ(window->FEditMode, ruEdit);
    EXPECT_EQ(shownKind, 2);
    EXPECT_EQ(shownSuivi, number);
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(value(QStringLiteral("select NUM_SUIVI_CAD from CAD_DOSSIER where NUM_DOSSIER_CAD = 1")).toInt(), number);
    // The window reloaded its saved follow-up.
    EXPECT_TRUE(window->QDetail->active());
    EXPECT_EQ(field(window, "NUM_INDIV_SUIV").toInt(), 4);
}

TEST_F(FollowUpWindowTest, TheListCreatesAndOpensFollowUpsInTheirWindow)
{
    TClassRegistry::instance().RegisterWidgetClass<TFAM024E>(QStringLiteral("TFAM024E"));
    auto* list = qobject_cast<TFAM024E*>(
        TFormFactory::instance().CreateLstData(QStringLiteral("TFAM024E"), QStringLiteral("FAM024E"),
                                               QStringLiteral("AM024-E:Dossiers"), 15, true, false, false));
    ASSERT_NE(list, nullptr);
    list->Search(QString(), true);
    ASSERT_TRUE(list->QData->locate(QStringLiteral("NUM_SUIV"), 3));
    const auto opened = [](const QString& name) {
        for (TFMainMDI* child : TFormFactory::instance().MDIChildren())
            if (child->objectName() == name)
                return qobject_cast<TFAM024F*>(child);
        return static_cast<TFAM024F*>(nullptr);
    };

    list->btDetailClick();
    TFAM024F* existing = opened(QStringLiteral("AM024F3"));
    ASSERT_NE(existing, nullptr);
    EXPECT_EQ(existing->numSuiv(), 3);
    EXPECT_EQ(existing->FEditMode, ruEdit);
    EXPECT_EQ(existing->FFormParent, list);
    EXPECT_TRUE(existing->windowTitle().contains(QStringLiteral("Suivi N°3"))) << qPrintable(existing->windowTitle());
    // A double click on the row it shows brings the same window.
    list->gridData->OnDblClick(list->gridData);
    int windows = 0;
    for (TFMainMDI* child : TFormFactory::instance().MDIChildren())
        windows += qobject_cast<TFAM024F*>(child) ? 1 : 0;
    EXPECT_EQ(windows, 1);

    list->btAddClick();
    TFAM024F* created = nullptr;
    for (TFMainMDI* child : TFormFactory::instance().MDIChildren())
        if (auto* dossier = qobject_cast<TFAM024F*>(child); dossier && dossier != existing)
            created = dossier;
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->FEditMode, ruAppend);
    // The type of the current row.
    EXPECT_EQ(created->typeSuiv(), 900002);
    EXPECT_TRUE(created->windowTitle().contains(QStringLiteral("Nouveau suivi")));
}

} // namespace

namespace {

TEST_F(FollowUpWindowTest, EnterInALookupComboGivesTheGridBackAndLeavingOneEmptiedClearsTheValue)
{
    TFAM024F* window = open(1);
    ASSERT_NE(window, nullptr);
    window->resize(1000, 650);
    window->pgSuivi->setCurrentWidget(window->tsDonnees);
    window->tabAttr->setCurrentIndex(window->tabAttr->count() - 1);
    // Item 5 is the adviser of the follow-up.
    ASSERT_TRUE(window->memAttr->locate(QStringLiteral("NUM_MOD_DON"), 5));
    window->dbgAttr->setFocus();
    window->dbgAttr->SetSelectedField(window->memAttr->fieldByName(QStringLiteral("Valeur")));
    QCoreApplication::processEvents();
    window->dbgAttr->repaint();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window->lkConseiller->isVisible());
    ASSERT_GT(window->lkConseiller->count(), 1);
    window->lkConseiller->setFocus();
    window->lkConseiller->setCurrentIndex(1);
    QTest::keyClick(window->lkConseiller, Qt::Key_Return);
    EXPECT_EQ(window->memAttr->fieldByName(QStringLiteral("ValRef"))->value(), window->lkConseiller->itemData(1));
    EXPECT_EQ(window->memAttr->fieldByName(QStringLiteral("Valeur"))->asString(), window->lkConseiller->itemText(1));
    // Back on the first column the cursor can be on: the frozen label column is not one.
    EXPECT_EQ(window->dbgAttr->SelectedIndex(), 1);
    EXPECT_EQ(QApplication::focusWidget(), window->dbgAttr);

    // Emptied, then left: the value and its key go.
    window->dbgAttr->SetSelectedField(window->memAttr->fieldByName(QStringLiteral("Valeur")));
    window->lkConseiller->setFocus();
    QTest::keyClick(window->lkConseiller, Qt::Key_Delete);
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(window->lkConseiller, &leave);
    EXPECT_TRUE(window->memAttr->fieldByName(QStringLiteral("ValRef"))->isNull());
    EXPECT_TRUE(window->memAttr->fieldByName(QStringLiteral("Valeur"))->asString().isEmpty());
    // Leaving it untouched changes nothing.
    window->memAttr->fieldByName(QStringLiteral("ValRef"))->setValue(999);
    QCoreApplication::sendEvent(window->lkConseiller, &leave);
    EXPECT_EQ(window->memAttr->fieldByName(QStringLiteral("ValRef"))->asInteger(), 999);
}

TEST_F(FollowUpWindowTest, ThePageSettingsFollowTheRecordIntoEditStateAndTheBandIsACalculatedField)
{
    TFAM024F* window = open(3);
    ASSERT_NE(window, nullptr);
    if (window->QDetail->isEditing())
        window->QDetail->cancel();
    window->pgSuivi->setTabVisible(window->pgSuivi->indexOf(window->tsEch), false);
    window->QDetail->edit();
    EXPECT_TRUE(tabShown(window, window->tsEch));
    db::Field* band = window->QDetail->findField(QStringLiteral("calc_ID_Suivi"));
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(band->isCalculated());
    EXPECT_EQ(band->size(), 150);
    EXPECT_TRUE(band->asString().startsWith(QStringLiteral("Conseil en élevage: "))) << qPrintable(band->asString());
    EXPECT_EQ(window->DBText1->text(), band->asString());
}

} // namespace
