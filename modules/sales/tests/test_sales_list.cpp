// The sales documents list on the demo database, offscreen: its opening
// statement and filters, the filter text per tab, year and type, the footer
// sums that follow every filter, the progress bar, deletion, and the
// edition stamp after printing one document or the whole list.

#include "modules/sales/UAM002A.h"
#include "modules/sales/UAM002B.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormFactory.h"
#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnFooter.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/field.h"
#include "platform/db/query.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Drives the list form as a user would, by tab, combo boxes, search box and buttons, and compares
// what its dataset holds with SQL run directly on the same database. A fixture test inserts
// documents with numbers above 500, opens the form through the factory, changes a choice, then
// checks the statement text, the listed numbers and the sum. The tests of the filter text and the
// progress bar call static functions of the form and need neither window nor database.
class SalesListTest : public ::testing::Test {
protected:
    // The members at the end of the class are already built when this body runs. The form class
    // has to be registered before open(), because the factory is given its name as a string.
    SalesListTest()
    {
        formtest::ensureApplication();
        Session::current().userNumber = 1;
        TClassRegistry::instance().RegisterWidgetClass<TFAM002A>(QStringLiteral("TFAM002A"));
        environment.services.allowAll = true;
    }
    // The body runs before any member is destroyed, so the forms close while their database is
    // still connected. Qt leaves objects released with deleteLater() to an event loop; sending the
    // DeferredDelete events here carries that out at once, and no form outlives the connection.
    ~SalesListTest() override
    {
        TFormFactory::instance().CloseAllMDIForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The session is shared by the whole process, so the user set by the constructor would
        // otherwise carry over into the next test.
        Session::current().userNumber = 0;
    }

    // Returns null if the factory yields nothing or a form of another class. The pending events
    // are processed first, so that queued work is done before a test looks at the form.
    TFAM002A* open()
    {
        auto* list = qobject_cast<TFAM002A*>(TFormFactory::instance().CreateLstData(
            QStringLiteral("TFAM002A"), QStringLiteral("FAM002A"), QStringLiteral("AM002-A : Liste des factures"), 146,
            true, true, false));
        QCoreApplication::processEvents();
        return list;
    }
    // This and value() work on the database directly instead of through the form's dataset, so
    // value() tells what was really stored.
    void run(const QString& sql, const QVariantList& params = {}) { testdb::execute(*database, sql, params); }
    QVariant value(const QString& sql, const QVariantList& params = {})
    {
        return testdb::firstValue(*database, sql, params);
    }
    // A document of the type, issued on the date, paid on the other (or not).
    void document(int number, int type, const QDate& issued, const QDate& paid, double net)
    {
        // The issue date fills both DATE_COM and DATE_EMI_COM. An invalid paid date becomes a null
        // of type date, which is how a test asks for an unpaid document. The administrative number
        // is "T" plus the number, so 504 can be searched as T504, and a net of 10 gives a total of
        // 12.
        run(QStringLiteral("insert into FAC_COMMANDE (NUM_COM, NUM_ADM_COM, TYPE_COM, DATE_COM, DATE_EMI_COM, "
                           "DATE_REGL_COM, TOTAL_HT_NET, TOTAL_TTC, DATE_CRE_COM, DATE_MOD_COM) values (?, ?, ?, ?, ?, "
                           "?, ?, ?, current_timestamp, current_timestamp)"),
            {number, QStringLiteral("T%1").arg(number), type, issued, issued,
             paid.isValid() ? QVariant(paid) : QVariant(QMetaType::fromType<QDate>()), net, net * 1.2});
    }
    // Walks the whole dataset, so it moves the current row and leaves it on the first one; a test
    // that needs a given row must locate it afterwards. The result is sorted, which lets the
    // expected lists be written in ascending order whatever the statement's own order is.
    static QList<int> numbers(TFAM002A* list)
    {
        QList<int> shown;
        list->QData->fetchAll();
        for (list->QData->first(); !list->QData->eof(); list->QData->next())
            shown << list->QData->fieldByName(QStringLiteral("NUM_COM"))->asInteger();
        list->QData->first();
        std::sort(shown.begin(), shown.end());
        return shown;
    }
    // The server's own sum of what the list shows.
    double serverSum(TFAM002A* list)
    {
        // Builds the condition from the listed numbers, for example "in (501,505)". An empty list
        // returns 0 early, because "in ()" is not valid SQL. It calls numbers(), so the current
        // row moves here too.
        QStringList listed;
        for (int number : numbers(list))
            listed << QString::number(number);
        if (listed.isEmpty())
            return 0;
        return value(QStringLiteral("select sum(TOTAL_HT_NET) from FAC_COMMANDE where NUM_COM in (") + listed.join(u',')
                     + u')')
            .toDouble();
    }
    // Picks an entry by its exact text, which triggers the form's own change handling. A missing
    // entry fails the test, but the assertion leaves only this helper and the caller carries on.
    static void choose(QComboBox* box, const QString& text)
    {
        const int at = box->findText(text);
        ASSERT_GE(at, 0) << text.toStdString();
        box->setCurrentIndex(at);
    }

