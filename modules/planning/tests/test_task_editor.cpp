// The planning's task editor on a real database: the status rules, the
// contact and its dossiers, the priority scale, OK and "&Annuler".

#include "modules/planning/UAM030J.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UCurrentUser.h"
#include "db/testing/committed_statement.h"
#include "framework_test_support.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"

#include <QApplication>
#include <QComboBox>
#include <QSpinBox>

#include <gtest/gtest.h>

// Lets GoogleTest print a QString as text when a comparison fails. It has to stay global to be
// found through QString's own namespace.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

// The editor works on the fixture's connection, while stored() reads through another one. An
// expectation on stored data therefore holds only if the editor has committed its changes.
class TaskEditorTest : public ::testing::Test {
protected:
    TaskEditorTest()
    {
        formtest::ensureApplication();
        Session::current().userNumber = 1;
        CurrentUser::attach(*database.connection, 1);
        // Task 70 has no end date, no contact, a dossier and priority 4; task 71 is under way at
        // 40 with an end date. The tests rely on these differences.
        run(QStringLiteral("insert into GEN_TACHE (NUM_TAC, LIBELLE_TAC, NUM_CONS_TAC, NUM_CONS_DEM_TAC, "
                           "STATUT_TAC, COMPLETION_TAC, PRIORITE_TAC, DATE_FIN_TAC, NUM_INDIV_TAC, SEQ_INDIV_TAC, "
                           "NUM_SUIVI_TAC) values (70, 'Rappeler', 1, 1, 0, 0, 4, null, null, null, 5)"));
        run(QStringLiteral("insert into GEN_TACHE (NUM_TAC, LIBELLE_TAC, NUM_CONS_TAC, NUM_CONS_DEM_TAC, "
                           "STATUT_TAC, COMPLETION_TAC, PRIORITE_TAC, DATE_FIN_TAC) "
                           "values (71, 'Relancer', 1, 1, 2, 40, 1, '2026-11-02')"));
    }
    // The session is shared by the whole process, so the user number is put back to 0 for the
    // tests that follow.
    ~TaskEditorTest() override { Session::current().userNumber = 0; }

    // Loads the task before showing the window, then lets pending events run so the controls are
    // up to date. The caller owns the editor.
    std::unique_ptr<TFAM030J> openTask(int number)
    {
        auto editor = std::make_unique<TFAM030J>();
        editor->OpenTask(number);
        editor->show();
        QApplication::processEvents();
        return editor;
    }

    QString stored(const QString& sql) const
    {
        auto other = database.connect();
        return testdb::firstValue(*other, sql).toString();
    }

    void run(const QString& sql) const { frameworktest::execute(database.path, sql, {}); }

    formtest::FormTestDatabase database;
    // Built from the connection held by database, so it must stay declared after it.
    formtest::FormEnvironment environment{database.connection.get()};
};

} // namespace

TEST_F(TaskEditorTest, FinishingSetsTheProgressAndTheEndDateUnlessSet)
{
    struct Case {
        int task;
        const char* expected; // completion|end date
    } cases[] = {
        {70, "100|today"},
        {71, "100|2026-11-02"},
    };
    for (const Case& c : cases) {
        auto editor = openTask(c.task);
        // The argument is the status code, not the position in the list: 1 is "Terminé", although
        // the entry at index 1 is "Différé".
        editor->edStatutChange(1);
        editor->btOKClick();
        // Read apart from the other columns because only its first ten characters, the ISO date,
        // are compared.
        const QString end = stored(QStringLiteral("select DATE_FIN_TAC from GEN_TACHE where NUM_TAC = %1").arg(c.task));
        const QString expected = QString::fromLatin1(c.expected)
                                     .replace(QStringLiteral("today"), QDate::currentDate().toString(Qt::ISODate));
        EXPECT_EQ(stored(QStringLiteral("select COMPLETION_TAC || '|' || STATUT_TAC from GEN_TACHE where NUM_TAC = %1")
                             .arg(c.task)),
                  QStringLiteral("100|1"))
            << c.task;
        EXPECT_EQ(QStringLiteral("100|") + QDate::fromString(end.left(10), Qt::ISODate).toString(Qt::ISODate), expected)
            << c.task;
    }
}

