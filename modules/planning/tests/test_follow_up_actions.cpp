// The follow-up actions' page of the programme settings on a real database:
// its menus, the kinds its new rows take, moves kept within a follow-up type,
// the merge of a task and its files; then what both trees refuse: a text
// longer than its column and a merge over a planning element another
// attachment holds.

#include "modules/planning/UAM030F.h"
#include "modules/planning/UTextLimits.h"

#include "FormTestSupport.h"
#include "framework_test_support.h"
#include "db/testing/committed_statement.h"
#include "core/framework/Session.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/ui/data_tree.h"
#include "platform/ui/db_check_box.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Runs the settings window TFAM030F on two seeded trees, the follow-up actions and the programmes,
// and checks it on screen, in its queries and in the database. The fixture inserts the rows,
// shownWindow() then loads them, and a test selects a node before it acts on it, since the menus
// and handlers work on the current row. Changes stay pending in the window until the OK handler
// runs; stored() reads through another connection, so it tells pending work from saved work.
// Expected refusals are read from the recorded messages or, when thrown, through refusal().
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

// One row of REF_PLAN_TPS_SUIVI. The parent is the number of another row, 0 for the root, and an
// activity of 0 is stored as null. Rows sharing an activity belong to the same follow-up type,
// which the moves and merges are checked against.
struct Row {
    int number;
    int parent;
    const char* label;
    const char* kind;
    int activity;
    int archived;
};

// Two follow-ups of two follow-up types, their actions and tasks.
const Row kRows[] = {
    {1, 0, "Suivis", "000", 0, 0},
    {10, 1, "Suivi technique", "PRG", 900001, 0},
    {20, 10, "Diagnostic", "ACT", 900001, 0},
    {30, 20, "Visite", "TAC", 900001, 0},
    {31, 20, "Compte rendu", "TAC", 900001, 0},
    {21, 10, "Conseil", "ACT", 900001, 0},
    {32, 21, "Appel", "TAC", 900001, 0},
    {11, 1, "Suivi qualité", "PRG", 900002, 0},
    {22, 11, "Audit", "ACT", 900002, 0},
    {33, 22, "Rapport", "TAC", 900002, 0},
    {34, 21, "Ancienne", "TAC", 900001, 1},
};

// Gives the image number stored beside each kind: 2, 4 and 6 for PRG, ACT and TAC, and 0 for
// anything else, such as the root's "000". New rows are expected to carry the same pairs.
int imageOf(const char* kind)
{
    const QString k = QString::fromLatin1(kind);
    return k == "PRG" ? 2 : k == "ACT" ? 4 : k == "TAC" ? 6 : 0;
}

class FollowUpActionsTest : public ::testing::Test {
protected:
    // Fills both trees before any window exists, as a window lists what it finds when it loads.
    FollowUpActionsTest()
    {
        formtest::ensureApplication();
        // The array puts each parent before its children, so a row never refers to a number that
        // is not there yet.
        for (const Row& row : kRows)
            frameworktest::execute(
                database.path,
                QStringLiteral("insert into REF_PLAN_TPS_SUIVI (NUM_ACTION_TPS, MASTER_ACTION_TPS, LIBELLE_TPS, "
                               "ICON_TPS, TYPE_TPS, NUM_FISCAL_TPS, NUM_ACTIVITE_TPS, ARCHIVE_TPS) values (?, ?, ?, "
                               "?, ?, 926001, ?, ?)"),
                {row.number, row.parent, QString::fromUtf8(row.label), imageOf(row.kind), QString::fromLatin1(row.kind),
                 row.activity ? QVariant(row.activity) : QVariant(), row.archived});
        // Keeps the numbers of rows added by a test clear of the seeded ones, which end at 34. The
        // tests rely on it: "greater than 99" selects exactly the added rows.
        frameworktest::execute(database.path, QStringLiteral("alter sequence INC_NUM_PLAN_TPS_SUIVI restart with 100"));
        // A programme with an action and two tasks.
        const struct {
            int number, parent;
            const char* label;
            const char* kind;
        } programmes[] = {
            {50, 1, "Élevage", "PRG"}, {60, 50, "Conseil", "ACT"}, {70, 60, "Visite", "TAC"}, {71, 60, "Bilan", "TAC"}};
        for (const auto& row : programmes)
            frameworktest::execute(database.path,
                                   QStringLiteral("insert into REF_PLAN_TPS_PRG (NUM_ACTION_PRG, MASTER_ACTION_PRG, "
                                                  "LIBELLE_PRG, ICON_PRG, TYPE_PRG, NUM_FISCAL_PRG, NIVEAU_PRG) "
                                                  "values (?, ?, ?, ?, ?, 926001, 1)"),
                                   {row.number, row.parent, QString::fromUtf8(row.label), imageOf(row.kind),
                                    QString::fromLatin1(row.kind)});
        frameworktest::execute(database.path, QStringLiteral("alter sequence INC_NUM_PLAN_TPS_PRG restart with 100"));
    }

