// An expense note on a real database: the appointments offered for its
// period, linking and unlinking them within the note's transaction, the
// approval and payment buttons by right and responsibility, and stamps
// written only where nobody stamped first.

#include "modules/planning/UAM031B.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UCurrentUser.h"
#include "core/framework/UFormFactory.h"
#include "framework_test_support.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/db_lookup_combo_box.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

// Opens expense notes through the form factory against a seeded database and compares what the
// window shows (combo entries, query rows, button states) with what the tables hold. The fixture
// builds three notes of user 3 and six appointments, each of them testing one rule of the offer. A
// test first calls login(), then openNote(), works on the window's public members, and leaves
// through closeUnsaved() or the OK handler. Refusals arrive in two ways: as a message recorded by
// the environment, or as a DatabaseError that the test catches.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

// The session and the environment's rights are state that the tests set as they go; the seeded
// rows are built anew for each test by the constructor.
class ExpenseNoteTest : public ::testing::Test {
protected:
    ExpenseNoteTest()
    {
        formtest::ensureApplication();
        // openNote() names the window class by its text alone, so the class is registered under
        // that same text before a note is opened.
        TClassRegistry::instance().RegisterWidgetClass<TFAM031B>(QStringLiteral("TFAM031B"));
        // Runs before the inserts below, so it reaches the advisers already in the database; users
        // 3 and 4 get their VISU_PLAN_CONS of 1 from their own insert.
        database.exec(QStringLiteral("update GEN_CONSEILLER set VISU_PLAN_CONS = 1"));
        // User 3 answers to user 2; user 4 validates.
        for (int adviser : {3, 4})
            database.exec(QStringLiteral("insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS, VISU_PLAN_CONS, "
                                         "RESPONSABLE_CONS) values (%1, 'NOM%1', 'P', 1, %2)")
                              .arg(adviser)
                              .arg(adviser == 3 ? QStringLiteral("2") : QStringLiteral("null")));
        // Note 50 is the one most tests work on, 51 stands for a note that already holds
        // appointments, and 52 is the one approved from elsewhere while open.
        for (int note : {50, 51, 52})
            database.exec(QStringLiteral("insert into GEN_PLANNING_FRAIS_NOTES (NUM_NFR, NUM_CONS_NFR, LIBELLE_NFR, "
                                         "DATE_DEBUT_NFR, DATE_FIN_NFR) values (%1, 3, 'Janvier', '2030-01-01', "
                                         "'2030-01-31')")
                              .arg(note));
        // number, start, end, private, with expenses.
        const char* elements[] = {
            "501, '2030-01-01 00:00', '2030-01-01 01:00', 0, 1", "502, '2030-01-31 23:00', '2030-02-01 00:00', 0, 1",
            "503, '2030-01-10 09:00', '2030-01-10 10:00', 1, 1", "504, '2030-01-12 09:00', '2030-01-12 10:00', 0, 0",
            "505, '2030-01-15 09:00', '2030-01-15 10:00', 0, 1", "506, '2030-01-20 09:00', '2030-01-20 10:00', 0, 1"};
        // Each element differs from a plain one in a single respect: 501 starts exactly at the
        // period's first midnight, 502 ends at midnight after its last day, 503 is private, 504
        // has no expenses, 505 is put on note 51 below, and 506 is the plain one.
        for (const char* element : elements) {
            // The dates keep their SQL quotes through the split, so they go into the statement as
            // they are. For 506, values[1] is '2030-01-20 09:00' with its quotes and values[4] is
            // 1.
            const QStringList values = QString::fromLatin1(element).split(QStringLiteral(", "));
            database.exec(QStringLiteral("insert into GEN_PLANNING (NUM_PLAN, DATE_TIME_DEB_PLAN, DATE_TIME_FIN_PLAN, "
                                         "NUM_ACTION_PLAN, LIBELLE_PLAN, NUM_CONS_PLAN, PRIVEE_PLAN) values "
                                         "(%1, %2, %3, 920001, 'RDV %1', 3, %4)")
                              .arg(values[0], values[1], values[2], values[3]));
            // The fifth value never reaches GEN_PLANNING; it decides whether an expense row
            // exists. Each such row is worth 10 x 0.5 = 5, the total the first test reads.
            if (values[4] == QLatin1String("1"))
                database.exec(QStringLiteral("insert into GEN_PLANNING_FRAIS (NUM_PLAN_FRAIS, NUM_TYPE_FRAIS, "
                                             "NUM_CHARGE_FRAIS, VAL_FRAIS, COEF_FRAIS) values (%1, 923000, 925001, "
                                             "10, 0.5)")
                                  .arg(values[0]));
        }
        database.exec(
            QStringLiteral("insert into LIA_PLAN_FRAIS_NOTE (NUM_PLAN_FRAIS, NUM_NOTE_FRAIS) values (505, 51)"));
    }
    // Session::current() outlives the fixture, so the user is reset for whatever test runs next in
    // the same process.
    ~ExpenseNoteTest() override { Session::current().userNumber = 0; }