TEST_F(TaskEditorTest, StatusesAreListedInTheirOrderAndStoredByTheirCode)
{
    auto editor = openTask(71);
    QStringList shown;
    // The item's text is what the user sees and its data is the code that gets stored; the two
    // orders differ.
    for (int index = 0; index < editor->edStatut->count(); ++index)
        shown << editor->edStatut->itemText(index) + u'=' + editor->edStatut->itemData(index).toString();
    EXPECT_EQ(shown.join(u' '), QStringLiteral("Non commencé=0 Différé=3 En cours=2 Terminé=1"));
    editor->edStatutChange(3);
    editor->btOKClick();
    // Choosing "Différé" stores code 3 and leaves the progress at 40; only finishing raises it to
    // 100.
    EXPECT_EQ(stored(QStringLiteral("select STATUT_TAC || '|' || COMPLETION_TAC from GEN_TACHE where NUM_TAC = 71")),
              QStringLiteral("3|40"));
    EXPECT_EQ(editor->edCompletion->singleStep(), 10);
}

TEST_F(TaskEditorTest, AnOldPriorityShowsAsItsNumberAndIsKept)
{
    auto editor = openTask(70);
    // Priority 4 has no label to show, so the number itself appears. Saving another field must not
    // replace it.
    EXPECT_EQ(editor->edPriorite->currentText(), QStringLiteral("4"));
    editor->QTache->edit();
    editor->QTache->fieldByName(QStringLiteral("LIBELLE_TAC"))->setValue(QStringLiteral("Rappeler demain"));
    editor->btOKClick();
    EXPECT_EQ(stored(QStringLiteral("select PRIORITE_TAC || '|' || LIBELLE_TAC from GEN_TACHE where NUM_TAC = 70")),
              QStringLiteral("4|Rappeler demain"));
}

TEST_F(TaskEditorTest, AContactChangeEmptiesTheDossierAndTakesTheLiveRecord)
{
    run(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV) "
                       "values (500, 0, 'A035', 0, 'LE GALL')"));
    auto editor = openTask(70);
    editor->QTache->edit();
    editor->QTache->fieldByName(QStringLiteral("NUM_INDIV_TAC"))->setValue(500);
    // Setting the field does not stand for the user's choice, so the handler is called by hand. It
    // drops dossier 5, which belonged to the former contact's state, and the saved sequence
    // becomes 0 without the test setting it.
    editor->contactChanged();
    EXPECT_TRUE(editor->QTache->fieldByName(QStringLiteral("NUM_SUIVI_TAC"))->isNull());
    editor->btOKClick();
    EXPECT_EQ(stored(QStringLiteral("select NUM_INDIV_TAC || '|' || SEQ_INDIV_TAC || '|' || "
                                    "coalesce(NUM_SUIVI_TAC, 'aucun') from GEN_TACHE where NUM_TAC = 70")),
              QStringLiteral("500|0|aucun"));
}

TEST_F(TaskEditorTest, CancelWritesNothingAndALongLabelIsRefusedWithTheEditsKept)
{
    {
        // The inner block destroys this editor before the same task is opened again.
        auto editor = openTask(71);
        editor->edStatutChange(1);
        editor->reject();
        EXPECT_EQ(stored(QStringLiteral("select STATUT_TAC from GEN_TACHE where NUM_TAC = 71")), QStringLiteral("2"));
    }
    auto editor = openTask(71);
    editor->QTache->edit();
    editor->QTache->fieldByName(QStringLiteral("LIBELLE_TAC"))->setValue(QString(300, u'x'));
    // The label of 300 characters is too long for the database, and the error must reach the
    // caller. The window stays open in edit mode with the whole text, so the user can shorten it.
    EXPECT_THROW(editor->btOKClick(), db::DatabaseError);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->QTache->isEditing());
    EXPECT_EQ(editor->QTache->fieldByName(QStringLiteral("LIBELLE_TAC"))->asString().size(), 300);
}
