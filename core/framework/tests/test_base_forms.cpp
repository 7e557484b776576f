/*
 * Creates windows by class name through the form factory and then drives them directly through
 * their public members. The suite registers the test forms and fills one database for all tests,
 * while each test gets a new environment on that connection. The tests follow a form from its
 * creation settings through the name search in a lookup, the display of a module's controls and
 * the result of a dialog to the reuse of an open record. The Q_OBJECT classes are declared in this
 * source, so the moc output has to be included at its end.
 */
#include "FormTestSupport.h"
#include "TestForms.h"

#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormFactory.h"
#include "grid/BMDBGrid.h"
#include "platform/db/datasource.h"
#include "platform/ui/db_lookup_combo_box.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// A record window with two grids: one on a query that writes back, one on a
// read-only query.
class TFTestGrids : public TFTestDetail {
    Q_OBJECT
public:
    explicit TFTestGrids(QWidget* parent = nullptr) : TFTestDetail(parent)
    {
        trLines = own(new db::Transaction(QDetail->database(), this));
        QLines = own(new db::Query(QDetail->database(), trLines, this));
        // This is what tells the two grids' queries apart: the creation test expects the editing
        // hint on gridLines and none on gridView.
        QLines->setUpdateObject(new db::UpdateSQL(this));
        gridLines = own(new TBMDBGrid(panForm));
        gridLines->SetDataSource(new db::DataSource(QLines, this));
        QView = own(new db::Query(QDetail->database(), trLines, this));
        gridView = own(new TBMDBGrid(panForm));
        gridView->SetDataSource(new db::DataSource(QView, this));
        // The person lookup that the name search serves.
        QPerson = own(new db::Query(QDetail->database(), trLines, this));
        // Starts as a single line on one person. The name search replaces it with a statement
        // whose third line is the where clause, and closing the list brings back a condition on
        // the same parameter, by then written in capitals.
        QPerson->setSql(QStringList{QStringLiteral("select * from V_GEN_ADRESSE where NUM_ADR = :pNumAdr")});
        lkPerson = own(new ui::DBLookupComboBox(panForm));
        lkPerson->setListSource(new db::DataSource(QPerson, this));
        lkPerson->setKeyField(QStringLiteral("NUM_ADR"));
        lkPerson->setListField(QStringLiteral("NOM_ADR"));
    }
    db::Transaction* trLines;
    db::Query* QLines;
    TBMDBGrid* gridLines;
    db::Query* QView;
    TBMDBGrid* gridView;
    db::Query* QPerson;
    ui::DBLookupComboBox* lkPerson;
};

// A record keyed by text, as the articles are.
class TFTestByName : public TFTestDetail {
    Q_OBJECT
public:
    explicit TFTestByName(QWidget* parent = nullptr) : TFTestDetail(parent)
    {
        // Set after the base constructor has run, so it replaces the base form's statement and the
        // key value is compared with a text column.
        QDetail->setSql(QStringLiteral("select * from TEST_CONTACT where NOM_CT = :pKeyValue"));
    }
};

// A dialog that closes itself as soon as it is shown.
class TFTestDialog : public TRUOForm {
    Q_OBJECT
public:
    explicit TFTestDialog(QWidget* parent = nullptr) : TRUOForm(parent)
    {
        // A zero timer fires when an event loop runs, so done(7) comes after the constructor has
        // returned and not before there is a dialog to close. CreateModal is expected to hand back
        // the 7.
        QTimer::singleShot(0, this, [this] { done(7); });
    }
};

