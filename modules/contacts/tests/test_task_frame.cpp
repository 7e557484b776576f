// The contact's to-do list on a real database: the current user's tasks about
// the contact, as recipient or requester, and none of another user's.

#include "modules/contacts/UfrmTache.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Fills a database with one contact and four tasks chosen so that each rule of the list has a task
// that meets it and one that does not, then sets the frame's view by the session's user number.
class TaskFrameTest : public ::testing::Test {
protected:
    TaskFrameTest()
    {
        formtest::ensureApplication();
        Session::current().userNumber = 1;
        database.exec(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, "
                                     "NOM_INDIV) values (500, 0, 'A035', 0, 'LE GALL')"));
        // For user 1 and contact 500, task 7 counts as recipient and task 3 as requester. Task 5
        // belongs wholly to user 2, and task 9 is about contact 501. Task 7 is inserted before 3,
        // so the list has to sort by number itself.
        struct Task {
            int number;
            const char* label;
            int priority, status, progress, recipient, requester, contact;
            const char* due;
        } tasks[] = {
            {7, "Appeler", 2, 2, 50, 1, 2, 500, "2026-03-04"},
            {3, "Relancer", 3, 0, 0, 2, 1, 500, nullptr},
            {5, "Pour un autre", 1, 0, 0, 2, 2, 500, nullptr},
            {9, "Autre contact", 1, 0, 0, 1, 1, 501, nullptr},
        };
        // The values are pasted into the SQL text, so a label must not contain a quote. A missing
        // due date becomes the bare word null, without quotes.
        for (const Task& t : tasks)
            database.exec(QStringLiteral("insert into GEN_TACHE (NUM_TAC, LIBELLE_TAC, PRIORITE_TAC, STATUT_TAC, "
                                         "COMPLETION_TAC, NUM_CONS_TAC, NUM_CONS_DEM_TAC, NUM_INDIV_TAC, "
                                         "SEQ_INDIV_TAC, DATE_ECH_TAC, DATE_DEB_TAC) values (%1, '%2', %3, %4, %5, "
                                         "%6, %7, %8, 0, %9, '2026-01-02')")
                              .arg(t.number)
                              .arg(QString::fromUtf8(t.label))
                              .arg(t.priority)
                              .arg(t.status)
                              .arg(t.progress)
                              .arg(t.recipient)
                              .arg(t.requester)
                              .arg(t.contact)
                              .arg(t.due ? QStringLiteral("'%1'").arg(QLatin1String(t.due)) : QStringLiteral("null")));
    }
    // The session is shared by the whole program, so the user number must not stay set for the
    // next test.
    ~TaskFrameTest() override { Session::current().userNumber = 0; }

    formtest::FormTestDatabase database;
    // Declared after the database because it is built from its connection.
    formtest::FormEnvironment environment{database.connection.get()};
};

} // namespace

TEST_F(TaskFrameTest, ListsTheUsersTasksAboutTheContactInNumberOrder)
{
    TfrmTache frame(nullptr, database.connection.get());
    frame.SetTache(500);
    ASSERT_EQ(frame.dbTodo->topLevelItemCount(), 2);
    // Priority 2 has a name while 3 appears as its number, and a task without a due date shows
    // dashes. The last column is the recipient: task 3, which user 1 only requested, names Anne
    // DUPONT.
    const QStringList rows[] = {
        {"", "3", "Non commencé", "Relancer", "02/01/2026", "---", "0 %", "", "DUPONT Anne"},
        {"", "Haute", "En cours", "Appeler", "02/01/2026", "04/03/2026", "50 %", "", "MARTIN Paul"},
    };
    for (int row = 0; row < 2; ++row) {
        QStringList shown;
        for (int column = 0; column < frame.dbTodo->columnCount(); ++column)
            shown << frame.dbTodo->topLevelItem(row)->text(column);
        EXPECT_EQ(shown, rows[row]) << row;
    }
    frame.resize(760, 200);
    frame.show();
    EXPECT_TRUE(
        frame.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("todo-list.png"))));
    // Another user sees only his own.
    Session::current().userNumber = 2;
    // The user number is read when the tasks are loaded, so the list has to be loaded again.
    frame.SetTache(500);
    // User 2 sees tasks 3, 5 and 7: recipient of 3, requester of 7, and both for 5.
    EXPECT_EQ(frame.dbTodo->topLevelItemCount(), 3);
}

TEST_F(TaskFrameTest, ADoubleClickOpensTheTask)
{
    QStringList opened;
    // Frees the name first, so that the recording function below takes the place of any class
    // registered under it.
    TClassRegistry::instance().UnregisterClass(QStringLiteral("TFAM030P"));
    TClassRegistry::instance().RegisterClass(QStringLiteral("TFAM030P"), [&opened](QObject*) -> QObject* {
        opened << QStringLiteral("TFAM030P");
        return nullptr;
    });
    TfrmTache frame(nullptr, database.connection.get());
    frame.SetTache(500);
    try {
        // Row 1 is task 7, as the list is in number order.
        frame.dbTodoDblClick(frame.dbTodo->topLevelItem(1));
    } catch (...) {
        // The stand-in class makes no window; the factory's request is what counts.
    }
    // The registered function refers to the local `opened`, so it must be removed before this test
    // returns.
    TClassRegistry::instance().UnregisterClass(QStringLiteral("TFAM030P"));
    EXPECT_EQ(opened, QStringList{QStringLiteral("TFAM030P")});
}
