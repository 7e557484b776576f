/*
 * Checks the tools and report menus of a list window against a database of 2,500 contacts. The
 * menu entries create and free their dialogs out of the tests' reach, so the two dialog classes
 * record what they receive in static fields that the tests read afterwards. The database lives for
 * the whole suite. Each test gets its own environment and a report folder holding one file, and
 * TearDown takes back what a test registered, so that the next one starts with those entries
 * disabled again.
 */
#include "FormTestSupport.h"
#include "TestForms.h"

#include "core/framework/UClassRegistry.h"
#include "core/framework/UExportXlsRole.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UListTools.h"
#include "core/framework/UReportBlockRole.h"
#include "core/framework/UReportDispatch.h"
#include "core/framework/UReportMenu.h"
#include "core/framework/UReportRunner.h"
#include "core/framework/UReportWindowMenus.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Stand-ins of the dialogs other units build, as the registry gives them.
class TFDialExportXLS : public QDialog, public TExportXlsRole {
    Q_OBJECT
public:
    // The counts only grow over the whole run, so a test compares them with values taken just
    // before its action, not with zero.
    explicit TFDialExportXLS(QWidget* parent = nullptr) : QDialog(parent) { ++made; }
    ~TFDialExportXLS() override { ++freed; }
    void SetDataSet(db::DataSet* mDataSet, const QString& mName) override
    {
        dataSet = mDataSet;
        name = mName;
    }
    int exec() override
    {
        // Copying the name here, rather than in SetDataSet, shows that the dataset was handed over
        // before the dialog ran.
        shownWith = name;
        return QDialog::Accepted;
    }
    // Static because the dialog is already destroyed when the test looks at the results.
    static inline int made = 0;
    static inline int freed = 0;
    static inline db::DataSet* dataSet = nullptr;
    static inline QString name;
    static inline QString shownWith;
};

// Returns from exec at once like the export dialog, so no modal loop waits for a user during the
// test.
class TFBlocDetat : public QDialog, public TReportBlockRole {
    Q_OBJECT
public:
    using QDialog::QDialog;
    void SetReportPath(const QString& mReportPath) override { reportPath = mReportPath; }
    int exec() override
    {
        ++shown;
        return QDialog::Accepted;
    }
    static inline QString reportPath;
    static inline int shown = 0;
};

namespace {

class ListToolsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Qt needs its application object before the first widget is created.
        formtest::ensureApplication();
        database = new formtest::FormTestDatabase;
        // 2,500 rows, more than a list fetches at its opening.
        database->exec(QStringLiteral("execute block as declare i integer = 1; begin "
                                      "while (i <= 2500) do begin "
                                      "insert into TEST_CONTACT (NUM_CT, NOM_CT, VILLE_CT) values (:i, 'Nom', 'Lyon'); "
                                      "i = i + 1; end end"));
        // Stays registered for the whole suite, since openList asks the factory for the form by
        // this name.
        TClassRegistry::instance().RegisterWidgetClass<TFTestList>(QStringLiteral("TFTestList"));
    }
    static void TearDownTestSuite()
    {
        delete database;
        database = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The environment works on the suite's connection through a raw pointer, which is why
        // TearDown drops it while the database still exists.
        environment = std::make_unique<formtest::FormEnvironment>(database->connection.get());
        // The closing slash is needed because the file name is appended directly to this path.
        reports = folder.path() + QStringLiteral("/Etats/Test/");
        QDir().mkpath(reports);
        // The file stays empty: the tests read only its name, which the menus show without the
        // extension as "Fiche".
        QFile fiche(reports + QStringLiteral("Fiche.fr3"));
        ASSERT_TRUE(fiche.open(QIODevice::WriteOnly));
        // The key is the class name openList uses; the paths of another class would not reach this
        // form.
        environment->main->etatPaths.insert(QStringLiteral("TFTestList"),
                                            {reports, QStringLiteral("V_NUM_CT"), QStringLiteral("NUM_CT"), {}, {}});
    }
    void TearDown() override
    {
        // Runs after each test, including those that never registered these names.
        TClassRegistry::instance().UnregisterClass(QStringLiteral("TFDialExportXLS"));
        TClassRegistry::instance().UnregisterClass(QStringLiteral("TFBlocDetat"));
        // The exporter slot is shared by the whole run, and a test may leave in it a lambda that
        // refers to its own local variables. Emptying it keeps a later test from calling into
        // variables that are gone.
        TListTools::listExporter() = nullptr;
        environment.reset();
    }

    TFTestList* openList()
    {
        auto* form = qobject_cast<TFTestList*>(
            TFormFactory::instance().CreateLstData(QStringLiteral("TFTestList"), QStringLiteral("FTEST"),
                                                   QStringLiteral("AM009-A:Individus"), 5, true, true, true));
        return form;
    }
    // Gathers the entries of the submenus whose action bears the given object name. An action with
    // that name must have a submenu. An unknown name and an empty submenu both give an empty list,
    // so an emptiness check cannot tell them apart.
    static QStringList captions(QMenu* owner, const char* name)
    {
        QStringList found;
        for (QAction* action : owner->actions())
            if (action->objectName() == QLatin1String(name))
                for (QAction* entry : action->menu()->actions())
                    found << TReportMenu::plainCaption(entry->text());
        return found;
    }

    static formtest::FormTestDatabase* database;
    std::unique_ptr<formtest::FormEnvironment> environment;
    QTemporaryDir folder;
    QString reports;
};

