/*
 * Opens record windows through TFormFactory against a test database and checks both the state of
 * the window and the rows left behind in TEST_CONTACT and APP_VERROU. The window classes are
 * registered by name first, because the factory receives a class as a string. One database serves
 * the whole suite, while each test gets its own environment with a main window, captured messages
 * and service parameters. What a test commits therefore stays visible to the tests after it, so
 * locks and triggers are removed by the test that made them.
 */
#include "FormTestSupport.h"
#include "TestForms.h"

#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormFactory.h"

#include "platform/db/database_error.h"
#include "platform/ui/spell_highlighter.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QTextDocument>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class DetailFormTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        formtest::ensureApplication();
        database = new formtest::FormTestDatabase;
        // Rows 1 and 2 are the records the tests open by key. The last test renames row 2, so the
        // lock test, which expects "Durand", relies on gtest running tests in the order they are
        // declared.
        database->insertContact(1, QStringLiteral("Martin"), QStringLiteral("Lyon"));
        database->insertContact(2, QStringLiteral("Durand"), QStringLiteral("Paris"));
        // The trigger created by the refused-commit test names this exception, so it has to exist
        // beforehand.
        database->exec(QStringLiteral("create exception E_TEST_REFUS 'enregistrement refusé'"));
        TClassRegistry& registry = TClassRegistry::instance();
        registry.RegisterWidgetClass<TFTestList>(QStringLiteral("TFTestList"));
        registry.RegisterWidgetClass<TFTestDetail>(QStringLiteral("TFTestDetail"));
        registry.RegisterWidgetClass<TFTestHistory>(QStringLiteral("TFTestHistory"));
        registry.RegisterWidgetClass<TFTestWithFrame>(QStringLiteral("TFTestWithFrame"));
        registry.RegisterWidgetClass<TFTestRichText>(QStringLiteral("TFTestRichText"));
    }
    static void TearDownTestSuite()
    {
        // Each environment works on this database's connection and was reset in TearDown, so none
        // is left when the database goes.
        delete database;
        database = nullptr;
    }
    void SetUp() override
    {
        environment = std::make_unique<formtest::FormEnvironment>(database->connection.get());
        // The number 1 is the holder written to NUM_CONS_VER for locks taken by this main window;
        // the lock tests count on it.
        environment->main->setLockDatabase(database->connection.get(), 1);
    }
    void TearDown() override { environment.reset(); }

    // Opens a window through the factory and casts it, so the result is null when the class
    // registered under the name is not a Form. A number of -1 asks for a new record. A sequence
    // above 0 asks for a history copy. The window and its lock are named from the prefix and the
    // key, so record 1 gives AM009C1.
    template <class Form = TFTestDetail>
    Form* openRecord(const QString& className, int number, TFMainLstData* parent = nullptr, int sequence = 0,
                     const QString& sequenceField = QString())
    {
        return qobject_cast<Form*>(TFormFactory::instance().CreateDetData(
            className, number, QStringLiteral("NUM_CT"), parent, QStringLiteral("AM009C"),
            QStringLiteral("AM009-C:Contact"), 3, true, true, sequence, sequenceField));
    }

    static formtest::FormTestDatabase* database;
    std::unique_ptr<formtest::FormEnvironment> environment;
};

formtest::FormTestDatabase* DetailFormTest::database = nullptr;

} // namespace

TEST_F(DetailFormTest, NewRecordStartsWithCheckBoxesAtZero)
{
    auto* form = openRecord(QStringLiteral("TFTestDetail"), -1);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->FEditMode, ruAppend);
    EXPECT_EQ(form->QDetail->state(), db::DataSetState::Insert);
    EXPECT_EQ(form->QDetail->fieldByName(QStringLiteral("ACTIF_CT"))->value().toInt(), 0);
    // A null field would also read as 0 through toInt, so this check is what proves that a real
    // zero was stored.
    EXPECT_FALSE(form->QDetail->fieldByName(QStringLiteral("ACTIF_CT"))->isNull());
    EXPECT_FALSE(form->cbActif->isChecked());
    // The zero is given to the check box column; an ordinary text column of a new record stays
    // null.
    EXPECT_TRUE(form->QDetail->fieldByName(QStringLiteral("NOM_CT"))->isNull());
}

