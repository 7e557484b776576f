// The resource list on a real database: its rows and columns, the rule
// flags' pictures, the rights on the panel and the buttons, "Créer" and
// "Editer" through the main window's resource record opener, the report
// folder, and the deletion, refused or not, after which the list is read
// again.

#include "modules/planning/UAM038A.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UCurrentUser.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UStandInMainWindow.h"
#include "db/testing/committed_statement.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QAction>
#include <QApplication>
#include <QToolButton>

#include <gtest/gtest.h>

// Opens the resource list through the form factory on a seeded database and drives it by calling
// its button handlers directly. The fixture swaps the main window for a recorder, so opening a
// record leaves a line of text instead of a window. Rights and message answers are set on the
// shared environment before the action that reads them. Deletions are then checked both in the
// table and in the rows the list shows, with a second connection playing another user where a
// conflict is needed.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

// The main window's resource record opener, recorded.
class OpenerRecorder : public TStandInMainWindow {
public:
    // Keeps the arguments as one line, such as "2|TFAM038A|Auditorium|0", where the last part is
    // the boolean as 0 or 1. It returns null, so the list has to cope with no window being opened.
    TFMainMDI* CreateUAM038B(int mNumRes, TFMainLstData* mParentForm, const QString& mCaption, bool mCarnet) override
    {
        calls << QStringLiteral("%1|%2|%3|%4")
                     .arg(mNumRes)
                     .arg(mParentForm ? mParentForm->metaObject()->className() : "none")
                     .arg(mCaption)
                     .arg(mCarnet);
        return nullptr;
    }
    QStringList calls;
};

// The seeded rows are chosen so that number order differs from list order, which makes a missing
// sort visible.
class ResourceListTest : public ::testing::Test {
protected:
    ResourceListTest()
    {
        formtest::ensureApplication();
        // open() asks the factory for the class by its name, so it has to be registered first.
        TClassRegistry::instance().RegisterWidgetClass<TFAM038A>(QStringLiteral("TFAM038A"));
        // The session outlives the fixture, which is why the destructor puts the user number back
        // to 0.
        Session::current().userNumber = 1;
        CurrentUser::attach(*database.connection, 1);
        environment.main = std::make_unique<OpenerRecorder>();
        environment.main->show();
        // The global pointer does not own the window, so it has to follow the replacement of
        // environment.main above.
        TFormEnvironment::current().mainWindow = environment.main.get();
        // 3 a vehicle, 1 and 2 rooms (927002 after 927001 in the type order).
        for (const char* row : {"1, 'Salle Verte', 927002, 1, 0, 1", "2, 'Auditorium', 927002, 0, 1, 0",
                                "3, 'Clio AB-123-CD', 927001, 0, 0, 0"})
            database.exec(QStringLiteral("insert into GEN_RESSOURCE (NUM_RES, LIBELLE_RES, TYPE_RES, RESERVATION_RES, "
                                         "RESA_RESP_ALERT_RES, RESA_RESP_VALID_RES) values (%1)")
                              .arg(QLatin1String(row)));
    }
    ~ResourceListTest() override { Session::current().userNumber = 0; }

    // Gives null when the factory returns nothing or another class, hence the ASSERT_NE after each
    // call. Tests that open several lists pass a different name for each.
    TFAM038A* open(const QString& name = QStringLiteral("FAM038A"))
    {
        auto* list = qobject_cast<TFAM038A*>(TFormFactory::instance().CreateLstData(
            QStringLiteral("TFAM038A"), name, QStringLiteral("AM038-A: Ressources"), 81, true, true, true));
        // Running the event loop lets pending resize and show events be handled before a test
        // looks at the widgets.
        environment.main->resize(1024, 700);
        QApplication::processEvents();
        return list;
    }

    // Walks the whole dataset and leaves it on the first row, so a test that needs a particular
    // row must locate it after this call.
    static QString rows(TFAM038A* list)
    {
        QStringList numbers;
        for (list->QData->first(); !list->QData->eof(); list->QData->next())
            numbers << list->QData->fieldByName(QStringLiteral("NUM_RES"))->asString();
        list->QData->first();
        return numbers.join(u' ');
    }

