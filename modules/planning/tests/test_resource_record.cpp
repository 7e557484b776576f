// The resource record on a real database: the log-book page only for a
// vehicle and following the type, the log-book and excluded-group rows
// written in the window's transaction and committed with the record, a new
// resource's number and own lock, the responsible list by the resource
// managers' right, the reservation history, and the rights on the window.

#include "modules/planning/UAM038B.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UCurrentUser.h"
#include "core/framework/UStandInMainWindow.h"
#include "db/testing/committed_statement.h"
#include "framework_test_support.h"
#include "grid/BMDBGrid.h"
#include "modules/planning/UTextLimits.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

// Opens resource records as windows on a seeded database, edits their datasets directly and
// compares what the window shows with what is committed. Data goes from the record's dataset and
// its log-book and group datasets into the window's own transaction, and reaches other connections
// only once the record is saved. The helper stored() therefore reads through a separate
// connection, while run() prepares or clears rows outside the window. Rows have to be prepared
// before openRecord(), since the window loads its data there. Tests that loop over cases close
// each window and remove its rows before the next.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

class ResourceRecordTest : public ::testing::Test {
protected:
    // Leaves resource 1 as a vehicle, resource 2 as a room and group 9 for the exclusion tests,
    // with every right granted unless a test changes that.
    ResourceRecordTest()
    {
        formtest::ensureApplication();
        Session::current().userNumber = 1;
        CurrentUser::attach(*database.connection, 1);
        environment.services.allowAll = true;
        run(QStringLiteral("insert into GEN_RESSOURCE (NUM_RES, LIBELLE_RES, TYPE_RES) values (1, 'Clio', 927001)"));
        run(QStringLiteral("insert into GEN_RESSOURCE (NUM_RES, LIBELLE_RES, TYPE_RES) values (2, 'Salle', 927002)"));
        run(QStringLiteral("insert into GEN_CONS_GROUP (NUM_GRP, LIBELLE_GRP) values (9, 'Accueil')"));
        // Rows 1 and 2 were inserted with explicit numbers, so the sequence is moved on to keep
        // the number of a new resource from colliding with theirs.
        run(QStringLiteral("alter sequence INC_NUM_RES restart with 2"));
    }
    ~ResourceRecordTest() override { Session::current().userNumber = 0; }

    // A negative number opens a new record in append mode, while 1 or 2 edits the seeded one. The
    // caller owns the window until it calls release().
    std::unique_ptr<TFAM038B> openRecord(int number)
    {
        auto window = std::make_unique<TFAM038B>();
        // Named as the form factory names a new record's window, whose
        // prefix gives the record's own lock after its first save.
        window->setObjectName(number < 0 ? QStringLiteral("AM038BN0N1") : QStringLiteral("AM038B%1").arg(number));
        window->SetData(number < 0 ? ruAppend : ruEdit, number, QStringLiteral("NUM_RES"), nullptr, 0, QString());
        window->show();
        QApplication::processEvents();
        return window;
    }

    // Connects anew on each call, so it sees committed rows only and not the window's pending
    // work. It reads a single value as an integer, which suits counts.
    int stored(const QString& sql) const
    {
        auto other = database.connect();
        return testdb::firstValue(*other, sql).toInt();
    }
    void run(const QString& sql) const { frameworktest::execute(database.path, sql, {}); }

    // count() includes hidden tabs, so each is tested for visibility. The result keeps the order
    // on screen.
    static QStringList tabs(TFAM038B& window)
    {
        QStringList shown;
        for (int i = 0; i < window.pgCTRL->count(); ++i)
            if (window.pgCTRL->isTabVisible(i))
                shown << window.pgCTRL->tabText(i);
        return shown;
    }

    // Declared before environment, which is built from its connection.
    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
};

} // namespace

