// The element editor's reservations on the demonstration database (two
// rooms, the Kangoo and the Clio): the choosers over the element's period,
// reserving a resource (the element saved first) or the vehicle (not), the
// reservation editor confirmed or cancelled, another user reserving the
// room meanwhile, and the way to the vehicle's log book.

#include "modules/planning/UAM030B.h"
#include "modules/planning/UAM030G.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UCurrentUser.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UStandInMainWindow.h"
#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/message_service.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

// Drives the element editor's reservation controls, from choosing a room or vehicle to the row
// stored, against a private copy of the demonstration database. The fixture adds one element in
// March 2030, away from the demonstration data, and every check on reservations looks only past
// 2030-01-01. Clicking a reserve button asks a question, answered from a queue, then opens a modal
// reservation editor, answered by a timer; both answers must be prepared before the click. A
// recording main window notes the log books requested. Other users are played over separate
// connections, which also read back what has been committed.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

using testdb::DemoData;
using testdb::EmbeddedTestDatabase;

// The fixture inserts the element under this fixed number, so the tests can name it in statements
// and expected texts.
constexpr int kElement = 900;
// Resource numbers as they stand in the demonstration data; expected texts are built from them, so
// they must follow any change there.
constexpr int kCouncilRoom = 1;
constexpr int kVitreRoom = 2;
constexpr int kKangoo = 3;
constexpr int kClio = 4;

// Records the resource records the editor opens.
class RecordingMainWindow : public TStandInMainWindow {
public:
    // Opens nothing and returns null; the request is only noted.
    TFMainMDI* CreateUAM038B(int mNumRes, TFMainLstData* mParentForm, const QString& mCaption, bool mCarnet) override
    {
        // One text per call, "number|parent or none|caption|log book flag": the Kangoo's log book
        // gives "3|none|Ressource Kangoo|1".
        opened << QStringLiteral("%1|%2|%3|%4")
                      .arg(mNumRes)
                      .arg(mParentForm ? QStringLiteral("parent") : QStringLiteral("none"), mCaption)
                      .arg(mCarnet);
        return nullptr;
    }
    QStringList opened;
};

// Each test gets its own fixture, hence its own database copy, queue of answers and recording
// window.
class ElementResourcesTest : public ::testing::Test {
protected:
    ElementResourcesTest()
    {
        formtest::ensureApplication();
        // Claire Martin's visit, far from the demonstration week.
        run(QStringLiteral("insert into GEN_PLANNING (NUM_PLAN, NUM_CONS_PLAN, DATE_TIME_DEB_PLAN, "
                           "DATE_TIME_FIN_PLAN, NUM_ACTION_PLAN, LIBELLE_PLAN, VEH_PLAN) values (%1, 2, "
                           "'2030-03-14 09:00', '2030-03-14 11:00', 920001, 'Visite', 0)")
                .arg(kElement));
        logIn(2);
        // The environment is shared, so whatever main window it held is kept, to be put back by
        // the destructor.
        previous = TFormEnvironment::current().mainWindow;
        TFormEnvironment::current().mainWindow = &main;
    }
    ~ElementResourcesTest() override
    {
        // Done in the destructor's body, while the recording window still exists; members are
        // destroyed after it, and the shared environment would otherwise keep a pointer to a dead
        // object.
        TFormEnvironment::current().mainWindow = previous;
        Session::current().userNumber = 0;
    }

    void logIn(int user)
    {
        Session::current().userNumber = user;
        CurrentUser::attach(*connection, user);
    }

    // Leaves the editor on its initial page; a test that checks visibility or takes a picture
    // selects the page itself.
    std::unique_ptr<TFAM030B> openEditor()
    {
        auto editor = std::make_unique<TFAM030B>();
        editor->OpenElement(kElement);
        editor->show();
        QApplication::processEvents();
        return editor;
    }

