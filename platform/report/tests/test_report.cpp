// Reports prepared on an embedded database and read back from their PDF.

#include "platform/db/database_error.h"
#include "platform/db/datasource.h"
#include "platform/db/memtable.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/report/fr3_reader.h"
#include "platform/report/fr3_writer.h"
#include "platform/report/report.h"
#include "platform/report/report_error.h"
#include "platform/report/report_script.h"
#include "platform/report/tests/report_test_support.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <tuple>

namespace report {
namespace {

using namespace report::test;

// The fixture's tests share one database, created before the first of them and deleted after the
// last. They count rows and compare totals, so a test that changed FACTURE, LIGNE or SUIVI would
// break others depending on the order they run in. Templates and reports, by contrast, are built
// anew inside each test.
class ReportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_database = new TestDatabase;
        // The amounts and quantities below are the source of the expected texts. Dupont's invoices
        // give 1000.25 + 234.25 = 1234.50, and adding Martin's 99.99 gives 1334.49. Invoice 3 has
        // a single line with quantity 1, which the test on masters without details relies on.
        QStringList statements{
            QStringLiteral("CREATE TABLE FACTURE (CLIENT VARCHAR(30), NUM_FAC INTEGER, MONTANT NUMERIC(15,2))"),
            QStringLiteral("CREATE TABLE LIGNE (NUM_FAC INTEGER, LIBELLE VARCHAR(30), QUANTITE INTEGER)"),
            QStringLiteral("CREATE TABLE SUIVI (NUM_SUIV INTEGER, LIBELLE VARCHAR(40))"),
            QStringLiteral("INSERT INTO FACTURE VALUES ('Dupont', 1, 1000.25)"),
            QStringLiteral("INSERT INTO FACTURE VALUES ('Dupont', 2, 234.25)"),
            QStringLiteral("INSERT INTO FACTURE VALUES ('Martin', 3, 99.99)"),
            QStringLiteral("INSERT INTO LIGNE VALUES (1, 'Vis', 10)"),
            QStringLiteral("INSERT INTO LIGNE VALUES (1, 'Ecrous', 2)"),
            QStringLiteral("INSERT INTO LIGNE VALUES (2, 'Clous', 3)"),
            QStringLiteral("INSERT INTO LIGNE VALUES (3, 'Vis', 1)"),
        };
        // arg() replaces both occurrences of %1, so the number is the key and also ends the label:
        // 7 gives (7, 'Suivi numéro 7'). Sixty rows are enough to spread the follow-up report over
        // three pages.
        for (int number = 1; number <= 60; ++number)
            statements << QStringLiteral("INSERT INTO SUIVI VALUES (%1, 'Suivi numéro %1')").arg(number);
        // The statements go in as one list, tables first, because the inserts need them.
        s_database->execute(statements);
    }
    static void TearDownTestSuite()
    {
        // The pointer is cleared after the delete so that it doesn't keep the address of a
        // destroyed database.
        delete s_database;
        s_database = nullptr;
    }
    // Valid only between SetUpTestSuite and TearDownTestSuite, since it dereferences the shared
    // pointer. The tests written with TEST instead of TEST_F have no such database and publish
    // in-memory tables.
    static db::Database& database() { return s_database->database(); }

    // A report of the SUIVI rows up to a number, one row per 40 units, with
    // "Page n/m" at the foot of each page.
    static ReportTemplate followUpTemplate()
    {
        ReportTemplate result;
        ReportQueryDefinition suivi = query(QStringLiteral("QSuivi"),
                                            {QStringLiteral("SELECT NUM_SUIV, LIBELLE FROM SUIVI"),
                                             QStringLiteral("WHERE NUM_SUIV <= :pMax ORDER BY NUM_SUIV")});
        // The parameter's value is an expression, evaluated when the report is prepared. The
        // number of rows therefore follows V_MAX, which tests change through a variable callback
        // or from the template's script without touching the SQL.
        suivi.parameters.push_back({QStringLiteral("pMax"), QStringLiteral("ftInteger"), QStringLiteral("<V_MAX>")});
        result.queries.push_back(suivi);
        // The default when nothing else supplies V_MAX. With 60 rows of 40 units, and 1047 units
        // on the page less 30 for the footer, 25 rows fit on a page: 25 + 25 + 10 makes three
        // pages.
        result.variables.push_back({QStringLiteral("V_MAX"), QStringLiteral("60")});
        ReportPage page = a4Page();
        // The data set is written in lower case here while the query is named QSuivi, so the tests
        // on this template also depend on names being matched without regard to case.
        ReportBand data = band(BandKind::MasterData, QStringLiteral("MasterData1"), 40, 40, QStringLiteral("qsuivi"));
        data.objects.push_back(memo(QStringLiteral("Libelle"), 0, 0, 400, 20, QStringLiteral("[QSuivi.\"LIBELLE\"]")));
        page.bands.push_back(data);
        ReportBand footer = band(BandKind::PageFooter, QStringLiteral("PageFooter1"), 100, 30);
        // TotalPages# can't be known while the first pages are being laid out. This memo is what
        // makes the template exercise the second pass.
        footer.objects.push_back(
            memo(QStringLiteral("Pages"), 500, 5, 200, 20, QStringLiteral("Page [Page#]/[TotalPages#]")));
        // The order of the bands matters to callers: several tests reach the data band as bands[0]
        // and its memo as objects[0], and one reaches this footer as bands[1]. Add new bands after
        // these two.
        page.bands.push_back(footer);
        result.pages.push_back(page);
        return result;
    }

    static TestDatabase* s_database;
};

// Null until SetUpTestSuite runs, so no test data is available during static initialisation.
TestDatabase* ReportTest::s_database = nullptr;

