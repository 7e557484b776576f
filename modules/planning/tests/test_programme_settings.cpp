// The programme settings window on a real database: which rows each level
// tab lists, the level a post stores, moves checked against the kinds, the
// merge of a task, the usage line and the saving buttons.

#include "modules/planning/UAM030F.h"

#include "FormTestSupport.h"
#include "framework_test_support.h"
#include "db/testing/committed_statement.h"
#include "core/framework/Session.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/update_sql.h"
#include "platform/text/text_error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/data_tree.h"
#include "platform/ui/db_check_box.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QFile>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>

// Lets GoogleTest print QString values readably in failures. Being inline, the same definition may
// stand in several test sources linked into one program.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

// One row of REF_PLAN_TPS_PRG as the fixture inserts it. The kinds nest as PRG, then ACT, then
// TAC, and the cases below refer to the rows by these numbers.
struct Row {
    int number;
    // Programmes hang under number 1, the root, which this table does not insert: it is already in
    // the database, as is number 0.
    int parent;
    const char* label;
    const char* kind;
    // 1 or 2 lists the row on that level's tab alone, 0 lists it on both.
    int level;
    int archived;
};

// Two programmes of level I with actions and tasks, one of level II, one of
// both levels and an archived one.
const Row kRows[] = {
    {10, 1, "Élevage", "PRG", 1, 0},  {20, 10, "Conseil", "ACT", 1, 0},  {30, 20, "Visite", "TAC", 1, 0},
    {31, 20, "Bilan", "TAC", 1, 0},   {11, 1, "Cultures", "PRG", 1, 0},  {21, 11, "Essais", "ACT", 1, 0},
    {32, 21, "Relevés", "TAC", 1, 0}, {12, 1, "Formation", "PRG", 2, 0}, {13, 1, "Commun", "PRG", 0, 0},
    {14, 1, "Ancien", "PRG", 1, 1},
};

// Gives each kind the image number the window itself stores: the tests expect 2 on a new
// programme, 4 on an imported action and 6 on an imported task.
int imageOf(const char* kind)
{
    const QString k = QString::fromLatin1(kind);
    return k == "PRG" ? 2 : k == "ACT" ? 4 : k == "TAC" ? 6 : 0;
}

// Each test starts from a fresh database holding the rows above, then opens a real window on it.
// Changes are made through the window or its dataset, and results are read back through a second
// connection, so a test sees what was really saved.
class ProgrammeSettingsTest : public ::testing::Test {
protected:
    ProgrammeSettingsTest()
    {
        // Qt needs an application object before the first widget exists; the window is built
        // later, by shownWindow.
        formtest::ensureApplication();
        // Parents stand before their children in the table. All rows take fiscal kind 926001,
        // which differs from the 926003 a new row gets, so the two can be told apart.
        for (const Row& row : kRows)
            frameworktest::execute(database.path,
                                   QStringLiteral("insert into REF_PLAN_TPS_PRG (NUM_ACTION_PRG, MASTER_ACTION_PRG, "
                                                  "LIBELLE_PRG, ICON_PRG, TYPE_PRG, NUM_FISCAL_PRG, NIVEAU_PRG, "
                                                  "ARCHIVE_PRG) values (?, ?, ?, ?, ?, 926001, ?, ?)"),
                                   {row.number, row.parent, QString::fromUtf8(row.label), imageOf(row.kind),
                                    QString::fromLatin1(row.kind), row.level, row.archived});
        // Rows created during a test are numbered from 100 up, so the queries can pick them out
        // with NUM_ACTION_PRG > 99.
        frameworktest::execute(database.path, QStringLiteral("alter sequence INC_NUM_PLAN_TPS_PRG restart with 100"));
        // The window turns these two labels into its tab titles, so they have to be in place
        // before it is built.
        environment.services.params.insert(QStringLiteral("PLAN_LABEL_PRGI"), QStringLiteral("Actions"));
        environment.services.params.insert(QStringLiteral("PLAN_LABEL_PRGII"), QStringLiteral("Financeurs"));
    }