    // Stores a reservation by adviser 4 under use 928002, tied to no element. It goes straight
    // into the table, so no availability check is involved.
    void book(int resource, const char* start, const char* end) const
    {
        run(QStringLiteral("insert into GEN_PLAN_RESSOURCE (NUM_GEN_RES, DATE_DEB_PLAN_RES, DATE_FIN_PLAN_RES, "
                           "NUM_CONS_RES, NUM_TYPE_RES) values (%1, '%2', '%3', 4, 928002)")
                .arg(resource)
                .arg(QLatin1String(start), QLatin1String(end)));
    }

    // The next reservation editor shown is answered OK or "&Annuler", after
    // what another user does meanwhile.
    void answerReservationEditor(bool ok, std::function<void()> meanwhile = {})
    {
        // The reserve handler blocks while the reservation editor is open, so the answer has to
        // come from that dialog's event loop. Call this just before the click: the timer fires as
        // soon as events are processed, and with no dialog up yet it would report a failure.
        QTimer::singleShot(0, qApp, [this, ok, meanwhile] {
            auto* editor = qobject_cast<TFAM030G*>(QApplication::activeModalWidget());
            // Without this test, a missing dialog would mean calling through a null pointer; now
            // it is an ordinary test failure.
            if (!editor) {
                ADD_FAILURE() << "no reservation editor shown";
                return;
            }
            // Read before the answer, while the dialog is still there to ask.
            shownReservation = editor->currentReservationNumber();
            // Runs with the dialog open and before its answer, so the other user acts after this
            // user was told the room's state.
            if (meanwhile)
                meanwhile();
            if (ok)
                editor->btOKClick();
            else
                editor->btAnnulerClick();
        });
    }

    // "resource:use:adviser:element:start-end" of the stored reservations
    // outside the demonstration week.
    QString reservations() const
    {
        // An example is "2:928001:2:900:9-11". Joining with a null gives null, so a reservation
        // without an element is written with 0. Rows come in order of their number. With no rows
        // the list is null, which reads as an empty text.
        return stored(
            QStringLiteral("select list(NUM_GEN_RES || ':' || NUM_TYPE_RES || ':' || NUM_CONS_RES || ':' || "
                           "coalesce(NUM_PLAN_INDIV_RES, 0) || ':' || extract(hour from DATE_DEB_PLAN_RES) || '-' || "
                           "extract(hour from DATE_FIN_PLAN_RES), ',') from (select * from GEN_PLAN_RESSOURCE where "
                           "DATE_DEB_PLAN_RES > '2030-01-01' order by NUM_PLAN_RES)"));
    }

    // "name:availability" of a chooser's rows.
    static QString listed(db::Query& chooser)
    {
        // Moves the chooser's own cursor and leaves it past the last row.
        QStringList rows;
        for (chooser.first(); !chooser.eof(); chooser.next())
            rows << chooser.fieldByName(QStringLiteral("LIBELLE_RES"))->asString() + u':'
                    + chooser.fieldByName(QStringLiteral("DISPO_RES"))->asString();
        return rows.join(u'|');
    }

    QString stored(const QString& sql) const
    {
        // A fresh connection sees only what is committed, so an edit still open in the editor
        // reads as its old value.
        auto other = EmbeddedTestDatabase::connect(path);
        return testdb::firstValue(*other, sql).toString();
    }
    void run(const QString& sql) const
    {
        // Kept apart from the editor's connection, as another user's work would be.
        auto other = EmbeddedTestDatabase::connect(path);
        testdb::execute(*other, sql, {});
    }

    // Declared in order of need: path, connection, then the environment that holds a plain pointer
    // to the connection.
    QString path = EmbeddedTestDatabase::freshCopy(DemoData::With);
    std::unique_ptr<db::Database> connection = EmbeddedTestDatabase::connect(path);
    formtest::FormEnvironment environment{connection.get()};
    RecordingMainWindow main;
    TMainWindowInterface* previous = nullptr;
    int shownReservation = 0;
};

} // namespace

