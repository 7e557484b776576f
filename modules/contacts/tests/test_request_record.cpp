// The contact request record on a real database: a new request saved and
// locked when the first page is left, the closing fields of the closing
// step, the assignee's alert, the contact's follow-ups, the comments of
// "Traitement" (own ones only changed, the save a second after a deletion,
// cancelled by closing), the lengths its texts may take, the rights, the
// questions and the documents page.

#include "modules/contacts/UAM016B.h"
#include "modules/contacts/UPersonDrag.h"
#include "modules/contacts/UfrmFiles.h"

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
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/db_lookup_combo_box.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

// Needed outside the anonymous namespace for GoogleTest to find it, and inline so that another
// source file of the same program may define it as well.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

// Fixture with two connections to one database file: the one the environment and the test's own
// statements use, and the one inside the global functions object. Requests and comments are added
// by each test before it opens the record, which reads them on opening.
class RequestRecordTest : public ::testing::Test {
public:
    // The order counts: the global functions object is connected and published through
    // GlobalFunction, and the session's user and folder are set, before any record window can be
    // opened.
    RequestRecordTest()
    {
        TClassRegistry::instance().RegisterWidgetClass<TFAM016B>(QStringLiteral("TFAM016B"));
        Session::current().installation.passwordPassPhrase = QStringLiteral("test");
        functions = std::make_unique<TGlobalFunction>();
        functions->DBBrelac->setDatabaseName(database.path);
        functions->ConnectDataBase(QStringLiteral("SYSDBA"), QString());
        GlobalFunction = functions.get();
        environment.services.allowAll = true;
        environment.main->setLockDatabase(database.connection.get(), 1);
        Session::current().userNumber = 1;
        // The closing slash is part of the value, as the documents page's folder is expected to be
        // this text followed by "Files/TEL/".
        Session::current().resourcesFolder = resources.path() + u'/';
        // Reference entries for the request's choices, all visible. The labels pass through
        // fromUtf8 because they hold accented letters. 953003 is the closing step the tests rely
        // on.
        for (const auto& [number, category, label] : {std::tuple{950001, 950, "L'adhérent"},
                                                      {951001, 951, "Téléphone"},
                                                      {952001, 952, "Réponse apportée"},
                                                      {953001, 953, "A traiter"},
                                                      {953002, 953, "En cours"},
                                                      {953003, 953, "Clôturé"}})
            exec(QStringLiteral("update or insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP, "
                                "ORDER_REF_SP, VUE_REF_SP) values (?, ?, ?, 1, 1) matching (NUM_REF_SP)"),
                 {number, category, QString::fromUtf8(label)});
        exec(QStringLiteral("insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS) values (3, 'LEROY', 'Marc')"));
        // The window's connection is user 1's server account: the database names him as a comment's author.
        exec(QStringLiteral("update GEN_CONSEILLER set NICKNAME_CONS = 'SYSDBA' where NUM_CONS = 1"));
        // Two contacts, so that a request can be moved from one to the other.
        for (const auto& [number, name] : {std::pair{10, "MARTIN"}, {11, "DURAND"}})
            exec(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV, "
                                "ARCHIVE_INDIV, A_VALID_INDIV) values (?, 0, 'A029', 0, ?, 0, 0)"),
                 {number, QString::fromLatin1(name)});
    }
    // Windows are destroyed before GlobalFunction is set to null and before the members go,
    // because they may still use both while closing. The session values are put back as they
    // outlive the fixture.
    ~RequestRecordTest() override
    {
        TFormFactory::instance().CloseAllMDIForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Session::current().userNumber = 0;
        Session::current().resourcesFolder.clear();
        GlobalFunction = nullptr;
    }

    void exec(const QString& sql, const QVariantList& params = {})
    {
        testdb::execute(*database.connection, sql, params);
    }
    QVariant value(const QString& sql, const QVariantList& params = {})
    {
        return testdb::firstValue(*database.connection, sql, params);
    }
    // A request of contact 10, assigned to the given user, at the given step.
    void addRequest(int number, int assignee = 1, int step = 953001)
    {
        // The closing reason and its text are filled whatever the step, so a test can see that
        // hiding those fields does not empty them.
        exec(QStringLiteral("insert into GEN_APPEL_TEL (NUM_APPEL_TEL, MOTIF_TEL, NUM_INDIV_TEL, NUM_CONS_TEL, "
                            "NUM_ETAPE_TEL, NUM_MOTIF_CLOS_TEL, LIB_MOTIF_SUP_CLOS_TEL, DATE_DEB_TEL) "
                            "values (?, 'Question', 10, ?, ?, 952001, 'Réglé', '2026-11-02 09:10')"),
             {number, assignee, step});
    }
    // ALLOW_MODIF_AVC = 1 marks a typed comment. The tests count on this column to separate
    // comments from the rows the database writes by itself.
    void addComment(int request, int author, const QString& text, const QString& when)
    {
        exec(QStringLiteral("insert into GEN_APPEL_TEL_AVANCEMENT (NUM_TEL_AVC, DATE_AVC, OBS_AVC, NUM_CONS_AVC, "
                            "ALLOW_MODIF_AVC) values (?, ?, ?, ?, 1)"),
             {request, when, text, author});
    }
    // A negative number opens a new request, any other an existing one; the caption follows the
    // same rule. The result is null if the factory gave no window of this class.
    TFAM016B* open(int number)
    {
        auto* request = qobject_cast<TFAM016B*>(TFormFactory::instance().CreateDetData(
            QStringLiteral("TFAM016B"), TRecordKey(QStringLiteral("NUM_APPEL_TEL"), number), nullptr,
            QStringLiteral("AM016B"),
            number < 0 ? QStringLiteral("Nouveau contact") : QStringLiteral("Contact N°%1").arg(number), 95));
        QCoreApplication::processEvents();
        return request;
    }
    // Looks the field up in the window's detail data set at each call, so it follows the record
    // that window holds at the time.
    db::Field* field(TFAM016B* request, const char* name) { return request->QDetail->fieldByName(QLatin1String(name)); }
    // Counts messages with exactly this text, so other messages shown meanwhile do not disturb the
    // result.
    int shownCount(const QString& text) const
    {
        int count = 0;
        for (const auto& shown : environment.messages.shown)
            count += shown.text == text ? 1 : 0;
        return count;
    }

    // A temporary folder standing for the resources folder, removed with its content when the
    // fixture ends. Being declared first, it is destroyed after the other members.
    QTemporaryDir resources;
    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
    // Declared last, hence destroyed first; by then the destructor has already set GlobalFunction
    // to null.
    std::unique_ptr<TGlobalFunction> functions;
};

