// The mail register on a real database: letters shown once with their number
// of contacts while the hidden list holds one row per contact, searches on
// a contact's name, the register, year and direction kept across searches,
// search texts holding the statement's keywords, the opener's arguments,
// the module switches, deletion with the links, sorting and its limit, and
// a picture of the window.

#include "modules/contacts/UAM006A.h"
#include "modules/contacts/UAM006B.h"

#include "FormTestSupport.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UGlobalFunction.h"
#include "core/framework/Session.h"
#include "core/framework/UStandInMainWindow.h"
#include "db/testing/committed_statement.h"
#include "grid/BMDBGrid.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/field.h"
#include "platform/db/query.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Records what the register asks of the mail opener.
class MailOpenerWindow : public TStandInMainWindow {
public:
    // One recorded call. The list window pointer passed as second argument is left out, so a test
    // can check the other four values only.
    struct Opened {
        int number;
        QString caption;
        QString type;
        int carnet;
    };
    // Answers with a null window: the register's handlers run to the end without a mail form being
    // built, and the test reads the arguments afterwards.
    TFMainMDI* CreateUAM006B(int mNumCou, TFMainLstData*, const QString& mCaption, const QString& mTypeCourrier,
                             int mNumCarnet) override
    {
        opened.append({mNumCou, mCaption, mTypeCourrier, mNumCarnet});
        return nullptr;
    }
    // Kept in call order and not cleared by the class. Each test gets a new fixture object, so
    // index 0 is the first call of that test.
    QList<Opened> opened;
};

// Fixture holding four contacts and no letters; a test adds its letters first and opens the
// register afterwards. The members' order matters: the environment is built from the connection of
// the database declared before it, and both outlive the recording window declared last.
class MailRegisterTest : public ::testing::Test {
protected:
    // Puts the recorder in place as main window before any register is opened, because the
    // register hands its opening requests to the current main window.
    MailRegisterTest()
    {
        // The factory creates the window from this class name as text, so the class must be
        // registered before open() is called.
        TClassRegistry::instance().RegisterWidgetClass<TFAM006A>(QStringLiteral("TFAM006A"));
        environment.services.allowAll = true;
        environment.services.modules = {QStringLiteral("ID_SUIVIS"), QStringLiteral("ID_AGENDA")};
        environment.main->hide();
        main.show();
        TFormEnvironment::current().mainWindow = &main;
        // Update or insert gives the same row whether or not 960002 is already there. With this
        // register, the tests expect two tabs and reach 960002 at index 1.
        exec(QStringLiteral("update or insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP, ORDER_REF_SP) "
                            "values (960002, 960, 'Direction', 2) matching (NUM_REF_SP)"));
        addContact(10, 0, QStringLiteral("DUPONT"));
        addContact(11, 0, QStringLiteral("MARTIN"));
        addContact(12, 1, QStringLiteral("EARL DU BOIS"));
        addContact(13, 0, QStringLiteral("LEROY"));
    }
    // The windows are closed and their pending deletions carried out here, while the members are
    // still alive. The main window pointer then goes back to the environment's, since the recorder
    // it points to is destroyed right after this body.
    ~MailRegisterTest() override
    {
        TFormFactory::instance().CloseAllMDIForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TFormEnvironment::current().mainWindow = environment.main.get();
    }