    // An element can name one item for each level, in separate columns, and the merge tests need
    // both to see that each is rewritten.
    void addElement(int number, const QVariant& level1, const QVariant& level2)
    {
        frameworktest::execute(database.path,
                               QStringLiteral("insert into GEN_PLANNING (NUM_PLAN, NUM_CONS_PLAN, NUM_ACTION_PRG_PLAN, "
                                              "NUM_ACTION_PRG2_PLAN) values (?, 1, ?, ?)"),
                               {number, level1, level2});
    }

    // The events are processed once after showing, so that whatever Qt has queued for the new
    // window is done before the test touches it. The caller owns the window.
    std::unique_ptr<TFAM030F> shownWindow()
    {
        auto window = std::make_unique<TFAM030F>();
        window->show();
        QApplication::processEvents();
        return window;
    }

    // Walks the whole tree, children of collapsed items included, so the result is what the tab
    // holds and not what is unfolded.
    static QStringList listed(TFAM030F& window)
    {
        QStringList numbers;
        for (QTreeWidgetItemIterator it(window.DBTreePRG); *it; ++it)
            numbers << window.DBTreePRG->nodeKey(*it).toString();
        // Sorted by value, since as text "100" would come before "20". It also makes the
        // comparison independent of the order shown.
        std::sort(numbers.begin(), numbers.end(),
                  [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        return numbers;
    }

    // A separate connection sees only committed data, so this proves that a save reached the
    // database and, after a cancel, that nothing did. The window's pending changes do not show
    // here.
    QString stored(const QString& sql) const
    {
        auto other = database.connect();
        return testdb::firstValue(*other, sql).toString();
    }

    // Makes the row current as a click would. ASSERT_TRUE needs a function returning void, and on
    // failure it leaves this helper, not the calling test.
    static void select(TFAM030F& window, int number) { ASSERT_TRUE(window.DBTreePRG->locate(number)); }

    // Declared before the environment, which is built on its connection; members are destroyed in
    // reverse order, so the connection outlives it.
    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
};

} // namespace

// Numbers 0 and 1 appear on both tabs, and so does 13, whose level is 0. Programme 12 is on the
// second tab alone, and 14 joins the first when archived rows are shown.
TEST_F(ProgrammeSettingsTest, EachLevelTabListsItsLevelWithTheRootTheUnsetItemAndBothLevelRows)
{
    auto window = shownWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("AM030F : Paramétrage du suivi d'action"));
    EXPECT_EQ(window->pgPrgSelection->tabText(0), QStringLiteral("Niv I: Actions"));
    EXPECT_EQ(window->pgPrgSelection->tabText(1), QStringLiteral("Niv II: Financeurs"));
    EXPECT_FALSE(window->pgSuivi->isTabVisible(1));
    struct Case {
        int tab;
        bool archived;
        const char* numbers;
    } cases[] = {
        {0, false, "0,1,10,11,13,20,21,30,31,32"},
        {1, false, "0,1,12,13"},
        {0, true, "0,1,10,11,13,14,20,21,30,31,32"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        // setChecked does not emit clicked, so the handler is called by hand, and only when the
        // state really has to change.
        if (window->btAll->isChecked() != c.archived) {
            window->btAll->setChecked(c.archived);
            window->btAllClick();
        }
        window->setLevelTab(c.tab);
        EXPECT_EQ(listed(*window).join(u','), QString::fromLatin1(c.numbers));
    }
    EXPECT_TRUE(window->DBTreePRG->topLevelItem(0)->isExpanded());
    window->setLevelTab(0);
    window->DBTreePRG->expandAll();
    select(*window, 30);
    // Leaves a picture of the window beside the test program; the check covers the writing of the
    // file, not its content.
    EXPECT_TRUE(window->grab().save(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("programme-settings.png"))));
}