// Follows one request from creation to a second user's lock. The lock matters from the moment the
// record gets its number, not only when an existing one is opened.
TEST_F(RequestRecordTest, ANewRequestIsSavedWithItsAuthorWhenTheFirstPageIsLeftAndTakesItsLock)
{
    TFAM016B* request = open(-1);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->numAppel(), -1);
    field(request, "MOTIF_TEL")->setValue(QStringLiteral("Demande d'aide"));
    field(request, "NUM_ETAPE_TEL")->setValue(953001);
    // Leaving the first page is what triggers the save here; no save button is pressed.
    request->pcAppel->setCurrentWidget(request->tsDetail);
    // A failed save could keep the user on the first page, so the page is checked before the
    // number is read.
    ASSERT_EQ(request->pcAppel->currentWidget(), request->tsDetail);
    const int number = request->numAppel();
    ASSERT_GT(number, 0);
    // In SQL, joining with || gives null as soon as one part is null, so this one comparison also
    // proves that the four columns are filled. In order: the object, user 1 as last author, no
    // alert, and contact sequence 0, the last three not set by the test.
    EXPECT_EQ(value(QStringLiteral("select MOTIF_TEL || '|' || NUM_CONS_MODIF_TEL || '|' || ALERTE_CONS_TEL || '|' || "
                                   "SEQ_INDIV_TEL from GEN_APPEL_TEL where NUM_APPEL_TEL = ?"),
                    {number})
                  .toString(),
              QStringLiteral("Demande d'aide|1|0|0"));

    // Another workstation now finds the request held.
    std::unique_ptr<db::Database> other = database.connect();
    // Plays the second workstation: its own connection and user 2, going through the same locking
    // code.
    TStandInMainWindow otherWorkstation;
    otherWorkstation.setLockDatabase(other.get(), 2);
    // The key is the form's code followed by the record number. It must be written exactly as the
    // window writes it, or the two would lock different things.
    const QString lock = QStringLiteral("AM016B") + QString::number(number);
    // Lock() returns a text when the key is held by someone else and an empty one when it was
    // obtained.
    EXPECT_FALSE(otherWorkstation.Lock(lock, QString(), false).isEmpty());
    request->closeWindow();
    QCoreApplication::processEvents();
    // Closing the window released the lock, and this call takes it for user 2. The rest of the
    // test depends on that.
    EXPECT_TRUE(otherWorkstation.Lock(lock, QString(), false).isEmpty());

    // Held by the other user: this one opens it read-only, told who holds it.
    environment.messages.shown.clear();
    TFAM016B* held = open(number);
    ASSERT_NE(held, nullptr);
    ASSERT_FALSE(environment.messages.shown.isEmpty());
    // User 2's name, found from the number stored with the lock.
    EXPECT_TRUE(environment.messages.shown.first().text.contains(QStringLiteral("Anne DUPONT")));
    EXPECT_TRUE(held->readOnly());
    EXPECT_FALSE(held->btEnregDet->isEnabled());
    EXPECT_FALSE(held->btAddAvc->isEnabled());
    // Read-only must reach the embedded documents page too, which has buttons of its own.
    EXPECT_FALSE(held->frmFiles->btAddDoc->isEnabled());
    otherWorkstation.UnLock(lock, QString());
}