class BaseFormTest : public ::testing::Test {
protected:
    // Runs once for the whole suite. The application object comes first, because Qt needs it
    // before a widget can be made.
    static void SetUpTestSuite()
    {
        formtest::ensureApplication();
        database = new formtest::FormTestDatabase;
        // The name search counts on these names: two begin with D and one does not.
        database->insertContact(1, QStringLiteral("Dupont"), QStringLiteral("Lyon"));
        database->insertContact(2, QStringLiteral("Durand"), QStringLiteral("Paris"));
        database->insertContact(3, QStringLiteral("Martin"), QStringLiteral("Nancy"));
        // Shows the contacts under the column names the person lookup asks for, so NUM_ADR 3 is
        // Martin.
        database->exec(QStringLiteral(
            "CREATE OR ALTER VIEW V_GEN_ADRESSE (NUM_ADR, NOM_ADR) AS SELECT NUM_CT, NOM_CT FROM TEST_CONTACT"));
        TClassRegistry& registry = TClassRegistry::instance();
        // The factory calls below name their form by string, and these strings have to match them
        // exactly.
        registry.RegisterWidgetClass<TFTestList>(QStringLiteral("TFTestList"));
        registry.RegisterWidgetClass<TFTestDetail>(QStringLiteral("TFTestDetail"));
        registry.RegisterWidgetClass<TFTestGrids>(QStringLiteral("TFTestGrids"));
        registry.RegisterWidgetClass<TFTestDialog>(QStringLiteral("TFTestDialog"));
        registry.RegisterWidgetClass<TFTestByName>(QStringLiteral("TFTestByName"));
    }
    static void TearDownTestSuite()
    {
        delete database;
        database = nullptr;
    }
    // A new environment for each test keeps the modules and report paths that one test inserts out
    // of the next. The module test depends on this, as it first expects its control to be hidden.
    void SetUp() override { environment = std::make_unique<formtest::FormEnvironment>(database->connection.get()); }
    // The environment works on the suite's connection, so it has to go before TearDownTestSuite
    // deletes the database.
    void TearDown() override { environment.reset(); }

    static formtest::FormTestDatabase* database;
    std::unique_ptr<formtest::FormEnvironment> environment;
};

formtest::FormTestDatabase* BaseFormTest::database = nullptr;

} // namespace

TEST_F(BaseFormTest, CreationSetsHelpKeywordReportSettingsAndGridHints)
{
    TMainWindowInterface::EtatPath path;
    path.ReportPath = QStringLiteral("Etats/Contacts/");
    path.ParamName = QStringLiteral("V_NUM_CT");
    path.ParamFieldName = QStringLiteral("NUM_CT");
    // Filed under the form's class name, and put in before the form is created, since nothing
    // after the creation call sets the report fields.
    environment->main->etatPaths.insert(QStringLiteral("TFTestGrids"), path);
    auto* form = qobject_cast<TFTestGrids*>(TFormFactory::instance().CreateDetData(
        QStringLiteral("TFTestGrids"), 1, QStringLiteral("NUM_CT"), nullptr, QStringLiteral("AMG"),
        QStringLiteral("Grilles"), 1, true, true, 0, QString()));
    EXPECT_EQ(form->helpKeyword(), QStringLiteral("TFTestGrids"));
    EXPECT_EQ(form->ReportPath, QStringLiteral("Etats/Contacts/"));
    EXPECT_EQ(form->ParamName, QStringLiteral("V_NUM_CT"));
    EXPECT_EQ(form->ParamFieldName, QStringLiteral("NUM_CT"));
    // The path above sets no second parameter, so none may turn up on the form.
    EXPECT_TRUE(form->ParamName2.isEmpty());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Grilles ")); // no colon: the whole caption

    QLabel* hint = form->gridLines->findChild<QLabel*>(QStringLiteral("gridHint"));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), QStringLiteral("\"\u2193\" pour ajouter une ligne et \"CTRL + Suppr\" pour supprimer"));
    EXPECT_EQ(form->gridView->findChild<QLabel*>(QStringLiteral("gridHint")), nullptr);
}