// The level comes from the tab only when a row is created. An existing row keeps its own, or
// renaming a level 0 programme on one tab would make it vanish from the other.
TEST_F(ProgrammeSettingsTest, ANewRowTakesTheTabsLevelAndAnEditedRowKeepsItsOwn)
{
    auto window = shownWindow();
    window->setLevelTab(1);
    // With the root current a programme can be added but not an action.
    select(*window, 1);
    EXPECT_TRUE(window->acAjoutPrg->isEnabled());
    EXPECT_FALSE(window->acAjoutAction->isEnabled());
    window->addItem(QStringLiteral("PRG"));
    window->btSaveClick();
    // After the label come level 2, from the second tab, and image 2, from the kind; the two equal
    // digits are unrelated. The parent is 1, the row selected above.
    EXPECT_EQ(stored(QStringLiteral("select LIBELLE_PRG || ':' || NIVEAU_PRG || ':' || ICON_PRG || ':' || TYPE_PRG "
                                    "|| ':' || NUM_FISCAL_PRG || ':' || MASTER_ACTION_PRG from REF_PLAN_TPS_PRG "
                                    "where NUM_ACTION_PRG > 99")),
              QStringLiteral("Nouveau programme:2:2:PRG:926003:1"));

    // A rename of the both-levels programme on the second tab keeps level 0.
    select(*window, 13);
    // The row is left in edit mode without a post; the save has to post it itself.
    window->QSuiviPrg->edit();
    window->QSuiviPrg->fieldByName(QStringLiteral("LIBELLE_PRG"))->setValue(QStringLiteral("Commun renommé"));
    window->btSaveClick();
    EXPECT_EQ(stored(QStringLiteral("select LIBELLE_PRG || ':' || NIVEAU_PRG from REF_PLAN_TPS_PRG "
                                    "where NUM_ACTION_PRG = 13")),
              QStringLiteral("Commun renommé:0"));
}