TEST_F(RequestRecordTest, TheClosingStepShowsTheClosingFieldsAndAnotherHidesThemKeepingTheirValues)
{
    addRequest(20, 1, 953003);
    TFAM016B* request = open(20);
    ASSERT_NE(request, nullptr);
    EXPECT_TRUE(request->closingFieldsShown());
    // The data set must be in edit mode before a value is set; the closing fields then follow the
    // step at once, without a save.
    request->QDetail->edit();
    field(request, "NUM_ETAPE_TEL")->setValue(953002);
    EXPECT_FALSE(request->closingFieldsShown());
    // Hidden fields keep their content, so choosing the closing step again brings back reason and
    // text as they were.
    EXPECT_EQ(field(request, "NUM_MOTIF_CLOS_TEL")->asInteger(), 952001);
    EXPECT_EQ(field(request, "LIB_MOTIF_SUP_CLOS_TEL")->asString(), QStringLiteral("Réglé"));
    field(request, "NUM_ETAPE_TEL")->setValue(953003);
    EXPECT_TRUE(request->closingFieldsShown());

    // The opposite start: a request opened at another step must have the fields hidden from the
    // beginning.
    addRequest(21, 1, 953001);
    TFAM016B* open21 = open(21);
    EXPECT_FALSE(open21->closingFieldsShown());
}

// The user number is changed between opening and saving, which shows that the author is taken at
// the time of the save.
TEST_F(RequestRecordTest, AnotherAssigneeTicksTheAlertAndTheSaveStampsTheAuthor)
{
    addRequest(20, 1);
    // Columns without a control in the form, each with a different value, so that a lost or
    // swapped one is noticed after the save.
    exec(QStringLiteral("update GEN_APPEL_TEL set NUM_SUIV_TEL = 5, NUM_ACTION_TPS_TEL = 6, NUM_ACTION_PRG_TEL = 7, "
                        "LIB_REPONSE_TEL = 'Vu' where NUM_APPEL_TEL = 20"));
    TFAM016B* request = open(20);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(field(request, "ALERTE_CONS_TEL")->asInteger(), 0);
    request->QDetail->edit();
    field(request, "NUM_CONS_TEL")->setValue(2);
    // Already set in the record before the save, as a reaction to the assignee field changing from
    // 1 to 2.
    EXPECT_EQ(field(request, "ALERTE_CONS_TEL")->asInteger(), 1);
    environment.services.allowAll = true;
    Session::current().userNumber = 2;
    request->btEnregDet->click();
    // In order: the new assignee, the alert, and the user who saved. The last would read 1 if it
    // had been noted when the window was opened.
    EXPECT_EQ(value(QStringLiteral("select NUM_CONS_TEL || '|' || ALERTE_CONS_TEL || '|' || NUM_CONS_MODIF_TEL "
                                   "from GEN_APPEL_TEL where NUM_APPEL_TEL = 20"))
                  .toString(),
              QStringLiteral("2|1|2"));
    // What the form does not show is written back unchanged, the follow-up kept with its contact.
    EXPECT_EQ(value(QStringLiteral("select NUM_SUIV_TEL || '|' || NUM_ACTION_TPS_TEL || '|' || NUM_ACTION_PRG_TEL "
                                   "|| '|' || LIB_REPONSE_TEL from GEN_APPEL_TEL where NUM_APPEL_TEL = 20"))
                  .toString(),
              QStringLiteral("5|6|7|Vu"));
    // The database wrote the assignee change into the history.
    EXPECT_EQ(value(QStringLiteral("select count(*) from GEN_APPEL_TEL_AVANCEMENT where NUM_TEL_AVC = 20 "
                                   "and NUM_NEW_CONS_DEST_AVC = 2"))
                  .toInt(),
              1);
}

// One follow-up for each contact. The request starts on contact 10 with follow-up 1, which would
// be wrong for contact 11.
TEST_F(RequestRecordTest, ChangingTheContactEmptiesTheFollowUpAndListsTheNewContactsOnes)
{
    exec(QStringLiteral("insert into GEN_SUIVI_INDIV (NUM_SUIV, DATE_DEB_SUIV, NUM_CONS_SUIV, NUM_ACT_SUIV, "
                        "NUM_INDIV_SUIV, SEQ_INDIV_SUIV, NUM_ADM_SUIV) values (1, '2025-01-01', 1, 900001, 10, 0, "
                        "'A-1')"));
    exec(QStringLiteral("insert into GEN_SUIVI_INDIV (NUM_SUIV, DATE_DEB_SUIV, NUM_CONS_SUIV, NUM_ACT_SUIV, "
                        "NUM_INDIV_SUIV, SEQ_INDIV_SUIV, NUM_ADM_SUIV) values (2, '2025-02-01', 1, 900001, 11, 0, "
                        "'B-2')"));
    addRequest(20);
    exec(QStringLiteral("update GEN_APPEL_TEL set NUM_SUIV_TEL = 1 where NUM_APPEL_TEL = 20"));
    TFAM016B* request = open(20);
    ASSERT_NE(request, nullptr);
    ASSERT_TRUE(request->QRefSuiv->active());
    EXPECT_TRUE(request->QRefSuiv->locate(QStringLiteral("NUM_SUIV"), 1));
    // The label shown ends with the follow-up's administrative number, here A-1 for contact 10.
    EXPECT_TRUE(request->QRefSuiv->fieldByName(QStringLiteral("LIB_SUIV"))->asString().endsWith(u": A-1"));

    // A person dropped from the side panel is a contact change.
    TDraggedPerson person;
    person.NUM_ADR = 11;
    // Only the person's number is given; the window has to fill the contact's sequence as well,
    // here 0.
    request->dropContact(person);
    EXPECT_EQ(field(request, "NUM_INDIV_TEL")->asInteger(), 11);
    EXPECT_EQ(field(request, "SEQ_INDIV_TEL")->asInteger(), 0);
    // The old follow-up belongs to the former contact, so it must become null rather than stay
    // behind in the record.
    EXPECT_TRUE(field(request, "NUM_SUIV_TEL")->isNull());
    // The list to choose from changes with the contact: follow-up 1 is gone and 2 has taken its
    // place.
    EXPECT_FALSE(request->QRefSuiv->locate(QStringLiteral("NUM_SUIV"), 1));
    EXPECT_TRUE(request->QRefSuiv->locate(QStringLiteral("NUM_SUIV"), 2));
}

