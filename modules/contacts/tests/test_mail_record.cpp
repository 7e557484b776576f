// The mail record on a real database: the defaults of a new letter, the
// contacts it concerns (groups expanded into their members, cycles ended),
// their removal, the follow-up switch, the lengths its texts may take, the
// mailing of a new letter to every address of a mailing list (static or by
// stored query, refused queries, cancel) and the lock a new letter takes.

#include "modules/contacts/UAM006A.h"
#include "modules/contacts/UAM006B.h"
#include "modules/contacts/UFrmRTF.h"
#include "modules/contacts/UPersonDrag.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UGlobalFunction.h"
#include "core/framework/UStandInMainWindow.h"
#include "core/framework/UStoredSelect.h"
#include "db/testing/committed_statement.h"
#include "grid/BMDBGrid.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/db_rich_edit.h"
#include "db/testing/embedded_test_database.h"
#include <QLineEdit>
#include "shell/UModuleOpeners.h"

#include <QCoreApplication>
#include <QDate>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// A main window whose mail and contact openers are the application's.
class MailOpeningWindow : public TStandInMainWindow {
public:
    // Forwards to the module openers and keeps the result. A test that opens a letter indirectly,
    // through a button of the list, has no return value to hold and reads lastMail instead.
    TFMainMDI* CreateUAM006B(int mNumCou, TFMainLstData* mParentForm, const QString& mCaption,
                             const QString& mTypeCourrier, int mNumCarnet) override
    {
        lastMail = openers.CreateUAM006B(mNumCou, mParentForm, mCaption, mTypeCourrier, mNumCarnet);
        return lastMail;
    }
    TModuleOpeners openers{*this};
    // Not owned, and null until a letter is opened. It is not reset when the form closes, so it is
    // read right after the opening it concerns.
    TFMainMDI* lastMail = nullptr;
};

// Fixture shared by the tests on a database of their own. It plays user 1 with the follow-up
// module on, and starts with contacts 10, 11 and 13 of kind 0, 12 of kind 1, and the groups 20 and
// 21 of kind 2, without members until a test adds some.
class MailRecordTest : public ::testing::Test {
public:
    MailRecordTest()
    {
        TClassRegistry::instance().RegisterWidgetClass<TFAM006B>(QStringLiteral("TFAM006B"));
        // The body's frame reads its font from the settings, as in the application.
        Session::current().installation.passwordPassPhrase = QStringLiteral("test");
        // The global object opens the same database file by its path. The GlobalFunction pointer
        // is set once the connection is made, and the destructor clears it before the object goes.
        functions = std::make_unique<TGlobalFunction>();
        functions->DBBrelac->setDatabaseName(database.path);
        functions->ConnectDataBase(QStringLiteral("SYSDBA"), QString());
        GlobalFunction = functions.get();
        environment.services.allowAll = true;
        // Follow-ups are on by default. The test that needs them off removes this entry before it
        // opens its letter.
        environment.services.modules.insert(QStringLiteral("ID_SUIVIS"));
        environment.main->hide();
        // Locks taken through this window are those of user 1. The lock test sets up a second
        // window as user 2 on another connection.
        main.setLockDatabase(database.connection.get(), 1);
        main.show();
        // Replaces the environment's own main window, hidden just above, so that forms open in the
        // one whose openers are real. The destructor puts the environment's window back.
        TFormEnvironment::current().mainWindow = &main;
        Session::current().userNumber = 1;
        // The matching clause makes this work whether or not the reference row already exists. It
        // gives the tests a register, 960002, that differs from the 960001 that open() and
        // addLetter() use.
        exec(QStringLiteral("update or insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP, ORDER_REF_SP) "
                            "values (960002, 960, 'Direction', 2) matching (NUM_REF_SP)"));
        addContact(10, 0, QStringLiteral("MARTIN"));
        addContact(11, 0, QStringLiteral("DURAND"));
        addContact(12, 1, QStringLiteral("EARL DU BOIS"));
        addContact(13, 0, QStringLiteral("LEROY"));
        addContact(20, 2, QStringLiteral("Groupe A"));
        addContact(21, 2, QStringLiteral("Groupe B"));
    }
    ~MailRecordTest() override
    {
        // Closed forms may still be waiting for their deferred deletion. Sending those events here
        // destroys them while the main window, the global object and the database still exist, as
        // members are destroyed after this body.
        TFormFactory::instance().CloseAllMDIForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // main is a member about to be destroyed, so the global environment must stop pointing to
        // it first.
        TFormEnvironment::current().mainWindow = environment.main.get();
        Session::current().userNumber = 0;
        GlobalFunction = nullptr;
    }