// A row accepts only the kind just below its own: the root takes a programme, a programme an
// action, an action a task. Moving through the menu is for tasks and changing the level for
// programmes.
TEST_F(ProgrammeSettingsTest, TheMenuFollowsTheKindOfTheCurrentRow)
{
    auto window = shownWindow();
    struct Case {
        int number;
        bool remove, rename, addProgramme, addAction, addTask, move, level;
    } cases[] = {
        {1, false, false, true, false, false, false, false},
        {10, true, true, false, true, false, false, true},
        {20, true, true, false, false, true, false, false},
        {30, true, true, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        select(*window, c.number);
        EXPECT_EQ(window->acSupprimer->isEnabled(), c.remove);
        EXPECT_EQ(window->acRenommer->isEnabled(), c.rename);
        EXPECT_EQ(window->acAjoutPrg->isEnabled(), c.addProgramme);
        EXPECT_EQ(window->acAjoutAction->isEnabled(), c.addAction);
        EXPECT_EQ(window->acAjoutTache->isEnabled(), c.addTask);
        EXPECT_EQ(window->mnDeplacer->isEnabled(), c.move);
        EXPECT_EQ(window->cbNiveau->isEnabled(), c.level);
        // The archive box is open to all three kinds and closed on the root alone.
        EXPECT_EQ(window->ckArchive->isEnabled(), c.number != 1);
    }
}

// A refused move must put back the moved row and nothing else. Cancelling all pending changes
// would also undo it, but would lose the rename made just before.
TEST_F(ProgrammeSettingsTest, AWrongMoveIsUndoneAloneAndARightOneStands)
{
    auto window = shownWindow();
    // A rename made first stays pending through the refused move.
    select(*window, 31);
    window->QSuiviPrg->edit();
    window->QSuiviPrg->fieldByName(QStringLiteral("LIBELLE_PRG"))->setValue(QStringLiteral("Bilan annuel"));
    // Posting keeps the rename in the dataset's pending changes; it is not in the database until
    // the window saves.
    window->QSuiviPrg->post();

    // An action dropped on a task.
    EXPECT_TRUE(window->DBTreePRG->moveNode(20, 32));
    // moveNode answers true even for the refused move, so the refusal has to be read from the
    // message and from the parent, which is 10 again in the dataset and in the tree.
    EXPECT_EQ(environment.messages.lastText(), QStringLiteral("Vous ne pouvez pas déplacer cet élément ici"));
    EXPECT_EQ(
        window->QSuiviPrg->lookup(QStringLiteral("NUM_ACTION_PRG"), {20}, QStringLiteral("MASTER_ACTION_PRG")).toInt(),
        10);
    EXPECT_EQ(window->DBTreePRG->findNode(20)->parent(), window->DBTreePRG->findNode(10));

    // A task dropped on an action of the other programme.
    environment.messages.shown.clear();
    // The messages were emptied just above, so an empty list here means that this move raised
    // none.
    EXPECT_TRUE(window->DBTreePRG->moveNode(30, 21));
    EXPECT_TRUE(environment.messages.shown.isEmpty());
    window->btOkClick();
    // One line shows all three outcomes: 20 back under 10, 30 moved to 21, and 31 carrying the
    // rename that outlived the refusal.
    EXPECT_EQ(stored(QStringLiteral("select list(NUM_ACTION_PRG || '>' || MASTER_ACTION_PRG || ':' || LIBELLE_PRG, "
                                    "'|') from (select * from REF_PLAN_TPS_PRG where NUM_ACTION_PRG in (20, 30, 31) "
                                    "order by NUM_ACTION_PRG)")),
              QStringLiteral("20>10:Conseil|30>21:Visite|31>20:Bilan annuel"));
}

// Merging moves the planning elements of one task to another and deletes the first. The changes
// are visible inside the window at once but remain undoable until it saves.
TEST_F(ProgrammeSettingsTest, MergingATaskRewritesBothLevelsAndCancellingRestoresAll)
{
    // The three elements use task 30 in both columns, in the first alone and in the second alone.
    addElement(1, 30, 30);
    addElement(2, 30, 12);
    addElement(3, 31, 30);
    auto window = shownWindow();
    select(*window, 30);
    // On the first tab the count looks at the first column only: elements 1 and 2 hold task 30
    // there, while element 3 has it in the second.
    EXPECT_EQ(window->lbUtilisation->text(),
              QStringLiteral("Ce programme/tâche est utilisée 2 fois dans le planning."));

    window->buildMergeMenu();
    // Programmes (archived too) with their actions and tasks, the current task left out.
    QStringList offered;
    // The menu nests programme, action and task. Entries without a submenu are passed over, and
    // the task labels are collected with their full path.
    for (QAction* programme : window->mnDeplacer->actions())
        if (programme->menu())
            for (QAction* action : programme->menu()->actions())
                for (QAction* task : action->menu()->actions())
                    offered << programme->text() + u'/' + action->text() + u'/' + task->text();
    EXPECT_EQ(offered.join(u'|'), QStringLiteral("Cultures/Essais/Relevés|Élevage/Conseil/Bilan"));

    // The answer is queued beforehand because mergeInto asks its question and reads the reply
    // within the same call.
    environment.messages.answers << ui::MessageAnswer::Yes;
    window->mergeInto(31, QStringLiteral("Bilan"));
    EXPECT_EQ(environment.messages.lastText(),
              QStringLiteral("Attention, tous les éléments de la tache Visite\r\nseront déplacer vers la tache "
                             "Bilan.\r\nVoulez-vous continuer ?"));
    EXPECT_EQ(window->DBTreePRG->findNode(30), nullptr);
    // Elements 1 and 2 have joined element 3 on task 31, giving 3, although nothing is committed
    // yet: the window counts its own unsaved work.
    EXPECT_EQ(window->usageCount(31), 3);
    // Cancelling has to bring back the rewritten elements as well as the deleted task; both are
    // checked from the second connection.
    window->btAnnulerClick();
    EXPECT_EQ(stored(QStringLiteral("select list(NUM_PLAN || ':' || NUM_ACTION_PRG_PLAN || '/' || "
                                    "NUM_ACTION_PRG2_PLAN, '|') from (select * from GEN_PLANNING order by NUM_PLAN)")),
              QStringLiteral("1:30/30|2:30/12|3:31/30"));
    EXPECT_EQ(stored(QStringLiteral("select count(*) from REF_PLAN_TPS_PRG where NUM_ACTION_PRG = 30")),
              QStringLiteral("1"));
}

// A refused question leaves the task in the tree, and the same merge can then be started again.
// After the second answer and the save, both level columns hold 31 and row 30 is gone.
TEST_F(ProgrammeSettingsTest, AMergeConfirmedAndSavedIsStored)
{
    addElement(1, 30, 30);
    auto window = shownWindow();
    select(*window, 30);
    environment.messages.answers << ui::MessageAnswer::No;
    window->mergeInto(31, QStringLiteral("Bilan"));
    EXPECT_NE(window->DBTreePRG->findNode(30), nullptr);
    environment.messages.answers << ui::MessageAnswer::Yes;
    window->mergeInto(31, QStringLiteral("Bilan"));
    window->btOkClick();
    EXPECT_EQ(stored(QStringLiteral("select NUM_ACTION_PRG_PLAN || '/' || NUM_ACTION_PRG2_PLAN from GEN_PLANNING")),
              QStringLiteral("31/31"));
    EXPECT_EQ(stored(QStringLiteral("select count(*) from REF_PLAN_TPS_PRG where NUM_ACTION_PRG = 30")),
              QStringLiteral("0"));
}

// A save reloads the tree even with nothing to store, and the reload goes back to hiding archived
// rows: 14 is found before it and not after.
TEST_F(ProgrammeSettingsTest, SavingReloadsWithArchivedItemsHidden)
{
    auto window = shownWindow();
    window->btAll->setChecked(true);
    window->btAllClick();
    EXPECT_NE(window->DBTreePRG->findNode(14), nullptr);
    window->btSaveClick();
    EXPECT_FALSE(window->btAll->isChecked());
    EXPECT_EQ(window->DBTreePRG->findNode(14), nullptr);
    EXPECT_FALSE(window->moveFlag());
}

namespace {

// Writes the bytes untouched, so each test decides on the encoding. The file is closed when the
// function returns, so its content is complete before the path is used; the folder must outlive
// that use because it removes its files.
QString writeFile(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

} // namespace

// Programme 13 has no children, so the export holds the header and an empty PROGRAMME element. The
// department code appears as "29" in SITE and as "A029" in the proposed file name.
TEST_F(ProgrammeSettingsTest, AProgrammeWithoutActionsWritesTheContainerAlone)
{
    Session::current().departmentCode = QStringLiteral("29");
    auto window = shownWindow();
    select(*window, 13);
    EXPECT_TRUE(window->btExport->isEnabled());
    EXPECT_EQ(window->defaultExportName(), QStringLiteral("Site A029 - Structure du programme Commun"));
    const QString document = QString::fromLatin1(window->programmeDocument());
    EXPECT_TRUE(
        document.contains(QStringLiteral("<Tamro><VERSION>4.2</VERSION><SITE>29</SITE><ID_XML>PRG_A_XML</ID_XML>"
                                         "<PROGRAMME field=\"\" libelle=\"Commun\"/></Tamro>")))
        << document.toStdString();
    // Exporting starts from a programme; with an action current the button is off.
    select(*window, 20);
    EXPECT_FALSE(window->btExport->isEnabled());
    // The session is shared by all tests of the process, so the code is set back for the tests
    // that follow.
    Session::current().departmentCode = QStringLiteral("00");
}

// An import looks up rows by their ID_PRG under the selected programme, so reading back one's own
// export must update rows and add none.
TEST_F(ProgrammeSettingsTest, ExportThenImportUpdatesTheRowsFoundByTheirCode)
{
    // The codes become C20, C30 and C31. This is written before the window opens, so its dataset
    // loads them.
    frameworktest::execute(database.path,
                           QStringLiteral("update REF_PLAN_TPS_PRG set ID_PRG = 'C' || NUM_ACTION_PRG, COUT_FAC_PRG = "
                                          "62.5 where NUM_ACTION_PRG in (20, 30, 31)"));
    QTemporaryDir folder;
    auto window = shownWindow();
    select(*window, 10);
    const QString path = folder.filePath(QStringLiteral("programme.xml"));
    window->exportTo(path);
    EXPECT_EQ(environment.messages.lastText(), QStringLiteral("Export terminé"));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(written.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("<ACTION_0 libelle=\"Conseil\" observation=\"\" fiscal=\"926001\" "
                                             "cout=\"62.5\" alloue=\"\" id=\"C20\">")))
        << text.toStdString();
    // The names carry positions, action 0 and task 0 within it. Bilan comes first although its
    // number, 31, is above that of Visite, 30, so the order is not by number.
    EXPECT_TRUE(text.contains(QStringLiteral("<TACHE_0_0 libelle=\"Bilan\"")));

    // The same file into the same programme: the coded rows are updated, the
    // task without a code under that action is matched by its empty code.
    const int before = window->QSuiviPrg->recordCount();
    const auto root = window->acceptedFile(path, false);
    ASSERT_TRUE(root.has_value());
    // Programme 10 is still the current row from the export, which makes it the target of the
    // import too.
    window->importDocument(*root);
    EXPECT_EQ(environment.messages.lastText(), QStringLiteral("Import terminé avec succès"));
    EXPECT_EQ(window->QSuiviPrg->recordCount(), before);
    window->btOkClick();
    // The 10 rows of the table plus numbers 0 and 1, which the database already had: 12, as before
    // the import.
    EXPECT_EQ(stored(QStringLiteral("select count(*) from REF_PLAN_TPS_PRG")),
              QString::number(int(std::size(kRows)) + 2));
}

// An archived row does not count as a match for its code, so the import creates a second row
// instead of reviving the old one. The file holds Latin-1 bytes, as its declaration says, and
// "Prélèvement" must come out with its accents.
TEST_F(ProgrammeSettingsTest, ImportedItemsTakeTheirImagesAndArchivedCodesAreAddedAgain)
{
    // Puts code OLD, which the file gives to its action, on an archived action of the programme
    // that will receive the import.
    frameworktest::execute(database.path,
                           QStringLiteral("update REF_PLAN_TPS_PRG set ID_PRG = 'OLD', ARCHIVE_PRG = 1 "
                                          "where NUM_ACTION_PRG = 21"));
    frameworktest::execute(
        database.path, QStringLiteral("update REF_PLAN_TPS_PRG set MASTER_ACTION_PRG = 11 where NUM_ACTION_PRG = 21"));
    QTemporaryDir folder;
    // Another name than the container's after ID_XML is still read.
    const QString path = writeFile(
        folder, QStringLiteral("import.xml"),
        QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Tamro><VERSION>4.2</VERSION><SITE>29</SITE>"
                   "<ID_XML>PRG_A_XML</ID_XML><AUTRE field=\"X\" libelle=\"X\">"
                   "<ACTION_0 libelle=\"Analyses\" observation=\"\" fiscal=\"\" cout=\"12.5\" alloue=\"2\" id=\"OLD\">"
                   "<TACHE_0_0 libelle=\"Pr\xe9l\xe8vement\" observation=\"sol\" fiscal=\"926002\" cout=\"\" "
                   "alloue=\"\" id=\"T1\"/></ACTION_0></AUTRE></Tamro>"));
    auto window = shownWindow();
    // Goes to the second tab and back, so that the import runs on the first; the new rows must
    // then take level 1.
    window->setLevelTab(1);
    window->setLevelTab(0);
    select(*window, 11);
    const auto root = window->acceptedFile(path, false);
    ASSERT_TRUE(root.has_value());
    window->importDocument(*root);
    window->btOkClick();
    // The action's empty fiscal attribute becomes the default 926003, while the task keeps the
    // 926002 it names. A cost of "12.5" is stored as 12.50, and an empty cost stays null.
    EXPECT_EQ(
        stored(QStringLiteral(
            "select list(LIBELLE_PRG || ':' || ICON_PRG || ':' || TYPE_PRG || ':' || "
            "NUM_FISCAL_PRG || ':' || coalesce(cast(COUT_FAC_PRG as numeric(9, 2)), '') || ':' || NIVEAU_PRG || ':' "
            "|| ARCHIVE_PRG, '|') from (select * from REF_PLAN_TPS_PRG where NUM_ACTION_PRG "
            "> 99 order by NUM_ACTION_PRG)")),
        QString::fromUtf8("Analyses:4:ACT:926003:12.50:1:0|Prélèvement:6:TAC:926002::1:0"));
    // The archived action still has its label and its flag: the import left it alone.
    EXPECT_EQ(
        stored(QStringLiteral("select ARCHIVE_PRG || LIBELLE_PRG from REF_PLAN_TPS_PRG where NUM_ACTION_PRG = 21")),
        QStringLiteral("1Essais"));
}