    // Adds a planning element of adviser 1 that refers to up to two programme rows and one
    // follow-up row. A null QVariant leaves that reference empty. Call it before shownWindow()
    // when the test counts on the element being there from the start.
    void addElement(int number, const QVariant& level1, const QVariant& level2, const QVariant& followUp)
    {
        frameworktest::execute(database.path,
                               QStringLiteral("insert into GEN_PLANNING (NUM_PLAN, NUM_CONS_PLAN, NUM_ACTION_PRG_PLAN, "
                                              "NUM_ACTION_PRG2_PLAN, NUM_ACTION_TPS_PLAN) values (?, 1, ?, ?, ?)"),
                               {number, level1, level2, followUp});
    }

    // The caller owns the window. As a local of the test it is destroyed before the fixture's
    // database and environment, which it uses.
    std::unique_ptr<TFAM030F> shownWindow()
    {
        auto window = std::make_unique<TFAM030F>();
        window->show();
        QApplication::processEvents();
        return window;
    }

    // Opens a connection of its own for each call, so changes still pending in a window's
    // transaction do not show. This is what lets a test prove that cancelling left the tables
    // alone.
    QString stored(const QString& sql) const
    {
        auto other = database.connect();
        return testdb::firstValue(*other, sql).toString();
    }

    // A failed assertion here leaves this helper and not the test, which then goes on with
    // whatever row was current before.
    static void select(TFAM030F& window, int number) { ASSERT_TRUE(window.dbTreeIndiv->locate(number)); }

    // Returns the message of the DatabaseError thrown by the action, or an empty string if nothing
    // was thrown, so an action that wrongly succeeds fails the comparison with the expected text.
    // Any other exception passes through.
    static QString refusal(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const db::DatabaseError& error) {
            return error.message();
        }
        return {};
    }

    // Declared first because the environment is built on its connection.
    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
};

} // namespace