// Prepares the 60 rows and checks that the page total is right on the first page as well as on the
// last, which needs the total to be known before the final texts are produced.
TEST_F(ReportTest, TotalPagesNeedsTheSecondPass)
{
    Report report;
    report.setTemplate(followUpTemplate());
    report.setConnection(&database());
    report.prepare();
    ASSERT_EQ(report.preparedReport().pageCount(), 3);
    const QString text = pdfText(report.preparedReport());
    EXPECT_TRUE(text.contains(QLatin1String("Page 1/3")));
    EXPECT_TRUE(text.contains(QLatin1String("Page 2/3"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("Page 3/3")));
    // The last row must be there too: a report cut short could still show consistent page numbers.
    EXPECT_TRUE(text.contains(QStringLiteral("Suivi numéro 60")));
    // A total still at zero when the footer was evaluated would print as "Page 1/0".
    EXPECT_FALSE(text.contains(QLatin1String("/0")));
}

// Prepares the same template three times with a growing limit. The runs print rows {1}, {1, 2} and
// {1, 2, 3}, one page each, and must end up in one document in that order.
TEST_F(ReportTest, AccumulatedReportsGiveOneDocumentInOrder)
{
    Report report;
    report.setTemplate(followUpTemplate());
    report.setConnection(&database());
    // Captured by reference below, so each preparation reads the value the variable has at that
    // moment. It must stay alive as long as the report may call the callback.
    int run = 0;
    // The application's value wins over the template's own.
    report.setVariableCallback([&run](const QString& name) -> std::optional<QVariant> {
        if (name == QLatin1String("V_MAX"))
            return QVariant(run);
        // nullopt means the application has no value for this name, and the template's own
        // definition is used. Returning an empty QVariant would be an answer rather than a
        // refusal.
        return std::nullopt;
    });
    // The first run passes false and starts a new document; the second and third pass true and
    // append to it.
    for (run = 1; run <= 3; ++run)
        report.prepare(run > 1);
    ASSERT_EQ(report.preparedReport().pageCount(), 3);
    // One entry per preparation, not per page: three runs of one page give {1, 1, 1}. It tells
    // where each report begins inside the joined document.
    EXPECT_EQ(report.reportPageCounts(), (std::vector<int>{1, 1, 1}));
    const QString text = pdfText(report.preparedReport());
    // Each index is the first occurrence in the joined text. Row 2 first appears in the second run
    // and row 3 in the third, so increasing positions prove the order of the runs.
    const int first = text.indexOf(QStringLiteral("Suivi numéro 1\n"));
    const int second = text.indexOf(QStringLiteral("Suivi numéro 2"));
    const int third = text.indexOf(QStringLiteral("Suivi numéro 3"));
    EXPECT_GE(first, 0);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_EQ(text.count(QLatin1String("Page 1/1")), 3); // each report counts its own pages
    EXPECT_EQ(text.count(QStringLiteral("Suivi numéro 1\n")), 3);
    // A new run without append starts again.
    run = 2;
    report.prepare();
    EXPECT_EQ(report.preparedReport().pageCount(), 1);
}

// Checks the overlay twice: first as prepared items on the pages of the full report, then as text
// in the PDF of a one-row report.
TEST_F(ReportTest, DuplicataIsPrintedBehindTheRest)
{
    Report report;
    report.setTemplate(followUpTemplate());
    report.setConnection(&database());
    // The overlay belongs to the report's current template, so it is added after setTemplate and
    // before prepare. It then stays for later preparations, as the second prepare in this test
    // shows.
    report.addDuplicataOverlay();
    report.prepare();
    const PreparedReport& prepared = report.preparedReport();
    for (const PreparedPage& page : prepared.pages()) {
        ASSERT_FALSE(page.items.empty());
        // Items are painted in the order of the list, so being first is what puts the mark behind
        // the rows. Appended at the end, it would cover them.
        const PreparedItem& first = page.items.front();
        EXPECT_EQ(first.text, QStringLiteral("DUPLICATA"));
        EXPECT_EQ(first.rotation, 45);
        EXPECT_EQ(first.font.size, 72);
        EXPECT_EQ(first.font.color, QColor(204, 204, 204));
        EXPECT_EQ(first.horizontalAlign, HorizontalAlign::Center);
        EXPECT_EQ(first.verticalAlign, VerticalAlign::Center);
    }
    // pdftotext gives slanted text in pieces on lines of their own; on a page
    // of one row the pieces come first, in order.
    report.setVariableCallback([](const QString& name) -> std::optional<QVariant> {
        return name == QLatin1String("V_MAX") ? std::optional<QVariant>(1) : std::nullopt;
    });
    report.prepare();
    ASSERT_EQ(report.preparedReport().pageCount(), 1);
    QString text = pdfText(report.preparedReport());
    // With all white space removed, the pieces of the mark join up again whatever their line
    // breaks. The row loses its spaces as well, hence "Suivinuméro1" in the expected text.
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_TRUE(text.startsWith(QStringLiteral("DUPLICATASuivinuméro1"))) << text.toStdString();
}

// Runs a template from a file over the three invoices and checks the group totals, the grand
// total, the row counts and the order of header, rows and footer.
TEST_F(ReportTest, GroupFooterSumsItsGroupWithTheDisplayFormat)
{
    Report report;
    report.loadFromFile(dataPath(QStringLiteral("groups.fr3")));
    report.setConnection(&database());
    report.prepare();
    const QString text = pdfText(report.preparedReport());
    // 1000.25 + 234.25 = 1234.50. The sum covers the rows of this group only, and the display
    // format adds the thousands space, the decimal comma and the trailing zero.
    EXPECT_TRUE(text.contains(QStringLiteral("Total client Dupont : 1 234,50"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Total client Martin : 99,99")));
    // The grand total runs across the groups: 1234.50 + 99.99 = 1334.49. A sum that was reset with
    // each group would give 99,99 here.
    EXPECT_TRUE(text.contains(QStringLiteral("Total général : 1 334,49")));
    EXPECT_TRUE(text.contains(QStringLiteral("1 000,25")));
    // The counter starts again with each group: 2 for Dupont, then 1 for Martin. Without the reset
    // Martin would show 3.
    EXPECT_TRUE(text.contains(QStringLiteral("2 factures")));
    EXPECT_TRUE(text.contains(QStringLiteral("1 factures")));
    // The three comparisons chain header, rows and footer of Dupont, then the header of Martin, so
    // a footer printed after the next group has started is caught.
    EXPECT_LT(text.indexOf(QLatin1String("Client Dupont")), text.indexOf(QLatin1String("Facture 1")));
    EXPECT_LT(text.indexOf(QLatin1String("Facture 2")), text.indexOf(QLatin1String("Total client Dupont")));
    EXPECT_LT(text.indexOf(QLatin1String("Total client Dupont")), text.indexOf(QLatin1String("Client Martin")));
    // The logo is read from the template's folder; its format comes from its bytes.
    bool pictureFound = false;
    // The flag takes the result of the last picture on the page, and stays false when there is
    // none. The compared bytes are the start of the PNG signature; the escape ends at P, which is
    // not a hexadecimal digit.
    for (const PreparedItem& item : report.preparedReport().pages().at(0).items)
        if (item.kind == PreparedItem::Kind::Picture)
            pictureFound = item.picture.startsWith("\x89PNG");
    EXPECT_TRUE(pictureFound);
}

// Checks three levels, client, invoice and invoice line, each with its footer, by their order in
// the text of the PDF.
TEST_F(ReportTest, DetailAndSubDetailFollowTheirMasters)
{
    Report report;
    report.loadFromFile(dataPath(QStringLiteral("subdetail.fr3")));
    report.setConnection(&database());
    report.prepare();
    const QString text = pdfText(report.preparedReport());
    // The lines of invoice 1 are expected as Ecrous then Vis, although Vis was inserted first: the
    // order comes from the template and not from the table. The counts follow the data: two lines,
    // then one, then two invoices.
    const QStringList expectedOrder{
        QStringLiteral("Client : Dupont"), QStringLiteral("Facture 1 (1)"), QStringLiteral("- Ecrous x 2"),
        QStringLiteral("- Vis x 10"),      QStringLiteral("Lignes : 2"),    QStringLiteral("Facture 2 (2)"),
        QStringLiteral("- Clous x 3"),     QStringLiteral("Lignes : 1"),    QStringLiteral("Factures : 2")};
    // Starting at -1 lets the first text be found at index 0. A missing text also gives -1, which
    // is never greater than the position before it, so one comparison checks presence and order
    // together.
    int position = -1;
    for (const QString& expected : expectedOrder) {
        const int found = text.indexOf(expected);
        EXPECT_GT(found, position) << expected.toStdString() << "\n" << text.toStdString();
        position = found;
    }
    // Martin does have an invoice in FACTURE, so its absence depends on what the template selects.
    EXPECT_FALSE(text.contains(QLatin1String("Martin")));
    int checked = 0;
    for (const PreparedItem& item : report.preparedReport().pages().at(0).items)
        if (item.kind == PreparedItem::Kind::CheckBox && item.checked)
            ++checked;
    EXPECT_EQ(checked, 1); // only "Vis x 10" is above 5
}

// A report without any connection: its rows come from a table the application publishes, its title
// from the script and part of its text from a function the application registers.
TEST_F(ReportTest, PublishedDataSetsScriptAndUserFunctions)
{
    db::MemTable rows;
    rows.addField(QStringLiteral("NOM"), db::FieldType::String, 30);
    rows.addField(QStringLiteral("MONTANT"), db::FieldType::Float);
    rows.open();
    for (const auto& [name, amount] : {std::pair{"Alpha", 1234.5}, std::pair{"Beta", 21.0}}) {
        rows.append();
        rows.fieldByName(QStringLiteral("NOM"))->setValue(QString::fromLatin1(name));
        rows.fieldByName(QStringLiteral("MONTANT"))->setValue(amount);
        rows.post();
    }
    rows.first();
    // This leaves the table on Beta, the second row. The report has to go through both rows from
    // the first, then return to this one, which the recNo check at the end confirms.
    rows.next(); // the report must give the position back

    ReportTemplate reportTemplate;
    // V_TITRE isn't declared among the template's variables; the script's set call creates it. The
    // main block must have run before the title band is evaluated for "Liste du 21" to appear.
    reportTemplate.script = {QStringLiteral("begin"), QStringLiteral("  set('V_TITRE', 'Liste du ' + IntToStr(21));"),
                             QStringLiteral("end.")};
    ReportPage page = a4Page();
    ReportBand title = band(BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 0, 30);
    title.objects.push_back(memo(QStringLiteral("Titre"), 0, 0, 400, 20, QStringLiteral("[V_TITRE]")));
    page.bands.push_back(title);
    ReportBand data = band(BandKind::MasterData, QStringLiteral("MasterData1"), 40, 24, QStringLiteral("LISTE"));
    // Data set and field are in lower case here, while they are published as Liste and MONTANT:
    // expressions must find both without regard to case.
    ReportObject amount = memo(QStringLiteral("Montant"), 0, 0, 150, 20, QStringLiteral("[liste.\"montant\"]"));
    amount.formatKind = DisplayFormatKind::Numeric;
    // Thousands separator and two decimals: 1234.5 prints as "1 234,50".
    amount.formatString = QStringLiteral("%2.2n");
    data.objects.push_back(amount);
    data.objects.push_back(memo(QStringLiteral("Lettres"), 160, 0, 500, 20,
                                QStringLiteral("[Liste.\"NOM\"] :[EnLettre(<Liste.\"MONTANT\">)]")));
    page.bands.push_back(data);
    reportTemplate.pages.push_back(page);

    Report report;
    report.setTemplate(reportTemplate);
    // The report gets a pointer to the table, so rows must remain alive while the report is
    // prepared. Being declared before the report, it is also destroyed after it.
    report.publishDataSet(QStringLiteral("Liste"), &rows);
    QVariantList received;
    // The declaration text gives the function's name, its parameters and the default of digits.
    // The memo calls it with one argument only, so the report has to fill in the second from that
    // declaration.
    report.functions().add(
        QStringLiteral("function EnLettre(N : double;digits : integer=2) : string"), QStringLiteral("Supplément"),
        QStringLiteral("Convertit une valeur numérique en toutes lettres"), [&received](const QVariantList& arguments) {
            // Overwritten at each call, so after the preparation it holds the arguments of the
            // last one.
            received = arguments;
            return QVariant(QStringLiteral(" %1 en lettres").arg(arguments.at(0).toDouble()));
        });
    report.prepare();
    const QString text = pdfText(report.preparedReport());
    EXPECT_TRUE(text.contains(QStringLiteral("Liste du 21"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("1 234,50")));
    // The space after the colon comes from the function's result, " 21 en lettres", because the
    // memo has the bracket directly after the colon.
    EXPECT_TRUE(text.contains(QStringLiteral("Beta : 21 en lettres")));
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received.at(1).toInt(), 2); // the declared default
    EXPECT_EQ(rows.recNo(), 2);
    // Registered as EnLettre and looked up in capitals: function names are found whatever their
    // case.
    EXPECT_EQ(report.functions().find(QStringLiteral("ENLETTRE"))->category, QStringLiteral("Supplément"));
}

// Covers three sources of failure, expressions, SQL and script, and checks which exception type
// each one gives the caller.
TEST_F(ReportTest, ErrorsOfTheTemplateReachTheCaller)
{
    struct ErrorCase {
        const char* text;
        const char* dataSet;
        const char* expectedPart;
    };
    // An unknown field, a syntax error and an unknown data set. The third element is the part of
    // the message that lets the user find the cause, so the check doesn't depend on the full
    // wording.
    const ErrorCase cases[] = {
        {"[QSuivi.\"ABSENT\"]", "QSuivi", "ABSENT"},
        {"[1 +]", "QSuivi", "Expression incorrecte"},
        {"[QSuivi.\"LIBELLE\"]", "QInconnue", "QInconnue"},
    };
    for (const ErrorCase& test : cases) {
        SCOPED_TRACE(test.text);
        ReportTemplate broken = followUpTemplate();
        // Both values are replaced at every turn, on the data band and its first memo. The
        // template is a new copy each time, so one case leaves nothing behind for the next.
        broken.pages[0].bands[0].dataSetName = QString::fromUtf8(test.dataSet);
        broken.pages[0].bands[0].objects[0].text = QString::fromUtf8(test.text);
        Report report;
        report.setTemplate(broken);
        report.setConnection(&database());
        try {
            report.prepare();
            // Reached only when prepare() didn't throw. An exception of another type isn't caught
            // here and fails the test by itself.
            ADD_FAILURE() << "no error";
        } catch (const ReportError& error) {
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(test.expectedPart)))
                << error.message().toStdString();
        }
    }
    ReportTemplate badSql = followUpTemplate();
    // The table doesn't exist, so the database refuses the statement. That failure is expected as
    // the database's own exception type, not as a ReportError.
    badSql.queries[0].sql = QStringList{QStringLiteral("SELECT NUM_SUIV FROM TABLE_ABSENTE")};
    Report sqlReport;
    sqlReport.setTemplate(badSql);
    sqlReport.setConnection(&database());
    EXPECT_THROW(sqlReport.prepare(), db::DatabaseError);
    // The same Report object is reused after its failed preparation, so a failure must leave
    // neither the report nor the connection in a state that blocks the next run.
    sqlReport.setTemplate(followUpTemplate()); // the connection is still usable
    EXPECT_NO_THROW(sqlReport.prepare());
    EXPECT_EQ(sqlReport.preparedReport().pageCount(), 3);

    ReportTemplate badScript = followUpTemplate();
    // The assignment has no right-hand side, so the script can't be compiled and the preparation
    // must fail with a ReportError.
    badScript.script = {QStringLiteral("begin x := ; end.")};
    Report report;
    report.setTemplate(badScript);
    EXPECT_THROW(report.prepare(), ReportError);
}

// Saves a prepared report with groups, formatted amounts and a picture, loads it into an empty
// object and compares the two as a whole.
TEST_F(ReportTest, PreparedReportSavesAndLoadsInItsOwnFormat)
{
    Report report;
    report.loadFromFile(dataPath(QStringLiteral("groups.fr3")));
    report.setConnection(&database());
    report.prepare();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    report.preparedReport().save(buffer);
    // Closing and opening again for reading puts the position back to the start; otherwise load
    // would begin where save stopped.
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    PreparedReport loaded;
    loaded.load(buffer);
    // The comparison is on the whole object, so a property of the pages or items that takes part
    // in equality and is forgotten in save or load shows up here.
    EXPECT_EQ(loaded, report.preparedReport());
    QBuffer garbage;
    // QBuffer ignores setData while it is open, so the bytes are set before open.
    garbage.setData("not a prepared report");
    garbage.open(QIODevice::ReadOnly);
    EXPECT_THROW(loaded.load(garbage), ReportError);
}

TEST_F(ReportTest, ReportsOfSeveralTemplatesShareOnePreparedReport)
{
    // A block of reports: each template loaded in turn into the same report,
    // the first one with the duplicata mark only.
    Report report;
    report.setConnection(&database());
    report.loadFromFile(dataPath(QStringLiteral("groups.fr3")));
    report.addDuplicataOverlay();
    // Appending to a report that has nothing prepared yet is allowed and simply gives the first
    // pages. A caller can thus pass true throughout a block without singling out the first
    // template.
    report.prepare(true);
    // Loading replaces the template and with it the overlay, but keeps the pages already prepared.
    // That is why the mark is on page 1 and not on page 2.
    report.loadFromFile(dataPath(QStringLiteral("subdetail.fr3")));
    report.prepare(true);
    ASSERT_EQ(report.preparedReport().pageCount(), 2);
    EXPECT_EQ(report.preparedReport().pages()[0].items.front().text, QStringLiteral("DUPLICATA"));
    for (const PreparedItem& item : report.preparedReport().pages()[1].items)
        EXPECT_NE(item.text, QStringLiteral("DUPLICATA"));
    const QString text = pdfText(report.preparedReport());
    // Both templates print Dupont, so the check uses a title from the first one and the wording of
    // the second to tell their pages apart.
    EXPECT_LT(text.indexOf(QStringLiteral("Factures par client")), text.indexOf(QStringLiteral("Client : Dupont")));
}

// Prepares a title band holding a picture taken from a blob field and a rich text, then checks the
// prepared items and the extracted text.
TEST_F(ReportTest, PicturesFromBlobFieldsAndRichText)
{
    QFile logo(dataPath(QStringLiteral("logo.png")));
    ASSERT_TRUE(logo.open(QIODevice::ReadOnly));
    // Kept in memory to be compared later, byte for byte, with the picture of the prepared item.
    const QByteArray png = logo.readAll();
    db::MemTable company;
    company.addField(QStringLiteral("LOGO_ENT"), db::FieldType::Blob);
    company.open();
    // The appended row remains the current one after post. No band is tied to this data set, so
    // the picture is read from whichever row is current.
    company.append();
    company.fieldByName(QStringLiteral("LOGO_ENT"))->setValue(png);
    company.post();

    ReportTemplate reportTemplate;
    ReportPage page = a4Page();
    ReportBand title = band(BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 0, 120);
    ReportObject picture;
    picture.kind = ObjectKind::Picture;
    picture.name = QStringLiteral("Logo");
    picture.width = 140;
    picture.height = 75;
    // The picture names its data set and field instead of holding bytes of its own; the name must
    // match the one passed to publishDataSet below.
    picture.dataSetName = QStringLiteral("QEntreprise");
    picture.dataFieldName = QStringLiteral("LOGO_ENT");
    title.objects.push_back(picture);
    ReportObject rich;
    rich.kind = ObjectKind::RichText;
    rich.name = QStringLiteral("Texte");
    rich.left = 200;
    rich.width = 400;
    rich.height = 60;
    // The text in RTF: \fs24 is 12 points, as RTF counts in half-points, and \b and \b0 switch
    // bold on and off around "important". None of these control words may appear in the printed
    // text.
    rich.text = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Compte rendu \\b important\\b0\\par}");
    title.objects.push_back(rich);
    page.bands.push_back(title);
    reportTemplate.pages.push_back(page);

    Report report;
    report.setTemplate(reportTemplate);
    report.publishDataSet(QStringLiteral("QEntreprise"), &company);
    report.prepare();
    const auto& items = report.preparedReport().pages().at(0).items;
    // Exactly two items, in the order the objects were added to the band: the picture is items[0]
    // and the rich text items[1].
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].picture, png);
    EXPECT_EQ(items[1].kind, PreparedItem::Kind::RichText);
    const QString text = pdfText(report.preparedReport());
    EXPECT_TRUE(text.contains(QStringLiteral("Compte rendu important"))) << text.toStdString();
}