    void exec(const QString& sql, const QVariantList& params = {})
    {
        testdb::execute(*database.connection, sql, params);
    }
    // Gives the first value of the result only, so it suits counts and single-column reads.
    QVariant value(const QString& sql, const QVariantList& params = {})
    {
        return testdb::firstValue(*database.connection, sql, params);
    }
    // The name goes into both the person's and the company's name column, so a contact reads the
    // same whichever of the two is shown for its kind.
    void addContact(int number, int kind, const QString& name)
    {
        exec(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV, "
                            "RAISON_INDIV, ARCHIVE_INDIV, A_VALID_INDIV) values (?, 0, 'A029', ?, ?, ?, 0, 0)"),
             {number, kind, name, name});
    }
    // Every letter is dated 2 May of the given year and carries the administrative number "ADM-"
    // plus its own number, so letter 1 is ADM-1. Letters of the same year therefore cannot be told
    // apart by date.
    void addLetter(int number, const QString& type, int carnet, int year, const QString& title,
                   const QList<int>& contacts)
    {
        exec(QStringLiteral("insert into GEN_COURRIER (NUM_COU, TYPE_COU, DATE_COU, NUM_CARNET_COU, NUM_ADM_COU, "
                            "LIBELLE_COU, COUT_COU) values (?, ?, ?, ?, ?, ?, 1.5)"),
             {number, type, QDate(year, 5, 2), carnet, QStringLiteral("ADM-%1").arg(number), title});
        // One link row per contact; an empty list leaves a letter without links, which the
        // register must still show.
        for (int contact : contacts)
            exec(QStringLiteral("insert into LIA_INDIV_COURRIER (NUM_COU, NUM_INDIV_COU) values (?, ?)"),
                 {number, contact});
    }

    // Rows the test wants to see at opening must be inserted before this call. The pending events
    // are processed so that work posted during creation is done before the window is examined.
    TFAM006A* open()
    {
        auto* list = qobject_cast<TFAM006A*>(
            TFormFactory::instance().CreateLstData(QStringLiteral("TFAM006A"), QStringLiteral("FAM006A"),
                                                   QStringLiteral("AM006-A:Courrier"), 15, true, true, false));
        QCoreApplication::processEvents();
        return list;
    }
    // Walks the letters grid's data set from top to bottom and returns the numbers in the order
    // shown.
    static QList<int> letters(TFAM006A* list)
    {
        QList<int> shown;
        for (list->Qdata2->first(); !list->Qdata2->eof(); list->Qdata2->next())
            shown << list->Qdata2->fieldByName(QStringLiteral("NUM_COU"))->asInteger();
        // Leaves the first letter current, so a test interested in another one has to locate it
        // after calling this.
        list->Qdata2->first();
        return shown;
    }
    // Reads the contacts of whichever letter is current in Qdata2, so the letter must be located
    // first. The cursor stays at the end of QIndivs.
    static QStringList contactsOfCurrent(TFAM006A* list)
    {
        QStringList names;
        for (list->QIndivs->first(); !list->QIndivs->eof(); list->QIndivs->next())
            names << list->QIndivs->fieldByName(QStringLiteral("FULL_NOM_INDIV_COU"))->asString();
        return names;
    }
    // Calls the key handler directly with Return, so the search does not depend on keyboard focus
    // or on the window being active.
    static void search(TFAM006A* list, const QString& text)
    {
        list->edSearch->setText(text);
        list->edSearchKeyUp(Qt::Key_Return);
    }

    // Letters are dated relative to this year because the register is expected to open on the
    // current one.
    int thisYear = QDate::currentDate().year();
    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
    MailOpenerWindow main;
};

TEST_F(MailRegisterTest, ALetterWithThreeContactsShowsOnceWithItsCountAndThreeTimesInTheHiddenList)
{
    addLetter(1, QStringLiteral("S"), 960001, thisYear, QStringLiteral("Convocation"), {10, 11, 12});
    // A letter without contacts guards against a join that would drop it from the list.
    addLetter(2, QStringLiteral("S"), 960001, thisYear, QStringLiteral("Sans contact"), {});
    TFAM006A* list = open();
    ASSERT_NE(list, nullptr);
    // Both letters have the same date; the higher number is expected first.
    EXPECT_EQ(letters(list), (QList<int>{2, 1}));
    // letters() left letter 2 current, so letter 1 must be made current before its count, title
    // and contacts are read.
    ASSERT_TRUE(list->Qdata2->locate(QStringLiteral("NUM_COU"), 1));
    EXPECT_EQ(list->Qdata2->fieldByName(QStringLiteral("NB_INDIV"))->asInteger(), 3);
    EXPECT_EQ(list->lbInterlocuteurs->text(), QStringLiteral("<B>Détails du courrier n° ADM-1<B>"));
    // Sorted by name and not by link order: the links were inserted as DUPONT, MARTIN, EARL DU
    // BOIS.
    EXPECT_EQ(contactsOfCurrent(list),
              (QStringList{QStringLiteral("DUPONT"), QStringLiteral("EARL DU BOIS"), QStringLiteral("MARTIN")}));
    // Counts the rows of letter 1 alone; the hidden list gives it one row for each of its three
    // links.
    int rows = 0;
    for (list->QData->first(); !list->QData->eof(); list->QData->next())
        rows += list->QData->fieldByName(QStringLiteral("NUM_COU"))->asInteger() == 1 ? 1 : 0;
    EXPECT_EQ(rows, 3);
    EXPECT_FALSE(list->gridData->isVisible());
    EXPECT_EQ(list->AdvTabCarnet->count(), 2);

    // The picture of the register, kept with the test's results.
    list->resize(1000, 500);
    // Lets the new size reach the layout before the window is drawn into the picture.
    QCoreApplication::processEvents();
    // Checks that the picture could be written, not what it looks like.
    EXPECT_TRUE(
        list->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("mail-register.png"))));
}

