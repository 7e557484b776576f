// The reservation editor on a real database: a reservation appended by the
// caller and its before-post rules, OK and cancel in the editor's own
// transaction, the state of the request by right, the read-only editor, a
// description longer than its column, and two attachments reserving one room
// for overlapping hours at once.

#include "modules/planning/UAM030G.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UCurrentUser.h"
#include "db/testing/committed_statement.h"
#include "framework_test_support.h"
#include "modules/planning/UReservations.h"
#include "modules/planning/UTextLimits.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/db_lookup_combo_box.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

// Drives the editor the way its callers do: open on a number, or on -1 and then append, show it,
// and finish with OK, cancel or close. An appended reservation is already written in the editor's
// transaction and stays in edit, so it has a number before anything is committed. Tests note that
// number, finish the editor, then count the committed rows that carry it. Competing reservations
// are made through a second connection while the editor is open. The session's user number and the
// environment's rights and messages are shared state that tests set or clear before use.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

// The hours of every appended reservation, 9:00 to 11:00. The competing ones are expressed as
// shifts from these two, so changing them moves both sides together.
const QDateTime Start(QDate(2027, 1, 4), QTime(9, 0));
const QDateTime End(QDate(2027, 1, 4), QTime(11, 0));

class ReservationEditorTest : public ::testing::Test {
protected:
    ReservationEditorTest()
    {
        formtest::ensureApplication();
        Session::current().userNumber = 1;
        CurrentUser::attach(*database.connection, 1);
        // Works whether or not adviser 7 is already present: the row is matched on its number and
        // updated, or else inserted.
        run(QStringLiteral("update or insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS, VISU_PLAN_CONS) "
                           "values (7, 'MARTIN', 'Paul', 1) matching (NUM_CONS)"));
        // The contact used by default. Its sequence 0 is the one expected beside it in the
        // appended reservation.
        run(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV) "
                           "values (500, 0, 'A035', 0, 'LE GALL')"));
        // 1 a room in service, 2 a room withdrawn from service.
        run(QStringLiteral("insert into GEN_RESSOURCE (NUM_RES, LIBELLE_RES, TYPE_RES) values (1, 'Salle A', 927002)"));
        run(QStringLiteral("insert into GEN_RESSOURCE (NUM_RES, LIBELLE_RES, TYPE_RES, DATE_FIN_RES) "
                           "values (2, 'Salle B', 927002, '2020-01-01')"));
    }
    // Puts back the process-wide session so that user 1 does not carry over into later tests.
    ~ReservationEditorTest() override { Session::current().userNumber = 0; }

    // The order matters: -1 opens the editor on no reservation, then the append creates one for
    // room 1, and only then is the window shown. The editor is returned unfinished, so its
    // transaction is still open and the caller decides how it ends.
    std::unique_ptr<TFAM030G> appended(int adviser = 7, int contact = 500, int element = 0)
    {
        auto editor = std::make_unique<TFAM030G>();
        editor->openReservation(-1);
        editor->appendReservation(Start, End, 1, adviser, contact, 0, element);
        editor->show();
        QApplication::processEvents();
        return editor;
    }

    // Spells out a null as "null", so that a column left empty can be told apart from one holding
    // 0 or an empty text.
    QString field(TFAM030G& editor, const char* name)
    {
        const db::Field* f = editor.QRES->fieldByName(QLatin1String(name));
        return f->isNull() ? QStringLiteral("null") : f->asString();
    }

    int stored(const QString& sql) const { return database.scalar(sql); }
    void run(const QString& sql) const { frameworktest::execute(database.path, sql, {}); }

    formtest::FormTestDatabase database;
    // Depends on the connection of the member above, so the two must stay in this order.
    formtest::FormEnvironment environment{database.connection.get()};
};

} // namespace