    // Sets the session's number and attaches the current user together, so that both name the same
    // person. Call it before openNote(), as the tests expect the buttons to suit the user logged
    // in at opening.
    void login(int user)
    {
        Session::current().userNumber = user;
        CurrentUser::attach(*database.connection, user);
    }

    // Gives nullptr when the factory returns no window or one of another class, which is why
    // callers assert on the result before using it.
    TFAM031B* openNote(int number)
    {
        auto* window = qobject_cast<TFAM031B*>(TFormFactory::instance().CreateDetData(
            QStringLiteral("TFAM031B"), TRecordKey(QStringLiteral("NUM_NFR"), number), nullptr,
            QStringLiteral("AM031B"), QStringLiteral("AM031-B"), 60));
        environment.main->resize(1024, 700);
        environment.main->show();
        // Lets the events queued by creating and showing the window run before a test looks at its
        // widgets.
        QApplication::processEvents();
        return window;
    }

    // Closes the note without calling a save handler, then destroys it. The pointer is dangling
    // afterwards, so a test that goes on must assign a new window to it.
    static void closeUnsaved(TFAM031B* note)
    {
        note->close();
        delete note;
        // Carries out deletions that closing may have queued with deleteLater(), for any object,
        // so that none is left over when the next note opens.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Joins the numbers in the combo's own order, so a comparison also checks the sorting. An
    // empty combo gives an empty string.
    static QString offered(const TFAM031B* note)
    {
        QStringList numbers;
        for (int i = 0; i < note->cbRdv->count(); ++i)
            numbers << note->cbRdv->itemData(i).toString();
        return numbers.join(u' ');
    }

    // Walks the whole query, so the current row is lost: the cursor ends on the first row. The
    // values are sorted as text, which makes the result independent of the query's order.
    static QString rows(db::Query* query, const char* field)
    {
        QStringList values;
        for (query->first(); !query->eof(); query->next())
            values << query->fieldByName(QLatin1String(field))->asString();
        query->first();
        values.sort();
        return values.join(u' ');
    }

    // Declared before the environment, which takes its connection: members are built in this order
    // and destroyed in reverse.
    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
};

} // namespace