    void exec(const QString& sql, const QVariantList& params = {})
    {
        testdb::execute(*database.connection, sql, params);
    }
    // Reads with a statement of its own and not through a form's datasets, so it shows what has
    // been saved, not what a form still holds.
    QVariant value(const QString& sql, const QVariantList& params = {})
    {
        return testdb::firstValue(*database.connection, sql, params);
    }
    // The same name goes into both name columns, whatever the kind. SEQ_INDIV is 0, the version
    // that the sender and follow-up rows of these tests refer to.
    void addContact(int number, int kind, const QString& name)
    {
        exec(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV, "
                            "RAISON_INDIV, ARCHIVE_INDIV, A_VALID_INDIV) values (?, 0, 'A029', ?, ?, ?, 0, 0)"),
             {number, kind, name, name});
    }
    // The member may itself be a group, which is how the tests build nested groups and cycles.
    void addMember(int group, int member)
    {
        exec(QStringLiteral("insert into LIA_INDIV_GROUP (NUM_GRP_LIA, NUM_INDIV_LIA) values (?, ?)"), {group, member});
    }
    // The fixed date and register 960001 differ from what a new letter would get in the first test
    // (today, 960002), so a stored value that was overwritten by a default would show.
    void addLetter(int number, const QString& type = QStringLiteral("S"))
    {
        exec(QStringLiteral("insert into GEN_COURRIER (NUM_COU, TYPE_COU, DATE_COU, NUM_CARNET_COU, LIBELLE_COU) "
                            "values (?, ?, '2025-03-04', 960001, 'Lettre')"),
             {number, type});
    }
    // Writes the saved links as one string to compare: contact/follow-up pairs in contact order,
    // with 0 for no follow-up. Contact 10 with follow-up 500 and contact 11 without one give
    // "10/500|11/0". The inner select sorts so that the result does not depend on row order.
    // Without links, list() yields null and the string is empty.
    QString links(int letter)
    {
        return value(QStringLiteral("select list(NUM_INDIV_COU || '/' || coalesce(NUM_SUIV_COU, 0), '|') from "
                                    "(select * from LIA_INDIV_COURRIER where NUM_COU = ? "
                                    "order by NUM_INDIV_COU, NUM_SUIV_COU)"),
                     {letter})
            .toString();
    }

    // A negative number asks for a new letter, which takes the given type and register; a numbered
    // one keeps its own. Pending events are processed before returning, so that work posted during
    // the opening is done when the test looks. The result is null if the window is not a mail
    // record.
    TFAM006B* open(int number, const QString& type = QString(), int carnet = 960001)
    {
        auto* mail = qobject_cast<TFAM006B*>(main.CreateUAM006B(
            number, nullptr, number < 0 ? QStringLiteral("Nouveau courrier") : QStringLiteral("Courrier N°1"), type,
            carnet));
        QCoreApplication::processEvents();
        return mail;
    }
    // Goes straight to the contacts page, as a user would before adding or removing a contact. The
    // number must be that of a letter that opens.
    TFAM006B* openOnContacts(int number)
    {
        TFAM006B* mail = open(number);
        mail->pcCourrier->setCurrentWidget(mail->tsInterlocuteur);
        return mail;
    }

    // Counts the messages whose whole text is equal to the given one. The messages pile up over
    // the life of the fixture, so a test that counts over several passes has to clear them in
    // between.
    int shownCount(const QString& text) const
    {
        int count = 0;
        for (const auto& shown : environment.messages.shown)
            count += shown.text == text ? 1 : 0;
        return count;
    }

    // The kind is stored in ICON_PUB: the tests use 0 for a folder, 2 for a static list and 4 for
    // a list defined by a query. An empty query is stored as null, not as an empty text.
    void addList(int number, int kind, const QString& title, const QString& sql = {})
    {
        exec(QStringLiteral("insert into GEN_PUB_CAT (NUM_PUB, MASTER_PUB, LIBELLE_PUB, ICON_PUB, CODE_SQL_PUB) values "
                            "(?, 1, ?, ?, ?)"),
             {number, title, kind, sql.isEmpty() ? QVariant() : QVariant(sql)});
    }

    // The order of these members matters: the environment is built on the database's connection,
    // and destruction runs backwards, so the windows go before the connection they use.
    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
    std::unique_ptr<TGlobalFunction> functions;
    MailOpeningWindow main;
};

TEST_F(MailRecordTest, ANewLetterTakesItsTypeTodayAndItsRegisterAndANumberedOneKeepsItsOwn)
{
    TFAM006B* fresh = open(-1, QStringLiteral("E"), 960002);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->QDetail->fieldByName(QStringLiteral("TYPE_COU"))->asString(), QStringLiteral("E"));
    EXPECT_EQ(fresh->QDetail->fieldByName(QStringLiteral("DATE_COU"))->asDate(), QDate::currentDate());
    EXPECT_EQ(fresh->QDetail->fieldByName(QStringLiteral("NUM_CARNET_COU"))->asInteger(), 960002);
    fresh->closeWindow();

    // The stored letter has type S and register 960001, while it is opened with E and 960002. A
    // default wrongly applied to an existing letter would therefore be visible.
    addLetter(1, QStringLiteral("S"));
    TFAM006B* numbered = open(1, QStringLiteral("E"), 960002);
    ASSERT_NE(numbered, nullptr);
    // Called directly to show that setting the type leaves a numbered letter alone. The last check
    // confirms that the dataset was not even put into edit mode.
    numbered->SetTypCou();
    EXPECT_EQ(numbered->QDetail->fieldByName(QStringLiteral("TYPE_COU"))->asString(), QStringLiteral("S"));
    EXPECT_EQ(numbered->QDetail->fieldByName(QStringLiteral("DATE_COU"))->asDate(), QDate(2025, 3, 4));
    EXPECT_EQ(numbered->QDetail->fieldByName(QStringLiteral("NUM_CARNET_COU"))->asInteger(), 960001);
    EXPECT_FALSE(numbered->QDetail->isEditing());
}