TEST_F(ReservationEditorTest, AppendedReservationTakesTheBeforePostRules)
{
    // An adviser or contact of 0 means none was given. The adviser then falls back to user 1,
    // while the contact is stored as null together with its sequence, not as 0.
    struct Case {
        const char* what;
        int adviser;
        int contact;
        const char* expected; // adviser | contact | sequence | modifier | use
    } cases[] = {
        {"no adviser: the current user", 0, 500, "1|500|0|1|928001"},
        {"the element's adviser kept", 7, 500, "7|500|0|1|928001"},
        {"no contact: no sequence", 7, 0, "7|null|null|1|928001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto editor = appended(c.adviser, c.contact);
        // Back in edit after the first write, so the user can go on typing without a new record
        // being started.
        EXPECT_EQ(editor->QRES->state(), db::DataSetState::Edit);
        EXPECT_GT(editor->currentReservationNumber(), 0);
        // The five columns are joined into one string so that a failure shows the whole record at
        // once.
        EXPECT_EQ(QStringList({field(*editor, "NUM_CONS_RES"), field(*editor, "NUM_INDIV_RES"),
                               field(*editor, "SEQ_INDIV_RES"), field(*editor, "NUM_CONS_MODIF_RES"),
                               field(*editor, "NUM_TYPE_RES")})
                      .join(u'|'),
                  QLatin1String(c.expected));
        // The view's names are read back once written.
        EXPECT_EQ(field(*editor, "LIB_RES"), QStringLiteral("Salle A"));
        // Cancels the uncommitted reservation, so the next case does not meet it as an overlap in
        // the same room.
        editor->btAnnulerClick();
    }
}

TEST_F(ReservationEditorTest, OkCommitsCancelAndClosingLeaveNothing)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*finish)(TFAM030G&);
        int expected;
    } cases[] = {
        {"OK", [](TFAM030G& e) { e.btOKClick(); }, 1},
        {"Annuler", [](TFAM030G& e) { e.btAnnulerClick(); }, 0},
        {"closed", [](TFAM030G& e) { e.close(); }, 0},
    };
    // Committed before the editor opens, since the reservation reads its label back from this
    // element.
    run(QStringLiteral("insert into GEN_PLANNING (NUM_PLAN, NUM_CONS_PLAN, DATE_TIME_DEB_PLAN, DATE_TIME_FIN_PLAN, "
                       "LIBELLE_PLAN) values (800, 7, '2027-01-04 09:00', '2027-01-04 11:00', 'Réunion')"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto editor = appended(7, 500, 800);
        // Taken before finishing, because the number is needed afterwards to look for the row.
        const int number = editor->currentReservationNumber();
        EXPECT_EQ(field(*editor, "LIB_PLAN_INDIV_RES"), QStringLiteral("Réunion"));
        c.finish(*editor);
        EXPECT_FALSE(editor->isVisible());
        // Filtering on the number keeps the cases apart: the row committed by OK is still in the
        // table while the other two run, but it is not counted for them.
        EXPECT_EQ(stored(QStringLiteral("select count(*) from GEN_PLAN_RESSOURCE where NUM_PLAN_RES = %1 and "
                                        "NUM_PLAN_INDIV_RES = 800 and NUM_TYPE_RES = 928001 and NUM_GEN_RES = 1")
                             .arg(number)),
                  c.expected);
    }
    run(QStringLiteral("delete from GEN_PLAN_RESSOURCE"));
}