TEST_F(ExpenseNoteTest, OffersThePeriodsAppointmentsAndLinksThemWithTheNotesSave)
{
    login(3);
    TFAM031B* note = openNote(50);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->lbResponsable->text(), QStringLiteral("DUPONT Anne"));
    note->pgNote->setCurrentWidget(note->tsDetail);
    // Newest first; not the one starting at midnight on the first day, the
    // private one, the one without expenses, nor the one on another note.
    EXPECT_EQ(offered(note), QStringLiteral("502 506"));

    // Takes the combo's current entry, here 502 at the top, and leaves 506 on offer.
    note->btAjouter->click();
    EXPECT_EQ(rows(note->QLiens, "NUM_PLAN_FRAIS"), QStringLiteral("502"));
    EXPECT_EQ(rows(note->QFrais, "NUM_PLAN_FRAIS"), QStringLiteral("502"));
    // Read on the row where rows() left the cursor, the single one of appointment 502.
    EXPECT_EQ(note->QFrais->fieldByName(QStringLiteral("calc_TOTALFRAIS"))->asDouble(), 5.0);
    EXPECT_EQ(offered(note), QStringLiteral("506"));
    note->btAjouterTous->click();
    EXPECT_EQ(rows(note->QLiens, "NUM_PLAN_FRAIS"), QStringLiteral("502 506"));
    EXPECT_EQ(offered(note), QString());
    // rows() has just moved the cursor to the first row, so the link to remove is located
    // explicitly before the click.
    ASSERT_TRUE(note->QLiens->locate(QStringLiteral("NUM_PLAN_FRAIS"), 502));
    note->btRetirer->click();
    EXPECT_EQ(rows(note->QLiens, "NUM_PLAN_FRAIS"), QStringLiteral("506"));
    EXPECT_EQ(offered(note), QStringLiteral("502"));

    // "Fermer" without saving: no link stays.
    closeUnsaved(note);
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from LIA_PLAN_FRAIS_NOTE where NUM_NOTE_FRAIS = 50")), 0);

    note = openNote(50);
    note->pgNote->setCurrentWidget(note->tsDetail);
    note->btAjouterTous->click();
    // The same links as before, but kept through the OK handler this time: 502 and 506 make the
    // two rows counted below.
    note->btOkClick();
    QApplication::processEvents();
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from LIA_PLAN_FRAIS_NOTE where NUM_NOTE_FRAIS = 50")), 2);
}

TEST_F(ExpenseNoteTest, TheStampButtonsFollowTheRightAndTheResponsibility)
{
    struct Case {
        int user;
        bool validator;
        bool approve;
        bool pay;
    };
    // User 3 owns the note and may neither approve nor pay it; user 2, responsible for 3, may
    // approve; user 4 answers for nobody here but holds the validation right, which opens both
    // buttons and the choice of adviser.
    const Case cases[] = {{3, false, false, false}, {2, false, true, false}, {4, true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        login(c.user);
        // The rights belong to the environment and last through the loop, so each case starts from
        // none.
        environment.services.rights.clear();
        if (c.validator)
            environment.services.rights.insert(QStringLiteral("FIC_FRAIS_VALID/2"));
        TFAM031B* note = openNote(50);
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->btApprouve->isEnabled(), c.approve);
        EXPECT_EQ(note->btRegle->isEnabled(), c.pay);
        EXPECT_EQ(note->cbCons->isEnabled(), c.validator);
        closeUnsaved(note);
    }
}

TEST_F(ExpenseNoteTest, AStampIsWrittenOnlyWhereNobodyStampedFirst)
{
    login(2);
    TFAM031B* note = openNote(50);
    ASSERT_NE(note, nullptr);
    // No save handler is called afterwards: the click alone must write the approver.
    note->btApprouve->click();
    EXPECT_EQ(database.scalar(QStringLiteral("select APPROB_NUM_CONS_NFR from GEN_PLANNING_FRAIS_NOTES where NUM_NFR = "
                                             "50")),
              2);
    EXPECT_EQ(note->lbApprobPar->text(), QStringLiteral("DUPONT Anne"));
    closeUnsaved(note);

    // Another workstation approves note 52 while it is open here.
    note = openNote(52);
    // The open window still holds note 52 as it was loaded, without an approver. The click must
    // therefore notice the stored stamp, name user 4 and leave it in place.
    database.exec(QStringLiteral("update GEN_PLANNING_FRAIS_NOTES set APPROB_NUM_CONS_NFR = 4, APPROB_DATE_NFR = "
                                 "current_timestamp where NUM_NFR = 52"));
    note->btApprouve->click();
    EXPECT_EQ(environment.messages.lastText(), TFAM031B::approvedFirstText(QStringLiteral("NOM4 P")));
    EXPECT_EQ(database.scalar(QStringLiteral("select APPROB_NUM_CONS_NFR from GEN_PLANNING_FRAIS_NOTES where NUM_NFR = "
                                             "52")),
              4);
    closeUnsaved(note);

    // Payment asks for the amount first.
    login(4);
    // Replaces the whole set of rights, so user 4 holds this one alone.
    environment.services.rights = {QStringLiteral("FIC_FRAIS_VALID/2")};
    note = openNote(50);
    note->btRegle->click();
    EXPECT_EQ(environment.messages.lastText(), TFAM031B::AmountMissingText);
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from GEN_PLANNING_FRAIS_NOTES where NUM_NFR = 50 and "
                                             "REGLE_NUM_CONS_NFR is null")),
              1);
    note->QDetail->edit();
    // An amount that reads as no number is refused in French, naming the field.
    try {
        note->QDetail->fieldByName(QStringLiteral("REGLE_MONTANT_NFR"))->setAsString(QStringLiteral("12,5x"));
        // Reached only if the text was accepted, since the refusal is expected from setAsString()
        // itself and not from a later save.
        ADD_FAILURE() << "accepted";
    } catch (const db::DatabaseError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("Montant réglé"))) << error.what();
    }
    // The row is still in the edit begun above. The decimal comma is read as such, and the amount
    // is stored as 12.5.
    note->QDetail->fieldByName(QStringLiteral("REGLE_MONTANT_NFR"))->setAsString(QStringLiteral("12,5"));
    note->btRegle->click();
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from GEN_PLANNING_FRAIS_NOTES where NUM_NFR = 50 and "
                                             "REGLE_NUM_CONS_NFR = 4 and REGLE_DATE_NFR = current_date and "
                                             "REGLE_MONTANT_NFR = 12.5")),
              1);
}