TEST_F(FollowUpActionsTest, ThePageListsTheLiveItemsAndItsMenuFollowsTheKind)
{
    auto window = shownWindow();
    // The follow-up page is present as the second tab but hidden, so the tests reach its widgets
    // directly.
    EXPECT_FALSE(window->pgSuivi->isTabVisible(1));
    EXPECT_EQ(window->pgSuivi->widget(1), window->tsSuiviIndiv);
    EXPECT_NE(window->dbTreeIndiv->findNode(33), nullptr);
    EXPECT_EQ(window->dbTreeIndiv->findNode(34), nullptr);
    window->btAll->setChecked(true);
    // setChecked() emits no clicked(), so the handler is called by hand to reload the tree with
    // the archived task 34.
    window->btAllClick();
    EXPECT_NE(window->dbTreeIndiv->findNode(34), nullptr);

    // What the window must offer once the given node is selected, the type label included.
    struct Case {
        int number;
        const char* type;
        // Each kind accepts the one below it: a follow-up takes actions, an action takes tasks, a
        // task takes nothing. A follow-up cannot be removed or renamed here but is the one kind
        // that can be exported or imported, and a task is the one kind that can be merged into
        // another.
        bool remove, rename, addAction, addTask, move, archive, files;
    } cases[] = {
        {1, "", false, false, false, false, false, false, false},
        {10, "Suivi", false, false, true, false, false, true, true},
        {20, "Action", true, true, false, true, false, true, false},
        {30, "Tâche", true, true, false, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        select(*window, c.number);
        EXPECT_EQ(window->lbTypeIndiv->text(), QString::fromUtf8(c.type));
        EXPECT_EQ(window->acSupprimerIndiv->isEnabled(), c.remove);
        EXPECT_EQ(window->acRenommerIndiv->isEnabled(), c.rename);
        EXPECT_EQ(window->acAjoutActionIndiv->isEnabled(), c.addAction);
        EXPECT_EQ(window->acAjoutTacheIndiv->isEnabled(), c.addTask);
        EXPECT_EQ(window->mnDeplacerIndiv->isEnabled(), c.move);
        EXPECT_EQ(window->ckArchiveIndiv->isEnabled(), c.archive);
        EXPECT_EQ(window->btExportIndiv->isEnabled(), c.files);
        EXPECT_EQ(window->btImportIndiv->isEnabled(), c.files);
    }
    // A picture of the page, kept to look at (its tab stays hidden).
    window->pgSuivi->setCurrentIndex(1);
    // Unfolds the tree so that the picture shows all its levels; the file is written beside the
    // test program, and failing to write it fails the test.
    window->dbTreeIndiv->expandAll();
    select(*window, 31);
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().save(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("follow-up-actions.png"))));
}

TEST_F(FollowUpActionsTest, NewRowsTakeTheKindOfTheirImageAndTheFollowUpType)
{
    // Uses action 20 once, which is the count the usage label must show below.
    addElement(1, QVariant(), QVariant(), 20);
    auto window = shownWindow();
    select(*window, 20);
    EXPECT_EQ(window->lbUtilisationIndiv->text(),
              QStringLiteral("Cette action/tâche est utilisée 1 fois dans le planning."));
    select(*window, 11);
    // Added under follow-up 11. The new row becomes the current one, as the label and the menu
    // show, so the task added next goes under it and not under 11.
    window->addIndivItem(QStringLiteral("ACT"));
    EXPECT_EQ(window->lbTypeIndiv->text(), QStringLiteral("Action"));
    EXPECT_TRUE(window->acAjoutTacheIndiv->isEnabled());
    window->addIndivItem(QStringLiteral("TAC"));
    window->btOkClick();
    // Each row reads number>parent:label:image:kind:fiscal number:activity. Both rows end with
    // 900002, the activity of follow-up 11, and carry 926003, not the 926001 of the seeded rows.
    EXPECT_EQ(stored(QStringLiteral("select list(NUM_ACTION_TPS || '>' || MASTER_ACTION_TPS || ':' || LIBELLE_TPS || "
                                    "':' || ICON_TPS || ':' || TYPE_TPS || ':' || NUM_FISCAL_TPS || ':' || "
                                    "NUM_ACTIVITE_TPS, '|') from (select * from REF_PLAN_TPS_SUIVI where "
                                    "NUM_ACTION_TPS > 99 order by NUM_ACTION_TPS)")),
              QStringLiteral("101>11:Nouvelle action:4:ACT:926003:900002|102>101:Nouvelle tâche:6:TAC:926003:900002"));
}