// Letter 1 has two contacts and letter 2 only the one searched for; letter 3 belongs to somebody
// else and must disappear.
TEST_F(MailRegisterTest, SearchingAContactsNameListsItsLettersWithAllTheirContacts)
{
    addLetter(1, QStringLiteral("S"), 960001, thisYear, QStringLiteral("Un"), {10, 11});
    addLetter(2, QStringLiteral("S"), 960001, thisYear, QStringLiteral("Deux"), {11});
    addLetter(3, QStringLiteral("S"), 960001, thisYear, QStringLiteral("Trois"), {13});
    TFAM006A* list = open();
    search(list, QStringLiteral("MARTIN"));
    EXPECT_EQ(letters(list), (QList<int>{2, 1}));
    ASSERT_TRUE(list->Qdata2->locate(QStringLiteral("NUM_COU"), 1));
    // DUPONT is still listed although MARTIN was searched: the name chooses the letters and must
    // not thin out the contacts of a chosen one.
    EXPECT_EQ(contactsOfCurrent(list), (QStringList{QStringLiteral("DUPONT"), QStringLiteral("MARTIN")}));
}

// Letter 2 is the one matching incoming, register 960002, this year and DUPONT. Letter 3 differs
// from it by the year, 4 by the register, 5 by the contact, and 1 by both direction and register,
// so a dropped condition shows up as an extra number.
TEST_F(MailRegisterTest, RegisterYearAndDirectionHoldAcrossEveryKindOfSearch)
{
    addLetter(1, QStringLiteral("S"), 960001, thisYear, QStringLiteral("Sortant"), {10});
    addLetter(2, QStringLiteral("E"), 960002, thisYear, QStringLiteral("Entrant ici"), {10});
    addLetter(3, QStringLiteral("E"), 960002, thisYear - 1, QStringLiteral("Entrant avant"), {10});
    addLetter(4, QStringLiteral("E"), 960001, thisYear, QStringLiteral("Autre carnet"), {10});
    addLetter(5, QStringLiteral("E"), 960002, thisYear, QStringLiteral("Autre"), {11});
    TFAM006A* list = open();
    EXPECT_EQ(list->CBAnnee->currentText(), QString::number(thisYear));
    // The opening state is the first register, outgoing, this year. Letter 4 lies in the same
    // register and year but is incoming, so it is left out.
    EXPECT_EQ(letters(list), QList<int>{1});
    list->AdvTabCarnet->setCurrentIndex(1);
    search(list, QStringLiteral("DUPONT"));
    // Empty because the direction is still outgoing, and register 960002 holds incoming letters
    // only.
    EXPECT_EQ(letters(list), QList<int>{});
    // Changing the direction must run the search again with the text still in the box, and release
    // the other button.
    list->btEntrant->click();
    EXPECT_TRUE(list->btEntrant->isChecked());
    EXPECT_FALSE(list->btSortant->isChecked());
    EXPECT_EQ(list->edSearch->text(), QStringLiteral("DUPONT"));
    EXPECT_EQ(letters(list), QList<int>{2});
    list->CBAnnee->setCurrentText(TFAM006A::AllYears);
    // Letter 3 comes before 2 although it is a year older, so the order follows the number and not
    // the date.
    EXPECT_EQ(letters(list), (QList<int>{3, 2}));
    list->CBAnnee->setCurrentText(QString::number(thisYear - 1));
    EXPECT_EQ(letters(list), QList<int>{3});
    // Removing the search text must not remove the register, year or direction. Letter 3 is the
    // single incoming letter of that register for last year, so the result stays the same.
    list->btNoFiltreClick();
    EXPECT_EQ(letters(list), QList<int>{3});

    // The advanced search adds its condition to the register and year.
    list->advancedSearch = [](db::Query&, bool) { return QStringLiteral("LIBELLE_COU starting with 'Entrant'"); };
    list->CBAnnee->setCurrentText(TFAM006A::AllYears);
    list->btAvanceeClick();
    EXPECT_EQ(letters(list), (QList<int>{3, 2}));
    // With all years chosen the statement must hold no year comparison at all, not merely one that
    // matches everything.
    EXPECT_FALSE(list->QData->sqlText().contains(QStringLiteral("ExtractYear(DATE_COU) =")));
    list->CBAnnee->setCurrentText(QString::number(thisYear));
    // Letter 5 is titled "Autre" and belongs to MARTIN, so its return shows that changing the year
    // dropped both the advanced condition and the earlier name search.
    EXPECT_EQ(letters(list), (QList<int>{5, 2}));
}