// Adds a title, a page header and a column header to the follow-up report, records the progress
// calls of a full preparation, then cancels a second one.
TEST_F(ReportTest, TitleColumnHeaderAndCancelledPreparation)
{
    ReportTemplate layout = followUpTemplate();
    // A reference into layout, so the bands pushed through it are part of what setTemplate
    // receives. They must be added before that call.
    ReportPage& page = layout.pages[0];
    ReportBand title = band(BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 0, 30);
    title.objects.push_back(memo(QStringLiteral("Titre"), 0, 0, 300, 20, QStringLiteral("Titre du rapport")));
    ReportBand pageHeader = band(BandKind::PageHeader, QStringLiteral("PageHeader1"), 5, 30);
    pageHeader.objects.push_back(memo(QStringLiteral("Entete"), 0, 0, 300, 20, QStringLiteral("Entête [Page#]")));
    ReportBand columns = band(BandKind::ColumnHeader, QStringLiteral("ColumnHeader1"), 8, 25);
    columns.objects.push_back(memo(QStringLiteral("Colonne"), 0, 0, 300, 20, QStringLiteral("Libellé du suivi")));
    // The three bands come after the data band and the footer in the list. Where they print
    // depends on their kind, not on their place here: title first, then page header, then column
    // header.
    page.bands.push_back(title);
    page.bands.push_back(pageHeader);
    page.bands.push_back(columns);
    Report report;
    report.setTemplate(layout);
    report.setConnection(&database());
    std::vector<std::pair<int, int>> progress;
    report.setProgressHandler([&progress](int pass, int pages) {
        progress.emplace_back(pass, pages);
        // Returning true lets the preparation go on; false stops it, which the second handler
        // below makes use of.
        return true;
    });
    report.prepare();
    const int pages = report.preparedReport().pageCount();
    ASSERT_GE(pages, 3);
    // One call per page in each of the two passes, so 3 pages give 6 calls. The last one must be
    // (2, pages): second pass, last page.
    EXPECT_EQ(progress.size(), size_t(2 * pages));
    EXPECT_EQ(progress.back(), std::make_pair(2, pages));
    const QString text = pdfText(report.preparedReport());
    EXPECT_LT(text.indexOf(QStringLiteral("Titre du rapport")), text.indexOf(QStringLiteral("Entête 1")));
    // The column header is repeated on each page, so it is counted against the number of pages,
    // while the title is printed once for the whole report.
    EXPECT_EQ(text.count(QStringLiteral("Libellé du suivi")), pages);
    EXPECT_EQ(text.count(QStringLiteral("Titre du rapport")), 1);

    // Refuses as soon as two pages are done, so the cancellation happens in the middle of the
    // report and not before it has produced anything.
    report.setProgressHandler([](int, int pagesDone) { return pagesDone < 2; });
    try {
        // In append mode, so there are earlier pages to protect. After the cancellation the count
        // must equal the old one: neither reset to zero nor increased by the pages already made.
        report.prepare(true);
        ADD_FAILURE() << "not cancelled";
    } catch (const ReportError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Préparation de l'état interrompue"));
    }
    EXPECT_EQ(report.preparedReport().pageCount(), pages); // what was prepared before stays
}