    // The order of these three matters: the connection needs the path and the environment needs
    // the connection. They are destroyed in reverse, so the environment goes before the database
    // it points to.
    QString path = testdb::EmbeddedTestDatabase::freshCopy(testdb::DemoData::With);
    std::unique_ptr<db::Database> database = testdb::EmbeddedTestDatabase::connect(path);
    formtest::FormEnvironment environment{database.get()};
};

TEST(SalesListFilter, TheFilterTextFollowsTheTabYearAndType)
{
    struct Case {
        int tab;
        const char* year;
        const char* type;
        // The TYPE_COM value that belongs to the type text; 0 goes with "Tous" and with the empty
        // text.
        int number;
        const char* expected;
    };
    // Tabs 0 and 1 test the issue year, tab 2 the payment year or nature 3. The parentheses around
    // that "or" are needed: "and" binds tighter, so without them a document paid in 2010 would
    // pass whatever its type. "Modèle" drops the year on both tabs tried here, although 2010 is
    // chosen.
    const Case cases[] = {
        {0, "2010", "Facture", 1, "ExtractYear(DATE_EMI_COM) = 2010 and TYPE_COM = 1"},
        {1, "2010", "Tous", 0, "ExtractYear(DATE_EMI_COM) = 2010"},
        {2, "2010", "Tous", 0, "((ExtractYear(DATE_REGL_COM) = 2010) or (NATURE_TYP_COM = 3))"},
        {2, "2010", "Facture", 1, "((ExtractYear(DATE_REGL_COM) = 2010) or (NATURE_TYP_COM = 3)) and TYPE_COM = 1"},
        {0, "2010", "Modèle", 4, "TYPE_COM = 4"},
        {2, "2010", "Modèle", 4, "TYPE_COM = 4"},
        {3, "Toutes", "Tous", 0, ""},
        {0, "", "", 0, ""},
        {0, "Toutes", "Devis - Commande", 2, "TYPE_COM = 2"},
        // A year that does not read as a number never enters the statement.
        {0, "2010 or 1=1", "Tous", 0, ""},
    };
    // The texts are read as UTF-8 because of the accent in "Modèle". The values printed on failure
    // tell which row of the table broke.
    for (const Case& c : cases)
        EXPECT_EQ(TFAM002A::filterText(c.tab, QString::fromUtf8(c.year), QString::fromUtf8(c.type), c.number).joined(),
                  QString::fromUtf8(c.expected))
            << c.tab << ' ' << c.year << ' ' << c.type;
}

TEST(SalesListProgress, TheBarColourFollowsTheStatusAndItsLengthThePercentage)
{
    // Two pairs share a colour: 3 with 232003, and 0 with 232001.
    const std::pair<int, QColor> colours[] = {{3, QColor(255, 91, 91)},
                                              {232003, QColor(255, 91, 91)},
                                              {232002, QColor(210, 0, 0)},
                                              {232001, QColor(116, 232, 0)},
                                              {0, QColor(116, 232, 0)}};
    for (const auto& [status, colour] : colours)
        EXPECT_EQ(TFAM002A::progressColor(status), colour) << status;
    // QRect counts its last pixel as inside, so this cell ends at x 109 and y 37. The bottom is
    // therefore 37 - 2 = 35, and the right edge is 10 + 50 - 1 - 2 = 57 at 50% and 107 at 100%.
    const QRect cell(10, 20, 100, 18);
    // From 2 pixels inside the left and top edges to p% of the width minus 2, 2 pixels above the bottom.
    EXPECT_EQ(TFAM002A::progressRect(cell, 50), QRect(QPoint(12, 22), QPoint(57, 35)));
    EXPECT_EQ(TFAM002A::progressRect(cell, 100), QRect(QPoint(12, 22), QPoint(107, 35)));
    // The same sum would give a right edge of 7 at 0%, left of the bar's start at 12. A width of 2
    // is expected instead, so the rectangle never turns negative here.
    EXPECT_EQ(TFAM002A::progressRect(cell, 0).width(), 2);
}