TEST_F(ResourceRecordTest, LogbookPageOnlyForAVehicleFollowingTheType)
{
    struct Case {
        const char* what;
        int resource;
        QVariant changedTo; // invalid: left as read
        bool shown;
    } cases[] = {
        {"a vehicle", 1, {}, true},
        {"a room", 2, {}, false},
        {"a room made a vehicle", 2, 927001, true},
        {"a vehicle made a room", 1, 927002, false},
        {"a vehicle whose type is emptied", 1, QVariant(QMetaType::fromType<int>()), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto window = openRecord(c.resource);
        // A typed null is still a valid QVariant, so the emptied type is written to the field,
        // while the {} cases are invalid and leave the record as read.
        if (c.changedTo.isValid()) {
            window->QDetail->edit();
            window->QDetail->fieldByName(QStringLiteral("TYPE_RES"))->setValue(c.changedTo);
        }
        // No save happens before this check, so the page has to follow the value being edited and
        // not the stored one.
        EXPECT_EQ(window->logbookShown(), c.shown);
        // The log-book page, when shown, sits third, between Détail and Réservations, so its
        // position is checked along with its presence.
        QStringList expected{QStringLiteral("Ressource"), QStringLiteral("Détail")};
        if (c.shown)
            expected << TFAM038B::LogbookCaption;
        expected << QStringLiteral("Réservations") << QStringLiteral("Historique");
        EXPECT_EQ(tabs(*window), expected);
        // Once closed, the window is released instead of being deleted by the unique_ptr. If a
        // test leaves earlier, the unique_ptr still destroys it.
        window->closeWindow();
        window.release();
        QApplication::processEvents();
    }
}

TEST_F(ResourceRecordTest, TheOpenerShowsTheLogbookOfAVehicleOnly)
{
    auto vehicle = openRecord(1);
    // On a room the same call must change nothing, so the first page stays current below.
    static_cast<TResourceRecordRole&>(*vehicle).showLogbookPage();
    EXPECT_EQ(vehicle->pgCTRL->currentWidget(), vehicle->tsCarnet);
    auto room = openRecord(2);
    static_cast<TResourceRecordRole&>(*room).showLogbookPage();
    EXPECT_EQ(room->pgCTRL->currentWidget(), room->tsRessource);
}

TEST_F(ResourceRecordTest, LogbookAndGroupRowsAreCommittedWithTheRecordOnly)
{
    // Both cases write the same rows and differ only in how the window ends, so the counts show
    // what the save commits.
    struct Case {
        const char* what;
        bool save;
        int expected;
    } cases[] = {{"saved", true, 1}, {"closed without saving", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto window = openRecord(1);
        // Neither NUM_ENT nor NUM_RES_ENT is set here. The final count asks for both, so the
        // window or the database has to fill them in.
        window->QCarnet->append();
        window->QCarnet->fieldByName(QStringLiteral("DATE_ENT"))->setValue(QDate(2027, 1, 4));
        window->QCarnet->fieldByName(QStringLiteral("TYPE_ENT"))->setValue(940001);
        window->QCarnet->fieldByName(QStringLiteral("KM_ENT"))->setValue(12500);
        window->QCarnet->post();
        window->QNoResa->append();
        window->QNoResa->fieldByName(QStringLiteral("NUM_GRP_NRS"))->setValue(9);
        window->QNoResa->post();
        // Written in the window's transaction at once, seen by nobody else yet.
        EXPECT_FALSE(window->QCarnet->updatesPending());
        // No row from another connection, although the dataset has nothing pending: the row is
        // written but its transaction is still open.
        EXPECT_EQ(stored(QStringLiteral("select count(*) from GEN_VEHICULE_ENTRETIEN")), 0);
        // Only the group's number was set. The label comes from the group the fixture inserted.
        EXPECT_EQ(window->QNoResa->fieldByName(QStringLiteral("LIBELLE_GRP"))->asString(), QStringLiteral("Accueil"));
        EXPECT_EQ(window->QCarnet->fieldByName(QStringLiteral("LIB_TYPE_ENT"))->asString(),
                  QStringLiteral("Plein de carburant"));
        // The stored value stays 12500; grouping and unit belong to the display text, and the
        // count below compares the plain number.
        EXPECT_EQ(window->QCarnet->fieldByName(QStringLiteral("KM_ENT"))->displayText(), QStringLiteral("12 500 Km"));
        if (c.save)
            window->btOkClick();
        else
            window->closeWindow();
        window.release();
        QApplication::processEvents();
        EXPECT_EQ(stored(QStringLiteral("select count(*) from GEN_VEHICULE_ENTRETIEN where NUM_RES_ENT = 1 and "
                                        "KM_ENT = 12500 and NUM_ENT is not null")),
                  c.expected);
        EXPECT_EQ(stored(QStringLiteral("select count(*) from GEN_RESSOURCE_NORESA where NUM_RES_NRS = 1 and "
                                        "NUM_GRP_NRS = 9")),
                  c.expected);
        // Both cases use resource 1, so rows saved by the first would make the second count 1
        // instead of 0.
        run(QStringLiteral("delete from GEN_VEHICULE_ENTRETIEN"));
        run(QStringLiteral("delete from GEN_RESSOURCE_NORESA"));
    }
}

TEST_F(ResourceRecordTest, ANewResourceGetsItsNumberAndOnceSavedHoldsItsOwnLock)
{
    // Locks are kept through the database, so each main window gets its own connection and user
    // number: 1 here, 2 for the other workstation.
    environment.main->setLockDatabase(database.connection.get(), 1);
    auto other = database.connect();
    TStandInMainWindow otherWorkstation;
    otherWorkstation.setLockDatabase(other.get(), 2);

    auto window = openRecord(-1);
    // A new record may already be in an editing state after opening, and edit() is called only
    // when it is not.
    if (!window->QDetail->isEditing())
        window->QDetail->edit();
    window->QDetail->fieldByName(QStringLiteral("LIBELLE_RES"))->setValue(QStringLiteral("Kangoo"));
    window->QDetail->fieldByName(QStringLiteral("TYPE_RES"))->setValue(927001);
    EXPECT_TRUE(window->logbookShown());
    // A log-book row of the record not saved yet posts the record first.
    window->QCarnet->append();
    window->QCarnet->fieldByName(QStringLiteral("DATE_ENT"))->setValue(QDate(2027, 1, 4));
    window->QCarnet->post();
    // The number is already there before any explicit save, because posting the log-book row
    // needed its parent record.
    const int number = window->QDetail->fieldByName(QStringLiteral("NUM_RES"))->asInteger();
    EXPECT_GT(number, 2);
    EXPECT_EQ(window->QCarnet->fieldByName(QStringLiteral("NUM_RES_ENT"))->asInteger(), number);
    // Saves without closing. The window then turns from append to edit mode, which the lock checks
    // below depend on.
    window->btEnregDetClick();
    ASSERT_EQ(window->FEditMode, ruEdit);
    // The same form openRecord() gives an existing record's window: resource 3 would have the lock
    // AM038B3.
    const QString lock = QStringLiteral("AM038B%1").arg(number);
    EXPECT_EQ(window->savedResourceLock(), lock);
    // Lock() returns an empty text when it obtains the lock and a non-empty one when someone else
    // holds it.
    EXPECT_FALSE(otherWorkstation.Lock(lock, QString(), false).isEmpty());
    EXPECT_EQ(stored(QStringLiteral("select count(*) from GEN_VEHICULE_ENTRETIEN where NUM_RES_ENT = %1").arg(number)),
              1);
    // The log-book must still show its one row after the save has committed and the mode has
    // changed.
    EXPECT_EQ(window->QCarnet->recordCount(), 1);
    // Ownership is given up before the call, so the unique_ptr is already empty when the window
    // closes.
    window.release()->closeWindow();
    QApplication::processEvents();
    // This call succeeds and so takes the lock for the second workstation, which is why it is
    // released right after.
    EXPECT_TRUE(otherWorkstation.Lock(lock, QString(), false).isEmpty());
    otherWorkstation.UnLock(lock, QString());
}

TEST_F(ResourceRecordTest, ResponsibleListHoldsTheResourceManagersAndTheCurrentResponsible)
{
    // 3 and 4 log in; 3 is a resource manager, 4 is not; 5, who does not
    // log in, is the responsible.
    for (int adviser : {3, 4, 5})
        run(QStringLiteral("insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS, VISU_LOGGIN_CONS) "
                           "values (%1, 'NOM%1', 'P', %2)")
                .arg(adviser)
                .arg(adviser == 5 ? 0 : 1));
    // An update changes existing rows only, so the right's row for group 9 must be there once the
    // fixture has added the group. Without it adviser 3 would not be a manager.
    run(QStringLiteral("update GEN_CONS_GRP_DROITS set VOIR_GROUP_DR = 1 where NUM_GROUP_DR = 9 and ID_GROUP_DR = "
                       "'FIC_RESSOURCE'"));
    // Group 8 is not given the right here, so membership alone does not put adviser 4 in the list.
    run(QStringLiteral("insert into GEN_CONS_GROUP (NUM_GRP, LIBELLE_GRP) values (8, 'Conseil')"));
    run(QStringLiteral("insert into LIA_CONS_GRP (NUM_CONS_LIA, NUM_GRP_LIA) values (3, 9)"));
    for (int adviser : {4, 5})
        run(QStringLiteral("insert into LIA_CONS_GRP (NUM_CONS_LIA, NUM_GRP_LIA) values (%1, 8)").arg(adviser));
    // Set before the record is opened. Adviser 5 fails both conditions, login and right, and is
    // offered only as the current responsible.
    run(QStringLiteral("update GEN_RESSOURCE set NUM_RESP_RES = 5 where NUM_RES = 2"));
    auto window = openRecord(2);
    QStringList offered;
    for (window->QCons->first(); !window->QCons->eof(); window->QCons->next())
        offered << window->QCons->fieldByName(QStringLiteral("NUM_CONS"))->asString();
    // The order of the list is not under test, so it is sorted before comparing.
    offered.sort();
    EXPECT_EQ(offered, QStringList({QStringLiteral("3"), QStringLiteral("5")}));
    EXPECT_TRUE(window->QCons->allRowsFetched());
}

TEST_F(ResourceRecordTest, HistoryListsTheResourcesReservationActionsNewestFirst)
{
    // The test writes no history itself. This insert and the update after it must each leave an
    // entry, with the status the reservation had at that moment.
    run(QStringLiteral("insert into GEN_PLAN_RESSOURCE (NUM_PLAN_RES, NUM_GEN_RES, DATE_DEB_PLAN_RES, "
                       "DATE_FIN_PLAN_RES, NUM_CONS_RES, NUM_STATUT_RESERVATION_RES) values (70, 2, "
                       "'2027-01-04 09:00', '2027-01-04 10:00', 1, 929001)"));
    run(QStringLiteral("update GEN_PLAN_RESSOURCE set NUM_STATUT_RESERVATION_RES = 929003 where NUM_PLAN_RES = 70"));
    // Belongs to resource 1 and must not show up in the history of resource 2.
    run(QStringLiteral("insert into GEN_PLAN_RESSOURCE (NUM_PLAN_RES, NUM_GEN_RES, DATE_DEB_PLAN_RES, "
                       "DATE_FIN_PLAN_RES, NUM_CONS_RES) values (71, 1, '2027-01-04 09:00', '2027-01-04 10:00', 1)"));
    auto window = openRecord(2);
    QStringList actions;
    for (window->QHisto->first(); !window->QHisto->eof(); window->QHisto->next())
        actions << window->QHisto->fieldByName(QStringLiteral("LIB_HISTO"))->asString() + u':'
                + window->QHisto->fieldByName(QStringLiteral("LIB_STATUT_RESERVATION_HISTO"))->asString();
    // The update comes first as the newer action: 929003 reads Acceptée, and the creation keeps
    // 929001, Formulée.
    EXPECT_EQ(actions, QStringList({QStringLiteral("Modification:Acceptée"), QStringLiteral("Création:Formulée")}));
    EXPECT_FALSE(window->QHisto->canModify());
}

TEST_F(ResourceRecordTest, RightsHideOrLockTheRecord)
{
    struct Case {
        const char* what;
        QSet<QString> rights;
        bool shown, editable;
    } cases[] = {
        {"no right", {}, false, false},
        {"level 1", {QStringLiteral("FIC_RESSOURCE/1")}, true, false},
        {"level 2", {QStringLiteral("FIC_RESSOURCE/1"), QStringLiteral("FIC_RESSOURCE/2")}, true, true},
    };
    // The constructor granted everything, and the sets of rights below would have no effect while
    // that stays on.
    environment.services.allowAll = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        environment.services.rights = c.rights;
        auto window = openRecord(1);
        EXPECT_EQ(!window->panForm->isHidden(), c.shown);
        // Without the first level the record is not even read: the dataset stays closed behind the
        // hidden panel.
        EXPECT_EQ(window->QDetail->active(), c.shown);
        EXPECT_EQ(window->btOk->isEnabled(), c.editable);
        // The log-book follows the same right as the OK button, so a reader at level 1 can change
        // neither.
        EXPECT_EQ(window->QCarnet->canModify(), c.editable);
        window->closeWindow();
        window.release();
        QApplication::processEvents();
    }
}

TEST_F(ResourceRecordTest, TextLongerThanItsColumnIsRefusedInFrench)
{
    auto window = openRecord(2);
    window->QDetail->edit();
    // One character over the limit of 50, the smallest length that must be refused.
    window->QDetail->fieldByName(QStringLiteral("LIBELLE_RES"))->setValue(QString(51, u'x'));
    try {
        // The save button lets the error through to its caller. FAIL() ends the test if nothing is
        // thrown.
        window->btEnregDetClick();
        FAIL() << "a designation of 51 characters was accepted";
    } catch (const db::DatabaseError& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), planning::tooLongText(QStringLiteral("Désignation"), 50));
    }
    // The refused text stays in the field in full, so the user can shorten it instead of typing it
    // again.
    EXPECT_EQ(window->QDetail->fieldByName(QStringLiteral("LIBELLE_RES"))->asString().size(), 51);
}