// The script computes V_MAX with a function supplied by the application: Moitie(8) gives 4, so the
// report stops at row 4.
TEST_F(ReportTest, ScriptCallsTheApplicationFunctions)
{
    ReportTemplate reportTemplate = followUpTemplate();
    // The main block has to run before the query opens, because the query's parameter reads V_MAX.
    // Run later, the template's default of 60 would apply.
    reportTemplate.script = {QStringLiteral("begin"), QStringLiteral("  set('V_MAX', Moitie(8));"),
                             QStringLiteral("end.")};
    Report report;
    report.setTemplate(reportTemplate);
    report.setConnection(&database());
    report.functions().add(
        QStringLiteral("function Moitie(N : double) : integer"), QStringLiteral("Supplément"), {},
        [](const QVariantList& arguments) { return QVariant(qint64(arguments.at(0).toDouble() / 2)); });
    report.prepare();
    const QString text = pdfText(report.preparedReport());
    EXPECT_TRUE(text.contains(QStringLiteral("Suivi numéro 4\n")));
    // Without the row number's line end this also rules out rows 50 to 59, which would appear if
    // the default of 60 had been used.
    EXPECT_FALSE(text.contains(QStringLiteral("Suivi numéro 5")));
}

TEST_F(ReportTest, ApplicationQueriesLinkedThroughADataSource)
{
    // The application's own master and detail: the detail reopens by itself
    // (with new fields) each time the master moves.
    db::Transaction transaction(&database());
    db::Query clients(&database(), &transaction);
    clients.setSql(QStringLiteral("SELECT DISTINCT CLIENT FROM FACTURE ORDER BY CLIENT"));
    db::DataSource clientSource(&clients);
    db::Query invoices(&database(), &transaction);
    // The :CLIENT parameter has the name of the master's field. Linked through the data source, it
    // takes its value from the master's current row.
    invoices.setSql(QStringLiteral("SELECT NUM_FAC, MONTANT FROM FACTURE WHERE CLIENT = :CLIENT ORDER BY NUM_FAC"));
    invoices.setDataSource(&clientSource);
    // The master is opened first, so that the detail has a current row to take :CLIENT from when
    // it opens.
    clients.open();
    invoices.open();

    ReportTemplate reportTemplate;
    ReportPage page = a4Page();
    ReportBand master = band(BandKind::MasterData, QStringLiteral("MasterData1"), 0, 24, QStringLiteral("QClients"));
    master.objects.push_back(memo(QStringLiteral("Client"), 0, 0, 300, 20, QStringLiteral("[QClients.\"CLIENT\"]")));
    page.bands.push_back(master);
    ReportBand detail = band(BandKind::DetailData, QStringLiteral("DetailData1"), 30, 24, QStringLiteral("QFactures"));
    detail.objects.push_back(
        memo(QStringLiteral("Facture"), 20, 0, 300, 20, QStringLiteral("n° [QFactures.\"NUM_FAC\"]")));
    page.bands.push_back(detail);
    reportTemplate.pages.push_back(page);
    Report report;
    report.setTemplate(reportTemplate);
    // The report receives queries it didn't create. It moves the master, and the link set up above
    // brings the detail along, with no parameter expression in the template.
    report.publishDataSet(QStringLiteral("QClients"), &clients);
    report.publishDataSet(QStringLiteral("QFactures"), &invoices);
    report.prepare();
    QString text = pdfText(report.preparedReport());
    // Line ends become spaces so that one comparison covers the whole sequence: Dupont with
    // invoices 1 and 2, then Martin with invoice 3. A detail not reopened would repeat Dupont's
    // invoices under Martin.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    EXPECT_TRUE(text.contains(QStringLiteral("Dupont n° 1 n° 2 Martin n° 3"))) << text.toStdString();
}