TEST_F(MailRecordTest, ANewLetterIsSavedWithItsStampsAndItsAuthorWhenTheContactsPageIsReached)
{
    TFAM006B* mail = open(-1, QStringLiteral("S"), 960001);
    mail->QDetail->fieldByName(QStringLiteral("LIBELLE_COU"))->setValue(QStringLiteral("Convocation"));
    // Changing page is the save: no button is clicked in this test. A link row carries the
    // letter's number, so the letter must have one before contacts can be attached, and numCou()
    // turns from negative to positive here.
    mail->pcCourrier->setCurrentWidget(mail->tsInterlocuteur);
    ASSERT_EQ(mail->pcCourrier->currentWidget(), mail->tsInterlocuteur);
    const int number = mail->numCou();
    ASSERT_GT(number, 0);
    // In SQL a concatenation with a null is null, so one missing stamp would empty the whole
    // string and fail the comparison. The creation date changes from run to run, hence iif turns
    // it into yes or no.
    EXPECT_EQ(value(QStringLiteral("select LIBELLE_COU || '|' || TYPE_COU || '|' || NUM_CONS_MODIF_COU || '|' || "
                                   "SEQ_EXPEDITEUR_COU || '|' || iif(DATE_CRE_COU is null, 'no', 'yes') "
                                   "from GEN_COURRIER where NUM_COU = ?"),
                    {number})
                  .toString(),
              QStringLiteral("Convocation|S|1|0|yes"));
    // The author's name was not entered by the test; it has to follow from the current user
    // number, 1, set by the fixture.
    EXPECT_EQ(mail->QDetail->fieldByName(QStringLiteral("FULL_NOM_CONS"))->asString(), QStringLiteral("MARTIN Paul"));
}

TEST_F(MailRecordTest, AddingContactsExpandsGroupsIntoTheirMembersOnceEach)
{
    // One scenario: groups creates the memberships, added lists the contacts to add in order with
    // their kind, and expected is the text links() must give after saving.
    struct Case {
        const char* what;
        std::function<void(MailRecordTest&)> groups;
        QList<std::pair<int, int>> added; // contact, kind
        QString expected;
    } cases[] = {
        {"a person, then the same person again", [](MailRecordTest&) {}, {{10, 0}, {10, 0}}, QStringLiteral("10/0")},
        {"a group whose members include a listed person adds only the others",
         [](MailRecordTest& t) {
             t.addMember(20, 10);
             t.addMember(20, 11);
             t.addMember(20, 12);
         },
         {{10, 0}, {20, 2}},
         QStringLiteral("10/0|11/0|12/0")},
        {"a group containing a group adds the members of both and neither group",
         [](MailRecordTest& t) {
             t.addMember(20, 10);
             t.addMember(20, 21);
             t.addMember(21, 13);
         },
         {{20, 2}},
         QStringLiteral("10/0|13/0")},
        {"two groups containing each other end, each member linked once",
         [](MailRecordTest& t) {
             t.addMember(20, 10);
             t.addMember(20, 21);
             t.addMember(21, 20);
             t.addMember(21, 10);
             t.addMember(21, 11);
         },
         {{21, 2}},
         QStringLiteral("10/0|11/0")},
    };
    // Each scenario gets a letter of its own, 101 to 104, so the links of one cannot be mistaken
    // for those of another. In the last, adding 21 brings 20, 10 and 11; 20 brings 10 again and
    // 21, already visited. The expansion must end there, with 10 and 11 linked once each and no
    // group among the links.
    int letter = 100;
    for (const Case& c : cases) {
        // Memberships are shared by the scenarios. Left in place, members 11 and 12 of group 20
        // from the second one would turn up in the third, which expects only 10 and 13.
        exec(QStringLiteral("delete from LIA_INDIV_GROUP"));
        c.groups(*this);
        addLetter(++letter);
        TFAM006B* mail = openOnContacts(letter);
        ASSERT_NE(mail, nullptr) << c.what;
        for (const auto& [contact, kind] : c.added)
            mail->addContact(contact, kind);
        // The links are written to the table by this save; before it links() would find nothing.
        mail->btEnregDet->click();
        EXPECT_EQ(links(letter), c.expected) << c.what;
        mail->closeWindow();
        QCoreApplication::processEvents();
    }
}