// Two comments by the user with another adviser's between them, so both the order and the
// ownership rule can be seen in one drawing.
TEST_F(RequestRecordTest, TheHistoryIsDrawnNewestFirstWithButtonsBesideTheUsersOwnCommentsOnly)
{
    addRequest(20);
    addComment(20, 1, QStringLiteral("Premier"), QStringLiteral("2026-11-03 10:00"));
    addComment(20, 2, QStringLiteral("D'un autre"), QStringLiteral("2026-11-04 10:00"));
    addComment(20, 1, QStringLiteral("Dernier"), QStringLiteral("2026-11-05 10:00"));
    TFAM016B* request = open(20);
    ASSERT_NE(request, nullptr);
    const QStringList headings = request->drawnHeadings();
    // Three comments and the row of the request's creation.
    ASSERT_EQ(headings.size(), 4);
    // The creation's row is today's.
    EXPECT_TRUE(headings[0].startsWith(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))))
        << headings[0].toStdString();
    EXPECT_TRUE(headings[1].startsWith(QStringLiteral("05/11/2026 10:00"))) << headings[1].toStdString();
    EXPECT_TRUE(headings[2].contains(QStringLiteral("DUPONT"))) << headings[2].toStdString();
    EXPECT_TRUE(headings[3].startsWith(QStringLiteral("03/11/2026 10:00"))) << headings[3].toStdString();
    // Two out of four rows: the creation row and adviser 2's comment have no buttons.
    const QList<int> editable = request->editableComments();
    ASSERT_EQ(editable.size(), 2);
    // The query sorts by date itself, so this checks which comments may be changed and not the
    // order of the returned list.
    EXPECT_EQ(value(QStringLiteral("select list(OBS_AVC, '|') from (select OBS_AVC from GEN_APPEL_TEL_AVANCEMENT "
                                   "where NUM_AVC in (?, ?) order by DATE_AVC desc)"),
                    {editable[0], editable[1]})
                  .toString(),
              QStringLiteral("Dernier|Premier"));
    // The buttons are found by object name, which ends with the comment's number; renaming them
    // would break this lookup.
    auto* modify = request->panAvc->findChild<QPushButton*>(QStringLiteral("btModifAvc%1").arg(editable[0]));
    ASSERT_NE(modify, nullptr);
    EXPECT_EQ(modify->width(), 70);
}

// Walks the comment box through its two states. When adding, the add button works and save is off;
// when changing a comment, it is the reverse, and cancel is available.
TEST_F(RequestRecordTest, CommentsAreAddedChangedAndCancelledFromTheCommentBox)
{
    addRequest(20);
    TFAM016B* request = open(20);
    ASSERT_NE(request, nullptr);
    request->pcAppel->setCurrentWidget(request->tsTraitement);
    request->memAVC->setPlainText(QStringLiteral("Rappelé ce matin"));
    request->btAddAvcClick();
    // The filter on ALLOW_MODIF_AVC leaves out the row the database wrote when the request was
    // created.
    EXPECT_EQ(value(QStringLiteral("select OBS_AVC || '|' || ALLOW_MODIF_AVC || '|' || NUM_CONS_AVC from "
                                   "GEN_APPEL_TEL_AVANCEMENT where NUM_TEL_AVC = 20 and ALLOW_MODIF_AVC = 1"))
                  .toString(),
              QStringLiteral("Rappelé ce matin|1|1"));
    // Committed: another connection reads it.
    std::unique_ptr<db::Database> other = database.connect();
    EXPECT_EQ(testdb::firstValue(*other,
                                 QStringLiteral("select count(*) from GEN_APPEL_TEL_AVANCEMENT "
                                                "where NUM_TEL_AVC = 20 and ALLOW_MODIF_AVC = 1"))
                  .toInt(),
              1);
    // An emptied box is the sign that the comment was taken; the history is redrawn as well, since
    // the new comment can be edited at once.
    EXPECT_TRUE(request->memAVC->toPlainText().isEmpty());
    ASSERT_EQ(request->editableComments().size(), 1);
    const int comment = request->editableComments().first();

    // Loads the comment into the box and switches the buttons, so that the next save changes this
    // row instead of adding another.
    request->btModifAvcClick(comment);
    EXPECT_EQ(request->memAVC->toPlainText(), QStringLiteral("Rappelé ce matin"));
    EXPECT_FALSE(request->btAddAvc->isEnabled());
    EXPECT_TRUE(request->btSaveAvc->isEnabled());
    EXPECT_TRUE(request->btCancelAvc->isEnabled());
    // Cancelling empties the box and returns to adding, without touching the stored text.
    request->btCancelAvc->click();
    EXPECT_TRUE(request->memAVC->toPlainText().isEmpty());
    EXPECT_TRUE(request->btAddAvc->isEnabled());
    EXPECT_FALSE(request->btSaveAvc->isEnabled());

    request->btModifAvcClick(comment);
    request->memAVC->setPlainText(QStringLiteral("Rappelé ce matin, rendez-vous pris"));
    request->btSaveAvc->click();
    // Read by the same comment number, so the change must have been made in place.
    EXPECT_EQ(
        value(QStringLiteral("select OBS_AVC from GEN_APPEL_TEL_AVANCEMENT where NUM_AVC = ?"), {comment}).toString(),
        QStringLiteral("Rappelé ce matin, rendez-vous pris"));
    EXPECT_TRUE(request->btAddAvc->isEnabled());

    // Another user's comment cannot be taken into the box.
    addComment(20, 2, QStringLiteral("D'un autre"), QStringLiteral("2026-11-04 10:00"));
    // The row was inserted behind the window's back; saving makes the window read and draw the
    // history again before the editable comments are checked.
    request->btEnregDet->click();
    const int others =
        value(QStringLiteral("select NUM_AVC from GEN_APPEL_TEL_AVANCEMENT where NUM_CONS_AVC = 2")).toInt();
    EXPECT_FALSE(request->editableComments().contains(others));
}