TEST_F(FollowUpActionsTest, AFollowUpIsNotRenamedHereAndAnActionIs)
{
    auto window = shownWindow();
    select(*window, 10);
    QTreeWidgetItem* followUp = window->dbTreeIndiv->findNode(10);
    // Changing the item's text stands for an in-place edit in the tree. The window must answer
    // with a message and put the former label back by itself.
    followUp->setText(0, QStringLiteral("Autre nom"));
    EXPECT_EQ(environment.messages.lastText(), TFAM030F::renameFollowUpText());
    EXPECT_EQ(followUp->text(0), QStringLiteral("Suivi technique"));
    EXPECT_TRUE(TFAM030F::renameFollowUpText().startsWith(
        QStringLiteral("Vous ne pouvez pas renommer un suivi dans ce module !\r\n\r\nSi vous souhaitez")));

    select(*window, 20);
    window->dbTreeIndiv->findNode(20)->setText(0, QStringLiteral("Diagnostic initial"));
    // Saves everything pending, so the comparison also shows that the refused name of follow-up 10
    // was not kept in the query.
    window->btOkClick();
    EXPECT_EQ(stored(QStringLiteral("select list(LIBELLE_TPS, '|') from (select LIBELLE_TPS from REF_PLAN_TPS_SUIVI "
                                    "where NUM_ACTION_TPS in (10, 20) order by NUM_ACTION_TPS)")),
              QStringLiteral("Suivi technique|Diagnostic initial"));
}

TEST_F(FollowUpActionsTest, MovesStayWithinAFollowUpTypeAndAWrongOneIsUndoneAlone)
{
    auto window = shownWindow();
    select(*window, 31);
    // Posted before the moves and left pending. If undoing a wrong move dropped more than that
    // move, this label would be missing from the final comparison.
    window->QSuiviIndiv->edit();
    window->QSuiviIndiv->fieldByName(QStringLiteral("LIBELLE_TPS"))->setValue(QStringLiteral("Compte rendu écrit"));
    window->QSuiviIndiv->post();
    // The parent expected after each move. Task 30 is tried twice: first on 22, whose activity is
    // 900002, where it must stay under 20; then on 21, whose activity is 900001 like its own,
    // where it must settle.
    struct Case {
        int moved, target;
        bool warned;
        int parentAfter;
    } cases[] = {
        {20, 32, true, 10}, // an action on a task
        {30, 22, true, 20}, // a task on an action of another follow-up type
        {30, 21, false, 21}, // a task on another action of its follow-up type
    };
    for (const Case& c : cases) {
        // Makes one number of both: moving 20 onto 32 is traced as 2032.
        SCOPED_TRACE(c.moved * 100 + c.target);
        environment.messages.shown.clear();
        // True is expected for the refused moves too, so the return value does not tell them
        // apart; the message and the parent do.
        EXPECT_TRUE(window->dbTreeIndiv->moveNode(c.moved, c.target));
        EXPECT_EQ(environment.messages.shown.isEmpty(), !c.warned);
        if (c.warned)
            EXPECT_EQ(environment.messages.lastText(), QStringLiteral("Vous ne pouvez pas déplacer cet élément ici"));
        // Looks the parent up in the query and not in the tree, so an undo that merely redrew the
        // nodes would not pass.
        EXPECT_EQ(window->QSuiviIndiv
                      ->lookup(QStringLiteral("NUM_ACTION_TPS"), {c.moved}, QStringLiteral("MASTER_ACTION_TPS"))
                      .toInt(),
                  c.parentAfter);
    }
    window->btOkClick();
    EXPECT_EQ(stored(QStringLiteral("select list(NUM_ACTION_TPS || '>' || MASTER_ACTION_TPS || ':' || LIBELLE_TPS, "
                                    "'|') from (select * from REF_PLAN_TPS_SUIVI where NUM_ACTION_TPS in (20, 30, 31) "
                                    "order by NUM_ACTION_TPS)")),
              QStringLiteral("20>10:Diagnostic|30>21:Visite|31>20:Compte rendu écrit"));
}