TEST_F(SalesListTest, ItOpensOnItsOwnStatementWithTheLastYearAndTheInvoiceTypeChosen)
{
    TFAM002A* list = open();
    ASSERT_NE(list, nullptr);
    // simplified() on both sides reduces runs of white space to one blank, so the layout of the
    // statement does not matter, but its wording and letter case do.
    EXPECT_EQ(list->QData->sqlText().simplified(),
              QStringLiteral("SELECT * FROM V_FAC_COMMANDE_EN_COURS where ExtractYear(DATE_EMI_COM) = (select "
                             "Max(ExtractYear(date_emi_com)) from fac_commande where date_regl_com is null) and "
                             "type_com = 1 order by LIB_TYPE_COM,DATE_COM desc, NUM_ADM_COM")
                  .simplified());
    // This takes the latest year of all documents, while the opening statement takes the latest
    // year that has an unpaid one. The two agree only as long as the demo data holds an unpaid
    // document in its last year.
    const int lastYear = value(QStringLiteral("select max(extract(year from DATE_EMI_COM)) from FAC_COMMANDE")).toInt();
    EXPECT_EQ(list->CBAnnee->currentText(), QString::number(lastYear));
    EXPECT_EQ(list->CBAnnee->itemText(0), QStringLiteral("Toutes"));
    EXPECT_EQ(list->CBType->currentText(), QStringLiteral("Facture"));
    EXPECT_EQ(list->CBType->itemText(0), QStringLiteral("Tous"));
    EXPECT_EQ(list->mCurrentView, QStringLiteral("V_FAC_COMMANDE_EN_COURS"));
    EXPECT_EQ(list->mAnnee, QStringLiteral("ExtractYear(DATE_EMI_COM) = ") + QString::number(lastYear));
    EXPECT_EQ(list->mType, QStringLiteral("TYPE_COM = 1"));
    EXPECT_EQ(list->mFieldAct, QStringLiteral("NUM_ACT_SUIVI_COM"));
    EXPECT_EQ(list->ParamName, QStringLiteral("V_NUM_FAC"));
    EXPECT_TRUE(list->ReportPath.endsWith(QStringLiteral("Etats/Factures/")));
    // The demo's unpaid invoices, summed in the footer.
    EXPECT_FALSE(numbers(list).isEmpty());
    // The check before this one matters: with no rows listed, both sums could be 0 and the
    // comparison would prove nothing.
    EXPECT_DOUBLE_EQ(list->sumHt, serverSum(list));
    EXPECT_FALSE(list->gridData->Columns()[11]->Footer()->Text().isEmpty());
    const QStringList titles{QStringLiteral("N° RUO"), QStringLiteral("N° Adm."), QStringLiteral("Individu")};
    for (int column = 0; column < titles.size(); ++column)
        EXPECT_EQ(list->gridData->Columns()[column]->Title()->Caption(), titles.at(column));
    // Columns are checked by position, so adding or moving one means adapting these indexes; with
    // 42 columns the last index is 41.
    EXPECT_EQ(list->gridData->Columns().Count(), 42);
    EXPECT_EQ(list->gridData->Columns()[41]->FieldName(), QStringLiteral("LIB_TYPE_COM"));
    // Grabbing the window also runs its painting code. The picture is written beside the test
    // program, and a failed write fails the test.
    EXPECT_TRUE(list->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath("sales_list.png")));
}

