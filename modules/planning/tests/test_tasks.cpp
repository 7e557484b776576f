// The task windows on a real database: the record's posting rules, the
// status and contact changes, the list's tabs and the drawing of its cells.

#include "modules/planning/UAM030N.h"
#include "modules/planning/UAM030P.h"
#include "modules/planning/UTaskCells.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UCurrentUser.h"
#include "core/framework/UStandInMainWindow.h"
#include "modules/planning/UTextLimits.h"
#include "platform/db/database_error.h"
#include "db/testing/committed_statement.h"
#include "framework_test_support.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/db_lookup_combo_box.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

// Drives the real task windows and checks what they leave in the database. The fixture signs in
// user 1. Most tests insert rows outside the window, open a window on the shared connection,
// change it through its dataset fields and handlers, and read the result back through a second
// connection or from the window's own datasets. Rows must be stored before the window that should
// show them opens. The last test needs no database: it checks the geometry and the pixels of the
// cell drawing. PrintTo makes a failed comparison show a QString as quoted text.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

// googletest builds a new TaskTest for each TEST_F, so one test's tasks and contacts are not
// carried over in these members to the next.
class TaskTest : public ::testing::Test {
protected:
    TaskTest()
    {
        // The windows are widgets, which Qt allows only once an application object exists.
        formtest::ensureApplication();
        // The session number and CurrentUser must name the same user. User 1 is the one the tests
        // expect as default recipient and as requester.
        Session::current().userNumber = 1;
        CurrentUser::attach(*database.connection, 1);
    }
    // The session is reached through a static accessor and is not a member here, so the number set
    // by the constructor is put back to 0 by hand.
    ~TaskTest() override { Session::current().userNumber = 0; }

    // The sign of the number picks the mode: -1 appends a new task, while 1 edits the row whose
    // NUM_TAC is 1. The caller owns the window, unless it releases it as the lock test does.
    std::unique_ptr<TFAM030P> openTask(const QVariant& number)
    {
        auto window = std::make_unique<TFAM030P>();
        // Named as the form factory names a new record's window, whose
        // prefix gives the record's own lock after its first save.
        if (number.toInt() < 0)
            window->setObjectName(QStringLiteral("AM030PN0N1"));
        window->SetData(number.toInt() < 0 ? ruAppend : ruEdit, number, QStringLiteral("NUM_TAC"), nullptr, 0,
                        QString());
        window->show();
        // Runs the events queued by the showing, so that a test starts from a window that has
        // settled.
        QApplication::processEvents();
        return window;
    }

    // Reads through a fresh connection, which sees committed data only. A value the window has
    // posted but not yet committed would not show up here.
    QString stored(const QString& sql) const
    {
        auto other = database.connect();
        return testdb::firstValue(*other, sql).toString();
    }

    // Works from the database path and not through the window's connection, so it also plays the
    // part of another user changing data while a window is open.
    void run(const QString& sql, const QVariantList& params = {}) const
    {
        frameworktest::execute(database.path, sql, params);
    }

    // Declared before the environment, which takes the raw connection pointer when it is built.
    // Members die in reverse order, so the connection outlasts its user.
    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
};

} // namespace

