// The element editor's "Invitations" page on the demonstration database:
// Yann Le Breton's field day, to which Claire Martin said yes (her own
// element was made from it) and Anne Guillou no.

#include "modules/planning/UAM030B.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UCurrentUser.h"
#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "grid/BMDBGrid.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/message_service.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

// Runs the element editor's invitation page against a private copy of the demonstration database,
// checking what each kind of user sees and what reaches the database. The fixture finds the
// elements by query, a test logs a user in and only then opens the editor, since the user is held
// in shared session state. Button and grid handlers are called directly, so they are tested even
// where the control is hidden or disabled. Results are read back over a separate connection, which
// sees committed data only; that is how pending changes are told from those OK has saved.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

using testdb::DemoData;
using testdb::EmbeddedTestDatabase;

class InvitationPageTest : public ::testing::Test {
protected:
    // The members below are initialised before this body runs, so the copy is connected and the
    // form environment is in place when the queries start.
    InvitationPageTest()
    {
        formtest::ensureApplication();
        // An element made from an invitation carries the inviting element's number in
        // NUM_INVIT_PLAN, so the null test picks the organiser's own element. The next query needs
        // this number and must come second.
        fieldDay = scalar(QStringLiteral("select NUM_PLAN from GEN_PLANNING where LIBELLE_PLAN = 'Journée technique' "
                                         "and NUM_INVIT_PLAN is null"));
        claires = scalar(QStringLiteral("select NUM_PLAN from GEN_PLANNING where NUM_INVIT_PLAN = %1 and "
                                        "NUM_CONS_PLAN = 2")
                             .arg(fieldDay));
    }
    // The session outlives the fixture, so the user is cleared to keep one test's login out of the
    // next.
    ~InvitationPageTest() override { Session::current().userNumber = 0; }

    // Sets both places that hold the user: the session number and the CurrentUser attached to the
    // connection. Call it before openEditor.
    void logIn(int user)
    {
        Session::current().userNumber = user;
        CurrentUser::attach(*connection, user);
    }

    std::unique_ptr<TFAM030B> openEditor(int number)
    {
        auto editor = std::make_unique<TFAM030B>();
        editor->OpenElement(number);
        editor->show();
        // Widgets on a tab page that is not current report themselves invisible, so the page is
        // selected, and the editor shown, before a test asks isVisible().
        editor->pgElement->setCurrentWidget(editor->findChild<QWidget*>(QStringLiteral("tsInvitations")));
        QApplication::processEvents();
        return editor;
    }

    // Reads through the fixture's own connection, unlike stored(), which opens another.
    int scalar(const QString& sql) const { return testdb::firstValue(*connection, sql).toInt(); }
    QString stored(const QString& sql) const
    {
        // A new connection for each read: changes the editor has not committed do not appear, so a
        // test can prove that something is still pending.
        auto other = EmbeddedTestDatabase::connect(path);
        return testdb::firstValue(*other, sql).toString();
    }
    // Plays another user: the statement goes through its own connection, and the editor finds its
    // effect when opened afterwards.
    void run(const QString& sql) const
    {
        auto other = EmbeddedTestDatabase::connect(path);
        testdb::execute(*other, sql, {});
    }

    // "name:status" of the grid's rows, in their order.
    static QString rows(TFAM030B& editor)
    {
        // Walks the editor's own query, so the cursor ends past the last row; a test needing a
        // given row must locate it afterwards. Display texts are used, which covers the calculated
        // status.
        QStringList shown;
        for (editor.QInvit->first(); !editor.QInvit->eof(); editor.QInvit->next())
            shown << editor.QInvit->fieldByName(QStringLiteral("LIB_CONS_INVIT"))->displayText() + u':'
                    + editor.QInvit->fieldByName(QStringLiteral("calc_STATUT_INVIT"))->displayText();
        return shown.join(u'|');
    }

    // Declaration order matters: the connection needs the path and the environment needs the
    // connection. Destruction runs the other way, so the environment goes before the connection it
    // points to.
    QString path = EmbeddedTestDatabase::freshCopy(DemoData::With);
    std::unique_ptr<db::Database> connection = EmbeddedTestDatabase::connect(path);
    formtest::FormEnvironment environment{connection.get()};
    int fieldDay = 0;
    int claires = 0;
};

} // namespace