TEST_F(SalesListTest, EachTabYearAndTypeListsItsDocumentsAndSumsThem)
{
    document(501, 1, QDate(2010, 3, 1), QDate(), 10); // unpaid invoice of 2010
    document(502, 1, QDate(2009, 11, 1), QDate(2010, 2, 1), 20); // paid in 2010
    document(503, 3, QDate(2005, 5, 5), QDate(), 40); // a delivery note of long ago
    document(504, 1, QDate(2010, 6, 1), QDate(2011, 1, 10), 80); // paid the year after
    document(505, 2, QDate(2010, 4, 1), QDate(), 160); // a quote of 2010
    // The reminder is dated relative to today, so the case does not depend on the day of the run.
    // It is what sets 501 apart on tab 1, where 505, also unpaid and of 2010, is not expected.
    run(QStringLiteral("insert into FAC_COM_RELANC (NUM_COM_REL, DATE_REL) values (501, current_date - 1)"));
    TFAM002A* list = open();
    ASSERT_NE(list, nullptr);
    // The form opens on "Facture" and the last year, so both choices have to be changed before the
    // cases start.
    choose(list->CBType, QStringLiteral("Tous"));
    choose(list->CBAnnee, QStringLiteral("2010"));

    struct Case {
        int tab;
        const char* type;
        QList<int> expected; // the fixture's documents shown, beside the demo's
    };
    // 504 is missing from tab 0 because it is paid, and from tab 2 because it was paid in 2011;
    // tab 3 shows it, as it lists the year's documents paid or not. 502 was issued in 2009, so
    // only its payment in 2010 brings it up, on tab 2.
    const Case cases[] = {
        {0, "Tous", {501, 505}},
        {1, "Tous", {501}},
        // Paid in 2010, and the delivery notes of any year.
        {2, "Tous", {502, 503}},
        {3, "Tous", {501, 504, 505}},
        {3, "Facture", {501, 504}},
        {0, "Devis - Commande", {505}},
    };
    // The year stays at 2010 throughout; only the tab and the type change, so each case also
    // checks that the year survives a change of tab.
    for (const Case& c : cases) {
        list->tabFact->setCurrentIndex(c.tab);
        choose(list->CBType, QString::fromUtf8(c.type));
        QList<int> fixture;
        for (int number : numbers(list))
            if (number > 500)
                fixture << number;
        EXPECT_EQ(fixture, c.expected) << c.tab << ' ' << c.type;
        EXPECT_TRUE(list->QData->sqlText().contains(list->mCurrentView));
        // The sum covers the demo's rows as well as the fixture's, which is why it is compared
        // with the server's and not with a fixed number.
        EXPECT_DOUBLE_EQ(list->sumHt, serverSum(list)) << c.tab << ' ' << c.type;
    }
    // On "Terminées" the demo's delivery note of this year is listed with 2010's.
    list->tabFact->setCurrentIndex(2);
    choose(list->CBType, QStringLiteral("Tous"));
    EXPECT_TRUE(numbers(list).contains(6));

    // "Toutes" and "Tous": nothing beyond the search box's own condition.
    list->tabFact->setCurrentIndex(3);
    choose(list->CBAnnee, QStringLiteral("Toutes"));
    EXPECT_FALSE(list->QData->sqlText().contains(QStringLiteral("ExtractYear")));
    // The " =" is part of the search on purpose: the statement sorts by LIB_TYPE_COM, which
    // contains TYPE_COM even when no type is filtered.
    EXPECT_FALSE(list->QData->sqlText().contains(QStringLiteral("TYPE_COM =")));
    EXPECT_EQ(numbers(list).size(), value(QStringLiteral("select count(*) from FAC_COMMANDE")).toInt());
    EXPECT_DOUBLE_EQ(list->sumHt, serverSum(list));

    // The search box keeps the year and type.
    choose(list->CBAnnee, QStringLiteral("2010"));
    choose(list->CBType, QStringLiteral("Facture"));
    list->edSearch->setText(QStringLiteral("T504"));
    // Setting the text alone is not the search; the key handler is called directly with Return, as
    // if the user had confirmed the entry.
    list->edSearchKeyUp(Qt::Key_Return);
    EXPECT_EQ(numbers(list), QList<int>{504});
    EXPECT_DOUBLE_EQ(list->sumHt, 80);
    list->btNoFiltreClick();
    // Clearing the search brings 501 and 504 back, so the year and type were kept. The list is
    // compared whole, which relies on the demo data having no invoice issued in 2010.
    EXPECT_EQ(numbers(list), (QList<int>{501, 504}));
    EXPECT_FALSE(list->btNoFiltre->isEnabled());
}