TEST_F(DetailFormTest, EnregistrerKeepsTheNewRecordOpenInEditModeWithItsGeneratedKey)
{
    auto* form = openRecord(QStringLiteral("TFTestDetail"), -1);
    form->edNom->setFocus();
    form->QDetail->fieldByName(QStringLiteral("NOM_CT"))->setValue(QStringLiteral("Nouveau"));
    // The box starts at 0, so one click makes it 1, the value the final query looks for.
    form->cbActif->click();
    form->btEnregDet->click();

    const int key = form->FKeyValue.toInt();
    // Generated keys are expected from 100 up, which keeps them apart from the fixed rows 1 and 2.
    EXPECT_GE(key, 100);
    // The window goes from append to edit without being reopened, and its key, the dataset's key
    // and the stored row must agree.
    EXPECT_EQ(form->FEditMode, ruEdit);
    EXPECT_EQ(form->QDetail->state(), db::DataSetState::Browse);
    EXPECT_EQ(form->QDetail->fieldByName(QStringLiteral("NUM_CT"))->asInteger(), key);
    EXPECT_TRUE(form->cbActif->isChecked());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(database->scalar(QStringLiteral("select count(*) from TEST_CONTACT where NOM_CT = 'Nouveau' and "
                                              "ACTIF_CT = 1 and NUM_CT = %1")
                                   .arg(key)),
              1);
}

TEST_F(DetailFormTest, RecordLockedByAnotherAttachmentOpensReadOnly)
{
    // A second attachment with its own main window plays another workstation. It has to take the
    // lock before the record is opened, under the exact name the window will use: AM009C followed
    // by 2.
    std::unique_ptr<db::Database> other = database->connect();
    TStandInMainWindow otherWorkstation;
    otherWorkstation.setLockDatabase(other.get(), 2);
    // Lock answers with an empty string when the lock was obtained.
    ASSERT_TRUE(otherWorkstation.Lock(QStringLiteral("AM009C2"), QString(), false).isEmpty());

    auto* form = openRecord(QStringLiteral("TFTestDetail"), 2);
    ASSERT_FALSE(environment->messages.shown.isEmpty());
    EXPECT_EQ(environment->messages.shown.first().text,
              QStringLiteral("Ce formulaire est en cours d'utilisation par Anne DUPONT\r\rvotre accès est uniquement "
                             "autorisé en lecture seule"));
    EXPECT_FALSE(form->btEnregDet->isEnabled());
    EXPECT_FALSE(form->btOk->isEnabled());
    // isVisibleTo asks whether the image would show if the form did, so the answer does not depend
    // on the form being on screen.
    EXPECT_TRUE(form->imgClos->isVisibleTo(form));
    // A picture of the theme, not a glyph the fonts may lack.
    EXPECT_FALSE(form->imgClos->pixmap().isNull());
    // Read-only mode takes the update object away from the dataset, yet the row stays loaded and
    // readable, as the next check shows.
    EXPECT_EQ(form->QDetail->updateObject(), nullptr);
    EXPECT_EQ(form->QDetail->fieldByName(QStringLiteral("NOM_CT"))->asString(), QStringLiteral("Durand"));

    form->closeWindow();
    // This window never obtained the lock, so closing it must leave the other holder's row in
    // place, still under number 2.
    EXPECT_EQ(database->scalar(QStringLiteral("select count(*) from APP_VERROU where ID_VER = 'AM009C2' and "
                                              "NUM_CONS_VER = 2")),
              1);
    // The database outlives this test; a lock left here would make record 2 open read-only in the
    // later test that edits it.
    otherWorkstation.UnLock(QStringLiteral("AM009C2"), QString());
}

TEST_F(DetailFormTest, OwnLockIsTakenUnderTheWindowNameAndReleasedOnClose)
{
    auto* form = openRecord(QStringLiteral("TFTestDetail"), 1);
    EXPECT_TRUE(environment->messages.shown.isEmpty());
    EXPECT_EQ(database->scalar(
                  QStringLiteral("select count(*) from APP_VERROU where ID_VER = 'AM009C1' and NUM_CONS_VER = 1")),
              1);
    // The change is left unsaved on purpose: closing must both drop it and delete the lock row.
    form->QDetail->edit();
    form->QDetail->fieldByName(QStringLiteral("NOM_CT"))->setValue(QStringLiteral("Jamais"));
    form->closeWindow(); // rolls back what was not saved
    EXPECT_EQ(database->scalar(QStringLiteral("select count(*) from APP_VERROU where ID_VER = 'AM009C1'")), 0);
    EXPECT_EQ(database->scalar(QStringLiteral("select count(*) from TEST_CONTACT where NOM_CT = 'Jamais'")), 0);
}