// The kind of file is told by its ID_XML. The lower-case spelling is refused as well, so the
// comparison respects case.
TEST_F(ProgrammeSettingsTest, AFileOfAnotherKindIsRefusedWithItsWarning)
{
    QTemporaryDir folder;
    auto window = shownWindow();
    struct Case {
        QByteArray id;
        // Chooses the wording of the warning: the two texts differ only by the space before the
        // exclamation mark.
        bool viewer;
        const char* warning;
    } cases[] = {
        {"SUIVI_A_XML", false, "Ceci n'est pas un fichier\r\nde configuration de programme !"},
        {"prg_a_xml", true, "Ceci n'est pas un fichier\r\nde configuration de programme!"},
    };
    for (const Case& c : cases) {
        const QString path =
            writeFile(folder, QStringLiteral("f.xml"), "<Tamro><ID_XML>" + c.id + "</ID_XML><PROGRAMME/></Tamro>");
        EXPECT_FALSE(window->acceptedFile(path, c.viewer).has_value());
        EXPECT_EQ(environment.messages.lastText(), QString::fromUtf8(c.warning));
    }
}

// Rows are stored one after another, so when ACTION_1 fails ACTION_0 is already posted and stays
// pending. The error names the attribute, the element and the value, which lets the user find the
// place in the file.
TEST_F(ProgrammeSettingsTest, AValueThatIsNotANumberStopsTheImportNamingItKeepingEarlierRows)
{
    QTemporaryDir folder;
    const QString path = writeFile(folder, QStringLiteral("bad.xml"),
                                   "<Tamro><ID_XML>PRG_A_XML</ID_XML><PROGRAMME><ACTION_0 libelle=\"Bonne\" id=\"B\"/>"
                                   "<ACTION_1 libelle=\"Mauvaise\" fiscal=\"douze\" id=\"M\"/></PROGRAMME></Tamro>");
    auto window = shownWindow();
    select(*window, 11);
    const auto root = window->acceptedFile(path, false);
    ASSERT_TRUE(root.has_value());
    try {
        window->importDocument(*root);
        // Reached only if nothing was thrown; without it an import that accepts "douze" would pass
        // unnoticed.
        ADD_FAILURE() << "the import went through";
    } catch (const text::TextError& error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("Import interrompu : l'attribut fiscal de l'élément ACTION_1 vaut "
                                 "« douze », qui n'est pas un nombre."));
    }
    // The failed row must not be left half edited, or the save below would try to post it.
    EXPECT_FALSE(window->QSuiviPrg->isEditing());
    window->btOkClick();
    // Only the row finished before the error is saved; nothing of "Mauvaise" remains.
    EXPECT_EQ(stored(QStringLiteral("select list(LIBELLE_PRG) from REF_PLAN_TPS_PRG where NUM_ACTION_PRG > 99")),
              QStringLiteral("Bonne"));
}