TEST_F(BaseFormTest, NameSearchListsNamesFromTheTypedLetterThenComesBackToOneRow)
{
    auto* form = qobject_cast<TFTestGrids*>(TFormFactory::instance().CreateDetData(
        QStringLiteral("TFTestGrids"), 2, QStringLiteral("NUM_CT"), nullptr, QStringLiteral("AMG"),
        QStringLiteral("Grilles"), 1, true, true, 0, QString()));
    // Person 3 is one row, the normal state of the lookup before a search.
    form->QPerson->setParam(QStringLiteral("pNumAdr"), 3);
    form->QPerson->open();
    EXPECT_EQ(form->lkPerson->count(), 1);

    form->lkPerson->setFocus();
    // The first key starts the search: the condition on the number gives way to one on the
    // beginning of the name, 'd%', compared in capitals on both sides. The parameter's name is
    // kept in ParamsLookup and the query's tag goes to 1.
    form->ListIndivKeyPress(form->lkPerson, u'd');
    EXPECT_EQ(form->ParamsLookup, QStringLiteral("PNUMADR"));
    EXPECT_EQ(form->QPerson->tag(), 1);
    EXPECT_EQ(form->QPerson->sql().at(2), QStringLiteral("where UPPER(NOM_ADR) like UPPER('d%')"));
    EXPECT_EQ(form->lkPerson->count(), 2); // Dupont, Durand
    // With the tag at 1 a search is under way, so the 'u' must not rewrite the statement into a
    // search for names in 'u'.
    const QString before = form->QPerson->sqlText();
    form->ListIndivKeyPress(form->lkPerson, u'u'); // further keys only go to the combo
    EXPECT_EQ(form->QPerson->sqlText(), before);

    // Closing the list ends the search: the tag returns to 0 and the condition is built again with
    // the parameter name kept above, which leaves one row.
    form->ListIndivCloseUp(form->lkPerson);
    EXPECT_EQ(form->QPerson->tag(), 0);
    EXPECT_EQ(form->QPerson->sql().at(2), QStringLiteral("where num_adr = :PNUMADR"));
    EXPECT_EQ(form->lkPerson->count(), 1);

    // Not a lookup combo: nothing happens.
    QComboBox plain;
    form->ListIndivKeyPress(&plain, u'x');
    EXPECT_EQ(form->QPerson->tag(), 0);
}

TEST_F(BaseFormTest, ModuleSwitchHidesTheActivityFilter)
{
    auto* list = qobject_cast<TFMainLstData*>(TFormFactory::instance().CreateLstData(
        QStringLiteral("TFTestList"), QStringLiteral("FTEST"), QStringLiteral("AM:Liste"), 1, true, true, true));
    EXPECT_FALSE(list->cbActiviteAction->isVisible());
    environment->services.modules.insert(QStringLiteral("ID_SUIVIS"));
    // The window was created without this module, so the rules have to be applied again. In Qt
    // isVisible() is true when the parents are shown too, so the checks below also need the list
    // window itself to be on screen.
    list->ApplyModules();
    EXPECT_TRUE(list->cbActiviteAction->isVisible());
    EXPECT_TRUE(list->AdvToolBarSeparator1->isVisible());
}

TEST_F(BaseFormTest, ModalDialogsAndTextKeyedRecords)
{
    EXPECT_EQ(TFormFactory::instance().CreateModal(QStringLiteral("TFTestDialog")), 7);

    // A text key loses its dashes in the window name.
    TFMainMDI* record = TFormFactory::instance().CreateUAM002G(
        QStringLiteral("TFTestByName"), QStringLiteral("A-12-B"), QStringLiteral("NOM_CT"), nullptr,
        QStringLiteral("AM002G"), QStringLiteral("AM002-G:Article"), 4, false);
    ASSERT_NE(record, nullptr);
    // AM002G followed by the key A-12-B without its dashes.
    EXPECT_EQ(record->objectName(), QStringLiteral("AM002GA12B"));
    EXPECT_EQ(qobject_cast<TFMainDetData*>(record)->FEditMode, ruEdit);
    // The dashes are lost in the window name alone; the key keeps them, as it is compared with
    // NOM_CT. The suite inserts no contact of that name, so these checks concern the window and
    // not a row.
    EXPECT_EQ(qobject_cast<TFMainDetData*>(record)->FKeyValue.toString(), QStringLiteral("A-12-B"));
    // The same class and key give back the window already open, compared here by address, and that
    // window is then marked AlreadyOpen.
    EXPECT_EQ(TFormFactory::instance().CreateUAM002G(QStringLiteral("TFTestByName"), QStringLiteral("A-12-B"),
                                                     QStringLiteral("NOM_CT"), nullptr, QStringLiteral("AM002G"),
                                                     QStringLiteral("AM002-G:Article"), 4, false),
              record);
    EXPECT_TRUE(record->AlreadyOpen);
}

#include "test_base_forms.moc"