    // The cast is unchecked and relies on the constructor having put an OpenerRecorder in
    // environment.main.
    OpenerRecorder& recorder() { return static_cast<OpenerRecorder&>(*environment.main); }

    // Must stay before environment, whose initializer uses this connection.
    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
};

} // namespace

TEST_F(ResourceListTest, ListsByTypeAndLabelWithTheColumnsAndReportFolder)
{
    environment.services.allowAll = true;
    // The follow-up module on would show the follow-up type filter elsewhere.
    environment.services.modules.insert(QStringLiteral("ID_SUIVIS"));
    TFAM038A* list = open();
    ASSERT_NE(list, nullptr);
    // Vehicle 3 comes first because 927001 < 927002, then the rooms by label: Auditorium (2)
    // before Salle Verte (1).
    EXPECT_EQ(rows(list), QStringLiteral("3 2 1"));
    QStringList titles;
    for (int i = 0; i < list->gridData->Columns().Count(); ++i)
        titles << list->gridData->Columns()[i]->Title()->Caption();
    EXPECT_EQ(titles.join(u'|'),
              QStringLiteral("N°RUO|Type|Libellé|Validation|Mise en service|Fin de Service|"
                             "Responsable|Alerte Resp.|Validation Resp.|Site d'affectation|"
                             "Observation"));
    // Reads the current row, which rows() left on the first one, vehicle 3.
    EXPECT_EQ(list->QData->fieldByName(QStringLiteral("LIB_TYPE_RES"))->asString(), QStringLiteral("Véhicule"));
    // Only the end of the path is compared, so the folder in front of it may vary.
    EXPECT_TRUE(list->ReportPath.endsWith(QStringLiteral("Etats/Ressources/")));
    EXPECT_EQ(list->ParamName, QStringLiteral("V_NUM_RESSOURCE"));
    EXPECT_EQ(list->ParamFieldName, QStringLiteral("NUM_RES"));
    EXPECT_FALSE(list->cbActiviteAction->isVisible());
    EXPECT_EQ(TFAM038A::reportId(QStringLiteral("3")), QStringLiteral("Ressource_3"));
    EXPECT_EQ(TFAM038A::reportCaption(QStringLiteral("Clio")), QStringLiteral("Ressource  Clio"));
}

TEST(ResourceListFlags, SetFlagsShowImage110AndTheOthers109)
{
    // Only the value 1 counts as set. Null and even 2 give 109, so this is not a plain non-zero
    // test.
    const std::pair<QVariant, int> cases[] = {{1, 110}, {0, 109}, {QVariant(), 109}, {2, 109}};
    for (const auto& [value, image] : cases)
        EXPECT_EQ(TFAM038A::flagImage(value), image) << value.toString().toStdString();
    for (const char* field : {"RESERVATION_RES", "RESA_RESP_ALERT_RES", "RESA_RESP_VALID_RES"})
        EXPECT_TRUE(TFAM038A::isFlagColumn(QLatin1String(field))) << field;
    EXPECT_FALSE(TFAM038A::isFlagColumn(QStringLiteral("LIBELLE_RES")));
}