// Covers the three ways a deletion can go: refused, accepted with its save a second later, and
// accepted but abandoned by closing the window within that second.
TEST_F(RequestRecordTest, DeletingOwnCommentRedrawsTheHistoryASecondLaterAndClosingCancelsTheSave)
{
    addRequest(20);
    addComment(20, 1, QStringLiteral("A supprimer"), QStringLiteral("2026-11-03 10:00"));
    TFAM016B* request = open(20);
    ASSERT_NE(request, nullptr);
    ASSERT_EQ(request->editableComments().size(), 1);
    const int comment = request->editableComments().first();
    // After a refusal nothing may be waiting, or a later save would happen for no reason.
    environment.messages.answers = {ui::MessageAnswer::No};
    request->btDelAvcClick(comment);
    EXPECT_EQ(shownCount(TFAM016B::DeleteCommentQuestion), 1);
    EXPECT_FALSE(request->saveAfterDeletePending());
    EXPECT_EQ(request->editableComments().size(), 1);

    environment.messages.answers = {ui::MessageAnswer::Yes};
    request->btDelAvcClick(comment);
    EXPECT_TRUE(request->saveAfterDeletePending());
    // Still drawn until the save.
    EXPECT_EQ(request->editableComments().size(), 1);
    QElapsedTimer waited;
    waited.start();
    // The delayed save runs from the event loop, so events are processed until it is done. The
    // limit of 5000 ms keeps a save that does not come from blocking the run.
    while (request->saveAfterDeletePending() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // 900 and not 1000 leaves room for a timer that fires slightly early.
    EXPECT_GE(waited.elapsed(), 900);
    EXPECT_TRUE(request->editableComments().isEmpty());
    // Read from a separate connection, which sees the row gone only if the deletion was committed.
    std::unique_ptr<db::Database> other = database.connect();
    EXPECT_EQ(testdb::firstValue(
                  *other, QStringLiteral("select count(*) from GEN_APPEL_TEL_AVANCEMENT where NUM_AVC = ?"), {comment})
                  .toInt(),
              0);

    // Closed within the second: the save does not run on a closed window.
    addComment(20, 1, QStringLiteral("Encore"), QStringLiteral("2026-11-06 10:00"));
    // Makes the window read the newly inserted comment, so that it can be deleted through its
    // number.
    request->btEnregDet->click();
    ASSERT_EQ(request->editableComments().size(), 1);
    environment.messages.answers = {ui::MessageAnswer::Yes};
    request->btDelAvcClick(request->editableComments().first());
    ASSERT_TRUE(request->saveAfterDeletePending());
    // Closing may delete the window, and this pointer then becomes null by itself. Both outcomes
    // are accepted below, provided that no save is still waiting.
    QPointer<TFAM016B> closing = request;
    request->closeWindow();
    QCoreApplication::processEvents();
    EXPECT_TRUE(closing.isNull() || !closing->saveAfterDeletePending());
    // Longer than the delay of one second, so a timer left running would be due when the events
    // are processed next.
    QThread::msleep(1100);
    QCoreApplication::processEvents();
    // Rolled back with the window.
    EXPECT_EQ(value(QStringLiteral("select count(*) from GEN_APPEL_TEL_AVANCEMENT where OBS_AVC = 'Encore'")).toInt(),
              1);
}

// Checks the object and a comment in turn. Each must be refused before it is written, with a
// message giving the label, the length typed and the limit.
TEST_F(RequestRecordTest, TextsLongerThanTheirColumnAreRefusedInFrenchAndKept)
{
    addRequest(20);
    TFAM016B* request = open(20);
    ASSERT_NE(request, nullptr);
    const QString object(300, u'x');
    request->QDetail->edit();
    field(request, "MOTIF_TEL")->setValue(object);
    // FAIL() records the failure and leaves the test at once, so a save that goes through is
    // reported rather than ignored.
    try {
        request->SaveData(true);
        FAIL() << "saved";
    } catch (const std::exception& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("Objet : 300 caractères saisis, 255 au plus"));
    }
    // All 300 characters are still there: the text is neither cut nor emptied, so the user can
    // shorten it.
    EXPECT_EQ(field(request, "MOTIF_TEL")->asString(), object);
    // Drops the overlong object so that it plays no part in the comment's check that follows.
    request->QDetail->cancel();

    // One character over the limit of 4096, the smallest length that must be refused.
    const QString comment(4097, u'y');
    request->memAVC->setPlainText(comment);
    try {
        request->btAddAvcClick();
        FAIL() << "added";
    } catch (const std::exception& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()),
                  QStringLiteral("Observation : 4097 caractères saisis, 4096 au plus"));
    }
    EXPECT_EQ(request->memAVC->toPlainText(), comment);
    // No typed comment was stored, not even a shortened one; the creation row is left out by the
    // filter.
    EXPECT_EQ(value(QStringLiteral("select count(*) from GEN_APPEL_TEL_AVANCEMENT where ALLOW_MODIF_AVC = 1")).toInt(),
              0);
}