formtest::FormTestDatabase* ListToolsTest::database = nullptr;

} // namespace

TEST_F(ListToolsTest, TheDialogsOfOtherUnitsOpenByClassNameOnceRegistered)
{
    TFTestList* list = openList();
    QAction* excel = list->menuAction(QStringLiteral("ExportationExcel1"));
    QAction* block = list->menuAction(QStringLiteral("Crerunblocdtats1"));
    // Neither dialog class is registered yet, so the entries have nothing to open.
    EXPECT_FALSE(excel->isEnabled());
    EXPECT_FALSE(block->isEnabled());

    TClassRegistry::instance().RegisterWidgetClass<TFDialExportXLS>(QStringLiteral("TFDialExportXLS"));
    TClassRegistry::instance().RegisterWidgetClass<TFBlocDetat>(QStringLiteral("TFBlocDetat"));
    // The entries are enabled or disabled when the menu is about to show. Emitting the signal does
    // that without opening a popup, which would wait for the user.
    emit list->popTool->aboutToShow();
    EXPECT_TRUE(excel->isEnabled());
    EXPECT_TRUE(block->isEnabled());

    const int made = TFDialExportXLS::made;
    const int freed = TFDialExportXLS::freed;
    excel->trigger();
    EXPECT_EQ(TFDialExportXLS::made, made + 1);
    // The dialog is already freed when trigger returns, so its deletion is not left to the event
    // loop.
    EXPECT_EQ(TFDialExportXLS::freed, freed + 1);
    EXPECT_EQ(TFDialExportXLS::dataSet, list->QData);
    EXPECT_EQ(TFDialExportXLS::shownWith, list->windowTitle());

    // Set after the list was opened: the path has to be read when the entry is triggered, not when
    // the menu is built.
    list->ReportPath = QStringLiteral("/blocs/");
    const int shown = TFBlocDetat::shown;
    block->trigger();
    EXPECT_EQ(TFBlocDetat::shown, shown + 1);
    EXPECT_EQ(TFBlocDetat::reportPath, QStringLiteral("/blocs/"));
}

TEST_F(ListToolsTest, ExportTheListGoesToTheRunsExporter)
{
    TFTestList* list = openList();
    QAction* entry = list->menuAction(QStringLiteral("Exporterlaliste1"));
    emit list->popTool->aboutToShow();
    // No exporter is set at this point, as TearDown leaves the slot empty.
    EXPECT_FALSE(entry->isEnabled());
    db::DataSet* exported = nullptr;
    QWidget* over = nullptr;
    TListTools::listExporter() = [&](db::DataSet& rows, const QString&, QWidget* parent) {
        exported = &rows;
        over = parent;
    };
    // Setting the exporter does not refresh the entry by itself; the menu has to be about to show
    // again.
    emit list->popTool->aboutToShow();
    // A disabled action ignores trigger, so going on would only produce misleading failures below.
    ASSERT_TRUE(entry->isEnabled());
    entry->trigger();
    EXPECT_EQ(exported, list->QData);
    EXPECT_EQ(over, list);
}

TEST_F(ListToolsTest, CountingFetchesEveryRow)
{
    TFTestList* list = openList();
    // The dataset is reopened with fetching on demand so that the count starts from a partly read
    // list.
    list->QData->close();
    list->QData->setFetchOnDemand(true);
    list->QData->open();
    // recordCount covers only the rows fetched so far, hence fewer than 2500 here. The entry has
    // to fetch the rest before it can announce 2500.
    EXPECT_LT(list->QData->recordCount(), 2500);
    list->menuAction(QStringLiteral("Compterleslignes1"))->trigger();
    EXPECT_EQ(environment->messages.lastText(), QStringLiteral("La grille contient 2500 lignes"));
}

TEST_F(ListToolsTest, AListWithoutRecordReportsStillOffersItsListReports)
{
    TFTestList* list = openList();
    // The runner is declared before the dispatch that uses it, so it is destroyed after it.
    TReportRunner runner;
    TReportDispatch dispatch(runner);
    TReportWindowMenus::LoadReportTrees(list, dispatch);
    EXPECT_EQ(captions(list->popEtats, "menPopEtats"), QStringList{QStringLiteral("Fiche")});
    EXPECT_EQ(captions(list->popEtats, "menPopEtatsListe"), QStringList{QStringLiteral("Fiche")});

    // An empty path takes away the reports on one record, while those on the list remain.
    list->ReportPath.clear();
    TReportWindowMenus::LoadReportTrees(list, dispatch);
    EXPECT_TRUE(captions(list->popEtats, "menPopEtats").isEmpty());
    // Still a single "Fiche" after the second load, so loading replaces the entries and does not
    // add to them.
    EXPECT_EQ(captions(list->popEtats, "menPopEtatsListe"), QStringList{QStringLiteral("Fiche")});
    EXPECT_EQ(captions(list->popLst, "popListeEtatsAll"), QStringList{QStringLiteral("Fiche")});
    EXPECT_TRUE(captions(list->popLst, "PopListeEtat").isEmpty());
}

#include "test_list_tools.moc"