TEST_F(InvitationPageTest, TheOrganiserSeesEveryInvitationWithItsStatusInItsColourAndIsNeverOffered)
{
    // Adviser 3 is the organiser, Yann Le Breton; 2 is Claire Martin, 4 Anne Guillou and 5 Loïc
    // Prigent.
    logIn(3);
    auto editor = openEditor(fieldDay);
    EXPECT_EQ(rows(*editor), QStringLiteral("GUILLOU Anne:Réfusée|MARTIN Claire:Acceptée"));
    EXPECT_FALSE(editor->lbIssueInvit->isVisible());
    EXPECT_TRUE(editor->btAjouter->isVisible());
    EXPECT_TRUE(editor->lkGroup->isVisible());
    EXPECT_EQ(editor->lkGroup->itemText(0), TFAM030B::NoGroupText);
    EXPECT_FALSE(editor->dbgInvit->ReadOnly());
    EXPECT_EQ(editor->memoInvit->toPlainText(),
              QStringLiteral("Démonstration de désherbage mécanique, rendez-vous à la ferme des Landes."));
    // The organiser is not among the advisers the grid offers.
    EXPECT_FALSE(editor->QRefConsInvit->locate(QStringLiteral("NUM_CONS"), 3));
    EXPECT_TRUE(editor->QRefConsInvit->locate(QStringLiteral("NUM_CONS"), 5));

    // The status cell is painted by the answer, the other cells are not.
    TDBGColumn* status = editor->dbgInvit->Columns().Items(1);
    TDBGColumn* agent = editor->dbgInvit->Columns().Items(0);
    // Expected background by answer: adviser 4 refused and gets the red, adviser 2 accepted and
    // gets the green.
    struct Case {
        int adviser;
        QColor colour;
    } cases[] = {{4, QColor(233, 139, 141)}, {2, QColor(171, 220, 186)}};
    for (const Case& c : cases) {
        // The paint handler is given a column but no row, so the query must first stand on the row
        // being painted.
        ASSERT_TRUE(editor->QInvit->locate(QStringLiteral("NUM_CONS_INVIT"), c.adviser));
        TCellFont font(editor->dbgInvit->font(), Qt::black);
        QColor background = Qt::white;
        editor->dbgInvit->OnGetCellParams(editor->dbgInvit, status, font, background, {});
        EXPECT_EQ(background, c.colour) << c.adviser;
        // Reset to white, or the colour left by the status cell would be taken for the agent
        // cell's.
        background = Qt::white;
        editor->dbgInvit->OnGetCellParams(editor->dbgInvit, agent, font, background, {});
        EXPECT_EQ(background, QColor(Qt::white)) << c.adviser;
    }
    const QString folder = QDir::tempPath() + QStringLiteral("/tamro-pictures");
    // Saving does not create directories, so the picture's folder has to exist first.
    QDir().mkpath(folder);
    EXPECT_TRUE(editor->grab().save(folder + QStringLiteral("/element-editor-invitations.png")));
}

// One flag serves all columns and flips at each click, whichever title is clicked. It starts
// false, and the first click sorts descending and leaves it true; a click on another column then
// sorts ascending and leaves it false.
TEST_F(InvitationPageTest, EachTitleClickSortsByItsColumnWithOneDirectionFlagFirstDescending)
{
    logIn(3);
    auto editor = openEditor(fieldDay);
    // Anne Guillou refused ("Je suis en congé..."), Claire Martin accepted ("Avec plaisir...").
    struct Click {
        int column;
        const char* order;
        bool descendingNext;
    } clicks[] = {
        {0, "MARTIN Claire:Acceptée|GUILLOU Anne:Réfusée", true}, // agents descending
        {1, "MARTIN Claire:Acceptée|GUILLOU Anne:Réfusée", false}, // statuses ascending
        {2, "GUILLOU Anne:Réfusée|MARTIN Claire:Acceptée", true}, // answers descending
        {0, "GUILLOU Anne:Réfusée|MARTIN Claire:Acceptée", false}, // agents ascending
        {1, "GUILLOU Anne:Réfusée|MARTIN Claire:Acceptée", true}, // statuses descending
    };
    EXPECT_FALSE(editor->SortInvitDesc);
    for (const Click& click : clicks) {
        editor->dbgInvit->OnTitleClick(editor->dbgInvit->Columns().Items(click.column));
        EXPECT_EQ(rows(*editor), QString::fromUtf8(click.order)) << click.column;
        EXPECT_EQ(editor->SortInvitDesc, click.descendingNext) << click.column;
    }
}

TEST_F(InvitationPageTest, AnElementMadeFromAnInvitationShowsItsOwnRowReadOnlyAndInvitesNobody)
{
    logIn(2);
    // Puts adviser 5, who is not invited, into group 3. Without him an unchanged count could
    // merely mean that the group had nobody left to invite.
    run(QStringLiteral("insert into LIA_CONS_GRP (NUM_CONS_LIA, NUM_GRP_LIA) values (5, 3)"));
    auto editor = openEditor(claires);
    EXPECT_TRUE(editor->lbIssueInvit->isVisible());
    EXPECT_EQ(editor->lbIssueInvit->text(), TFAM030B::FromInvitationText);
    // The controls an organiser uses to write the message and invite; all must be hidden here.
    for (QWidget* hidden : std::initializer_list<QWidget*>{editor->lbMsgInvit, editor->lbAgentsInvit, editor->memoInvit,
                                                           editor->lkGroup, editor->btAjouter})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    EXPECT_TRUE(editor->dbgInvit->ReadOnly());
    // Her own row, by her own name (nobody is left out of the advisers' list here).
    EXPECT_EQ(rows(*editor), QStringLiteral("MARTIN Claire:Acceptée"));
    editor->lkGroup->setCurrentIndex(editor->lkGroup->findData(3));
    // The button is hidden, so its handler is called directly to show that the handler itself
    // refuses. OK follows, so that an added row would be committed and counted by stored().
    editor->btAjouterClick();
    editor->btOKClick();
    EXPECT_EQ(stored(QStringLiteral("select count(*) from GEN_PLANNING_INVIT where NUM_PLAN_INVIT = %1").arg(fieldDay)),
              QStringLiteral("2"));
}