TEST_F(ReservationEditorTest, StateOfTheRequestNeedsTheRightAtLevelTwo)
{
    run(QStringLiteral("insert into GEN_PLAN_RESSOURCE (NUM_PLAN_RES, NUM_GEN_RES, DATE_DEB_PLAN_RES, "
                       "DATE_FIN_PLAN_RES, NUM_CONS_RES, NUM_STATUT_RESERVATION_RES) "
                       "values (40, 1, '2027-01-04 09:00', '2027-01-04 11:00', 7, 929001)"));
    struct Case {
        const char* what;
        // A right is written as its name, a slash and the level. Level 1 alone must not open the
        // state for change.
        QSet<QString> rights;
        bool editable;
    } cases[] = {
        {"no right", {}, false},
        {"level 1 only", {QStringLiteral("FIC_RESSOURCE/1")}, false},
        {"level 2", {QStringLiteral("FIC_RESSOURCE/1"), QStringLiteral("FIC_RESSOURCE/2")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the editor is built and opened, so that it meets these rights from the start.
        environment.services.rights = c.rights;
        TFAM030G editor;
        editor.openReservation(40);
        editor.show();
        QApplication::processEvents();
        EXPECT_EQ(editor.currentReservationNumber(), 40);
        EXPECT_EQ(editor.cbStatut->isEnabled(), c.editable);
        // The padlock is the reverse of the enabled state. The check needs the window shown, as a
        // child of a hidden window never counts as visible.
        EXPECT_EQ(editor.imgLock->isVisible(), !c.editable);
        // The state can be read whatever the rights; they decide only whether it can be changed.
        EXPECT_EQ(editor.cbStatut->currentText(), QStringLiteral("Formulée"));
    }
}

TEST_F(ReservationEditorTest, WithdrawnResourceStaysInTheEditorsList)
{
    TFAM030G editor;
    editor.openReservation(-1);
    // Opening on -1 alone creates nothing: the data set is empty and the current number is 0 until
    // something is appended.
    EXPECT_TRUE(editor.QRES->isEmpty());
    EXPECT_EQ(editor.currentReservationNumber(), 0);
    EXPECT_TRUE(editor.QRefRes->locate(QStringLiteral("NUM_RES"), 2));
    // Both rooms are listed, the one whose end date is in 2020 included. A reservation made before
    // the withdrawal can therefore still show its room.
    EXPECT_EQ(editor.QRefRes->recordCount(), 2);
}

TEST_F(ReservationEditorTest, LockedEditorWritesNothing)
{
    run(QStringLiteral("insert into GEN_PLAN_RESSOURCE (NUM_PLAN_RES, NUM_GEN_RES, DATE_DEB_PLAN_RES, "
                       "DATE_FIN_PLAN_RES, NUM_CONS_RES, OBS_PLAN_RES) "
                       "values (41, 1, '2027-01-04 09:00', '2027-01-04 11:00', 7, 'Projecteur')"));
    // With every right granted, the disabled state and the padlock below can only come from the
    // lock.
    environment.services.allowAll = true;
    TFAM030G editor;
    editor.openReservation(41);
    // Called once the reservation is open and before the window is shown.
    editor.LockData();
    editor.show();
    QApplication::processEvents();
    EXPECT_TRUE(editor.locked());
    EXPECT_TRUE(editor.imgLock->isVisible());
    EXPECT_FALSE(editor.cbStatut->isEnabled());
    EXPECT_FALSE(editor.QRES->canModify());
    // The data set itself refuses the edit, so the lock does not rest on disabled controls alone.
    EXPECT_ANY_THROW(editor.QRES->edit());
    editor.btOKClick();
    // The modifier is the telling column: a write by the editor would have put user 1 there, so
    // null shows that OK did not post the record.
    EXPECT_EQ(stored(QStringLiteral("select count(*) from GEN_PLAN_RESSOURCE where NUM_PLAN_RES = 41 and "
                                    "OBS_PLAN_RES = 'Projecteur' and NUM_CONS_MODIF_RES is null")),
              1);
}

TEST_F(ReservationEditorTest, DescriptionLongerThanItsColumnIsRefusedInFrench)
{
    auto editor = appended();
    // An accented letter takes two bytes in UTF-8, so this also shows that the limit counts
    // characters: 255 of them are 510 bytes and must still pass.
    editor->QRES->fieldByName(QStringLiteral("OBS_PLAN_RES"))->setValue(QString(256, u'é'));
    try {
        editor->btOKClick();
        // Reached only if OK raised nothing. FAIL returns from the test at once, so the checks
        // after the block don't run on a reservation already accepted.
        FAIL() << "a description of 256 characters was accepted";
    } catch (const db::DatabaseError& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), planning::tooLongText(QStringLiteral("Description"), 255));
    }
    // The text stays as typed to be mended; 255 characters pass.
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->QRES->fieldByName(QStringLiteral("OBS_PLAN_RES"))->asString().size(), 256);
    // The same editor is used again after the refusal, which shows that the failed OK left its
    // transaction and record usable.
    editor->QRES->fieldByName(QStringLiteral("OBS_PLAN_RES"))->setValue(QString(255, u'é'));
    editor->btOKClick();
    EXPECT_EQ(stored(QStringLiteral("select char_length(OBS_PLAN_RES) from GEN_PLAN_RESSOURCE")), 255);
}