TEST_F(ElementResourcesTest, TheChoosersOfferTheResourcesInServiceByFilterOverTheElementsPeriodAtEachDropDown)
{
    // The council room is reserved until exactly the element's start; a
    // room and a vehicle withdrawn from service.
    book(kCouncilRoom, "2030-03-14 08:00", "2030-03-14 09:00");
    // An end date in the past withdraws resource 10, a room, from service; resource 11 below is
    // the vehicle.
    run(QStringLiteral("insert into GEN_RESSOURCE (NUM_RES, LIBELLE_RES, TYPE_RES, NUM_ANTENNE_RES, DATE_FIN_RES) "
                       "values (10, 'Ancienne salle', 927002, 1, '2025-01-01')"));
    run(QStringLiteral("insert into GEN_RESSOURCE (NUM_RES, LIBELLE_RES, TYPE_RES, NUM_ANTENNE_RES, DATE_FIN_RES) "
                       "values (11, 'Vieux Partner', 927001, 1, '2025-01-01')"));
    auto editor = openEditor();
    // Site and type combine, and -1 leaves that filter open: site 1 with type 927002 leaves the
    // council room alone.
    struct Case {
        const char* what;
        int site; // -1: the empty choice
        int type;
        const char* rows;
    } cases[] = {
        {"no filter", -1, -1,
         "Salle de réunion de Vitré:Disponible|Salle du conseil:Réservation en cours|Clio:Disponible|Kangoo:"
         "Disponible"},
        {"the second site", 2, -1, "Salle de réunion de Vitré:Disponible|Clio:Disponible"},
        {"the rooms of the first site", 1, 927002, "Salle du conseil:Réservation en cours"},
        {"the vehicles", -1, 927001, "Clio:Disponible|Kangoo:Disponible"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editor->lkSite->setCurrentIndex(editor->lkSite->findData(c.site));
        editor->lkTypeRes->setCurrentIndex(editor->lkTypeRes->findData(c.type));
        // An unknown value gives index -1, which clears the combo silently, so the case would run
        // without its filter.
        ASSERT_GE(editor->lkSite->currentIndex(), 0);
        ASSERT_GE(editor->lkTypeRes->currentIndex(), 0);
        editor->resourceFiltersChanged();
        EXPECT_EQ(listed(*editor->QRefRes), QString::fromUtf8(c.rows));
    }
    EXPECT_EQ(listed(*editor->QRefVeh), QStringLiteral("Clio:Disponible|Kangoo:Disponible"));
    // The reservation editor still lists the withdrawn ones.
    TFAM030G reservation;
    // This editor's list is not limited to resources in service, so the old room 10 must be found
    // in it.
    reservation.openReservation(-1);
    EXPECT_TRUE(reservation.QRefRes->locate(QStringLiteral("NUM_RES"), 10));

    // The element moved to earlier hours, not saved: the next drop-down reads the room free.
    editor->lkSite->setCurrentIndex(editor->lkSite->findData(1));
    editor->lkTypeRes->setCurrentIndex(editor->lkTypeRes->findData(927002));
    editor->resourceFiltersChanged();
    // The new hours stay in the edit buffer. From 7:00 to 7:30 ends before the booking at 8:00, so
    // the room is free for them.
    editor->QPlan->edit();
    editor->QPlan->fieldByName(QStringLiteral("DATE_TIME_DEB_PLAN"))
        ->setValue(QDateTime(QDate(2030, 3, 14), QTime(7, 0)));
    editor->QPlan->fieldByName(QStringLiteral("DATE_TIME_FIN_PLAN"))
        ->setValue(QDateTime(QDate(2030, 3, 14), QTime(7, 30)));
    // Changing the hours does not refresh the chooser: it still shows what was read for 9 to 11.
    EXPECT_EQ(listed(*editor->QRefRes), QStringLiteral("Salle du conseil:Réservation en cours"));
    // Opening the list is what reads availability again, using the unsaved hours.
    editor->lkRes->showPopup();
    editor->lkRes->hidePopup();
    EXPECT_EQ(listed(*editor->QRefRes), QStringLiteral("Salle du conseil:Disponible"));
}

TEST_F(ElementResourcesTest, ReservingAResourceSavesTheElementFirstReservingTheVehicleDoesNot)
{
    // The label tells whether the element was saved: each case edits it to "Changé" and reads it
    // over another connection, so "Visite" means that the edit is still pending.
    struct Case {
        const char* what;
        bool vehicle;
        int resource;
        bool busy; // another reservation over the period
        QString question;
        const char* label; // stored after the reservation
    } cases[] = {
        {"a free room", false, kVitreRoom, false, TFAM030B::ReserveResourceQuestion, "Changé"},
        {"a busy room", false, kCouncilRoom, true, TFAM030B::ReserveResourceWarning, "Changé"},
        {"a free vehicle", true, kKangoo, false, TFAM030B::ReserveVehicleQuestion, "Visite"},
        {"a busy vehicle", true, kClio, true, TFAM030B::ReserveVehicleWarning, "Visite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one database, so the previous reservation is removed and the element put
        // back to its first state.
        run(QStringLiteral("delete from GEN_PLAN_RESSOURCE where DATE_DEB_PLAN_RES > '2030-01-01'"));
        run(QStringLiteral("update GEN_PLANNING set LIBELLE_PLAN = 'Visite', VEH_PLAN = 0, NUM_RES_VEH_PLAN = null "
                           "where NUM_PLAN = %1")
                .arg(kElement));
        // From 10 to 12 overlaps the element's 9 to 11, which calls for the warning instead of the
        // plain question.
        if (c.busy)
            book(c.resource, "2030-03-14 10:00", "2030-03-14 12:00");
        auto editor = openEditor();
        editor->QPlan->edit();
        editor->QPlan->fieldByName(QStringLiteral("LIBELLE_PLAN"))->setValue(QStringLiteral("Changé"));
        environment.messages.answers << ui::MessageAnswer::Yes;
        answerReservationEditor(true);
        if (c.vehicle) {
            // The vehicle is chosen in the element's own fields, whereas the room is only a choice
            // in the combo, not part of the element.
            editor->QPlan->fieldByName(QStringLiteral("VEH_PLAN"))->setValue(1);
            editor->QPlan->fieldByName(QStringLiteral("NUM_RES_VEH_PLAN"))->setValue(c.resource);
            editor->btReserverVehClick();
        } else {
            editor->lkRes->setKeyValue(c.resource);
            editor->btReserverClick();
        }
        EXPECT_EQ(environment.messages.lastText(), c.question);
        EXPECT_NE(shownReservation, 0);
        // The element's agent, number and period, for the use of an element.
        const QString own = QStringLiteral("%1:928001:2:%2:9-11").arg(c.resource).arg(kElement);
        // A busy resource can still be reserved after a Yes. For the Clio the list is
        // "4:928002:4:0:10-12,4:928001:2:900:9-11", the other booking first because it was stored
        // first.
        EXPECT_EQ(reservations(), c.busy ? QStringLiteral("%1:928002:4:0:10-12,").arg(c.resource) + own : own);
        EXPECT_EQ(stored(QStringLiteral("select LIBELLE_PLAN from GEN_PLANNING where NUM_PLAN = %1").arg(kElement)),
                  QString::fromUtf8(c.label));
        // The element's reservations list it, and the editor goes on with its edits.
        EXPECT_TRUE(editor->QResa->locate(QStringLiteral("NUM_GEN_RES"), c.resource));
        EXPECT_EQ(editor->QPlan->fieldByName(QStringLiteral("LIBELLE_PLAN"))->asString(), QStringLiteral("Changé"));
        EXPECT_TRUE(editor->isVisible());
    }
    auto editor = openEditor();
    editor->pgElement->setCurrentWidget(editor->findChild<QWidget*>(QStringLiteral("tsRessources")));
    QApplication::processEvents();
    const QString folder = QDir::tempPath() + QStringLiteral("/tamro-pictures");
    QDir().mkpath(folder);
    EXPECT_TRUE(editor->grab().save(folder + QStringLiteral("/element-editor-resources.png")));
}

TEST_F(ElementResourcesTest, NoChoiceANoOrACancelledReservationEditorLeavesNoReservation)
{
    // Three ways to stop, in the order the handler meets them: no choice, so no question; a No, so
    // no dialog; a dialog cancelled.
    struct Case {
        const char* what;
        bool chosen;
        ui::MessageAnswer answer;
        bool editorShown;
    } cases[] = {
        {"no resource chosen", false, ui::MessageAnswer::Yes, false},
        {"No to the question", true, ui::MessageAnswer::No, false},
        {"the reservation editor cancelled", true, ui::MessageAnswer::Yes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto editor = openEditor();
        environment.messages.shown.clear();
        // With no resource chosen the queued Yes is never used; left there, it would answer the
        // next case's question in place of No.
        environment.messages.answers.clear();
        environment.messages.answers << c.answer;
        // Armed only where a dialog is due, since the timer reports a failure when it finds none.
        if (c.editorShown)
            answerReservationEditor(false);
        if (c.chosen)
            editor->lkRes->setKeyValue(kVitreRoom);
        editor->btReserverClick();
        EXPECT_EQ(environment.messages.shown.size(), c.chosen ? 1 : 0);
        EXPECT_EQ(reservations(), QString());
        EXPECT_EQ(editor->QResa->isEmpty(), true);
    }
    // Nothing is reserved from a read-only editor.
    auto editor = openEditor();
    editor->LockData();
    environment.messages.shown.clear();
    EXPECT_FALSE(editor->btReserver->isEnabled());
    EXPECT_FALSE(editor->btReserverVeh->isEnabled());
    editor->lkRes->setKeyValue(kVitreRoom);
    // A room is chosen and the handler called past its disabled button, so only the lock can
    // account for the absent question.
    editor->btReserverClick();
    EXPECT_TRUE(environment.messages.shown.isEmpty());
    EXPECT_EQ(reservations(), QString());
}

TEST_F(ElementResourcesTest, AnotherUserReservingTheRoomMeanwhileKeepsHisReservationAndTheUserIsToldInFrench)
{
    // In the first case the other reservation is visible when OK is pressed; in the second it is
    // written but not committed. The user must get the same message for both.
    struct Case {
        const char* what;
        bool otherCommits; // committed before OK, or still holding the room
    } cases[] = {{"committed before OK", true}, {"still writing at OK", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run(QStringLiteral("delete from GEN_PLAN_RESSOURCE where DATE_DEB_PLAN_RES > '2030-01-01'"));
        auto editor = openEditor();
        auto other = EmbeddedTestDatabase::connect(path);
        // Declared after its connection, so it is destroyed before it.
        db::Transaction theirs(other.get());
        // With nowait a conflict fails at once instead of waiting. Both users run on this one
        // thread, so a wait for the other would stall the test.
        theirs.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
        environment.messages.shown.clear();
        environment.messages.answers << ui::MessageAnswer::Yes;
        // Both were told the room is free; the other user writes while the
        // reservation editor is open.
        answerReservationEditor(true, [&] {
            theirs.start();
            // The other user takes the same room from 10 to 12, overlapping the element's 9 to 11,
            // for adviser 4 and with no element.
            const reservations::Booking booking{kVitreRoom,
                                                QDateTime(QDate(2030, 3, 14), QTime(10, 0)),
                                                QDateTime(QDate(2030, 3, 14), QTime(12, 0)),
                                                4,
                                                0,
                                                0,
                                                928002,
                                                {}};
            reservations::reserve(theirs, booking, 0);
            if (c.otherCommits)
                theirs.commit();
        });
        editor->lkRes->setKeyValue(kVitreRoom);
        editor->btReserverClick();
        // In the second case his transaction is still open here. It must be committed before the
        // check, as stored reservations are read over another connection.
        if (theirs.active())
            theirs.commit();
        EXPECT_EQ(environment.messages.lastText(), reservations::TakenMessage);
        EXPECT_EQ(reservations(), QStringLiteral("%1:928002:4:0:10-12").arg(kVitreRoom));
        // The refused attempt must leave nothing behind in the editor's own list either.
        EXPECT_TRUE(editor->QResa->isEmpty());
    }
}

TEST_F(ElementResourcesTest, TheVehicleControlsFollowTheBoxAndTheAgentsFavouriteIsProposed)
{
    run(QStringLiteral("update GEN_CONSEILLER set NUM_VEHICULE_FAV_CONS = %1 where NUM_CONS = 2").arg(kClio));
    // With the box off no vehicle is proposed; with it on, the agent's favourite fills an empty
    // choice but does not replace one already made.
    struct Case {
        const char* what;
        int vehicleBox;
        QVariant vehicle;
        QVariant shown; // the vehicle of the element once opened
    } cases[] = {
        {"no vehicle used", 0, QVariant(), QVariant()},
        {"a vehicle used, none chosen: the favourite", 1, QVariant(), kClio},
        {"a vehicle chosen stays", 1, kKangoo, kKangoo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Parameters are used because the vehicle may be null; an invalid variant is replaced by a
        // null of type int, so the parameter keeps its type.
        testdb::execute(
            *EmbeddedTestDatabase::connect(path),
            QStringLiteral("update GEN_PLANNING set VEH_PLAN = ?, NUM_RES_VEH_PLAN = ? where NUM_PLAN = ?"),
            {c.vehicleBox, c.vehicle.isValid() ? c.vehicle : QVariant(QMetaType::fromType<int>()), kElement});
        auto editor = openEditor();
        // The controls must be on the current page, or they would read as invisible whatever the
        // box says.
        editor->pgElement->setCurrentIndex(2);
        QApplication::processEvents();
        for (QWidget* control :
             std::initializer_list<QWidget*>{editor->cbVehicule, editor->btReserverVeh, editor->btCarnet})
            EXPECT_EQ(control->isVisible(), c.vehicleBox == 1) << control->objectName().toStdString();
        const db::Field* vehicle = editor->QPlan->fieldByName(QStringLiteral("NUM_RES_VEH_PLAN"));
        // Null is compared as null, so that "no vehicle" is not confused with a number 0.
        EXPECT_EQ(vehicle->isNull() ? QVariant() : QVariant(vehicle->asInteger()), c.shown);
        if (c.vehicleBox == 1 && c.vehicle.isValid()) {
            const QString folder = QDir::tempPath() + QStringLiteral("/tamro-pictures");
            QDir().mkpath(folder);
            EXPECT_TRUE(editor->grab().save(folder + QStringLiteral("/element-editor-travel.png")));
        }
        // Ticking the box shows them at once.
        if (c.vehicleBox == 0) {
            // A real click, so that the box's own handling runs: the controls appear and the
            // favourite, the Clio, is filled in without reopening the editor.
            editor->cbVeh->click();
            EXPECT_TRUE(editor->btReserverVeh->isVisible());
            EXPECT_EQ(editor->QPlan->fieldByName(QStringLiteral("NUM_RES_VEH_PLAN"))->asInteger(), kClio);
        }
    }
}

TEST_F(ElementResourcesTest, TheLogBookButtonSavesTheElementAndOpensTheVehiclesLogBookWhateverTheAnswer)
{
    // Both answers run through the same expectations, which shows that Yes and No alike save the
    // element, close the editor and open the log book.
    for (ui::MessageAnswer answer : {ui::MessageAnswer::Yes, ui::MessageAnswer::No}) {
        main.opened.clear();
        run(QStringLiteral("update GEN_PLANNING set LIBELLE_PLAN = 'Visite', VEH_PLAN = 1, NUM_RES_VEH_PLAN = %1 "
                           "where NUM_PLAN = %2")
                .arg(kKangoo)
                .arg(kElement));
        auto editor = openEditor();
        // The edit is left open, so finding "Tournée" over another connection shows that the
        // button itself saved it.
        editor->QPlan->edit();
        editor->QPlan->fieldByName(QStringLiteral("LIBELLE_PLAN"))->setValue(QStringLiteral("Tournée"));
        environment.messages.answers << answer;
        editor->btCarnetClick();
        EXPECT_EQ(environment.messages.lastText(), TFAM030B::LogBookQuestion);
        EXPECT_EQ(stored(QStringLiteral("select LIBELLE_PLAN from GEN_PLANNING where NUM_PLAN = %1").arg(kElement)),
                  QStringLiteral("Tournée"));
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(editor->result(), QDialog::Accepted);
        // One request only, without a parent form and with the log book flag set.
        EXPECT_EQ(main.opened, QStringList{QStringLiteral("3|none|Ressource Kangoo|1")});
    }
}