// Each case saves one new task and compares four columns written as
// recipient:requester:sequence:status. For "progress 50, not started" the recipient 2 is kept,
// user 1 becomes the requester, there is no contact and so no sequence, and status 0 is raised to
// 2, which gives "2:1::2".
TEST_F(TaskTest, BeforePostFillsTheUsersTheSequenceAndTheStatus)
{
    // The last case needs this contact: its sequence 0 is what the saved task must pick up.
    run(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV) "
                       "values (500, 0, 'A035', 0, 'LE GALL')"));
    // An empty QVariant stands for a field without a value, which differs from 0: the first case
    // expects an empty status, the third expects 0 to stay 0.
    struct Case {
        const char* what;
        QVariant recipient, contact;
        int progress;
        QVariant status;
        const char* expected; // recipient:requester:sequence:status
    } cases[] = {
        {"only a label", {}, {}, 0, {}, "1:1::"},
        {"progress 50, not started", 2, {}, 50, 0, "2:1::2"},
        {"progress 0 keeps not started", 2, {}, 0, 0, "2:1::0"},
        {"postponed stays postponed", {}, {}, 50, 3, "1:1::3"},
        {"a contact takes the live record", {}, 500, 0, 0, "1:1:0:0"},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto window = openTask(-1);
        db::Query* task = window->QDetail;
        // An appending window may already have its record in edit state, so edit() is called only
        // when it is not.
        if (!task->isEditing())
            task->edit();
        // The values go straight to the fields and not through the controls, so the results come
        // from the saving and not from a control's handler.
        task->fieldByName(QStringLiteral("LIBELLE_TAC"))->setValue(QStringLiteral("Appeler"));
        task->fieldByName(QStringLiteral("NUM_CONS_TAC"))->setValue(c.recipient);
        task->fieldByName(QStringLiteral("NUM_INDIV_TAC"))->setValue(c.contact);
        task->fieldByName(QStringLiteral("COMPLETION_TAC"))->setValue(c.progress);
        task->fieldByName(QStringLiteral("STATUT_TAC"))->setValue(c.status);
        window->btOkClick();
        ++number;
        // The highest number is taken as the task just saved. A null in a concatenation makes the
        // whole text null, hence a coalesce on each column.
        EXPECT_EQ(stored(QStringLiteral("select coalesce(NUM_CONS_TAC, '') || ':' || coalesce(NUM_CONS_DEM_TAC, '') "
                                        "|| ':' || coalesce(SEQ_INDIV_TAC, '') || ':' || coalesce(STATUT_TAC, '') "
                                        "from GEN_TACHE where NUM_TAC = (select max(NUM_TAC) from GEN_TACHE)")),
                  QString::fromLatin1(c.expected));
    }
    // Holds only if the table began empty and each saving added exactly one row.
    EXPECT_EQ(stored(QStringLiteral("select count(*) from GEN_TACHE")), QString::number(number));
}

// Status 1 is the finished one. Both tasks start at status 2 and 25 percent; the first must end as
// 1:100 with today's date, the second as 1:100:2020-03-04, its own end date kept.
TEST_F(TaskTest, FinishingSetsFullProgressAndTodayUnlessAnEndDateIsSet)
{
    run(QStringLiteral("insert into GEN_TACHE (NUM_TAC, LIBELLE_TAC, STATUT_TAC, COMPLETION_TAC, DATE_FIN_TAC, "
                       "NUM_CONS_TAC, NUM_CONS_DEM_TAC) values (1, 'A', 2, 25, null, 1, 1)"));
    run(QStringLiteral("insert into GEN_TACHE (NUM_TAC, LIBELLE_TAC, STATUT_TAC, COMPLETION_TAC, DATE_FIN_TAC, "
                       "NUM_CONS_TAC, NUM_CONS_DEM_TAC) values (2, 'B', 2, 25, '2020-03-04', 1, 1)"));
    struct Case {
        int task;
        QString end;
    } cases[] = {{1, QDate::currentDate().toString(Qt::ISODate)}, {2, QStringLiteral("2020-03-04")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.task);
        auto window = openTask(c.task);
        // The handler is called without a prior edit(), so it has to put the record into edit
        // state itself, which the next check confirms.
        window->edStatutChange(1);
        EXPECT_TRUE(window->QDetail->isEditing());
        window->btOkClick();
        EXPECT_EQ(stored(QStringLiteral("select STATUT_TAC || ':' || COMPLETION_TAC || ':' || DATE_FIN_TAC from "
                                        "GEN_TACHE where NUM_TAC = %1")
                             .arg(c.task)),
                  QStringLiteral("1:100:") + c.end);
    }
}