TEST_F(MailRecordTest, LinksBelongToTheFormsTransactionAndAreTakenWithTheChosenFollowUp)
{
    // The follow-up belongs to contact 10, so it can be offered once that contact is chosen. Its
    // administrative number D-1 is what the label is checked for below.
    exec(QStringLiteral(
        "insert into GEN_SUIVI_INDIV (NUM_SUIV, NUM_ADM_SUIV, DATE_DEB_SUIV, NUM_CONS_SUIV, "
        "NUM_ACT_SUIV, NUM_INDIV_SUIV, SEQ_INDIV_SUIV) values (500, 'D-1', current_date, 1, 900001, 10, 0)"));
    addLetter(1);
    TFAM006B* mail = openOnContacts(1);
    TDraggedPerson person;
    person.NUM_ADR = 10;
    // Dropping a person selects him in the box and opens the query of his follow-ups, but links
    // nothing yet. The link is made by the add button, which takes the contact and the follow-up
    // chosen at that moment.
    mail->dropContact(person);
    ASSERT_EQ(mail->CbIndiv->keyValue().toInt(), 10);
    ASSERT_TRUE(mail->QRefSuiv->active());
    EXPECT_EQ(mail->QRefSuiv->fieldByName(QStringLiteral("LIB_SUIV"))->asString().endsWith(QStringLiteral(" : D-1")),
              true);
    mail->CbSuivi->setKeyValue(500);
    // The number of entries in the box is printed on failure, to tell an empty list from a key
    // that is missing in it.
    ASSERT_EQ(mail->CbSuivi->keyValue().toInt(), 500) << mail->CbSuivi->count();
    mail->btAddIndiv->click();
    // The form already lists the contact although the table does not have it yet: the link waits
    // in the form's transaction until the letter is saved.
    EXPECT_EQ(mail->linkedContacts(), QList<int>{10});
    // Not yet saved: another attachment does not see it.
    EXPECT_EQ(links(1), QString());
    mail->btEnregDet->click();
    EXPECT_EQ(links(1), QStringLiteral("10/500"));
}

TEST_F(MailRecordTest, ASenderDroppedFromTheSidePanelIsTakenAndADropFromElsewhereIsRefused)
{
    addLetter(1);
    TFAM006B* mail = open(1);
    TDraggedPerson person;
    person.NUM_ADR = 12;
    person.NOM_ADR = QStringLiteral("EARL DU BOIS");
    mail->dropSender(person);
    // The drop itself puts the letter into edit mode; the test does not call edit().
    EXPECT_TRUE(mail->QDetail->isEditing());
    EXPECT_EQ(mail->QDetail->fieldByName(QStringLiteral("NUM_EXPEDITEUR_COU"))->asInteger(), 12);
    EXPECT_EQ(mail->CbExpediteur->keyValue().toInt(), 12);
    EXPECT_TRUE(mail->CbExpediteur->text().startsWith(QStringLiteral("EARL DU BOIS")));
    mail->btEnregDet->click();
    EXPECT_EQ(value(QStringLiteral("select NUM_EXPEDITEUR_COU || '/' || SEQ_EXPEDITEUR_COU from GEN_COURRIER "
                                   "where NUM_COU = 1"))
                  .toString(),
              QStringLiteral("12/0"));

    // The person payload from anything but the side panel's search grid is not taken.
    TPersonDrag payload;
    payload.current.NUM_ADR = 13;
    // The events hold a bare pointer to this data, so it must outlive both of them.
    std::unique_ptr<QMimeData> data(payload.toMimeData());
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(mail->CbIndiv, &enter);
    EXPECT_FALSE(enter.isAccepted());
    // Qt would not deliver a drop after a refused enter. Sending one anyway checks that the drop
    // handler refuses by itself as well.
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(mail->CbIndiv, &drop);
    // An invalid key means that no contact was chosen in the box.
    EXPECT_FALSE(mail->CbIndiv->keyValue().isValid());
}

TEST_F(MailRecordTest, RemovingAContactLinkedTwiceRemovesBothLinks)
{
    exec(QStringLiteral("insert into GEN_SUIVI_INDIV (NUM_SUIV, DATE_DEB_SUIV, NUM_CONS_SUIV, NUM_ACT_SUIV, "
                        "NUM_INDIV_SUIV, SEQ_INDIV_SUIV) values (501, current_date, 1, 900001, 10, 0)"));
    addLetter(1);
    // Contact 10 is linked once without a follow-up and once with 501, and contact 11 once.
    // Removing 10 must take both of its rows and leave 11.
    for (const QVariant& followUp : {QVariant(), QVariant(501)})
        exec(QStringLiteral("insert into LIA_INDIV_COURRIER (NUM_COU, NUM_INDIV_COU, NUM_SUIV_COU) values (1, 10, ?)"),
             {followUp});
    exec(QStringLiteral("insert into LIA_INDIV_COURRIER (NUM_COU, NUM_INDIV_COU) values (1, 11)"));
    TFAM006B* mail = openOnContacts(1);
    ASSERT_TRUE(mail->QIndiv->locate(QStringLiteral("NUM_INDIV_COU"), 10));
    // The answer is prepared before the click, because the question is asked while the click is
    // being handled.
    environment.messages.answers = {ui::MessageAnswer::Yes};
    mail->btDelIndiv->click();
    EXPECT_EQ(environment.messages.lastText(), TFAM006B::DeleteQuestion);
    // The contact has gone from the form's list before the save; the table is checked after it.
    EXPECT_EQ(mail->linkedContacts(), QList<int>{11});
    mail->btEnregDet->click();
    EXPECT_EQ(links(1), QStringLiteral("11/0"));
}