// A statement put together by looking for "where" or "order by" in its text would be cut in the
// wrong place by these words, and one changed to capitals would alter the title read back.
TEST_F(MailRegisterTest, SearchTextsAndTitlesHoldingTheStatementsKeywordsKeepTheirMeaningAndCase)
{
    addLetter(1, QStringLiteral("S"), 960001, thisYear, QStringLiteral("Order by Mme Dupont"), {10});
    addLetter(2, QStringLiteral("S"), 960001, thisYear, QStringLiteral("Autre"), {11});
    TFAM006A* list = open();
    // "where Dupont" is in no title or name and must give an empty list rather than an error; the
    // other two are parts of letter 1's title.
    const struct {
        const char* text;
        QList<int> expected;
    } cases[] = {{"where Dupont", {}}, {"Order by Mme", {1}}, {"Mme Dupont", {1}}};
    // The same window serves for all the cases, so each search must also replace the one before,
    // including the first, which finds nothing.
    for (const auto& c : cases) {
        search(list, QString::fromUtf8(c.text));
        EXPECT_EQ(letters(list), c.expected) << c.text;
    }
    search(list, QStringLiteral("Order by Mme"));
    ASSERT_EQ(letters(list), QList<int>{1});
    EXPECT_EQ(list->Qdata2->fieldByName(QStringLiteral("LIBELLE_COU"))->asString(),
              QStringLiteral("Order by Mme Dupont"));
}

// Letter 7 is the single row of the incoming tab, so it is the current one when the detail handler
// runs.
TEST_F(MailRegisterTest, CreatingAndEditingHandTheOpenerTheLettersTypeAndRegister)
{
    addLetter(7, QStringLiteral("E"), 960002, thisYear, QStringLiteral("Lettre"), {10});
    TFAM006A* list = open();
    list->AdvTabCarnet->setCurrentIndex(1);
    list->btEntrantClick();
    list->btAddClick();
    list->btDetailClick();
    ASSERT_EQ(main.opened.size(), 2);
    // A new letter has no number yet, which the opener is told by -1; type and register come from
    // the direction and tab shown.
    EXPECT_EQ(main.opened[0].number, -1);
    EXPECT_EQ(main.opened[0].caption, QStringLiteral("Nouveau courrier"));
    EXPECT_EQ(main.opened[0].type, QStringLiteral("E"));
    EXPECT_EQ(main.opened[0].carnet, 960002);
    EXPECT_EQ(main.opened[1].number, 7);
    EXPECT_EQ(main.opened[1].caption, QStringLiteral("Courrier N°7"));
    // For an existing letter the type is expected empty and the register 960001, although letter 7
    // lies in 960002; the number says which letter to open.
    EXPECT_EQ(main.opened[1].type, QString());
    EXPECT_EQ(main.opened[1].carnet, 960001);

    // The mail's own report is for the letter of the letters grid.
    const TFAM006A::CourrierReport report = list->courrierReport();
    EXPECT_EQ(report.id, QStringLiteral("Courrier_7"));
    EXPECT_EQ(report.caption, QStringLiteral("Courrier 7"));
    EXPECT_EQ(report.paramName, QStringLiteral("V_NUM_COU"));
    EXPECT_EQ(report.paramValue, QStringLiteral("7"));
    // The report must read the grid with one row per letter, not the hidden list that repeats a
    // letter for each contact.
    EXPECT_EQ(list->reportDataSet(), list->Qdata2);
}

// Both modules give 11 columns, follow-ups alone 3, neither 2.
TEST_F(MailRegisterTest, TheContactsGridFollowsTheAgendaAndFollowUpSwitches)
{
    const struct {
        QSet<QString> modules;
        int columns;
    } cases[] = {
        {{QStringLiteral("ID_SUIVIS"), QStringLiteral("ID_AGENDA")}, 11}, {{QStringLiteral("ID_SUIVIS")}, 3}, {{}, 2}};
    for (const auto& c : cases) {
        // Set before the window is opened, since each case examines the columns of a newly built
        // window.
        environment.services.modules = c.modules;
        TFAM006A* list = open();
        EXPECT_EQ(list->gridIndiv->Columns().Count(), c.columns) << c.columns;
        list->closeWindow();
        QCoreApplication::processEvents();
    }
}