// Prints invoices with their lines above quantity 2, once with the master's printIfDetailEmpty off
// and once with it on.
TEST_F(ReportTest, MasterRowsWithoutDetailsPrintOnlyWhenAsked)
{
    ReportTemplate reportTemplate;
    reportTemplate.queries.push_back(
        query(QStringLiteral("QFacture"), {QStringLiteral("SELECT NUM_FAC FROM FACTURE ORDER BY NUM_FAC")}));
    // The quantity filter leaves invoice 1 with Vis (10) and invoice 2 with Clous (3). Invoice 3
    // has no line left and is the master without details.
    ReportQueryDefinition lines = query(
        QStringLiteral("QLigne"), {QStringLiteral("SELECT LIBELLE FROM LIGNE WHERE NUM_FAC = :pNum AND QUANTITE > 2")});
    // The parameter is an expression on the master's current row, so the detail query has to be
    // run again for each invoice.
    lines.parameters.push_back(
        {QStringLiteral("pNum"), QStringLiteral("ftInteger"), QStringLiteral("<QFacture.\"NUM_FAC\">")});
    reportTemplate.queries.push_back(lines);
    ReportPage page = a4Page();
    ReportBand master = band(BandKind::MasterData, QStringLiteral("MasterData1"), 0, 24, QStringLiteral("QFacture"));
    master.objects.push_back(
        memo(QStringLiteral("Facture"), 0, 0, 300, 20, QStringLiteral("Facture [QFacture.\"NUM_FAC\"]")));
    page.bands.push_back(master);
    ReportBand detail = band(BandKind::DetailData, QStringLiteral("DetailData1"), 30, 24, QStringLiteral("QLigne"));
    detail.objects.push_back(memo(QStringLiteral("Ligne"), 20, 0, 300, 20, QStringLiteral("[QLigne.\"LIBELLE\"]")));
    page.bands.push_back(detail);
    reportTemplate.pages.push_back(page);

    for (const bool printIfEmpty : {false, true}) {
        SCOPED_TRACE(printIfEmpty);
        // Changed before setTemplate, and the report is a new one at each turn, so the two runs
        // share only the template they start from.
        reportTemplate.pages[0].bands[0].printIfDetailEmpty = printIfEmpty;
        Report report;
        report.setTemplate(reportTemplate);
        report.setConnection(&database());
        report.prepare();
        const QString text = pdfText(report.preparedReport());
        EXPECT_TRUE(text.contains(QStringLiteral("Facture 1")));
        EXPECT_TRUE(text.contains(QStringLiteral("Facture 2")));
        EXPECT_EQ(text.contains(QStringLiteral("Facture 3")), printIfEmpty); // its only line has 1
    }
}

// Two rows with two memos each: one computes a value that is zero on the first row, the other has
// brackets that must print as they are.
TEST_F(ReportTest, HiddenZerosAndMemosWithoutExpressions)
{
    ReportTemplate reportTemplate = followUpTemplate();
    ReportBand& data = reportTemplate.pages[0].bands[0];
    // Row 1 gives 1 - 1 = 0 and row 2 gives 1. With hideZeros the zero disappears but the text
    // around it stays, leaving "Reste " with its final space.
    data.objects[0].text = QStringLiteral("Reste [<QSuivi.\"NUM_SUIV\"> - 1]");
    data.objects[0].hideZeros = true;
    ReportObject literal = memo(QStringLiteral("Litteral"), 420, 0, 200, 20, QStringLiteral("[pas une expression]"));
    // With expressions off, the brackets are ordinary text. Evaluated, their content would be a
    // syntax error and stop the preparation.
    literal.allowExpressions = false;
    data.objects.push_back(literal);
    Report report;
    report.setTemplate(reportTemplate);
    report.setConnection(&database());
    report.setVariableCallback([](const QString& name) -> std::optional<QVariant> {
        return name == QLatin1String("V_MAX") ? std::optional<QVariant>(2) : std::nullopt;
    });
    report.prepare();
    const auto& items = report.preparedReport().pages().at(0).items;
    // Items follow the rows, and within a row the objects of the band: 0 and 1 belong to row 1, 2
    // and 3 to row 2. The footer comes after them, hence at least four.
    ASSERT_GE(items.size(), 4u);
    EXPECT_EQ(items[0].text, QStringLiteral("Reste "));
    EXPECT_EQ(items[1].text, QStringLiteral("[pas une expression]"));
    EXPECT_EQ(items[2].text, QStringLiteral("Reste 1"));
}

// A long text in a narrow memo makes the memo, its band and a neighbouring frame grow, and pushes
// the next row down.
TEST_F(ReportTest, StretchedMemosGrowTheirBand)
{
    ReportTemplate reportTemplate = followUpTemplate();
    ReportBand& data = reportTemplate.pages[0].bands[0];
    // The band must be allowed to stretch as well as the memo; its height of 24 is then a minimum.
    data.stretch = true;
    data.height = 24;
    ReportObject& text = data.objects[0];
    text.width = 120;
    // ActualHeight sizes the memo to its own text, while MaxHeight, used for the frame below,
    // takes the height the band ends up with.
    text.stretchMode = StretchMode::ActualHeight;
    text.text = QStringLiteral("[QSuivi.\"LIBELLE\"] avec un commentaire assez long pour tenir sur plusieurs lignes");
    ReportObject frame = memo(QStringLiteral("Cadre"), 200, 0, 100, 20, QString());
    // An empty memo, so its own content gives no reason to grow. It is still prepared as an item
    // because of its frame, and takes index 1 in the row.
    frame.stretchMode = StretchMode::MaxHeight;
    frame.frame.sides = ReportFrame::All;
    data.objects.push_back(frame);
    Report report;
    report.setTemplate(reportTemplate);
    report.setConnection(&database());
    report.setVariableCallback([](const QString& name) -> std::optional<QVariant> {
        return name == QLatin1String("V_MAX") ? std::optional<QVariant>(2) : std::nullopt;
    });
    report.prepare();
    const auto& items = report.preparedReport().pages().at(0).items;
    ASSERT_GE(items.size(), 4u);
    EXPECT_GT(items[0].rect.height(), 40); // several lines
    EXPECT_DOUBLE_EQ(items[1].rect.height(), items[0].rect.height()); // the frame follows
    // The memo starts at the top of the band and is taller than 24, so its bottom is the band's
    // bottom and exactly where row 2 must begin.
    EXPECT_DOUBLE_EQ(items[2].rect.top(), items[0].rect.bottom()); // the next row starts below
}