// Compares the first right alone, which shows the request without letting it be changed, with no
// right at all, which hides it.
TEST_F(RequestRecordTest, TheRightsMakeTheRequestReadOnlyOrHideIt)
{
    addRequest(20);
    // The fixture allows everything by default; this must be switched off or the list of rights
    // would have no effect.
    environment.services.allowAll = false;
    environment.services.rights = {QStringLiteral("FIC_APPEL/1")};
    TFAM016B* reader = open(20);
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(reader->readOnly());
    EXPECT_FALSE(reader->dataHidden());
    EXPECT_FALSE(reader->btEnregDet->isEnabled());
    EXPECT_FALSE(reader->btNowDeb->isEnabled());
    // The first window is closed before the same request is opened with other rights, so that the
    // second starts from nothing.
    reader->closeWindow();
    QCoreApplication::processEvents();

    environment.services.rights.clear();
    TFAM016B* blind = open(20);
    ASSERT_NE(blind, nullptr);
    EXPECT_TRUE(blind->dataHidden());
    // Hidden means that the record is not loaded at all, not just covered on the screen.
    EXPECT_FALSE(blind->QDetail->active());
    EXPECT_EQ(shownCount(QStringLiteral("Vous n'avez pas les droits nécessaire pour visualiser ces informations.")), 1);
}

// Two windows are needed: the first has to lose the focus to the second before coming back to it
// means anything.
TEST_F(RequestRecordTest, TheRightsAreReadAgainWhenTheUserComesBackToTheWindow)
{
    addRequest(20);
    addRequest(21);
    TFAM016B* first = open(20);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->subWindow(), nullptr);
    EXPECT_FALSE(first->readOnly());
    TFAM016B* second = open(21);
    ASSERT_NE(second, nullptr);
    // The right to change requests was taken away meanwhile.
    environment.services.allowAll = false;
    environment.services.rights = {QStringLiteral("FIC_APPEL/1")};
    // Activates the window through its MDI area, as a click on it would. The change of rights
    // above does not by itself reach a window already open.
    first->subWindow()->mdiArea()->setActiveSubWindow(first->subWindow());
    QCoreApplication::processEvents();
    EXPECT_TRUE(first->readOnly());
    EXPECT_FALSE(first->btEnregDet->isEnabled());
}

// Documents 1 and 2 belong to request 512 and 3 to request 513, so a list without its filter would
// show a third name.
TEST_F(RequestRecordTest, TheDocumentsPageListsTheRequestsDocumentsOfItsFolder)
{
    addRequest(512);
    addRequest(513);
    exec(QStringLiteral("insert into GEN_SUIVI_DOC (NUM_DOC, NUM_APPEL_DOC, LIBELLE_DOC, EXT_DOC) values "
                        "(1, 512, 'devis.pdf', '.pdf')"));
    exec(QStringLiteral("insert into GEN_SUIVI_DOC (NUM_DOC, NUM_APPEL_DOC, LIBELLE_DOC, EXT_DOC) values "
                        "(2, 512, 'plan.png', '.png')"));
    exec(QStringLiteral("insert into GEN_SUIVI_DOC (NUM_DOC, NUM_APPEL_DOC, LIBELLE_DOC, EXT_DOC) values "
                        "(3, 513, 'autre.txt', '.txt')"));
    TFAM016B* request = open(512);
    ASSERT_NE(request, nullptr);
    request->pcAppel->setCurrentWidget(request->tsDocuments);
    ASSERT_TRUE(request->frmFiles->QDoc->active());
    QStringList names;
    for (request->frmFiles->QDoc->first(); !request->frmFiles->QDoc->eof(); request->frmFiles->QDoc->next())
        names << request->frmFiles->QDoc->fieldByName(QStringLiteral("LIBELLE_DOC"))->asString();
    // Sorted here because the order of the documents is not what is being checked.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("devis.pdf"), QStringLiteral("plan.png")}));
    EXPECT_EQ(request->frmFiles->mFilePath, resources.path() + QStringLiteral("/Files/TEL/"));
    EXPECT_EQ(request->frmFiles->mFieldName, QStringLiteral("NUM_APPEL_DOC"));
    // The frame is told its column and value as text, which is how the list is limited to this
    // request.
    EXPECT_EQ(request->frmFiles->mFieldValue, QStringLiteral("512"));
}