TEST_F(InvitationPageTest, AjouterInvitesTheGroupSkippingTheInvitedTheSupervisorAndTheUserCommittedByOk)
{
    logIn(3);
    // The supervisor in the secretaries' group, with Anne Guillou (invited) and Loïc Prigent.
    run(QStringLiteral("update GEN_CONSEILLER set VISU_PLAN_CONS = 1 where NUM_CONS = 1"));
    run(QStringLiteral("insert into LIA_CONS_GRP (NUM_CONS_LIA, NUM_GRP_LIA) values (1, 4)"));
    // Gives "adviser:answer" pairs, with 1 for accepted, 2 for refused and 0 for a new invitation.
    // The inner select is ordered so that the list can be compared as text.
    const QString invited = QStringLiteral("select list(NUM_CONS_INVIT || ':' || ACCEPT_INVIT) from (select * from "
                                           "GEN_PLANNING_INVIT where NUM_PLAN_INVIT = %1 order by NUM_CONS_INVIT)")
                                .arg(fieldDay);
    // The cases share one database and run in order. Only the last changes it: of group 4, adviser
    // 1 is the supervisor, 4 is already invited, and 5 is added as "5:0".
    struct Case {
        const char* what;
        int group; // 0: "(Aucune sélection )"
        bool ok;
        const char* stored;
    } cases[] = {
        {"no group chosen invites nobody", 0, true, "2:1,4:2"},
        {"the advisers group: Claire invited, Yann the user", 3, true, "2:1,4:2"},
        {"the secretaries, cancelled", 4, false, "2:1,4:2"},
        {"the secretaries: Loïc only", 4, true, "2:1,4:2,5:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto editor = openEditor(fieldDay);
        editor->lkGroup->setCurrentIndex(editor->lkGroup->findData(c.group));
        // findData returns -1 for an unknown group, which would leave nothing chosen and let the
        // "invites nobody" cases pass for the wrong reason.
        ASSERT_GE(editor->lkGroup->currentIndex(), 0);
        editor->btAjouterClick();
        editor->btAjouterClick(); // a second click adds nobody twice
        // Applied at once, in the editor's transaction: not seen by others before OK.
        EXPECT_EQ(stored(invited), QStringLiteral("2:1,4:2"));
        if (c.ok)
            editor->btOKClick();
        else
            editor->btAnnulerClick();
        EXPECT_EQ(stored(invited), QString::fromUtf8(c.stored));
    }
    // The message to the invited is the element's, saved with it.
    auto editor = openEditor(fieldDay);
    editor->QPlan->edit();
    editor->QPlan->fieldByName(QStringLiteral("LIBELLE_INVIT_PLAN"))->setValue(QStringLiteral("Bottes conseillées"));
    editor->btOKClick();
    EXPECT_EQ(stored(QStringLiteral("select LIBELLE_INVIT_PLAN from GEN_PLANNING where NUM_PLAN = %1").arg(fieldDay)),
              QStringLiteral("Bottes conseillées"));
}

TEST_F(InvitationPageTest, ADeletedInvitationGoesWithOkAndComesBackWithCancelAndAReadOnlyEditorInvitesNobody)
{
    logIn(3);
    const QString invited = QStringLiteral("select list(NUM_CONS_INVIT) from (select * from GEN_PLANNING_INVIT where "
                                           "NUM_PLAN_INVIT = %1 order by NUM_CONS_INVIT)")
                                .arg(fieldDay);
    // Cancel comes first because it must leave both invitations in place for the OK case; after OK
    // only adviser 2 remains, which the read-only check below relies on.
    for (const auto& [ok, expected] : {std::pair{false, "2,4"}, std::pair{true, "2"}}) {
        SCOPED_TRACE(ok);
        auto editor = openEditor(fieldDay);
        ASSERT_TRUE(editor->QInvit->locate(QStringLiteral("NUM_CONS_INVIT"), 4));
        // Removes the row in the editor's transaction only; the button pressed next decides
        // whether it is kept.
        editor->QInvit->remove();
        if (ok)
            editor->btOKClick();
        else
            editor->btAnnulerClick();
        EXPECT_EQ(stored(invited), QString::fromLatin1(expected));
    }
    auto editor = openEditor(fieldDay);
    editor->LockData();
    EXPECT_FALSE(editor->btAjouter->isEnabled());
    EXPECT_TRUE(editor->dbgInvit->ReadOnly());
    // Group 4 holds Anne, whose invitation was just deleted, and Loïc, never invited. Both could
    // be added, so a count still at 1 shows that the lock stopped the handler.
    editor->lkGroup->setCurrentIndex(editor->lkGroup->findData(4));
    editor->btAjouterClick();
    EXPECT_EQ(editor->QInvit->recordCount(), 1);
}