TEST_F(FollowUpActionsTest, MergingATaskOffersItsFollowUpTypeAndRewritesThePlanning)
{
    // Two elements on different tasks of action 20, so that the merge of 30 into 31 has one
    // reference to rewrite and one to find already there.
    addElement(1, 70, 70, 30);
    addElement(2, 70, 71, 31);
    auto window = shownWindow();
    select(*window, 30);
    // Called directly, so the submenus can be read without opening the menu.
    window->buildIndivMergeMenu();
    QStringList offered;
    for (QAction* action : window->mnDeplacerIndiv->actions())
        if (action->menu())
            for (QAction* task : action->menu()->actions())
                offered << action->text() + u'/' + task->text();
    // The targets are grouped by action and sorted by label. Visite is absent, being the task to
    // merge, and so is Rapport, of the other follow-up type; the archived Ancienne is offered
    // although the tree does not show it.
    EXPECT_EQ(offered.join(u'|'), QStringLiteral("Conseil/Ancienne|Conseil/Appel|Diagnostic/Compte rendu"));

    // The answer is queued beforehand, because the merge asks its question before it returns.
    environment.messages.answers << ui::MessageAnswer::Yes;
    window->mergeIndivInto(31, QStringLiteral("Compte rendu"));
    EXPECT_EQ(environment.messages.lastText(),
              QStringLiteral("Attention, tous les éléments de la tache Visite\r\nseront déplacer vers la tache "
                             "Compte rendu.\r\nVoulez-vous continuer ?"));
    EXPECT_EQ(window->dbTreeIndiv->findNode(30), nullptr);
    // Element 1 has joined element 2 on task 31 as the window sees it; the stored references below
    // are still 30 and 31 once the merge is cancelled.
    EXPECT_EQ(window->indivUsageCount(31), 2);
    window->btAnnulerClick();
    EXPECT_EQ(stored(QStringLiteral("select list(NUM_ACTION_TPS_PLAN, '|') from (select * from GEN_PLANNING order "
                                    "by NUM_PLAN)")),
              QStringLiteral("30|31"));

    // A fresh window starts from the stored rows, where task 30 still exists, and carries the same
    // merge through to the save.
    auto again = shownWindow();
    select(*again, 30);
    environment.messages.answers << ui::MessageAnswer::Yes;
    again->mergeIndivInto(31, QStringLiteral("Compte rendu"));
    again->btOkClick();
    // Only the follow-up reference moves; the programme ones stay.
    EXPECT_EQ(stored(QStringLiteral("select list(NUM_ACTION_PRG_PLAN || '/' || NUM_ACTION_PRG2_PLAN || '/' || "
                                    "NUM_ACTION_TPS_PLAN, '|') from (select * from GEN_PLANNING order by NUM_PLAN)")),
              QStringLiteral("70/70/31|70/71/31"));
    EXPECT_EQ(stored(QStringLiteral("select count(*) from REF_PLAN_TPS_SUIVI where NUM_ACTION_TPS = 30")),
              QStringLiteral("0"));
}