// A link between request and question needs two numbers. The user supplies the question's, and the
// window must supply the request's.
TEST_F(RequestRecordTest, AQuestionTypedInTheGridBelongsToTheRequestAndIsWrittenWithTheSave)
{
    addRequest(20);
    exec(QStringLiteral("insert into BCN_GEN (NUM_BCN, QUESTION_BCN) values (7, 'Quand semer ?')"));
    TFAM016B* request = open(20);
    ASSERT_NE(request, nullptr);
    request->pcAppel->setCurrentWidget(request->tsBase);
    ASSERT_TRUE(request->QLia->active());
    // Only the question's number is set between append and post; the check after the post shows
    // that the request's number was added on the way.
    request->QLia->append();
    request->QLia->fieldByName(QStringLiteral("NUM_BCN_LIA"))->setValue(7);
    request->QLia->post();
    EXPECT_EQ(request->QLia->fieldByName(QStringLiteral("NUM_APPEL_LIA"))->asInteger(), 20);
    request->btEnregDet->click();
    std::unique_ptr<db::Database> other = database.connect();
    // Read from another connection after the save. list() joins the rows with commas, so a
    // duplicate link would show up as a longer text.
    EXPECT_EQ(testdb::firstValue(*other,
                                 QStringLiteral("select list(NUM_APPEL_LIA || '/' || NUM_BCN_LIA) from "
                                                "LIA_APPEL_BCN"))
                  .toString(),
              QStringLiteral("20/7"));

    // The knowledge-base search window is not there yet: the factory says so.
    try {
        request->btBaseClick();
        FAIL() << "opened";
    } catch (const std::exception& error) {
        // The message must name the class that could not be created, so that the missing
        // registration can be recognised.
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("TFAM035C"))) << error.what();
    }
}

// A new adviser of the demonstration records a request on a demonstration
// contact, comments it, attaches a file and extracts it, then closes the
// request, as a user would.
class DemoRequestTest : public ::testing::Test {
protected:
    // Here the windows work on the global functions object's own connection, so the environment
    // can only be built once that object is connected. This is why it is held by a pointer instead
    // of being a plain member.
    DemoRequestTest()
    {
        TClassRegistry::instance().RegisterWidgetClass<TFAM016B>(QStringLiteral("TFAM016B"));
        InstallationSettings& installation = Session::current().installation;
        installation.passwordPassPhrase = QStringLiteral("test");
        // Given before the documents page is used; the test later reads an extracted file back to
        // compare it with the one attached.
        installation.filePassPhrase = QStringLiteral("TESTFILES");
        functions = std::make_unique<TGlobalFunction>();
        functions->DBBrelac->setDatabaseName(path);
        functions->ConnectDataBase(QStringLiteral("SYSDBA"), QString());
        GlobalFunction = functions.get();
        // With this parameter at NON, the attached files are expected under the resources folder,
        // where the test looks for them.
        functions->SetParam(QStringLiteral("FTP_ACTIF"), QStringLiteral("NON"));
        environment = std::make_unique<formtest::FormEnvironment>(functions->DBBrelac);
        environment->services.allowAll = true;
        // Locks are taken in the name of adviser 60, the same number given to the session below.
        environment->main->setLockDatabase(functions->DBBrelac, 60);
        // The new adviser's server account is the one the window connects with.
        testdb::execute(*database,
                        QStringLiteral("insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS, "
                                       "NICKNAME_CONS) values (60, 'NOUVEL', 'Agent', 'SYSDBA')"));
        Session::current().userNumber = 60;
        Session::current().resourcesFolder = resources.path() + u'/';
    }
    // The environment refers to the connection owned by the functions object, so it is released
    // explicitly before that object, and after the windows that use it.
    ~DemoRequestTest() override
    {
        TFormFactory::instance().CloseAllMDIForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        environment.reset();
        Session::current().userNumber = 0;
        Session::current().resourcesFolder.clear();
        GlobalFunction = nullptr;
    }

    // Each test works on its own copy of the demonstration database, so what it writes does not
    // reach another test.
    QString path = testdb::EmbeddedTestDatabase::freshCopy(testdb::DemoData::With);
    // A connection apart from the window's. What is read through it at the end was therefore
    // really committed.
    std::unique_ptr<db::Database> database = testdb::EmbeddedTestDatabase::connect(path);
    QTemporaryDir resources;
    std::unique_ptr<TGlobalFunction> functions;
    std::unique_ptr<formtest::FormEnvironment> environment;
};