TEST_F(SalesListTest, TheModelTypeDropsTheYear)
{
    // The number is read from the reference table, and the check below stops the test if the type
    // is not there, since a missing row would read as 0.
    const int model = value(QStringLiteral("select NUM_TYP from REF_FAC_TYP where LIB_TYP = 'Modèle'")).toInt();
    ASSERT_GT(model, 0);
    document(510, model, QDate(2001, 1, 1), QDate(), 5);
    document(511, 1, QDate(2010, 1, 1), QDate(), 5);
    TFAM002A* list = open();
    list->tabFact->setCurrentIndex(3);
    // The year is chosen first so that the model type has one to drop: 510 dates from 2001 and
    // could not be listed if 2010 still applied.
    choose(list->CBAnnee, QStringLiteral("2010"));
    choose(list->CBType, QStringLiteral("Modèle"));
    EXPECT_TRUE(list->mAnnee.isEmpty());
    EXPECT_TRUE(numbers(list).contains(510));
}

TEST_F(SalesListTest, PrintingTheWholeListStampsOnlyTheListedDocumentsWithoutAnEditionDate)
{
    document(601, 1, QDate(2010, 3, 1), QDate(), 10);
    document(602, 1, QDate(2010, 3, 2), QDate(), 10);
    document(603, 1, QDate(2010, 3, 3), QDate(), 10);
    run(QStringLiteral("update FAC_COMMANDE set DATE_EDIT_COM = ? where NUM_COM = 602"), {QDate(2010, 3, 5)});
    TFAM002A* list = open();
    list->tabFact->setCurrentIndex(3);
    choose(list->CBAnnee, QStringLiteral("2010"));
    EXPECT_EQ(numbers(list), (QList<int>{601, 602, 603}));
    // The number "-1" stands for the whole list; the documents concerned are then those given in
    // the print list.
    list->setNumComPrintList({QStringLiteral("601"), QStringLiteral("602"), QStringLiteral("603")});
    list->setNumComPrint(QStringLiteral("-1"));
    // 603 leaves the list while the job prints.
    run(QStringLiteral("update FAC_COMMANDE set DATE_EMI_COM = ? where NUM_COM = 603"), {QDate(2011, 1, 1)});
    environment.messages.answers = {ui::MessageAnswer::Yes};
    // Called directly, in place of the signal that follows a real print. 603 is still in the print
    // list but no longer matches the chosen year, so only 601 is left to stamp: 602 already has
    // its date.
    list->PrintReport(nullptr);
    ASSERT_EQ(environment.messages.shown.size(), 1);
    EXPECT_EQ(environment.messages.shown.first().text, TFAM002A::StampAllQuestion);
    EXPECT_EQ(value(QStringLiteral("select DATE_EDIT_COM from FAC_COMMANDE where NUM_COM = 601")).toDate(),
              QDate::currentDate());
    EXPECT_EQ(value(QStringLiteral("select DATE_EDIT_COM from FAC_COMMANDE where NUM_COM = 602")).toDate(),
              QDate(2010, 3, 5));
    EXPECT_TRUE(value(QStringLiteral("select DATE_EDIT_COM from FAC_COMMANDE where NUM_COM = 603")).isNull());
    // The list shows the stamp.
    ASSERT_TRUE(list->QData->locate(QStringLiteral("NUM_COM"), 601));
    EXPECT_FALSE(list->QData->fieldByName(QStringLiteral("DATE_EDIT_COM"))->isNull());
}

TEST_F(SalesListTest, PrintingOneDocumentStampsItOnceAfterItsConfirmation)
{
    document(611, 1, QDate(2010, 3, 1), QDate(), 10);
    TFAM002A* list = open();
    list->tabFact->setCurrentIndex(3);
    choose(list->CBAnnee, QStringLiteral("2010"));
    list->setNumComPrint(QStringLiteral("611"));
    // Refusing must leave the date null, which also keeps the document eligible for the second
    // attempt with "Yes".
    environment.messages.answers = {ui::MessageAnswer::No};
    list->PrintReport(nullptr);
    EXPECT_EQ(environment.messages.lastText(), TFAM002A::StampOneQuestion);
    EXPECT_TRUE(value(QStringLiteral("select DATE_EDIT_COM from FAC_COMMANDE where NUM_COM = 611")).isNull());
    environment.messages.answers = {ui::MessageAnswer::Yes};
    list->PrintReport(nullptr);
    EXPECT_EQ(value(QStringLiteral("select DATE_EDIT_COM from FAC_COMMANDE where NUM_COM = 611")).toDate(),
              QDate::currentDate());
    // Already edited: no question, no second stamp.
    const int asked = environment.messages.shown.size();
    list->PrintReport(nullptr);
    EXPECT_EQ(environment.messages.shown.size(), asked);
}