// Contact 501 has two records, sequences 0 and 2, and dossiers on both. Dossier 73 is the newest
// but hangs on sequence 2, so it must stay out; 72 of 2023 then comes before 71 of 2020, and 70
// belongs to the former contact.
TEST_F(TaskTest, AnotherContactEmptiesTheDossierAndOffersItsLiveDossiersNewestFirst)
{
    for (int contact : {500, 501})
        run(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV) "
                           "values (?, 0, 'A035', 0, 'NOM')"),
            {contact});
    run(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV) "
                       "values (501, 2, 'A035', 0, 'NOM')"));
    // The start date is a parameter because the expected order rests on it.
    const auto dossier = [this](int number, int contact, int sequence, const char* start) {
        run(QStringLiteral("insert into GEN_SUIVI_INDIV (NUM_SUIV, DATE_DEB_SUIV, NUM_CONS_SUIV, NUM_ACT_SUIV, "
                           "NUM_INDIV_SUIV, SEQ_INDIV_SUIV) values (?, ?, 1, 900001, ?, ?)"),
            {number, QString::fromLatin1(start), contact, sequence});
    };
    dossier(70, 500, 0, "2021-01-01");
    dossier(71, 501, 0, "2020-01-01");
    dossier(72, 501, 0, "2023-01-01");
    dossier(73, 501, 2, "2024-01-01");
    run(QStringLiteral("insert into GEN_TACHE (NUM_TAC, LIBELLE_TAC, NUM_INDIV_TAC, SEQ_INDIV_TAC, NUM_SUIVI_TAC, "
                       "NUM_CONS_TAC, NUM_CONS_DEM_TAC) values (1, 'A', 500, 0, 70, 1, 1)"));
    auto window = openTask(1);
    // While the contact is still 500, the one dossier on offer is its own, number 70.
    EXPECT_EQ(window->QSuivi->recordCount(), 1);
    window->QDetail->edit();
    window->QDetail->fieldByName(QStringLiteral("NUM_INDIV_TAC"))->setValue(501);
    // The test calls this itself after setting the field, as the step that follows a change of
    // contact.
    window->contactChanged();
    // Dossier 70 belongs to contact 500, so keeping it would tie the task to another contact's
    // dossier.
    EXPECT_TRUE(window->QDetail->fieldByName(QStringLiteral("NUM_SUIVI_TAC"))->isNull());
    QStringList offered;
    // Walks the dataset in its own order without sorting, so the comparison checks the order as
    // well as the choice of dossiers.
    for (window->QSuivi->first(); !window->QSuivi->eof(); window->QSuivi->next())
        offered << window->QSuivi->fieldByName(QStringLiteral("NUM_SUIV"))->asString();
    EXPECT_EQ(offered.join(u','), QStringLiteral("72,71"));
}

// The window reads the dossiers when it opens, and one added later must appear after a save
// without reopening the window.
TEST_F(TaskTest, SavingReadsTheContactsDossiersAgain)
{
    run(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV) "
                       "values (500, 0, 'A035', 0, 'NOM')"));
    const auto dossier = [this](int number) {
        run(QStringLiteral("insert into GEN_SUIVI_INDIV (NUM_SUIV, DATE_DEB_SUIV, NUM_CONS_SUIV, NUM_ACT_SUIV, "
                           "NUM_INDIV_SUIV, SEQ_INDIV_SUIV) values (?, '2022-01-01', 1, 900001, 500, 0)"),
            {number});
    };
    dossier(70);
    run(QStringLiteral("insert into GEN_TACHE (NUM_TAC, LIBELLE_TAC, NUM_INDIV_TAC, SEQ_INDIV_TAC, NUM_CONS_TAC, "
                       "NUM_CONS_DEM_TAC) values (1, 'A', 500, 0, 1, 1)"));
    auto window = openTask(1);
    EXPECT_EQ(window->QSuivi->recordCount(), 1);
    dossier(71); // opened meanwhile by another user
    window->QDetail->edit();
    // A changed label gives the save something to post.
    window->QDetail->fieldByName(QStringLiteral("LIBELLE_TAC"))->setValue(QStringLiteral("B"));
    // Unlike the other saving tests, this one goes on using the window after the click, as the
    // count below has to come from the same open window.
    window->btEnregDetClick();
    EXPECT_EQ(window->QSuivi->recordCount(), 2);
}

// Priority 3 must appear as plain text in the combo box. Only the label is then changed, so a save
// that wrote back some default from the box would show as a value other than 3.
TEST_F(TaskTest, AStoredPriorityOutsideTheScaleShowsAsItsNumberAndIsKept)
{
    run(QStringLiteral("insert into GEN_TACHE (NUM_TAC, LIBELLE_TAC, PRIORITE_TAC, NUM_CONS_TAC, NUM_CONS_DEM_TAC) "
                       "values (1, 'A', 3, 1, 1)"));
    auto window = openTask(1);
    EXPECT_EQ(window->edPriorite->currentText(), QStringLiteral("3"));
    window->QDetail->edit();
    window->QDetail->fieldByName(QStringLiteral("LIBELLE_TAC"))->setValue(QStringLiteral("B"));
    window->btOkClick();
    EXPECT_EQ(stored(QStringLiteral("select PRIORITE_TAC from GEN_TACHE where NUM_TAC = 1")), QStringLiteral("3"));
}