TEST_F(MailRecordTest, WithFollowUpsOffThereIsNoFollowUpBoxNorColumnAndLinksHaveNone)
{
    // Must come before the letter is opened, so that the form is built with the module off.
    environment.services.modules.remove(QStringLiteral("ID_SUIVIS"));
    exec(QStringLiteral("insert into GEN_SUIVI_INDIV (NUM_SUIV, DATE_DEB_SUIV, NUM_CONS_SUIV, NUM_ACT_SUIV, "
                        "NUM_INDIV_SUIV, SEQ_INDIV_SUIV) values (502, current_date, 1, 900001, 10, 0)"));
    addLetter(1);
    TFAM006B* mail = openOnContacts(1);
    EXPECT_FALSE(mail->CbSuivi->isVisible());
    EXPECT_FALSE(mail->lbSuivi->isVisible());
    EXPECT_EQ(mail->gridIndiv->Columns().Count(), 2);
    TDraggedPerson person;
    person.NUM_ADR = 10;
    mail->dropContact(person);
    // A follow-up is set in the hidden box on purpose. The link must still be saved without one,
    // so "10/0" and not "10/502".
    mail->CbSuivi->setKeyValue(502);
    mail->btAddIndiv->click();
    mail->btEnregDet->click();
    EXPECT_EQ(links(1), QStringLiteral("10/0"));
}

TEST_F(MailRecordTest, ATextLongerThanItsColumnIsRefusedInFrenchAndKept)
{
    // For each text column, the label the message uses and the greatest length it takes. The label
    // has accented letters and is read as UTF-8; the field name is plain Latin-1.
    const struct {
        const char* field;
        const char* label;
        int length;
    } cases[] = {{"LIBELLE_COU", "Libellé", 50},
                 {"NUM_ADM_COU", "N°Administratif", 50},
                 {"OBSERVATION_COU", "Observations", 500}};
    addLetter(1);
    for (const auto& c : cases) {
        TFAM006B* mail = open(1);
        // One character more than fits: 51 for a limit of 50, 501 for 500.
        const QString text(c.length + 1, u'x');
        mail->QDetail->edit();
        mail->QDetail->fieldByName(QLatin1String(c.field))->setValue(text);
        QString refusal;
        try {
            // The handler is called directly and not through a click, since Qt does not support
            // exceptions that cross its signal and event delivery. If nothing is thrown, refusal
            // stays empty and the comparison fails.
            mail->btEnregDetClick();
        } catch (const db::DatabaseError& error) {
            refusal = error.message();
        }
        EXPECT_EQ(refusal, TFAM006B::tooLongMessage(QString::fromUtf8(c.label), c.length)) << c.field;
        // The refused text must stay in the field, so that the user can shorten it instead of
        // typing it again.
        EXPECT_EQ(mail->QDetail->fieldByName(QLatin1String(c.field))->asString(), text) << c.field;
        EXPECT_EQ(value(QStringLiteral("select LIBELLE_COU from GEN_COURRIER where NUM_COU = 1")).toString(),
                  QStringLiteral("Lettre"))
            << c.field;
        // Drops the refused edit first, so that the window closes with nothing pending and the
        // next pass opens letter 1 as it was stored.
        mail->QDetail->cancel();
        mail->closeWindow();
        QCoreApplication::processEvents();
    }
}