// Handlers written in the script rewrite a memo for each row and the footer's memo for each page,
// while the template itself must stay as it was.
TEST_F(ReportTest, ScriptHandlersChangeObjectsBeforeTheyPrint)
{
    ReportTemplate reportTemplate = followUpTemplate();
    // For rows 1 to 4 the first handler gives Impair, Pair, a hidden row and Pair. The assigned
    // texts still hold a bracketed expression, so the memo's text must be evaluated after the
    // handler has run, not before.
    reportTemplate.script = {
        QStringLiteral("procedure LibelleOnBeforePrint(Sender: TfrxComponent);"),
        QStringLiteral("begin"),
        QStringLiteral("  if <QSuivi.\"NUM_SUIV\"> mod 2 = 0 then"),
        QStringLiteral("    Libelle.Text := 'Pair : [QSuivi.\"NUM_SUIV\"]'"),
        QStringLiteral("  else"),
        QStringLiteral("    Libelle.Text := 'Impair : [QSuivi.\"NUM_SUIV\"]';"),
        QStringLiteral("  Libelle.Font.Color := clRed;"),
        QStringLiteral("  Libelle.Visible := <QSuivi.\"NUM_SUIV\"> <> 3;"),
        QStringLiteral("end;"),
        QStringLiteral("procedure PiedOnBeforePrint(Sender: TfrxComponent);"),
        QStringLiteral("begin"),
        QStringLiteral("  Pages.Text := 'Fin de page ' + IntToStr(<Page#>);"),
        QStringLiteral("end;"),
        QStringLiteral("begin"),
        QStringLiteral("  set('V_MAX', 4);"),
        QStringLiteral("end."),
    };
    // Handlers are tied to their objects by procedure name. The first sits on the memo it changes;
    // the second sits on the footer band and changes a memo inside it, so it must run before the
    // band's objects are prepared.
    reportTemplate.pages[0].bands[0].objects[0].onBeforePrint = QStringLiteral("LibelleOnBeforePrint");
    reportTemplate.pages[0].bands[1].onBeforePrint = QStringLiteral("PiedOnBeforePrint");
    // Writing the template and reading it back must keep the script and both handler names, or a
    // saved template would lose its behaviour.
    EXPECT_EQ(Fr3Reader().readBytes(Fr3Writer().write(reportTemplate)), reportTemplate);
    Report report;
    report.setTemplate(reportTemplate);
    report.setConnection(&database());
    report.prepare();
    const QString text = pdfText(report.preparedReport());
    EXPECT_TRUE(text.contains(QStringLiteral("Impair : 1"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Pair : 2")));
    // Row 3 gets its text like the others but is made invisible. That Row 4 prints shows that
    // Visible is set again for the next row and doesn't remain false.
    EXPECT_FALSE(text.contains(QStringLiteral("Impair : 3")));
    EXPECT_TRUE(text.contains(QStringLiteral("Pair : 4")));
    EXPECT_TRUE(text.contains(QStringLiteral("Fin de page 1")));
    // The handlers work on what is being printed. If they wrote into the template, a second
    // preparation would start from the text of the last row.
    EXPECT_EQ(report.reportTemplate().pages[0].bands[0].objects[0].text, QStringLiteral("[QSuivi.\"LIBELLE\"]"));
    const auto& items = report.preparedReport().pages().at(0).items;
    EXPECT_EQ(items.front().font.color, QColor(255, 0, 0));
}

TEST_F(ReportTest, KeptTogetherRowsMoveWithTheirDetailsToTheNextPage)
{
    // The first invoice and its two lines fill 700 of the page's 1047 units;
    // the second (300 + 200) fits only in part: kept together, it starts page 2.
    ReportTemplate reportTemplate;
    reportTemplate.queries.push_back(
        query(QStringLiteral("QFacture"), {QStringLiteral("SELECT NUM_FAC FROM FACTURE ORDER BY NUM_FAC")}));
    // Here the lines aren't filtered: invoice 1 has two, invoices 2 and 3 have one each, which
    // gives blocks of 700, 500 and 500 units.
    ReportQueryDefinition lines =
        query(QStringLiteral("QLigne"), {QStringLiteral("SELECT LIBELLE FROM LIGNE WHERE NUM_FAC = :pNum")});
    lines.parameters.push_back(
        {QStringLiteral("pNum"), QStringLiteral("ftInteger"), QStringLiteral("<QFacture.\"NUM_FAC\">")});
    reportTemplate.queries.push_back(lines);
    ReportPage page = a4Page();
    ReportBand master = band(BandKind::MasterData, QStringLiteral("MasterData1"), 0, 300, QStringLiteral("QFacture"));
    master.objects.push_back(
        memo(QStringLiteral("Facture"), 0, 0, 300, 20, QStringLiteral("Facture [QFacture.\"NUM_FAC\"] page [Page#]")));
    page.bands.push_back(master);
    ReportBand detail = band(BandKind::DetailData, QStringLiteral("DetailData1"), 600, 200, QStringLiteral("QLigne"));
    detail.objects.push_back(
        memo(QStringLiteral("Ligne"), 20, 0, 300, 20, QStringLiteral("[QLigne.\"LIBELLE\"] page [Page#]")));
    page.bands.push_back(detail);
    reportTemplate.pages.push_back(page);

    for (const bool keepTogether : {false, true}) {
        SCOPED_TRACE(keepTogether);
        // Without it, invoice 2 still fits under the first one (700 + 300 = 1000 of 1047) and only
        // its line, needing 200 more, goes to page 2.
        reportTemplate.pages[0].bands[0].keepTogether = keepTogether;
        Report report;
        report.setTemplate(reportTemplate);
        report.setConnection(&database());
        report.prepare();
        const QString text = pdfText(report.preparedReport());
        EXPECT_TRUE(text.contains(QStringLiteral("Facture 1 page 1"))) << text.toStdString();
        if (keepTogether) {
            // Invoices 2 and 3 take 500 units each, 1000 in all, so both fit on page 2 and no
            // third page is needed.
            EXPECT_EQ(report.preparedReport().pageCount(), 2);
            EXPECT_TRUE(text.contains(QStringLiteral("Facture 2 page 2")));
            EXPECT_TRUE(text.contains(QStringLiteral("Clous page 2")));
            EXPECT_TRUE(text.contains(QStringLiteral("Facture 3 page 2")));
            // The row must be moved, not copied: a first attempt left behind on page 1 would make
            // the count 2.
            EXPECT_EQ(text.count(QStringLiteral("Facture 2")), 1);
        } else {
            EXPECT_TRUE(text.contains(QStringLiteral("Facture 2 page 1")));
            EXPECT_TRUE(text.contains(QStringLiteral("Clous page 2")));
        }
    }
}

// Two published tables: articles printed row by row, and one customer row.
class ArticleRows {
public:
    // Fills both tables. The articles go back to their first row; the customer table has one row,
    // which stays current after post and is read as it stands by every article line.
    ArticleRows()
    {
        m_articles.addField(QStringLiteral("LIB"), db::FieldType::String, 30);
        m_articles.addField(QStringLiteral("PRIX"), db::FieldType::Integer);
        m_articles.addField(QStringLiteral("REF"), db::FieldType::String, 10);
        m_articles.open();
        for (const auto& [label, price, reference] :
             {std::tuple{"Vis", 12, "R1"}, std::tuple{"Clous", 7, "R2"}, std::tuple{"Ecrous", 30, "R3"}}) {
            m_articles.append();
            m_articles.fieldByName(QStringLiteral("LIB"))->setValue(QString::fromLatin1(label));
            m_articles.fieldByName(QStringLiteral("PRIX"))->setValue(price);
            m_articles.fieldByName(QStringLiteral("REF"))->setValue(QString::fromLatin1(reference));
            m_articles.post();
        }
        m_articles.first();
        m_customer.addField(QStringLiteral("NOM"), db::FieldType::String, 30);
        m_customer.addField(QStringLiteral("VILLE"), db::FieldType::String, 30);
        m_customer.open();
        m_customer.append();
        m_customer.fieldByName(QStringLiteral("NOM"))->setValue(QStringLiteral("Dupont"));
        m_customer.fieldByName(QStringLiteral("VILLE"))->setValue(QStringLiteral("Lyon"));
        m_customer.post();
    }
    void publishTo(Report& report)
    {
        // The report works on pointers to the members, so the ArticleRows object must outlive the
        // preparation. The tests declare it before the Report for that reason of lifetime, as
        // locals are destroyed in reverse order.
        report.publishDataSet(QStringLiteral("QArt"), &m_articles);
        report.publishDataSet(QStringLiteral("QCli"), &m_customer);
    }
    static ReportTemplate articleTemplate(const QString& memoText)
    {
        ReportTemplate result;
        ReportPage page = a4Page();
        ReportBand data = band(BandKind::MasterData, QStringLiteral("MasterData1"), 40, 24, QStringLiteral("QArt"));
        // The name Ligne is relied on outside: the tests' scripts address Ligne.Text and
        // Ligne.Color, and one test looks for it in an error message.
        data.objects.push_back(memo(QStringLiteral("Ligne"), 0, 0, 700, 20, memoText));
        page.bands.push_back(data);
        result.pages.push_back(page);
        return result;
    }

private:
    db::MemTable m_articles;
    db::MemTable m_customer;
};

// The script mixes fields of both data sets in one line, so a field resolved against the wrong
// data set, or a value kept from the row before, changes the result.
TEST(ReportFields, ScriptReadsEachFieldOfTwoDataSetsRowAfterRow)
{
    // The memo starts empty: what prints comes entirely from the handler.
    ReportTemplate reportTemplate = ArticleRows::articleTemplate(QString());
    reportTemplate.script = {
        QStringLiteral("procedure LigneOnBeforePrint(Sender: TfrxComponent);"),
        QStringLiteral("begin"),
        QStringLiteral("  Ligne.Text := VarToStr(<QArt.\"PRIX\">) + '/' + <QArt.\"LIB\"> + '/' + <QCli.\"NOM\">"),
        QStringLiteral("    + '/' + <QArt.\"REF\"> + '/' + <QCli.\"VILLE\"> + '/' + VarToStr(<QArt.\"PRIX\"> * 2);"),
        QStringLiteral("end;"),
        QStringLiteral("begin"),
        QStringLiteral("end."),
    };
    reportTemplate.pages[0].bands[0].objects[0].onBeforePrint = QStringLiteral("LigneOnBeforePrint");
    ArticleRows rows;
    Report report;
    report.setTemplate(reportTemplate);
    rows.publishTo(report);
    report.prepare();
    const QString text = pdfText(report.preparedReport());
    // Price, label, customer, reference, town, then twice the price: 12 * 2 = 24. The customer's
    // parts are the same on the three lines because no band moves that table.
    EXPECT_TRUE(text.contains(QStringLiteral("12/Vis/Dupont/R1/Lyon/24"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("7/Clous/Dupont/R2/Lyon/14")));
    EXPECT_TRUE(text.contains(QStringLiteral("30/Ecrous/Dupont/R3/Lyon/60")));
}

// Variables are expressions, not values fixed at the start: V_LIB and V_DOUBLE must give a new
// result on each article.
TEST(ReportVariables, VariablesAreEvaluatedAgainstTheCurrentRow)
{
    ReportTemplate reportTemplate =
        ArticleRows::articleTemplate(QStringLiteral("[V_LIB] vaut [V_DOUBLE] chez [V_NOM]"));
    // V_NOM refers to V_LIB, so a variable may use another one, and the inner one must also be
    // read on the current row. Keeping its first value would print "Dupont Vis" on the three
    // lines.
    reportTemplate.variables = {{QStringLiteral("V_LIB"), QStringLiteral("<QArt.\"LIB\">")},
                                {QStringLiteral("V_DOUBLE"), QStringLiteral("<QArt.\"PRIX\">*2")},
                                {QStringLiteral("V_NOM"), QStringLiteral("<QCli.\"NOM\"> + ' ' + <V_LIB>")}};
    ArticleRows rows;
    Report report;
    report.setTemplate(reportTemplate);
    rows.publishTo(report);
    report.prepare();
    const QString text = pdfText(report.preparedReport());
    EXPECT_TRUE(text.contains(QStringLiteral("Vis vaut 24 chez Dupont Vis"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Clous vaut 14 chez Dupont Clous")));
    EXPECT_TRUE(text.contains(QStringLiteral("Ecrous vaut 60 chez Dupont Ecrous")));
}

TEST(ReportExpressions, ADeepMemoExpressionIsTheTemplatesErrorWithItsPlace)
{
    // Ten thousand nested parentheses on the second line of the memo. A parser recursing without a
    // bound could exhaust the stack, so the depth has to be refused with an ordinary error.
    ReportTemplate reportTemplate = ArticleRows::articleTemplate(
        QStringLiteral("Article [QArt.\"LIB\"]\nPrix : [") + QStringLiteral("(").repeated(10000) + QStringLiteral("1")
        + QStringLiteral(")").repeated(10000) + QStringLiteral("]"));
    ArticleRows rows;
    Report report;
    report.setTemplate(reportTemplate);
    rows.publishTo(report);
    try {
        report.prepare();
        ADD_FAILURE() << "no error";
    } catch (const ReportError& error) {
        EXPECT_TRUE(error.message().contains(QLatin1String("imbrication trop profonde")))
            << error.message().toStdString();
        // "Prix : [" takes 8 characters, so the first parenthesis is in column 9 and the 201st in
        // column 9 + 200 = 209. The position counts within the memo's text, with lines and columns
        // starting at 1.
        EXPECT_TRUE(error.message().contains(QLatin1String("ligne 2, colonne 209"))) << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(QLatin1String("\"Ligne\""))) << error.message().toStdString();
    }
}

// Templates that name themselves round in circles or too deep: each is the
// template's error, never a crash, and a chain within the bound still prints.
TEST(ReportRecursion, CyclesAndDeepChainsAreTemplateErrors)
{
    // The data band calls C1, C1 calls C2 and C2 calls C1 again. Followed without a check, the
    // chain would never end.
    const auto childCycle = [] {
        ReportTemplate result = ArticleRows::articleTemplate(QStringLiteral("[QArt.\"LIB\"]"));
        ReportPage& page = result.pages[0];
        page.bands[0].childName = QStringLiteral("C1");
        for (const auto& [name, child] : {std::pair{"C1", "C2"}, std::pair{"C2", "C1"}}) {
            // The qualified name is needed because the variable being declared is itself called
            // band and hides the function.
            ReportBand band = test::band(BandKind::Child, QString::fromLatin1(name), 100, 20);
            band.childName = QString::fromLatin1(child);
            band.objects.push_back(memo(QString::fromLatin1(name) + "Memo", 0, 0, 200, 20, QString::fromLatin1(name)));
            page.bands.push_back(band);
        }
        return result;
    };
    // V0 = <V1> + 1, ..., the last one 1: V0 is worth the length of the chain.
    const auto variableChain = [](int length) {
        ReportTemplate result = ArticleRows::articleTemplate(QStringLiteral("Chaîne [V0] ok"));
        for (int index = 0; index < length; ++index) {
            // Each variable refers to the next and the last one is the constant 1. For a length of
            // 3: V2 = 1, V1 = 2, V0 = 3.
            const QString expression =
                index + 1 < length ? QStringLiteral("<V%1> + 1").arg(index + 1) : QStringLiteral("1");
            result.variables.push_back({QStringLiteral("V%1").arg(index), expression});
        }
        return result;
    };
    struct Case {
        const char* what;
        ReportTemplate reportTemplate;
        QStringList errorParts; // empty: prints
        QString printed;
    };
    // The circle must be reported with its full path. The long chain must be stopped at V200, well
    // before its 12000 links are followed, whereas 150 links stay within the bound and give 150.
    const Case cases[] = {
        {"child bands in a circle", childCycle(), {"boucle", "C1 → C2 → C1"}, {}},
        {"variable chain past the bound", variableChain(12000), {"La variable V200", "trop profonde"}, {}},
        {"variable chain within the bound", variableChain(150), {}, QStringLiteral("Chaîne 150 ok")},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        ArticleRows rows;
        Report report;
        report.setTemplate(test.reportTemplate);
        rows.publishTo(report);
        try {
            report.prepare();
            EXPECT_TRUE(test.errorParts.isEmpty()) << "no error";
            if (!test.printed.isEmpty()) {
                const QString text = pdfText(report.preparedReport());
                // The memo prints once for each of the three articles, so the text must be found
                // three times.
                EXPECT_EQ(text.count(test.printed), 3) << text.toStdString();
            }
        } catch (const ReportError& error) {
            // An error in a case that should print ends the test here and shows the message, since
            // there are no expected parts to compare it with.
            ASSERT_FALSE(test.errorParts.isEmpty()) << error.message().toStdString();
            for (const QString& part : test.errorParts)
                EXPECT_TRUE(error.message().contains(part)) << error.message().toStdString();
        }
    }
}

// Colour names used in a handler must give the right colours on the prepared items, including the
// name that stands for no colour.
TEST(ReportScript, ScriptsNameEveryColourOfTheFormat)
{
    ReportTemplate reportTemplate = ArticleRows::articleTemplate(QStringLiteral("[QArt.\"LIB\"]"));
    ReportObject second = memo(QStringLiteral("Autre"), 0, 0, 100, 20, QStringLiteral("x"));
    // A second memo in the same band, with no handler of its own: the first memo's handler changes
    // it by name before it is prepared.
    reportTemplate.pages[0].bands[0].objects.push_back(second);
    reportTemplate.script = {
        QStringLiteral("procedure LigneOnBeforePrint(Sender: TfrxComponent);"),
        QStringLiteral("begin"),
        QStringLiteral("  Ligne.Color := clBtnFace;"),
        QStringLiteral("  Ligne.Font.Color := clAqua;"),
        QStringLiteral("  Autre.Color := Autre.Color;"), // none stays none
        QStringLiteral("  if Autre.Color = clNone then Autre.Font.Color := clMoneyGreen;"),
        QStringLiteral("end;"),
        QStringLiteral("begin"),
        QStringLiteral("end."),
    };
    reportTemplate.pages[0].bands[0].objects[0].onBeforePrint = QStringLiteral("LigneOnBeforePrint");
    ArticleRows rows;
    Report report;
    report.setTemplate(reportTemplate);
    rows.publishTo(report);
    report.prepare();
    const auto& items = report.preparedReport().pages().at(0).items;
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items[0].fill, QColor(240, 240, 240));
    EXPECT_EQ(items[0].font.color, QColor(0, 255, 255));
    // Assigning the missing colour to itself must not turn it into a real one such as black. The
    // green font below proves that the comparison with clNone was true in the script.
    EXPECT_FALSE(items[1].fill.isValid());
    EXPECT_EQ(items[1].font.color, QColor(192, 220, 192));
}

// Checks the rewriting of the script's source on its own, without preparing a report.
TEST(ReportScript, RenamesOnlyCallsOfSet)
{
    // set is a reserved word in Pascal, so its calls get another name. The word is matched in any
    // case and with a space before the parenthesis, but not inside a string or as the end of
    // offset.
    EXPECT_EQ(ReportScript::renameSetCalls(QStringLiteral("begin set('a', 1); Set ('b','set(x)'); offset(1); end.")),
              QStringLiteral("begin ReportSetVariable('a', 1); ReportSetVariable ('b','set(x)'); offset(1); end."));
    // Text in either kind of comment stays as it is, and so does a longer word that begins with
    // set.
    EXPECT_EQ(ReportScript::renameSetCalls(QStringLiteral("{ set(1) } // set(2)\nsettings := 1;")),
              QStringLiteral("{ set(1) } // set(2)\nsettings := 1;"));
    // A name between angle brackets becomes a ReportValue call with the name as its string, quotes
    // of the field included. The same signs used as comparisons, as in a<b and d>e, must be left
    // alone.
    EXPECT_EQ(ReportScript::renameSetCalls(QStringLiteral("if <Q.\"A\"> < 3 then x := <V_X>; if a<b then c := d>e;")),
              QStringLiteral("if ReportValue('Q.\"A\"') < 3 then x := ReportValue('V_X'); if a<b then c := d>e;"));
}

// The query has no SQL of its own: its statement is the value of V_CORPS at preparation, so one
// template file serves different selections.
TEST_F(ReportTest, AQueryWhoseStatementIsAVariableListsWhatTheWindowLoaded)
{
    ReportTemplate reportTemplate;
    ReportQueryDefinition rows = query(QStringLiteral("QCorps"), {});
    rows.sqlVariable = QStringLiteral("V_CORPS");
    reportTemplate.queries.push_back(rows);
    ReportPage page = a4Page();
    ReportBand master = band(BandKind::MasterData, QStringLiteral("MasterData1"), 0, 24, QStringLiteral("QCorps"));
    master.objects.push_back(
        memo(QStringLiteral("Ligne"), 0, 0, 300, 20, QStringLiteral("Facture [QCorps.\"NUM_FAC\"]")));
    page.bands.push_back(master);
    reportTemplate.pages.push_back(page);

    // Written and read back, the template keeps where its statement comes from.
    const QString path = s_database->folder() + QStringLiteral("/corps.fr3");
    {
        // The inner block closes the file, and so writes its content out, before loadFromFile
        // opens the same path below.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Fr3Writer().write(reportTemplate));
    }
    EXPECT_EQ(Fr3Reader().readBytes(Fr3Writer().write(reportTemplate)), reportTemplate);
    struct Case {
        QString sql;
        QStringList shown, hidden;
    } cases[] = {
        {QStringLiteral("select NUM_FAC\nfrom FACTURE\nwhere CLIENT = 'Dupont'\norder by NUM_FAC"),
         {QStringLiteral("Facture 1"), QStringLiteral("Facture 2")},
         {QStringLiteral("Facture 3")}},
        {QStringLiteral("  SELECT NUM_FAC FROM FACTURE WHERE NUM_FAC = 3"),
         {QStringLiteral("Facture 3")},
         {QStringLiteral("Facture 1")}},
    };
    // The first statement is in lower case over several lines, the second in capitals after
    // leading spaces: both must be recognised as reading statements. The hidden texts show that
    // the filter of each one was applied.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        Report report;
        report.loadFromFile(path);
        report.setConnection(&database());
        // Set after loading and before prepare, as the statement is asked for during the
        // preparation. The captured case outlives the report, which is local to the loop's body.
        report.setVariableCallback([&c](const QString& name) -> std::optional<QVariant> {
            return name == QLatin1String("V_CORPS") ? std::optional<QVariant>(c.sql) : std::nullopt;
        });
        report.prepare();
        const QString text = pdfText(report.preparedReport());
        for (const QString& shown : c.shown)
            EXPECT_TRUE(text.contains(shown)) << text.toStdString();
        for (const QString& hidden : c.hidden)
            EXPECT_FALSE(text.contains(hidden)) << text.toStdString();
    }

    // Only a reading statement runs.
    Report report;
    report.loadFromFile(path);
    report.setConnection(&database());
    report.setVariableCallback([](const QString& name) -> std::optional<QVariant> {
        return name == QLatin1String("V_CORPS") ? std::optional<QVariant>(QStringLiteral("delete from FACTURE"))
                                                : std::nullopt;
    });
    // The refusal must come as the report's own error, before the statement reaches the table:
    // FACTURE is shared with the other tests, which need its three rows.
    EXPECT_THROW(report.prepare(), ReportError);
}

} // namespace
} // namespace report