// For user 1 the first tab holds the tasks addressed to that user: 1, and also 2 once finished
// tasks are shown. The second tab holds 3, which user 1 asked of user 2. Task 2 was also requested
// by user 1, but for that same user, and is not expected there.
TEST_F(TaskTest, TheListShowsTheTabsTasksAndHidesFinishedOnes)
{
    run(QStringLiteral("insert into GEN_TACHE (NUM_TAC, LIBELLE_TAC, STATUT_TAC, NUM_CONS_TAC, NUM_CONS_DEM_TAC) "
                       "values (1, 'Pour moi', 0, 1, 2)"));
    run(QStringLiteral("insert into GEN_TACHE (NUM_TAC, LIBELLE_TAC, STATUT_TAC, NUM_CONS_TAC, NUM_CONS_DEM_TAC) "
                       "values (2, 'Fini', 1, 1, 1)"));
    run(QStringLiteral("insert into GEN_TACHE (NUM_TAC, LIBELLE_TAC, STATUT_TAC, NUM_CONS_TAC, NUM_CONS_DEM_TAC) "
                       "values (3, 'Délégué', 0, 2, 1)"));
    TFAM030N list;
    list.SetParam(QStringLiteral("FAM030N"), QStringLiteral("AM030-N:Tâches"), 60, false, true);
    list.show();
    QApplication::processEvents();
    // Moves the list's cursor to the end and sorts the numbers as text, since only membership
    // matters here. With larger numbers, "10" would come before "2" in the expected text.
    const auto shown = [&list] {
        QStringList numbers;
        for (list.QData->first(); !list.QData->eof(); list.QData->next())
            numbers << list.QData->fieldByName(QStringLiteral("NUM_TAC"))->asString();
        std::sort(numbers.begin(), numbers.end());
        return numbers.join(u',');
    };
    EXPECT_EQ(shown(), QStringLiteral("1"));
    list.btAchevees->setChecked(true);
    EXPECT_EQ(shown(), QStringLiteral("1,2"));
    list.tabTaches->setCurrentIndex(1);
    EXPECT_EQ(shown(), QStringLiteral("3"));
}

// A task being created has no number to lock, so its window takes the record's lock at the first
// save, holds it through later saves and gives it back on closing.
TEST_F(TaskTest, ANewTaskOnceSavedHoldsItsOwnRecordLock)
{
    environment.main->setLockDatabase(database.connection.get(), 1);
    // The second workstation gets its own connection, so that the two sides compete for the lock
    // through the database.
    auto other = database.connect();
    TStandInMainWindow otherWorkstation;
    otherWorkstation.setLockDatabase(other.get(), 2);

    auto window = openTask(-1);
    if (!window->QDetail->isEditing())
        window->QDetail->edit();
    window->QDetail->fieldByName(QStringLiteral("LIBELLE_TAC"))->setValue(QStringLiteral("Rappeler"));
    window->btEnregDetClick();
    // The first save turns the appending window into an editing one. The lock checks mean nothing
    // without that, hence an ASSERT.
    ASSERT_EQ(window->FEditMode, ruEdit);
    // The name is the window's prefix followed by the stored number: task 1 would give AM030P1.
    const QString lock = QStringLiteral("AM030P") + stored(QStringLiteral("select max(NUM_TAC) from GEN_TACHE"));
    EXPECT_EQ(window->savedTaskLock(), lock);
    // Another workstation opening the task by its number finds it held.
    EXPECT_FALSE(otherWorkstation.Lock(lock, QString(), false).isEmpty());
    // A second save takes no second lock.
    window->QDetail->edit();
    window->QDetail->fieldByName(QStringLiteral("LIBELLE_TAC"))->setValue(QStringLiteral("Rappeler demain"));
    window->btEnregDetClick();
    EXPECT_EQ(window->savedTaskLock(), lock);
    // Closing frees the window and lets the lock go.
    window.release()->closeWindow();
    // The pointer was released because the closing frees the window, and a second delete would
    // follow otherwise. The queued events run before the lock is tried again.
    QApplication::processEvents();
    // Lock answers with an empty text when it succeeds, so the other workstation now holds the
    // lock and must return it below.
    EXPECT_TRUE(otherWorkstation.Lock(lock, QString(), false).isEmpty());
    otherWorkstation.UnLock(lock, QString());
}