TEST_F(MailRecordTest, AMailingToAStaticListMakesOneLetterTitledLikeTheListWithEveryAddressOnce)
{
    addList(7, 2, QStringLiteral("Adhérents 2025"));
    for (int i = 0; i < 120; ++i) {
        addContact(1000 + i, 0, QStringLiteral("Adhérent %1").arg(i));
        exec(QStringLiteral("insert into GEN_PUB_DETAIL (NUM_PUB_PDET, NUM_ADR_PDET) values (7, ?)"), {1000 + i});
    }
    // A second version of one contact in the list: still one link.
    exec(QStringLiteral("insert into GEN_PUB_DETAIL (NUM_PUB_PDET, NUM_ADR_PDET, SEQ_ADR_PDET) values (7, 1000, 2)"));
    // Counted before the mailing, to prove that it makes one letter for the whole list and not one
    // for each address.
    const int before = value(QStringLiteral("select count(*) from GEN_COURRIER")).toInt();

    TFAM006B* mail = open(-1, QStringLiteral("S"), 960001);
    // Returns the number of links made. The mailing saves the letter and its links by itself: the
    // checks below read the tables without any click on save.
    EXPECT_EQ(mail->SetNewFromPub(7), 120);
    const int number = mail->numCou();
    ASSERT_GT(number, 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from GEN_COURRIER")).toInt(), before + 1);
    EXPECT_EQ(value(QStringLiteral("select LIBELLE_COU from GEN_COURRIER where NUM_COU = ?"), {number}).toString(),
              QStringLiteral("Adhérents 2025"));
    // count(NUM_SUIV_COU) skips nulls, so 0 in the middle means that no link has a follow-up.
    // Equal numbers on both sides mean that no contact is linked twice.
    EXPECT_EQ(value(QStringLiteral("select count(*) || '/' || count(NUM_SUIV_COU) || '/' || "
                                   "count(distinct NUM_INDIV_COU) from LIA_INDIV_COURRIER where NUM_COU = ?"),
                    {number})
                  .toString(),
              QStringLiteral("120/0/120"));
    EXPECT_EQ(shownCount(TFAM006B::PubSuccess), 1);
    EXPECT_EQ(mail->linkedContacts().size(), 120);
}

TEST_F(MailRecordTest, AQueryListLinksItsRowsAndARefusedQueryOrAFolderLinksNothing)
{
    // This address belongs to list 30, while the cases number their lists from 31. It must not
    // turn up in any of their letters.
    exec(QStringLiteral("insert into GEN_PUB_DETAIL (NUM_PUB_PDET, NUM_ADR_PDET) values (30, 10)"));
    // The successful cases carry the PubSuccess text itself, and the loop chooses its checks by
    // it. In the first, the query returns 10, 11 and then 10 again from the one-row table
    // RDB$DATABASE, and each must be linked once. The folder succeeds with a letter and no links.
    const struct {
        const char* what;
        int kind;
        QString sql;
        QString message; // empty: success
        QString links;
    } cases[] = {
        {"a query list", 4,
         QStringLiteral("select NUM_INDIV as NUM_ADR from GEN_INDIV where NUM_INDIV in (10, 11) "
                        "union all select 10 from RDB$DATABASE"),
         TFAM006B::PubSuccess, QStringLiteral("10/0|11/0")},
        {"a folder", 0, QString(), TFAM006B::PubSuccess, QString()},
        {"an update", 4, QStringLiteral("update GEN_INDIV set NOM_INDIV = 'X'"), TStoredSelect::MailingListNotASelect,
         QString()},
        {"a select without NUM_ADR", 4, QStringLiteral("select NUM_INDIV from GEN_INDIV"),
         TStoredSelect::MailingListWithoutNumAdr, QString()},
    };
    int list = 30;
    for (const auto& c : cases) {
        addList(++list, c.kind, QStringLiteral("Liste %1").arg(list), c.sql);
        const int before = value(QStringLiteral("select count(*) from GEN_COURRIER")).toInt();
        TFAM006B* mail = open(-1, QStringLiteral("S"), 960001);
        // Messages of the previous pass would otherwise be counted again, and the check for
        // exactly one success message would fail.
        environment.messages.shown.clear();
        QString raised;
        try {
            // Called directly, so that a refused query reaches the catch as a database error with
            // its message.
            mail->SetNewFromPub(list);
        } catch (const db::DatabaseError& error) {
            raised = error.message();
        }
        if (c.message == TFAM006B::PubSuccess) {
            EXPECT_EQ(raised, QString()) << c.what;
            EXPECT_EQ(shownCount(TFAM006B::PubSuccess), 1) << c.what;
            EXPECT_EQ(links(mail->numCou()), c.links) << c.what;
            EXPECT_EQ(value(QStringLiteral("select count(*) from GEN_COURRIER")).toInt(), before + 1) << c.what;
        } else {
            EXPECT_EQ(raised, c.message) << c.what;
            // A refused query leaves no letter behind, not even an empty one.
            EXPECT_EQ(value(QStringLiteral("select count(*) from GEN_COURRIER")).toInt(), before) << c.what;
            // The update would have renamed contacts to X; finding none shows that it had no
            // effect.
            EXPECT_EQ(value(QStringLiteral("select count(*) from GEN_INDIV where NOM_INDIV = 'X'")).toInt(), 0)
                << c.what;
        }
        mail->closeWindow();
        QCoreApplication::processEvents();
    }
    // Over the four passes the query list alone made links, 10 and 11, so the table holds two rows
    // in all.
    EXPECT_EQ(value(QStringLiteral("select count(*) from LIA_INDIV_COURRIER")).toInt(), 2);
}

TEST_F(MailRecordTest, ACancelledMailingKeepsTheLetterAndTheLinksMadeAndSaysHowMany)
{
    addList(9, 2, QStringLiteral("Grande liste"));
    // One block run by the server inserts contacts 5000 to 6999 and their list rows, instead of
    // 4000 separate statements. The list is long enough for a cancel to fall well before its end.
    exec(QStringLiteral("execute block as declare i integer = 0; begin while (i < 2000) do begin "
                        "insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV) "
                        "values (5000 + :i, 0, 'A029', 0, 'Contact'); "
                        "insert into GEN_PUB_DETAIL (NUM_PUB_PDET, NUM_ADR_PDET) values (9, 5000 + :i); "
                        "i = i + 1; end end"));
    TFAM006B* mail = open(-1, QStringLiteral("S"), 960001);
    // Stands in for the user's cancel: it is given the number of links made so far and stops the
    // mailing when it returns true, here at 37 of 2000.
    mail->cancelAfter = [](int made) { return made >= 37; };
    EXPECT_EQ(mail->SetNewFromPub(9), 37);
    EXPECT_EQ(mail->lastCancelledLinks(), 37);
    const int number = mail->numCou();
    // The links made before the cancel are saved, not rolled back, and the letter keeps the title
    // it took from the list.
    EXPECT_EQ(value(QStringLiteral("select count(*) from LIA_INDIV_COURRIER where NUM_COU = ?"), {number}).toInt(), 37);
    EXPECT_EQ(value(QStringLiteral("select LIBELLE_COU from GEN_COURRIER where NUM_COU = ?"), {number}).toString(),
              QStringLiteral("Grande liste"));
    EXPECT_EQ(shownCount(TFAM006B::cancelledMessage(37)), 1);
    EXPECT_EQ(shownCount(TFAM006B::PubSuccess), 0);
}

TEST_F(MailRecordTest, ALetterHeldOrJustCreatedOpensReadOnlyForAnotherUser)
{
    // The other user needs a connection of his own. It is declared before his window, so it is
    // destroyed after it.
    std::unique_ptr<db::Database> other = database.connect();
    TStandInMainWindow otherWorkstation;
    otherWorkstation.setLockDatabase(other.get(), 2);

    TFAM006B* mail = open(-1, QStringLiteral("S"), 960001);
    mail->QDetail->fieldByName(QStringLiteral("LIBELLE_COU"))->setValue(QStringLiteral("Nouvelle"));
    // A new letter has no number to lock until it is saved. The save gives it one, takes the lock
    // under it, and the window goes on in edit mode.
    mail->btEnregDet->click();
    ASSERT_EQ(mail->FEditMode, ruEdit);
    const QString lock = QStringLiteral("AM006B") + QString::number(mail->numCou());
    // Lock returns an empty text when the lock is obtained, and a non-empty one when somebody else
    // holds it.
    EXPECT_FALSE(otherWorkstation.Lock(lock, QString(), false).isEmpty());
    mail->closeWindow();
    QCoreApplication::processEvents();
    // Closing the letter released its lock. This call does more than check that: it takes the lock
    // for the other user, who keeps it while the letter is opened again below.
    EXPECT_TRUE(otherWorkstation.Lock(lock, QString(), false).isEmpty());

    // Held by the other user: this one opens it read-only, told who holds it.
    environment.messages.shown.clear();
    // Skips the six characters of "AM006B" to get the number back: "AM006B42" gives 42. The window
    // it came from is already closed.
    const int number = lock.mid(6).toInt();
    TFAM006B* held = open(number);
    ASSERT_NE(held, nullptr);
    ASSERT_FALSE(environment.messages.shown.isEmpty());
    EXPECT_TRUE(environment.messages.shown.first().text.contains(QStringLiteral("Anne DUPONT")));
    // Read-only means that saving, adding and removing contacts are all disabled.
    EXPECT_FALSE(held->btEnregDet->isEnabled());
    EXPECT_FALSE(held->btAddIndiv->isEnabled());
    EXPECT_FALSE(held->btDelIndiv->isEnabled());
    otherWorkstation.UnLock(lock, QString());
}

// A new adviser of the demonstration writes an outgoing letter to two
// demonstration contacts, as a user would, and finds it again in the
// register by one of their names.
class DemoMailTest : public ::testing::Test {
protected:
    DemoMailTest()
    {
        TClassRegistry::instance().RegisterWidgetClass<TFAM006A>(QStringLiteral("TFAM006A"));
        TClassRegistry::instance().RegisterWidgetClass<TFAM006B>(QStringLiteral("TFAM006B"));
        environment.services.allowAll = true;
        environment.services.modules.insert(QStringLiteral("ID_SUIVIS"));
        // The list reloads when a record window it opened closes.
        environment.services.params.insert(QStringLiteral("OPT_REFRESH_LISTE"), QStringLiteral("OUI"));
        environment.main->hide();
        // The locks are taken as user 60, the same number as the adviser inserted below.
        main.setLockDatabase(database.get(), 60);
        main.show();
        TFormEnvironment::current().mainWindow = &main;
        Session::current().installation.passwordPassPhrase = QStringLiteral("test");
        functions = std::make_unique<TGlobalFunction>();
        functions->DBBrelac->setDatabaseName(path);
        functions->ConnectDataBase(QStringLiteral("SYSDBA"), QString());
        GlobalFunction = functions.get();
        // The demonstration data is not relied on for this adviser: the row is created here,
        // before its number becomes that of the current user.
        testdb::execute(*database,
                        QStringLiteral("insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS) "
                                       "values (60, 'NOUVEL', 'Agent')"));
        Session::current().userNumber = 60;
    }
    ~DemoMailTest() override
    {
        // Same order as in the other fixture: the forms are destroyed first, then the global
        // pointers to members are reset.
        TFormFactory::instance().CloseAllMDIForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TFormEnvironment::current().mainWindow = environment.main.get();
        Session::current().userNumber = 0;
        GlobalFunction = nullptr;
    }

    // A fresh copy with the demonstration data for each test, so the letter written here stays out
    // of the others. The path must be declared first, as the connection is initialised from it and
    // the environment from the connection.
    QString path = testdb::EmbeddedTestDatabase::freshCopy(testdb::DemoData::With);
    std::unique_ptr<db::Database> database = testdb::EmbeddedTestDatabase::connect(path);
    formtest::FormEnvironment environment{database.get()};
    std::unique_ptr<TGlobalFunction> functions;
    MailOpeningWindow main;
};

TEST_F(DemoMailTest, ANewAdviserWritesALetterToTwoContactsAndFindsItByAName)
{
    auto* list = qobject_cast<TFAM006A*>(
        TFormFactory::instance().CreateLstData(QStringLiteral("TFAM006A"), QStringLiteral("FAM006A"),
                                               QStringLiteral("AM006-A:Courrier"), 15, true, true, false));
    QCoreApplication::processEvents();
    ASSERT_NE(list, nullptr);
    // The list asks the main window to open the new letter, which is why it is then fetched from
    // lastMail.
    list->btAddClick();
    QCoreApplication::processEvents();
    auto* mail = qobject_cast<TFAM006B*>(main.lastMail);
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail->QDetail->fieldByName(QStringLiteral("TYPE_COU"))->asString(), QStringLiteral("S"));
    mail->QDetail->fieldByName(QStringLiteral("LIBELLE_COU"))->setValue(QStringLiteral("Visite d'exploitation"));
    // Reaching this page saves the letter and gives it its number, so the contacts can be added
    // next.
    mail->pcCourrier->setCurrentWidget(mail->tsInterlocuteur);
    ASSERT_GT(mail->numCou(), 0);
    for (int contact : {16, 17}) {
        TDraggedPerson person;
        person.NUM_ADR = contact;
        mail->dropContact(person);
        mail->btAddIndiv->click();
    }
    EXPECT_EQ(mail->linkedContacts().size(), 2);
    // The body is typed on its own page and the page is changed again before OK, so the text has
    // to survive the change to be found in the table.
    mail->pcCourrier->setCurrentWidget(mail->tsDetail);
    mail->frmRTFCou->RTFEdit->setFocus();
    mail->frmRTFCou->RTFEdit->insertPlainText(QStringLiteral("Bonjour, je passerai mardi."));
    mail->pcCourrier->setCurrentWidget(mail->tsCourrier);
    // Read before OK, after which the test no longer touches the mail window.
    const int number = mail->numCou();
    mail->btOk->click();
    QCoreApplication::processEvents();

    // Looks for a part of the text only, so that any formatting stored around it does not matter.
    EXPECT_TRUE(testdb::firstValue(*database, QStringLiteral("select COURRIER_COU from GEN_COURRIER where NUM_COU = ?"),
                                   {number})
                    .toString()
                    .contains(QStringLiteral("je passerai mardi")));
    EXPECT_EQ(testdb::firstValue(
                  *database, QStringLiteral("select NUM_CONS_MODIF_COU from GEN_COURRIER where NUM_COU = ?"), {number})
                  .toInt(),
              60);
    // The search runs on the release of the Return key, so the handler is called with that key
    // after the text is set.
    list->edSearch->setText(QStringLiteral("ABGRALL"));
    list->edSearchKeyUp(Qt::Key_Return);
    ASSERT_TRUE(list->Qdata2->locate(QStringLiteral("NUM_COU"), number));
    // The contacts panel shows both, whichever the search found.
    list->QIndivs->fetchAll();
    EXPECT_EQ(list->QIndivs->recordCount(), 2);
}