TEST_F(DetailFormTest, ClosingRefreshesTheParentListOnlyWithOui)
{
    // One value of the refresh option and the number of list refreshes that closing a record
    // should cause.
    struct Case {
        QString option;
        int refreshes;
    };
    // The null string covers an option without a value, which must behave like "NON".
    const Case cases[] = {{QStringLiteral("OUI"), 1}, {QStringLiteral("NON"), 0}, {QString(), 0}};
    auto* list = qobject_cast<TFTestList*>(TFormFactory::instance().CreateLstData(
        QStringLiteral("TFTestList"), QStringLiteral("FTEST"), QStringLiteral("AM:Liste"), 1, true, true, false));
    for (const Case& c : cases) {
        environment->services.params.insert(QStringLiteral("OPT_REFRESH_LISTE"), c.option);
        auto* form = openRecord(QStringLiteral("TFTestDetail"), 1, list);
        // Read after the record is opened, so that the difference counts nothing but the close.
        // The same list serves all three cases, which makes its running total useless by itself.
        const int before = list->refreshes;
        form->closeWindow();
        EXPECT_EQ(list->refreshes - before, c.refreshes) << c.option.toStdString();
    }
}

TEST_F(DetailFormTest, ClosingAfterTheConnectionIsLostStillClosesTheWindow)
{
    // The lost connection closes every window: the parent list's refresh
    // cannot run then, and must not keep the window open with an error.
    auto* list = qobject_cast<TFTestList*>(TFormFactory::instance().CreateLstData(
        QStringLiteral("TFTestList"), QStringLiteral("FTEST"), QStringLiteral("AM:Liste"), 1, true, true, false));
    environment->services.params.insert(QStringLiteral("OPT_REFRESH_LISTE"), QStringLiteral("OUI"));
    // QPointer becomes null when the window is destroyed, so it can be tested afterwards where a
    // plain pointer would dangle.
    QPointer<TFTestDetail> form = openRecord(QStringLiteral("TFTestDetail"), 1, list);
    ASSERT_TRUE(form);
    const int before = list->refreshes;
    // Only the service flag says that the connection is lost; the database itself still answers,
    // which lets the lock be checked below.
    environment->services.connectionLost = true;
    EXPECT_NO_THROW(form->closeWindow());
    environment->services.connectionLost = false;
    // The window is destroyed through a deferred delete, and no event loop runs here to carry it
    // out, so the event is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form);
    EXPECT_EQ(list->refreshes, before);
    EXPECT_EQ(database->scalar(QStringLiteral("select count(*) from APP_VERROU where ID_VER = 'AM009C1'")), 0);
}

TEST_F(DetailFormTest, HistoryCopyWarnsAndShowsItsDate)
{
    auto* copy = openRecord<TFTestHistory>(QStringLiteral("TFTestHistory"), 1, nullptr, 3, QStringLiteral("SEQ_INDIV"));
    // An assertion rather than an expectation, since first() below needs a message to exist.
    ASSERT_EQ(environment->messages.shown.size(), 1);
    EXPECT_EQ(environment->messages.shown.first().text,
              QStringLiteral("ATTENTION ! Il s'agit d'une fiche historique liée à un dossier.\r\n\r\nCelle ci ne "
                             "représente pas forcément l'état actuel des données"));
    EXPECT_TRUE(copy->imgAlert->isVisibleTo(copy));
    // The history image replaces the 3 that openRecord passes.
    EXPECT_EQ(TFormFactory::instance().TabImage(copy), 122);
    // The date between these two fixed parts is not compared, just the text around it.
    EXPECT_TRUE(copy->lbInfoPanBot->text().startsWith(QStringLiteral("  Fiche historique du ")));
    EXPECT_TRUE(copy->lbInfoPanBot->text().endsWith(QStringLiteral(" liée à un dossier ou un suivi !")));

    // Emptied so that the silence of the next window can be checked.
    environment->messages.shown.clear();
    // Sequence 0 means the current record, even though a sequence field is named: no warning and
    // no alert image.
    auto* current =
        openRecord<TFTestHistory>(QStringLiteral("TFTestHistory"), 1, nullptr, 0, QStringLiteral("SEQ_INDIV"));
    EXPECT_TRUE(environment->messages.shown.isEmpty());
    EXPECT_FALSE(current->imgAlert->isVisibleTo(current));
}