// Each length is one more than the column takes: 256 against 255, 51 against 50, 4097 against
// 4096. One character less must then be accepted, so both sides of the limit are tried, in one
// window and on one task.
TEST_F(TaskTest, ATextLongerThanItsColumnIsRefusedInFrenchAndTheTaskStaysOpen)
{
    struct Case {
        const char* field;
        int length;
        const char* label;
    } cases[] = {
        {"LIBELLE_TAC", 256, "Libellé"},
        {"PROJET_TAC", 51, "Projet"},
        {"NOTES_TAC", 4097, "Notes complémentaires"},
    };
    auto window = openTask(-1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        if (!window->QDetail->isEditing())
            window->QDetail->edit();
        // Comes before the tested field on purpose. In the first round the long label replaces it;
        // in later rounds it brings the label back to 7 characters, as the final check expects.
        window->QDetail->fieldByName(QStringLiteral("LIBELLE_TAC"))->setValue(QStringLiteral("Appeler"));
        // The letter é takes two bytes in UTF-8, so a limit counted in bytes would refuse the
        // shortened text too.
        window->QDetail->fieldByName(QLatin1String(c.field))->setValue(QString(c.length, u'é'));
        QString refusal;
        try {
            // Posting on the dataset itself lets the exception reach the test. Without one, the
            // refusal stays empty and the comparison fails.
            window->QDetail->post();
        } catch (const db::DatabaseError& error) {
            refusal = error.message();
        }
        EXPECT_EQ(refusal, planning::tooLongText(QString::fromUtf8(c.label), c.length - 1));
        // The record must still be in edit state, or the shortened text on the next line could not
        // be entered.
        EXPECT_TRUE(window->QDetail->isEditing());
        window->QDetail->fieldByName(QLatin1String(c.field))->setValue(QString(c.length - 1, u'é'));
        window->QDetail->post();
    }
    window->btOkClick();
    // 7 is the length of "Appeler", and 50 and 4096 are the longest texts accepted for the other
    // two columns.
    EXPECT_EQ(stored(QStringLiteral("select char_length(LIBELLE_TAC) || ':' || char_length(PROJET_TAC) || ':' || "
                                    "char_length(NOTES_TAC) from GEN_TACHE")),
              QStringLiteral("7:50:4096"));
}

TEST(TaskCellsTest, PriorityImagesAndProgressBars)
{
    formtest::ensureApplication();
    // An image of -1 means none: priorities 1 and 3 and a missing priority have no picture.
    struct Priority {
        QVariant value;
        int image;
    } priorities[] = {{0, 173}, {1, -1}, {2, 174}, {3, -1}, {QVariant(), -1}};
    for (const Priority& p : priorities)
        EXPECT_EQ(TaskCells::priorityImage(p.value), p.image) << p.value.toString().toStdString();

    // R = round(p x width / 100); the bar runs from left + 2 to left + R - 2, 2 pixels at 0.
    const QRect cell(10, 5, 100, 20);
    // For 33 percent of a cell at left 10 and 100 wide, R is 33: the bar starts at 12 and ends
    // before 10 + 33 - 2 = 41, so its last column is 40. QRect::right() gives that last column,
    // not the edge after it.
    struct Bar {
        int percent;
        int left, right; // last pixel column
    } bars[] = {{0, 12, 13}, {50, 12, 57}, {100, 12, 107}, {33, 12, 40}};
    for (const Bar& b : bars) {
        SCOPED_TRACE(b.percent);
        const QRect bar = TaskCells::progressBar(cell, b.percent);
        EXPECT_EQ(bar.left(), b.left);
        EXPECT_EQ(bar.right(), b.right);
        // The bar also stays 2 pixels off the cell's top and bottom: the rows run from 5 to 24,
        // the bar from 7 to 22.
        EXPECT_EQ(bar.top(), 7);
        EXPECT_EQ(bar.bottom(), 22);
    }

    // Drawn: green inside the bar, the window colour past it.
    QImage image(120, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        TaskCells::drawProgress(painter, cell, 50);
    }
    // At 50 percent the bar covers columns 12 to 57, so column 30 lies inside it and column 80
    // past it.
    EXPECT_EQ(QColor(image.pixel(30, 15)), QColor(98, 216, 95));
    EXPECT_NE(QColor(image.pixel(80, 15)), QColor(98, 216, 95));
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        TaskCells::drawPriority(painter, cell, 1);
    }
    // Priority 1 has no image, so the middle column of the cell shows the plain background.
    EXPECT_EQ(QColor(image.pixel(60, 12)), QPalette().color(QPalette::Base));
}