TEST_F(FollowUpActionsTest, AFollowUpFileIsWrittenAndReadBackIntoAFollowUp)
{
    // The department code enters the proposed file name: 29 becomes A029.
    Session::current().departmentCode = QStringLiteral("29");
    // Gives the actions and tasks the codes C20 to C34 that the import matches rows by; follow-ups
    // 10 and 11 get none. The allotted 1.5 goes to 20 and 30 alone, so the file shows both a
    // filled and an empty value.
    frameworktest::execute(database.path,
                           QStringLiteral("update REF_PLAN_TPS_SUIVI set ID_TPS = 'C' || NUM_ACTION_TPS, ALLOUE_TPS = "
                                          "iif(NUM_ACTION_TPS in (20, 30), 1.5, null) where NUM_ACTION_TPS > 19"));
    QTemporaryDir folder;
    auto window = shownWindow();
    select(*window, 10);
    EXPECT_EQ(window->defaultIndivExportName(),
              QStringLiteral("Site A029 - Structure du suivi d'action Suivi technique"));
    const QString path = folder.filePath(QStringLiteral("suivi.xml"));
    window->exportIndivTo(path);
    EXPECT_EQ(environment.messages.lastText(), QStringLiteral("Export terminé"));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(written.readAll());
    // Actions are numbered in label order: Conseil is ACTION_0 although its row, 21, comes after
    // Diagnostic's 20.
    EXPECT_TRUE(text.contains(QStringLiteral("<ID_XML>SUIVI_A_XML</ID_XML><SUIVIA field=\"\" libelle=\"Suivi "
                                             "technique\"><ACTION_0 libelle=\"Conseil\"")))
        << text.toStdString();
    // The amount is written with a dot, and columns without a value become empty attributes
    // instead of being left out.
    EXPECT_TRUE(text.contains(QStringLiteral("<ACTION_1 libelle=\"Diagnostic\" observation=\"\" fiscal=\"926001\" "
                                             "cout=\"\" alloue=\"1.5\" id=\"C20\">")))
        << text.toStdString();

    // Read back into the same follow-up: the rows are found by their codes,
    // but for the archived task, not among the loaded rows, added again; into
    // the other one: they are added, of its follow-up type, with their images.
    const auto root = window->acceptedIndivFile(path, false);
    ASSERT_TRUE(root.has_value());
    // Counts the loaded rows, which leave out the archived task, so the import into the same
    // follow-up is seen to add exactly one.
    const int before = window->QSuiviIndiv->recordCount();
    window->importIndivDocument(*root);
    EXPECT_EQ(environment.messages.lastText(), QStringLiteral("Import terminé avec succès"));
    EXPECT_EQ(window->QSuiviIndiv->recordCount(), before + 1);
    // The target of an import is the selected follow-up, so the same document is now added under
    // 11.
    select(*window, 11);
    window->importIndivDocument(*root);
    window->btOkClick();
    EXPECT_EQ(stored(QStringLiteral("select list(LIBELLE_TPS || ':' || ICON_TPS || ':' || TYPE_TPS || ':' || "
                                    "NUM_ACTIVITE_TPS, '|') from (select * from REF_PLAN_TPS_SUIVI where "
                                    "NUM_ACTION_TPS > 99 and ICON_TPS = 4 order by LIBELLE_TPS)")),
              QStringLiteral("Conseil:4:ACT:900002|Diagnostic:4:ACT:900002"));
    // One task from the first import (Ancienne) and four from the second (Visite, Compte rendu,
    // Appel and Ancienne) make five.
    EXPECT_EQ(stored(QStringLiteral("select count(*) from REF_PLAN_TPS_SUIVI where NUM_ACTION_TPS > 99 and "
                                    "TYPE_TPS = 'TAC' and ICON_TPS = 6")),
              QStringLiteral("5"));
    // The session is shared by the whole process, so the code is set back for the tests that
    // follow.
    Session::current().departmentCode = QStringLiteral("00");
}