TEST_F(ReservationEditorTest, SecondOfTwoUsersReservingAtOnceIsRefused)
{
    auto other = database.connect();
    // With nowait a lock conflict is reported at once. Both users run in this one thread, so a
    // transaction that waited for the other would block the test for good. The parameters have to
    // be set before the start.
    const auto reservingTransaction = [&] {
        auto transaction = std::make_unique<db::Transaction>(other.get());
        transaction->setParams(
            {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
        transaction->start();
        return transaction;
    };
    // Bounds that touch count as an overlap: 8:00 to 9:00 against 9:00 to 11:00 is refused, while
    // 11:01 to 12:00 is accepted.
    struct Case {
        const char* what;
        QDateTime otherStart;
        QDateTime otherEnd;
        // False leaves the other reservation written but uncommitted while OK is clicked. The
        // editor can't read that row, yet must refuse all the same.
        bool otherCommits;
        int expected; // this editor's reservations written
    } cases[] = {
        {"the other one committed an overlapping reservation", Start.addSecs(3600), End.addSecs(3600), true, 0},
        {"the other one is writing an overlapping reservation", Start, End, false, 0},
        {"the other one's reservation ends exactly at the start", Start.addSecs(-3600), Start, true, 0},
        {"the other one's reservation is later the same day", End.addSecs(60), End.addSecs(3600), true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Messages pile up across the cases, and the last one expects none, so an earlier refusal
        // would make it fail.
        environment.messages.shown.clear();
        // The editor appends first and the other user reserves afterwards. In the reverse order
        // the overlap would be one already known when appending, which does not stop the
        // reservation.
        auto editor = appended();
        const int number = editor->currentReservationNumber();
        auto transaction = reservingTransaction();
        reservations::Booking booking;
        booking.resource = 1;
        booking.start = c.otherStart;
        booking.end = c.otherEnd;
        booking.adviser = 1;
        reservations::reserve(*transaction, booking, 0);
        if (c.otherCommits)
            transaction->commit();
        editor->btOKClick();
        // The editor closes after a refusal too; the user is told by the message and the
        // reservation is dropped.
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(stored(QStringLiteral("select count(*) from GEN_PLAN_RESSOURCE where NUM_PLAN_RES = %1").arg(number)),
                  c.expected);
        EXPECT_EQ(environment.messages.lastText(), c.expected ? QString() : reservations::TakenMessage);
        // The case left uncommitted has to end here, or its pending reservation would still hold
        // the room during the next case.
        if (transaction->active())
            transaction->rollback();
        run(QStringLiteral("delete from GEN_PLAN_RESSOURCE"));
    }
}

TEST_F(ReservationEditorTest, OverlapKnownWhenAppendedDoesNotStopTheReservation)
{
    // The user was warned of this one and reserved all the same.
    run(QStringLiteral("insert into GEN_PLAN_RESSOURCE (NUM_PLAN_RES, NUM_GEN_RES, DATE_DEB_PLAN_RES, "
                       "DATE_FIN_PLAN_RES, NUM_CONS_RES) values (42, 1, '2027-01-04 10:00', '2027-01-04 12:00', 7)"));
    // Appended after reservation 42 was committed, so the 10:00 to 11:00 overlap already exists at
    // that moment. OK refuses only what has come in between since then.
    auto editor = appended();
    const int number = editor->currentReservationNumber();
    editor->btOKClick();
    EXPECT_TRUE(environment.messages.shown.isEmpty());
    // Counted by number because reservation 42 stays in the table beside the new one.
    EXPECT_EQ(stored(QStringLiteral("select count(*) from GEN_PLAN_RESSOURCE where NUM_PLAN_RES = %1").arg(number)), 1);
}