// A save must not overwrite a row that someone else changed since the window read it. The refusal
// concerns that row alone: changes already pending on other rows survive it.
TEST_F(ProgrammeSettingsTest, ARowAnotherAdministratorChangedIsRefusedInFrenchAndNothingIsLost)
{
    auto window = shownWindow();
    select(*window, 31);
    window->QSuiviPrg->edit();
    window->QSuiviPrg->fieldByName(QStringLiteral("LIBELLE_PRG"))->setValue(QStringLiteral("Bilan annuel"));
    window->QSuiviPrg->post();
    // Commits from outside the window, after it has loaded row 20, so its copy of that row is now
    // out of date.
    frameworktest::execute(database.path,
                           QStringLiteral("update REF_PLAN_TPS_PRG set LIBELLE_PRG = 'Changé ailleurs' where "
                                          "NUM_ACTION_PRG = 20"));
    select(*window, 20);
    window->QSuiviPrg->edit();
    window->QSuiviPrg->fieldByName(QStringLiteral("LIBELLE_PRG"))->setValue(QStringLiteral("Conseil renommé"));
    // Stays empty if the save raises nothing, and the comparison below then fails.
    QString refusal;
    try {
        window->btSaveClick();
    } catch (const db::DatabaseError& error) {
        refusal = error.message();
    }
    EXPECT_EQ(refusal, db::UpdateSQL::ChangedByAnotherUserText);
    // The earlier change is still pending and saved once the row is let go.
    window->QSuiviPrg->cancel();
    window->btOkClick();
    // Row 20 keeps the other user's label and row 31 gets the rename made before the refusal.
    EXPECT_EQ(stored(QStringLiteral("select list(LIBELLE_PRG, '|') from (select LIBELLE_PRG from REF_PLAN_TPS_PRG "
                                    "where NUM_ACTION_PRG in (20, 31) order by NUM_ACTION_PRG)")),
              QStringLiteral("Changé ailleurs|Bilan annuel"));
}