// Runs the whole course in one window, each step building on the state left by the one before: the
// record is saved by leaving the first page, then comments and a file are tied to its number, and
// it is closed last.
TEST_F(DemoRequestTest, ANewAdviserCreatesCommentsDocumentsAndClosesARequest)
{
    auto* request = qobject_cast<TFAM016B*>(TFormFactory::instance().CreateDetData(
        QStringLiteral("TFAM016B"), TRecordKey(QStringLiteral("NUM_APPEL_TEL"), -1), nullptr, QStringLiteral("AM016B"),
        QStringLiteral("Nouveau contact"), 95));
    ASSERT_NE(request, nullptr);
    request->resize(900, 640);
    QCoreApplication::processEvents();
    // Writes straight into the record's field, so rules that react to a field change run without
    // the visible controls.
    const auto set = [request](const char* name, const QVariant& value) {
        request->QDetail->fieldByName(QLatin1String(name))->setValue(value);
    };
    set("NUM_ORIGIN_TEL", 951001);
    set("NUM_INIT_TEL", 950001);
    set("NUM_ETAPE_TEL", 953001);
    set("MOTIF_TEL", QStringLiteral("Aide à la déclaration PAC"));
    set("NUM_INDIV_TEL", 1);
    request->setNow(QStringLiteral("DATE_DEB_TEL"));
    set("NUM_CONS_TEL", 2);
    // The request has just been given to adviser 2 while the user is 60, so the alert is ticked
    // before anything is saved.
    EXPECT_EQ(request->QDetail->fieldByName(QStringLiteral("ALERTE_CONS_TEL"))->asInteger(), 1);

    // Leaves the first page and so saves the new request; the comments below need the number it
    // receives.
    request->pcAppel->setCurrentWidget(request->tsTraitement);
    const int number = request->numAppel();
    ASSERT_GT(number, 10);
    request->memAVC->setPlainText(QStringLiteral("Dossier reçu, pièces à vérifier."));
    request->btAddAvcClick();
    request->memAVC->setPlainText(QStringLiteral("Pièces complètes, déclaration déposée."));
    request->btAddAvcClick();
    ASSERT_EQ(request->editableComments().size(), 2);
    QCoreApplication::processEvents();
    EXPECT_TRUE(request->grab().save(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("request-processing.png"))));

    // Kept apart from the resources folder, so that the original and the extracted file cannot be
    // mistaken for the stored one.
    QTemporaryDir work;
    const QString original = work.filePath(QStringLiteral("releve.txt"));
    {
        // The inner block ends the file's life before it is attached: closing it writes the
        // buffered text to disk, and the page then reads a complete file.
        QFile file(original);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Relevé parcellaire\n");
    }
    request->pcAppel->setCurrentWidget(request->tsDocuments);
    TfrmFiles* files = request->frmFiles;
    // Takes the place of the file dialog. The path is captured by reference, so it must live as
    // long as the function may be called.
    files->chooseFiles = [&original] { return QStringList{original}; };
    files->btAddDocClick();
    ASSERT_TRUE(files->QDoc->active());
    ASSERT_EQ(files->QDoc->recordCount(), 1);
    const QString out = work.filePath(QStringLiteral("sortie"));
    // The target folder must exist before the extraction; its choice is replaced in the same way
    // as the file dialog.
    ASSERT_TRUE(QDir().mkpath(out));
    files->chooseFolder = [&out] { return out; };
    files->btDownloadClick();
    QFile extracted(QDir(out).filePath(QStringLiteral("releve.txt")));
    ASSERT_TRUE(extracted.open(QIODevice::ReadOnly));
    // Compared byte by byte with what was written, so whatever is done to the file when it is
    // stored has to be undone when it is extracted.
    EXPECT_EQ(extracted.readAll(), QByteArray("Relevé parcellaire\n"));
    EXPECT_TRUE(QFileInfo::exists(resources.filePath(QStringLiteral("Files/TEL/"))));

    request->pcAppel->setCurrentWidget(request->tsContact);
    // The record was saved when the first page was left, so it must be put back into edit mode
    // before the step is changed.
    request->QDetail->edit();
    set("NUM_ETAPE_TEL", 953003);
    EXPECT_TRUE(request->closingFieldsShown());
    set("NUM_MOTIF_CLOS_TEL", 952001);
    request->btEnregDetClick();
    // The test does not set the closing date; it was filled in by the window or the save when the
    // request reached the closing step.
    EXPECT_FALSE(request->QDetail->fieldByName(QStringLiteral("DATE_CLOS_TEL"))->isNull());
    // One text for four checks: recorded by adviser 60, at closing step 953003, with two typed
    // comments and one document. Automatic history rows are kept out of the count by
    // ALLOW_MODIF_AVC = 1.
    EXPECT_EQ(testdb::firstValue(*database,
                                 QStringLiteral("select NUM_CONS_CRE_TEL || '|' || NUM_ETAPE_TEL || '|' || "
                                                "(select count(*) from GEN_APPEL_TEL_AVANCEMENT where NUM_TEL_AVC = "
                                                "T.NUM_APPEL_TEL and ALLOW_MODIF_AVC = 1) || '|' || "
                                                "(select count(*) from GEN_SUIVI_DOC where NUM_APPEL_DOC = "
                                                "T.NUM_APPEL_TEL) from GEN_APPEL_TEL T where NUM_APPEL_TEL = ?"),
                                 {number})
                  .toString(),
              QStringLiteral("60|953003|2|1"));
}

} // namespace