TEST_F(FollowUpActionsTest, AFileOfAnotherKindIsRefusedWithTheFollowUpWarnings)
{
    QTemporaryDir folder;
    auto window = shownWindow();
    const QString path = folder.filePath(QStringLiteral("f.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Well formed, but marked PRG_A_XML where a follow-up file carries SUIVI_A_XML, so the refusal
    // rests on the mark.
    file.write("<Tamro><ID_XML>PRG_A_XML</ID_XML><PROGRAMME/></Tamro>");
    // Closing flushes the text to disk before the window reads the file by its path.
    file.close();
    EXPECT_FALSE(window->acceptedIndivFile(path, false).has_value());
    EXPECT_EQ(environment.messages.lastText(),
              QStringLiteral("Ceci n'est pas un fichier\r\nde configuration de suivi individu!"));
    // The second argument changes the wording of the warning, not the outcome.
    EXPECT_FALSE(window->acceptedIndivFile(path, true).has_value());
    EXPECT_EQ(environment.messages.lastText(),
              QStringLiteral("Ceci n'est pas un fichier\r\nde configuration de suivi d'action!"));
}

TEST_F(FollowUpActionsTest, ATextLongerThanItsColumnIsRefusedInFrenchNamingTheField)
{
    auto window = shownWindow();
    const QString longLabel(51, u'é');
    // An in-place rename: told, the label kept.
    ASSERT_TRUE(window->DBTreePRG->locate(70));
    // The in-place rename is refused by a message, not by an exception, so it needs no refusal()
    // around it, and the query must not be left in edit.
    window->DBTreePRG->findNode(70)->setText(0, longLabel);
    EXPECT_EQ(environment.messages.lastText(), planning::tooLongText(QStringLiteral("Nom"), 50));
    EXPECT_EQ(window->DBTreePRG->findNode(70)->text(0), QStringLiteral("Visite"));
    EXPECT_FALSE(window->QSuiviPrg->isEditing());

    // Each length is one over what the column takes, so the limit named in the message is length -
    // 1: 10 for the codes, 255 for the observations, 50 for the label.
    struct Case {
        db::Query* query;
        const char* field;
        int length;
        const char* label;
    } cases[] = {
        {window->QSuiviPrg, "ID_PRG", 11, "ID"},
        {window->QSuiviPrg, "OBS_PRG", 256, "Observations"},
        {window->QSuiviIndiv, "LIBELLE_TPS", 51, "Nom"},
        {window->QSuiviIndiv, "ID_TPS", 11, "ID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        c.query->edit();
        c.query->fieldByName(QLatin1String(c.field))->setValue(QString(c.length, u'x'));
        // The value is set freely, and posting is the step that refuses it.
        EXPECT_EQ(refusal([&] { c.query->post(); }), planning::tooLongText(QString::fromUtf8(c.label), c.length - 1));
        // The row stays as typed, to be mended.
        EXPECT_TRUE(c.query->isEditing());
        // Drops the too long text, so the next case can edit the same query from its stored
        // values.
        c.query->cancel();
    }
    // An import stops at the too long label, the rows before it pending.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("long.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The first action is valid and the second has a label of 60 characters, so the import fails
    // halfway through.
    file.write("<Tamro><ID_XML>PRG_A_XML</ID_XML><PROGRAMME><ACTION_0 libelle=\"Courte\" id=\"A\"/><ACTION_1 "
               "libelle=\""
               + QByteArray(60, 'x') + "\" id=\"B\"/></PROGRAMME></Tamro>");
    file.close();
    // Programme 50 is made the current row, the one the file is imported into.
    ASSERT_TRUE(window->DBTreePRG->locate(50));
    const auto root = window->acceptedFile(path, false);
    ASSERT_TRUE(root.has_value());
    EXPECT_EQ(refusal([&] { window->importDocument(*root); }), planning::tooLongText(QStringLiteral("Nom"), 50));
    // The refused row is not left half typed, unlike a row edited by hand, so the window can go on
    // and save what was imported before it.
    EXPECT_FALSE(window->QSuiviPrg->isEditing());

    // A column's full length is taken.
    ASSERT_TRUE(window->DBTreePRG->locate(70));
    // Left in edit on purpose: the OK handler has to post the row itself before saving.
    window->QSuiviPrg->edit();
    window->QSuiviPrg->fieldByName(QStringLiteral("LIBELLE_PRG"))->setValue(QString(50, u'é'));
    window->btOkClick();
    // The limit counts characters and not bytes: 50 accented letters fit, though each takes two
    // bytes in UTF-8.
    EXPECT_EQ(stored(QStringLiteral("select char_length(LIBELLE_PRG) from REF_PLAN_TPS_PRG where NUM_ACTION_PRG = 70")),
              QStringLiteral("50"));
    // Of the imported file, the one row read before the refusal is saved.
    EXPECT_EQ(stored(QStringLiteral("select list(LIBELLE_PRG) from REF_PLAN_TPS_PRG where NUM_ACTION_PRG > 99")),
              QStringLiteral("Courte"));
}

TEST_F(FollowUpActionsTest, AMergeOverAPlanningElementAnotherUserHoldsIsRefusedInFrenchAndNothingIsLost)
{
    // Both elements refer to programme 70 at some level and to task 30, so each of the two merges
    // below has to rewrite both of them, including the one held elsewhere.
    addElement(1, 70, 70, 30);
    addElement(2, 71, 70, 30);
    auto window = shownWindow();
    // A change made first stays pending through the refused merge.
    ASSERT_TRUE(window->DBTreePRG->locate(71));
    window->QSuiviPrg->edit();
    window->QSuiviPrg->fieldByName(QStringLiteral("LIBELLE_PRG"))->setValue(QStringLiteral("Bilan annuel"));
    window->QSuiviPrg->post();

    // An adviser's planning holds element 2 (changed, not yet saved).
    auto adviser = database.connect();
    db::Transaction held(adviser.get());
    held.start();
    {
        db::Statement hold(adviser.get(), &held);
        hold.prepare(QStringLiteral("update GEN_PLANNING set LIBELLE_PLAN = 'En cours' where NUM_PLAN = 2"));
        hold.execute();
    }
    for (const bool programme : {true, false}) {
        SCOPED_TRACE(programme);
        // Each merge asks for confirmation before it touches the planning, so one answer is queued
        // per pass.
        environment.messages.answers << ui::MessageAnswer::Yes;
        if (programme) {
            ASSERT_TRUE(window->DBTreePRG->locate(70));
            EXPECT_EQ(refusal([&] { window->mergeInto(71, QStringLiteral("Bilan")); }), TFAM030F::mergeHeldText());
            // The merged row must still be in the tree: a refused merge may not remove it first.
            EXPECT_NE(window->DBTreePRG->findNode(70), nullptr);
        } else {
            select(*window, 30);
            EXPECT_EQ(refusal([&] { window->mergeIndivInto(31, QStringLiteral("Compte rendu")); }),
                      TFAM030F::mergeHeldText());
            EXPECT_NE(window->dbTreeIndiv->findNode(30), nullptr);
        }
    }
    // Ends the other user's hold, so the counts and the save below are not blocked by it.
    held.rollback();
    // Element 1, which nobody held, was not rewritten either: the merge is one step.
    EXPECT_EQ(window->usageCount(70), 1);
    EXPECT_EQ(window->indivUsageCount(30), 2);
    // Saves after the refusals: the label changed at the start must arrive, and the references
    // must be those seeded.
    window->btOkClick();
    EXPECT_EQ(stored(QStringLiteral("select list(NUM_ACTION_PRG_PLAN || '/' || NUM_ACTION_PRG2_PLAN || '/' || "
                                    "NUM_ACTION_TPS_PLAN, '|') from (select * from GEN_PLANNING order by NUM_PLAN)")),
              QStringLiteral("70/70/30|71/70/30"));
    EXPECT_EQ(stored(QStringLiteral("select LIBELLE_PRG from REF_PLAN_TPS_PRG where NUM_ACTION_PRG = 71")),
              QStringLiteral("Bilan annuel"));
}

TEST_F(FollowUpActionsTest, AFollowUpRowAnotherAdministratorChangedIsRefusedInFrench)
{
    auto window = shownWindow();
    select(*window, 20);
    // Changes the row from outside after the window has loaded it, so the window's copy no longer
    // matches what is stored.
    frameworktest::execute(database.path,
                           QStringLiteral("update REF_PLAN_TPS_SUIVI set LIBELLE_TPS = 'Ailleurs' "
                                          "where NUM_ACTION_TPS = 20"));
    window->QSuiviIndiv->edit();
    window->QSuiviIndiv->fieldByName(QStringLiteral("LIBELLE_TPS"))->setValue(QStringLiteral("Ici"));
    // The handler posts the open edit and saves it. The clash must come back as the general text
    // on changes by another user, instead of overwriting the other label.
    EXPECT_EQ(refusal([&] { window->btSaveClick(); }), db::UpdateSQL::ChangedByAnotherUserText);
    // What was typed stays in the row after the refusal, still open for editing.
    EXPECT_TRUE(window->QSuiviIndiv->isEditing());
}