TEST_F(SalesListTest, DeletingADocumentAsksFirstThenRemovesItFromTheDatabaseAndTheList)
{
    document(621, 1, QDate(2010, 3, 1), QDate(), 10);
    document(622, 1, QDate(2010, 3, 2), QDate(), 10);
    TFAM002A* list = open();
    list->tabFact->setCurrentIndex(3);
    choose(list->CBAnnee, QStringLiteral("2010"));
    // Deletion works on the current row, so the row is located first. It is located again after
    // the refusal, which also proves that the list still holds it.
    ASSERT_TRUE(list->QData->locate(QStringLiteral("NUM_COM"), 622));
    environment.messages.answers = {ui::MessageAnswer::No};
    list->btDelClick();
    EXPECT_EQ(environment.messages.lastText(), TFAM002A::DeleteQuestion);
    EXPECT_EQ(value(QStringLiteral("select count(*) from FAC_COMMANDE where NUM_COM = 622")).toInt(), 1);
    ASSERT_TRUE(list->QData->locate(QStringLiteral("NUM_COM"), 622));
    environment.messages.answers = {ui::MessageAnswer::Yes};
    list->btDelClick();
    EXPECT_EQ(value(QStringLiteral("select count(*) from FAC_COMMANDE where NUM_COM = 622")).toInt(), 0);
    EXPECT_EQ(numbers(list), QList<int>{621});
    // The two documents summed to 20 before; 10 shows that the footer sum was worked out again
    // after the deletion.
    EXPECT_DOUBLE_EQ(list->sumHt, 10);
}

TEST_F(SalesListTest, EditingOpensTheDocumentUnderItsTypeAndCustomerAndCreatingANewOne)
{
    // The editing form is also created by name, so this test has to register it before either
    // button is used.
    TClassRegistry::instance().RegisterWidgetClass<TFAM002B>(QStringLiteral("TFAM002B"));
    TFAM002A* list = open();
    ASSERT_TRUE(list->QData->locate(QStringLiteral("NUM_COM"), 3));
    list->btDetailClick();
    list->btAddClick();
    QCoreApplication::processEvents();
    QStringList captions;
    // Both editors are open at once and their order is not relied on: the titles of all windows of
    // that class are gathered, then searched.
    for (QMdiSubWindow* sub : environment.main->mdiArea()->subWindowList())
        if (qobject_cast<TFAM002B*>(sub->widget()))
            captions << sub->widget()->windowTitle();
    EXPECT_TRUE(captions.contains(TFMainMDI::captionOf(QStringLiteral("AM002-B:Facture LE GALL Pierre"))))
        << captions.join(u'|').toStdString();
    EXPECT_TRUE(captions.contains(TFMainMDI::captionOf(QStringLiteral("Nouvelle facture"))))
        << captions.join(u'|').toStdString();
}

TEST_F(SalesListTest, TheMailingListInvoicingSetsTheTypeAndYearAndSearches)
{
    // The two documents differ only in number and type, so listing 631 alone shows that the type
    // was applied along with the year.
    document(631, 2, QDate(2010, 3, 1), QDate(), 10);
    document(632, 1, QDate(2010, 3, 1), QDate(), 10);
    TFAM002A* list = open();
    list->OpenFacture(QStringLiteral("Devis - Commande"), QStringLiteral("2010"));
    EXPECT_EQ(list->mType, QStringLiteral("TYPE_COM = 2"));
    EXPECT_EQ(list->mAnnee, QStringLiteral("ExtractYear(DATE_EMI_COM) = 2010"));
    EXPECT_EQ(numbers(list), QList<int>{631});
}

} // namespace