TEST_F(MailRecordTest, LinksAddedByOneUserShowInAnotherUsersRegisterAfterHisRefresh)
{
    TClassRegistry::instance().RegisterWidgetClass<TFAM006A>(QStringLiteral("TFAM006A"));
    exec(QStringLiteral("insert into GEN_COURRIER (NUM_COU, TYPE_COU, DATE_COU, NUM_CARNET_COU, LIBELLE_COU) "
                        "values (1, 'S', current_date, 960001, 'Lettre')"));
    exec(QStringLiteral("insert into LIA_INDIV_COURRIER (NUM_COU, NUM_INDIV_COU) values (1, 11)"));
    // The second user's register works on an attachment of its own.
    std::unique_ptr<db::Database> second = database.connect();
    // The register takes its connection from the services when it is created. The second one is
    // put there for that moment only, and the first is restored before the letter is opened, so
    // the two windows work on different attachments.
    environment.services.db = second.get();
    auto* list = qobject_cast<TFAM006A*>(
        TFormFactory::instance().CreateLstData(QStringLiteral("TFAM006A"), QStringLiteral("FAM006A"),
                                               QStringLiteral("AM006-A:Courrier"), 15, true, true, false));
    QCoreApplication::processEvents();
    environment.services.db = database.connection.get();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->Qdata2->locate(QStringLiteral("NUM_COU"), 1));
    // The starting point: one link, seen through the second attachment before the first user adds
    // another.
    EXPECT_EQ(list->QIndivs->recordCount(), 1);

    TFAM006B* mail = openOnContacts(1);
    mail->addContact(10, 0);
    mail->btEnregDet->click();

    // The register has to pick up what the other attachment saved, both in the count shown on the
    // letter's row and in its contacts panel.
    list->RefreshData();
    ASSERT_TRUE(list->Qdata2->locate(QStringLiteral("NUM_COU"), 1));
    EXPECT_EQ(list->Qdata2->fieldByName(QStringLiteral("NB_INDIV"))->asInteger(), 2);
    list->QIndivs->fetchAll();
    EXPECT_EQ(list->QIndivs->recordCount(), 2);
    // Closed here and not left to the fixture: its teardown runs after the local connection,
    // second, has been destroyed, and the register still works on that connection.
    list->closeWindow();
    QCoreApplication::processEvents();
}

} // namespace