TEST_F(MailRegisterTest, DeletingALetterRemovesItsLinks)
{
    addLetter(1, QStringLiteral("S"), 960001, thisYear, QStringLiteral("Un"), {10, 11});
    addLetter(2, QStringLiteral("S"), 960001, thisYear, QStringLiteral("Deux"), {10});
    TFAM006A* list = open();
    // Letter 2 is first in the list, so without this the deletion would act on the wrong letter.
    ASSERT_TRUE(list->Qdata2->locate(QStringLiteral("NUM_COU"), 1));
    // The answer has to be prepared before the click, because the question is asked and answered
    // inside it.
    environment.messages.answers = {ui::MessageAnswer::Yes};
    list->btDelClick();
    EXPECT_EQ(environment.messages.lastText(), TFAM006A::DeleteQuestion);
    EXPECT_EQ(value(QStringLiteral("select count(*) from LIA_INDIV_COURRIER where NUM_COU = 1")).toInt(), 0);
    // Letter 2 shares contact 10 with the deleted letter; its link must survive, which catches a
    // deletion made by contact instead of by letter.
    EXPECT_EQ(value(QStringLiteral("select count(*) from LIA_INDIV_COURRIER")).toInt(), 1);
    EXPECT_EQ(letters(list), QList<int>{2});
}

// Titles run against the numbers, "B" for 1 and "A" for 2, so that ascending and descending order
// give different lists.
TEST_F(MailRegisterTest, SortingTheGridsQuotesTheirFieldsAndStopsAtTenFields)
{
    addLetter(1, QStringLiteral("S"), 960001, thisYear, QStringLiteral("B"), {10});
    addLetter(2, QStringLiteral("S"), 960001, thisYear, QStringLiteral("A"), {10, 11});
    TFAM006A* list = open();
    list->GridData2TitleBtnClick(QStringLiteral("LIBELLE_COU"));
    EXPECT_EQ(letters(list), (QList<int>{2, 1}));
    EXPECT_TRUE(list->Qdata2->sqlText().contains(QStringLiteral("\"LIBELLE_COU\"")));
    // A second click on the same column turns the order round. This is the telling step, since the
    // first result, 2 then 1, is also the order at opening.
    list->GridData2TitleBtnClick(QStringLiteral("LIBELLE_COU"));
    EXPECT_EQ(letters(list), (QList<int>{1, 2}));

    // Acts as if Ctrl were held: the following clicks add fields to the sort instead of replacing
    // it.
    list->FCtrlState = true;
    // LIBELLE_COU, already sorted on, is not among these ten. The first nine therefore bring the
    // sort to ten fields and NB_INDIV would be the eleventh, hence a single message.
    const QStringList fields = {"NUM_COU",  "NUM_ADM_COU",    "DATE_COU",           "OBSERVATION_COU",
                                "TYPE_COU", "NUM_CARNET_COU", "NOM_EXPEDITEUR_COU", "FULL_NOM_CONS_COU",
                                "COUT_COU", "NB_INDIV"};
    // Cleared so that the count below covers this loop alone.
    environment.messages.shown.clear();
    for (const QString& field : fields)
        list->GridData2TitleBtnClick(field);
    EXPECT_EQ(environment.messages.shown.size(), 1);
    EXPECT_EQ(environment.messages.lastText(), TFMainLstData::sortLimitMessage());

    ASSERT_TRUE(list->Qdata2->locate(QStringLiteral("NUM_COU"), 2));
    list->gridIndivTitleBtnClick(QStringLiteral("FULL_NOM_INDIV_COU"));
    list->gridIndivTitleBtnClick(QStringLiteral("FULL_NOM_INDIV_COU"));
    // Two clicks give descending order, the reverse of the default one; the flag checked next
    // records that direction for the first sort field.
    EXPECT_EQ(contactsOfCurrent(list), (QStringList{QStringLiteral("MARTIN"), QStringLiteral("DUPONT")}));
    EXPECT_TRUE(list->TriDescI[0]);
}

} // namespace