TEST_F(ResourceListTest, RightsGateThePanelAndTheButtons)
{
    struct Case {
        const char* what;
        QSet<QString> rights;
        bool panel, add, del;
    } cases[] = {
        {"no right", {}, false, false, false},
        {"level 1", {QStringLiteral("FIC_RESSOURCE/1")}, true, false, false},
        {"level 2", {QStringLiteral("FIC_RESSOURCE/1"), QStringLiteral("FIC_RESSOURCE/2")}, true, true, false},
        {"level 3",
         {QStringLiteral("FIC_RESSOURCE/1"), QStringLiteral("FIC_RESSOURCE/2"), QStringLiteral("FIC_RESSOURCE/3")},
         true,
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before open(), because the assertions look at the window as it stands right after
        // opening.
        environment.services.rights = c.rights;
        // The case's index in the array makes the name: FAM038A0 for the first, FAM038A3 for the
        // last. Earlier lists are not closed, so the names must differ.
        TFAM038A* list = open(QStringLiteral("FAM038A%1").arg(int(&c - cases)));
        ASSERT_NE(list, nullptr);
        // isHidden() reports the panel's own state, whereas isVisible() would also depend on its
        // parents being shown.
        EXPECT_EQ(!list->panForm->isHidden(), c.panel);
        EXPECT_EQ(list->btAdd->isEnabled(), c.add);
        EXPECT_EQ(list->btDel->isEnabled(), c.del);
    }
}

TEST_F(ResourceListTest, CreateAndEditOpenTheRecordThroughTheMainWindow)
{
    environment.services.allowAll = true;
    TFAM038A* list = open();
    ASSERT_NE(list, nullptr);
    list->btAddClick();
    ASSERT_TRUE(list->QData->locate(QStringLiteral("NUM_RES"), 2));
    list->btDetailClick();
    // -1 stands for a record still to be created. For an existing one the caption is the label of
    // the current row, which is why resource 2 is located first.
    EXPECT_EQ(
        recorder().calls,
        QStringList({QStringLiteral("-1|TFAM038A|Nouvelle ressource|0"), QStringLiteral("2|TFAM038A|Auditorium|0")}));
}

TEST_F(ResourceListTest, DeletionAsksThenDeletesAndRereadsTheList)
{
    environment.services.allowAll = true;
    TFAM038A* list = open();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->QData->locate(QStringLiteral("NUM_RES"), 2));
    environment.messages.answers = {ui::MessageAnswer::No};
    // Answered No, so the three rows remain and the cursor stays on resource 2 for the second
    // click.
    list->btDelClick();
    EXPECT_EQ(environment.messages.lastText(), TFAM038A::DeleteQuestion);
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from GEN_RESSOURCE")), 3);
    // Another user adds a resource meanwhile: the list shows it after the deletion.
    database.exec(QStringLiteral("insert into GEN_RESSOURCE (NUM_RES, LIBELLE_RES, TYPE_RES) values (4, 'Annexe', "
                                 "927002)"));
    environment.messages.answers = {ui::MessageAnswer::Yes};
    list->btDelClick();
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from GEN_RESSOURCE where NUM_RES = 2")), 0);
    // Row 4 can only appear if the query was run again. Annexe sorts before Salle Verte, hence 4
    // before 1.
    EXPECT_EQ(rows(list), QStringLiteral("3 4 1"));
}

TEST_F(ResourceListTest, RefusedDeletionIsRolledBackReportedAndTheListReread)
{
    environment.services.allowAll = true;
    TFAM038A* list = open();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->QData->locate(QStringLiteral("NUM_RES"), 1));
    // Added before the failing deletion, so that its presence afterwards proves the list was read
    // again.
    database.exec(QStringLiteral("insert into GEN_RESSOURCE (NUM_RES, LIBELLE_RES, TYPE_RES) values (4, 'Annexe', "
                                 "927002)"));
    // Another user is changing resource 1 and has not saved yet.
    auto other = database.connect();
    db::Transaction editing(other.get());
    editing.start();
    db::Query change(other.get(), &editing);
    change.setSql(QStringLiteral("update GEN_RESSOURCE set OBS_RES = 'en cours' where NUM_RES = 1"));
    // Left uncommitted, this update holds resource 1, and a deletion from another transaction runs
    // into it.
    change.execSQL();

    environment.messages.answers = {ui::MessageAnswer::Yes};
    // The error reaches the caller after the list has cleaned up, so the checks below still find
    // it usable.
    EXPECT_THROW(list->btDelClick(), db::DatabaseError);
    // A delete transaction left open here would carry over into the next attempt.
    EXPECT_FALSE(list->trDelete->active());
    EXPECT_EQ(rows(list), QStringLiteral("3 4 2 1"));
    // Frees the row, so the same deletion can succeed below.
    editing.commit();
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from GEN_RESSOURCE where NUM_RES = 1")), 1);

    // Once the other user is done, the deletion goes through.
    ASSERT_TRUE(list->QData->locate(QStringLiteral("NUM_RES"), 1));
    environment.messages.answers = {ui::MessageAnswer::Yes};
    list->btDelClick();
    EXPECT_EQ(rows(list), QStringLiteral("3 4 2"));
}