TEST_F(ExpenseNoteTest, AnAppointmentAnotherWorkstationPutOnItsNoteIsRefusedInFrenchTheRestKept)
{
    login(3);
    TFAM031B* note = openNote(50);
    ASSERT_NE(note, nullptr);
    note->pgNote->setCurrentWidget(note->tsDetail);
    ASSERT_EQ(offered(note), QStringLiteral("502 506"));
    // Meanwhile, another workstation puts 502 on note 51 and saves.
    database.exec(QStringLiteral("insert into LIA_PLAN_FRAIS_NOTE (NUM_PLAN_FRAIS, NUM_NOTE_FRAIS) values (502, 51)"));
    QString refusal;
    try {
        // Called directly and not by click(), because Qt does not support exceptions passing
        // through its signal delivery; here the error must reach the catch below.
        note->btAjouterTousClick();
    } catch (const db::DatabaseError& error) {
        refusal = QString::fromUtf8(error.what());
    }
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("Le rendez-vous « "))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("RDV 502"))) << refusal.toStdString();
    // The refusal of 502 does not stop 506 from being linked, although 502 comes first in the
    // list.
    EXPECT_EQ(rows(note->QLiens, "NUM_PLAN_FRAIS"), QStringLiteral("506"));
    note->btOkClick();
    QApplication::processEvents();
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from LIA_PLAN_FRAIS_NOTE where NUM_NOTE_FRAIS = 50 and "
                                             "NUM_PLAN_FRAIS = 506")),
              1);
    EXPECT_EQ(database.scalar(QStringLiteral("select NUM_NOTE_FRAIS from LIA_PLAN_FRAIS_NOTE where NUM_PLAN_FRAIS = "
                                             "502")),
              51);
}

TEST_F(ExpenseNoteTest, ATextLongerThanItsColumnIsRefusedInFrenchAndTheNoteStaysOpen)
{
    login(3);
    TFAM031B* note = openNote(50);
    ASSERT_NE(note, nullptr);
    note->QDetail->edit();
    // One character over the limit of 50. Setting the value is outside the try block, so it must
    // be accepted; the refusal has to come from saving.
    note->QDetail->fieldByName(QStringLiteral("LIBELLE_NFR"))->setValue(QString(51, u'é'));
    QString refusal;
    try {
        note->btEnregDetClick();
    } catch (const db::DatabaseError& error) {
        refusal = QString::fromUtf8(error.what());
    }
    EXPECT_EQ(refusal, QStringLiteral("Le champ « Libellé » ne peut pas dépasser 50 caractères."));
    EXPECT_TRUE(note->QDetail->isEditing());
    // The text is neither cut nor reset, so the user can shorten what was typed.
    EXPECT_EQ(note->QDetail->fieldByName(QStringLiteral("LIBELLE_NFR"))->asString().size(), 51);
}