TEST_F(ResourceRecordTest, ChangingPageOfANewResourceSavesItFirst)
{
    struct Case {
        const char* what;
        QString label;
        bool saved;
    } cases[] = {
        {"a label that fits: saved, on the page asked", QStringLiteral("Vidéoprojecteur"), true},
        {"a label too long: refused, the page kept", QString(51, u'x'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Earlier messages are dropped, since the successful case expects no text at all.
        environment.messages.shown.clear();
        auto window = openRecord(-1);
        if (!window->QDetail->isEditing())
            window->QDetail->edit();
        window->QDetail->fieldByName(QStringLiteral("LIBELLE_RES"))->setValue(c.label);
        // Changing the page is what triggers the save here; no button is clicked.
        window->pgCTRL->setCurrentWidget(window->tsDetail);
        EXPECT_EQ(window->FEditMode, c.saved ? ruEdit : ruAppend);
        // Numbers above 2 are those given to new records, so the seeded resources are left out of
        // the count.
        EXPECT_EQ(stored(QStringLiteral("select count(*) from GEN_RESSOURCE where NUM_RES > 2")), c.saved ? 1 : 0);
        // After a refusal the window goes back to the first page, with the record still in append
        // mode.
        EXPECT_EQ(window->pgCTRL->currentWidget(), c.saved ? window->tsDetail : window->tsRessource);
        EXPECT_EQ(window->QDetail->fieldByName(QStringLiteral("LIBELLE_RES"))->asString(), c.label);
        // The refusal is shown as a message here, unlike the save button, which throws the same
        // text as an exception.
        EXPECT_EQ(environment.messages.lastText(),
                  c.saved ? QString() : planning::tooLongText(QStringLiteral("Désignation"), 50));
        window->closeWindow();
        window.release();
        QApplication::processEvents();
        // Clears the saved resource, so the next case's count starts from 0.
        run(QStringLiteral("delete from GEN_RESSOURCE where NUM_RES > 2"));
    }
}