TEST_F(DetailFormTest, FramesArePostedAndTaggedDatasetsRefreshedAsMarked)
{
    auto* form = openRecord<TFTestWithFrame>(QStringLiteral("TFTestWithFrame"), 1);
    // The queries are marked differently and must end differently: QOnDemand stays closed,
    // QPartial is opened, and QWhole is opened and fetched to its last row. The frame's own query
    // is opened too.
    form->RefreshAllDataset();
    EXPECT_FALSE(form->QOnDemand->active());
    EXPECT_TRUE(form->QPartial->active());
    EXPECT_TRUE(form->QWhole->active());
    EXPECT_TRUE(form->QWhole->allRowsFetched());
    EXPECT_TRUE(form->frame->QNotes->active());

    // A frame's query being edited is posted by "Enregistrer"; its transaction is its own.
    form->frame->QNotes->edit();
    form->frame->QNotes->fieldByName(QStringLiteral("VILLE_CT"))->setValue(QStringLiteral("Dijon"));
    form->btEnregDet->click();
    EXPECT_EQ(form->frame->QNotes->state(), db::DataSetState::Browse);
    // Saving the form posts the frame's row but does not commit this transaction, so the test does
    // it before counting.
    form->frame->trNotes->commit();
    EXPECT_EQ(
        database->scalar(QStringLiteral("select count(*) from TEST_CONTACT where NUM_CT = 1 and VILLE_CT = 'Dijon'")),
        1);

    // Read-only leaves the frames alone.
    form->LockData(true);
    // LockData(true) removes the update object of the form's dataset, while the frame's query
    // keeps its own and can still be written.
    EXPECT_EQ(form->QDetail->updateObject(), nullptr);
    EXPECT_NE(form->frame->QNotes->updateObject(), nullptr);
    EXPECT_EQ(form->lbInfoPanBot->text(),
              QStringLiteral(" Vous n'avez pas les droits nécessaires pour modifier ces informations !"));
}

TEST_F(DetailFormTest, RichTextEditorsOfFramesGetTheSpellCheckingWhenShown)
{
    auto* form = openRecord<TFTestRichText>(QStringLiteral("TFTestRichText"), 1);
    // A syntax highlighter is a child of the document it works on, so it is looked for there
    // rather than under the editor.
    EXPECT_NE(form->edObs->document()->findChild<ui::SpellHighlighter*>(), nullptr);
    form->AssocSpell(form->components()); // a second pass adds nothing
    EXPECT_EQ(form->edObs->document()->findChildren<ui::SpellHighlighter*>().size(), 1);
}

TEST_F(DetailFormTest, ASaveWhoseCommitIsRefusedKeepsTheWindowWithItsValuesUntilCorrected)
{
    // A Firebird trigger on transaction commit lets the update itself through and fails at the
    // commit, which is the moment this test needs. It fires for commits in the whole database but
    // raises the exception only while a row named "Refusé" exists.
    database->exec(QStringLiteral("create or alter trigger TEST_REFUSE_COMMIT on transaction commit as begin if "
                                  "(exists(select 1 from TEST_CONTACT where NOM_CT = 'Refusé')) then exception "
                                  "E_TEST_REFUS; end"));
    auto* form = openRecord(QStringLiteral("TFTestDetail"), 2);
    form->QDetail->edit();
    form->QDetail->fieldByName(QStringLiteral("NOM_CT"))->setValue(QStringLiteral("Refusé"));
    EXPECT_THROW(form->SaveData(false), db::DatabaseError);
    EXPECT_TRUE(form->isVisible());
    // After the refusal the transaction must still be open and the row still loaded, with the
    // edited name as well as the untouched city, so that the user can correct it in place.
    EXPECT_TRUE(form->trDetail->active());
    ASSERT_TRUE(form->QDetail->active());
    EXPECT_EQ(form->QDetail->fieldByName(QStringLiteral("NOM_CT"))->asString(), "Refusé");
    EXPECT_EQ(form->QDetail->fieldByName(QStringLiteral("VILLE_CT"))->asString(), "Paris");

    // The dataset is put back into edit mode before the correction; the second save then commits
    // because no row is named "Refusé" any more.
    form->QDetail->edit();
    form->QDetail->fieldByName(QStringLiteral("NOM_CT"))->setValue(QStringLiteral("Durand-Corrigé"));
    form->SaveData(true);
    EXPECT_FALSE(form->trDetail->active() && form->QDetail->updatesPending());
    EXPECT_EQ(database->scalar(QStringLiteral("select count(*) from TEST_CONTACT where NUM_CT = 2 and NOM_CT = "
                                              "'Durand-Corrigé'")),
              1);
    // The trigger belongs to the shared database and would otherwise go on checking each later
    // commit.
    database->exec(QStringLiteral("drop trigger TEST_REFUSE_COMMIT"));
}
