// The report wizard's first template, from its choices alone, as a table of
// cases; then written, read back equal and printed on the attribute view the
// views manager generates, with the company's row.

#include "modules/analysis/ReportWizardGenerator.h"

#include "FormTestSupport.h"
#include "db/testing/committed_statement.h"
#include "generated_follow_up_views.h"
#include "platform/report/fr3_reader.h"
#include "platform/report/fr3_writer.h"
#include "platform/report/pdf_exporter.h"
#include "platform/report/report.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using analysis::ReportWizardChoices;
using analysis::ReportWizardGenerator;
using Kind = ReportWizardChoices::Kind;
using Status = ReportWizardChoices::Status;

// Rounds to a hundredth of a centimetre, so the tests can compare with plain literals through
// EXPECT_EQ although positions are held in the report's own units. A width that converts to
// 4.7499999 becomes round(474.99999) / 100 = 4.75, which is the same double as the literal.
// Differences under half a hundredth therefore go unnoticed.
double centimetres(double units)
{
    return std::round(units / ReportWizardGenerator::unitsPerCentimetre * 100) / 100;
}

// Looks at the first page only and returns the first band of that kind, or null when the page has
// none, which some tests expect. The pointer goes into the template passed in, so that template
// must be a named variable that outlives it; a temporary would leave it dangling.
const report::ReportBand* bandOf(const report::ReportTemplate& reportTemplate, report::BandKind kind)
{
    for (const report::ReportBand& band : reportTemplate.pages.at(0).bands)
        if (band.kind == kind)
            return &band;
    return nullptr;
}

// The names differ by their index, CHAMP_0 to CHAMP_(count - 1), so a long field list holds no
// duplicates.
QStringList fieldNames(int count)
{
    QStringList names;
    for (int index = 0; index < count; ++index)
        names << QStringLiteral("CHAMP_%1").arg(index);
    return names;
}

} // namespace

TEST(ReportWizardGenerator, TheQueryLinesFollowTheChoices)
{
    // Each case gives the choices by position: kind, status, table attribute or not, view, fields,
    // whether every field is used, then the sort fields in the order they were ticked. Members
    // left out at the end keep their defaults, so the order of the struct's members matters here.
    const struct {
        const char* name;
        ReportWizardChoices choices;
        // The expected lines include the last one, which is empty when nothing is sorted: the
        // ORDER BY line keeps its place in the query. With fields A, B and sort B, A the select
        // list stays "A, B" while the last line reads "ORDER BY B, A".
        QStringList sql;
    } cases[] = {
        {"every field used",
         {Kind::Dashboard, Status::All, false, QStringLiteral("V_ATTR_DEP_PAC"), {QStringLiteral("A")}, true},
         {QStringLiteral("SELECT *"), QStringLiteral("FROM V_ATTR_DEP_PAC"), QString()}},
        {"sort ticked B then A",
         {Kind::Dashboard,
          Status::All,
          false,
          QStringLiteral("V_ATTR_DEP_PAC"),
          {QStringLiteral("A"), QStringLiteral("B")},
          false,
          {QStringLiteral("B"), QStringLiteral("A")}},
         {QStringLiteral("SELECT A, B"), QStringLiteral("FROM V_ATTR_DEP_PAC"), QStringLiteral("ORDER BY B, A")}},
        {"running follow-ups",
         {Kind::Dashboard, Status::Running, false, QStringLiteral("V"), {QStringLiteral("A")}},
         {QStringLiteral("SELECT A"), QStringLiteral("FROM V"), QStringLiteral("WHERE DATE_FIN_SUIV IS NULL"),
          QString()}},
        {"finished follow-ups",
         {Kind::Dashboard, Status::Finished, false, QStringLiteral("V"), {QStringLiteral("A")}},
         {QStringLiteral("SELECT A"), QStringLiteral("FROM V"), QStringLiteral("WHERE DATE_FIN_SUIV IS NOT NULL"),
          QString()}},
        {"single record, the status ignored",
         {Kind::SingleRecord, Status::Finished, false, QStringLiteral("V"), {QStringLiteral("A")}},
         {QStringLiteral("SELECT A"), QStringLiteral("FROM V"), QStringLiteral("WHERE NUM_SUIV = :pNumSuiv"),
          QString()}},
        {"a field that is no plain upper-case name is quoted",
         {Kind::Dashboard,
          Status::All,
          false,
          QStringLiteral("V"),
          {QStringLiteral("Surface"), QStringLiteral("A")},
          false,
          {QStringLiteral("Surface")}},
         {QStringLiteral("SELECT \"Surface\", A"), QStringLiteral("FROM V"), QStringLiteral("ORDER BY \"Surface\"")}},
    };
    // The case name follows the failing comparison in the output, as all cases run through the
    // same lines.
    for (const auto& test : cases) {
        const report::ReportTemplate generated = ReportWizardGenerator::generate(test.choices);
        // An assertion rather than an expectation, because the lines below index both queries.
        ASSERT_EQ(generated.queries.size(), 2u) << test.name;
        EXPECT_EQ(generated.queries[0].name, QStringLiteral("QSuivi"));
        EXPECT_EQ(generated.queries[0].sql, test.sql) << test.name;
        EXPECT_EQ(generated.queries[1].name, QStringLiteral("QEntreprise"));
        // The company query does not depend on the choices, so one expected text serves every
        // case.
        EXPECT_EQ(generated.queries[1].sql,
                  QStringList({QStringLiteral("SELECT *"), QStringLiteral("FROM APP_ENTREPRISE")}));
        EXPECT_TRUE(generated.queries[0].enabled && generated.queries[1].enabled);
    }
}

// The number travels in three steps: the script sets V_NUM_SUIVI, the parameter pNumSuiv takes its
// value from the expression <V_NUM_SUIVI>, and the query filters on :pNumSuiv. The three names
// must agree, or the report would select no record.
TEST(ReportWizardGenerator, ASingleRecordReportGetsItsVariableTypedParameterAndScript)
{
    // Zero is tried beside 500 because it must be written into the script like any other number,
    // as set('V_NUM_SUIVI',0); and not be taken for a missing one.
    for (const QString& first : {QStringLiteral("500"), QStringLiteral("0")}) {
        ReportWizardChoices choices{Kind::SingleRecord, Status::All, false, QStringLiteral("V"), {QStringLiteral("A")}};
        choices.firstNumber = first;
        const report::ReportTemplate generated = ReportWizardGenerator::generate(choices);
        ASSERT_EQ(generated.variables.size(), 1u);
        EXPECT_EQ(generated.variables[0].name, QStringLiteral("V_NUM_SUIVI"));
        ASSERT_EQ(generated.queries[0].parameters.size(), 1u);
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        EXPECT_EQ(generated.queries[0].parameters[0],
                  (report::ReportQueryParameter{QStringLiteral("pNumSuiv"), QStringLiteral("ftInteger"),
                                                QStringLiteral("<V_NUM_SUIVI>")}));
        EXPECT_EQ(generated.script,
                  QStringList({QStringLiteral("begin"), QStringLiteral("set('V_NUM_SUIVI',%1);").arg(first),
                               QStringLiteral("end.")}));
    }
    // A dashboard lists many follow-ups and filters on no number, so variable, parameter and
    // script must all be absent, not merely empty of a value.
    const report::ReportTemplate dashboard = ReportWizardGenerator::generate(
        {Kind::Dashboard, Status::All, false, QStringLiteral("V"), {QStringLiteral("A")}});
    EXPECT_TRUE(dashboard.variables.empty());
    EXPECT_TRUE(dashboard.script.isEmpty());
    EXPECT_TRUE(dashboard.queries[0].parameters.empty());
}

// The columns share a width of 19 cm equally: four fields give 19 / 4 = 4.75 cm each, and column n
// starts at n * 4.75. Caption and field are built in the same order, so index n of the header band
// belongs to index n of the data band.
TEST(ReportWizardGenerator, ADashboardOfFourFieldsLaysOutColumnsUnderTheirHeaders)
{
    const report::ReportTemplate generated = ReportWizardGenerator::generate(
        {Kind::Dashboard,
         Status::All,
         false,
         QStringLiteral("V"),
         {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}});
    const report::ReportPage& page = generated.pages.at(0);
    EXPECT_EQ(page.name, QStringLiteral("Page1"));
    for (double margin : {page.leftMargin, page.topMargin, page.rightMargin, page.bottomMargin})
        EXPECT_DOUBLE_EQ(margin, 10);
    const report::ReportBand* header = bandOf(generated, report::BandKind::Header);
    const report::ReportBand* data = bandOf(generated, report::BandKind::MasterData);
    ASSERT_TRUE(header && data);
    // The captions have to come back on each page, since the data band may run over several.
    EXPECT_TRUE(header->reprintOnNewPage);
    EXPECT_EQ(centimetres(header->height), 0.5);
    // The data band starts half a centimetre below the header's bottom edge. As the header is 0.5
    // cm high, its top lies 1 cm above the top of the data band.
    EXPECT_EQ(centimetres(data->top), centimetres(header->top + header->height) + 0.5);
    EXPECT_EQ(data->name, QStringLiteral("MasterData1"));
    EXPECT_EQ(data->dataSetName, QStringLiteral("QSuivi"));
    EXPECT_EQ(centimetres(data->height), 0.5);
    // Both sizes are asserted before the loop, which indexes the two object lists together.
    ASSERT_EQ(data->objects.size(), 4u);
    ASSERT_EQ(header->objects.size(), 4u);
    const double lefts[] = {0, 4.75, 9.5, 14.25};
    const QString names[] = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
    for (size_t index = 0; index < 4; ++index) {
        const report::ReportObject& field = data->objects[index];
        const report::ReportObject& caption = header->objects[index];
        EXPECT_EQ(centimetres(field.left), lefts[index]);
        EXPECT_EQ(centimetres(field.width), 4.75);
        EXPECT_EQ(centimetres(field.height), 0.5);
        // The field name stands in double quotes inside the expression, so a name such as Surface
        // would keep its case.
        EXPECT_EQ(field.text, QStringLiteral("[QSuivi.\"%1\"]").arg(names[index]));
        EXPECT_EQ(field.style, QStringLiteral("Colonne"));
        // Compared without rounding: a caption has exactly the position and width of its field,
        // not just a value that looks the same in centimetres.
        EXPECT_EQ(caption.left, field.left);
        EXPECT_EQ(caption.width, field.width);
        EXPECT_EQ(caption.text, names[index]);
        EXPECT_EQ(caption.style, QStringLiteral("Entete de colonne"));
    }
    // A table attribute's single-record report is in columns too.
    const report::ReportTemplate table = ReportWizardGenerator::generate(
        {Kind::SingleRecord, Status::All, true, QStringLiteral("V_ATTR_DEP_PAC_PARC"), {QStringLiteral("A")}});
    // Only the three members that decide the layout are given. A single record alone is laid out
    // as a record; the table flag is what turns it into columns.
    EXPECT_TRUE(ReportWizardGenerator::usesColumns({Kind::SingleRecord, Status::All, true}));
    ASSERT_NE(bandOf(table, report::BandKind::Header), nullptr);
    // One field alone takes the whole 19 cm.
    EXPECT_EQ(centimetres(bandOf(table, report::BandKind::MasterData)->objects.at(0).width), 19);
}

// Without columns the fields are stacked, one row of 0.5 cm each, and the band grows with them: 36
// fields make 18 cm, 40 make 20 cm. The two cases also bracket the limit for the tall design page,
// which is off at 18 cm and on at 20 cm.
TEST(ReportWizardGenerator, ARecordLayoutOfManyFieldsGetsATallerDataBandAndDesignPage)
{
    const struct {
        int fields;
        double height;
        bool large;
    } cases[] = {{36, 18, false}, {40, 20, true}, {1, 0.5, false}};
    for (const auto& test : cases) {
        const report::ReportTemplate generated = ReportWizardGenerator::generate(
            {Kind::SingleRecord, Status::All, false, QStringLiteral("V"), fieldNames(test.fields)});
        // Stacked fields have no column captions, so the header band must not exist at all.
        EXPECT_EQ(bandOf(generated, report::BandKind::Header), nullptr);
        const report::ReportBand* data = bandOf(generated, report::BandKind::MasterData);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(centimetres(data->height), test.height) << test.fields;
        EXPECT_EQ(generated.pages[0].largeDesignHeight, test.large) << test.fields;
        // The cast avoids comparing a signed with an unsigned number, as the case holds its count
        // in an int.
        ASSERT_EQ(int(data->objects.size()), test.fields);
        const report::ReportObject& last = data->objects.back();
        // The first row is at 0, so the last of 36 fields starts at 0.5 * 35 = 17.5 cm and its row
        // ends at 18 cm, just on the band's lower edge.
        EXPECT_EQ(centimetres(last.top), 0.5 * (test.fields - 1));
        // A stacked field takes half of the 19 cm width, however many there are.
        EXPECT_EQ(centimetres(last.width), 9.5);
        EXPECT_EQ(last.left, 0);
        EXPECT_TRUE(last.style.isEmpty());
    }
}

// The two bands are checked object by object in the order they were added, so inserting one in
// front of the others shifts the indexes used below. The measures fit together: the logo is 2 cm
// high and the address starts at 2.1 cm, and the last footer line ends at 1.2 + 0.4 = 1.6 cm, the
// footer's height.
TEST(ReportWizardGenerator, TheTitleAndFooterCarryTheCompanysLogoNameAndAddress)
{
    const report::ReportTemplate generated = ReportWizardGenerator::generate(
        {Kind::SingleRecord, Status::All, false, QStringLiteral("V"), {QStringLiteral("A")}});
    const report::ReportBand* title = bandOf(generated, report::BandKind::ReportTitle);
    const report::ReportBand* footer = bandOf(generated, report::BandKind::PageFooter);
    ASSERT_TRUE(title && footer);
    EXPECT_EQ(title->name, QStringLiteral("ReportTitle1"));
    EXPECT_EQ(centimetres(title->height), 3.5);
    EXPECT_EQ(centimetres(footer->height), 1.6);
    ASSERT_EQ(title->objects.size(), 4u);
    const report::ReportObject& logo = title->objects[0];
    EXPECT_EQ(logo.kind, report::ObjectKind::Picture);
    EXPECT_EQ(logo.dataSetName, QStringLiteral("QEntreprise"));
    EXPECT_EQ(logo.dataFieldName, QStringLiteral("LOGO_ENT"));
    EXPECT_EQ(centimetres(logo.width), 3.7);
    EXPECT_EQ(centimetres(logo.height), 2);
    // Right edges meet at 19 cm: 4.5 + 14.5 for the title lines, 15.3 + 3.7 for the page number.
    // The memos write Qentreprise where the query is named QEntreprise; the print test further
    // down expects the company's name on paper, so the report must find the data set whatever the
    // case.
    const struct {
        // A reference into the generated template, which lives until the end of the test and must
        // not be changed while the table is in use.
        const report::ReportObject& object;
        double left, top, width, height;
        report::HorizontalAlign align;
        const char* style;
        double fontSize;
        const char* text;
    } memos[] = {
        {title->objects[1], 4.5, 0, 14.5, 0.9, report::HorizontalAlign::Center, "Titre du rapport", 10,
         "Tire du rapport"},
        {title->objects[2], 4.5, 0.9, 14.5, 0.5, report::HorizontalAlign::Right, "Corps de texte", 10,
         "[QEntreprise.\"COMMUNE_ENT\"], le [DATE]"},
        {title->objects[3], 0, 2.1, 3.7, 0.9, report::HorizontalAlign::Left, "", 7,
         "[Qentreprise.\"NOM_ENT\"]\r\n[Qentreprise.\"ADRESSE_ENT\"]\r\n[Qentreprise.\"CODE_POSTAL_ENT\"] "
         "[Qentreprise.\"COMMUNE_ENT\"]"},
        {footer->objects[0], 0, 0.2, 19, 0.4, report::HorizontalAlign::Center, "", 8, "[Qentreprise.\"NOM_ENT\"]"},
        {footer->objects[1], 0, 0.6, 19, 0.4, report::HorizontalAlign::Center, "", 8,
         "[Qentreprise.\"ADRESSE_ENT\"] [Qentreprise.\"CPLT_ADRESS_ENT\"] - [Qentreprise.\"CODE_POSTAL_ENT\"] "
         "[Qentreprise.\"COMMUNE_ENT\"]"},
        {footer->objects[2], 0, 1.2, 2.5, 0.4, report::HorizontalAlign::Left, "", 6, "Etat généré par Tamro"},
        {footer->objects[3], 15.3, 1.2, 3.7, 0.4, report::HorizontalAlign::Right, "", 8, "Page [Page#]/[TotalPages#]"},
    };
    for (const auto& test : memos) {
        // The literals are UTF-8 and some carry accents, hence the conversion before comparing.
        EXPECT_EQ(test.object.text, QString::fromUtf8(test.text));
        EXPECT_EQ(centimetres(test.object.left), test.left) << test.text;
        EXPECT_EQ(centimetres(test.object.top), test.top) << test.text;
        EXPECT_EQ(centimetres(test.object.width), test.width) << test.text;
        EXPECT_EQ(centimetres(test.object.height), test.height) << test.text;
        EXPECT_EQ(test.object.horizontalAlign, test.align) << test.text;
        EXPECT_EQ(test.object.style, QString::fromUtf8(test.style)) << test.text;
        EXPECT_EQ(test.object.font.size, test.fontSize) << test.text;
        EXPECT_EQ(test.object.font.name, QStringLiteral("Arial")) << test.text;
    }
}

namespace {

// Prepares one follow-up, numbered 500, of type 900001 for the person 70, and fills in the company
// row. The test selects that follow-up by its number.
class ReportWizardPrintTest : public ::testing::Test {
protected:
    ReportWizardPrintTest()
    {
        formtest::ensureApplication();
        // The rows are linked by their keys: 900001 names the type in both reference tables and in
        // the follow-up, 70 the person. The reference rows go in before the follow-up that points
        // to them.
        exec(QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) values (900001, 900, "
                            "'Aides PAC')"));
        exec(QStringLiteral("insert into REF_SUIVI (NUM_ACT_SUIV, CODE_DEP_SUIV) values (900001, 'PAC')"));
        exec(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV, PNOM_INDIV) "
                            "values (70, 'A035', 0, 'MARTIN', 'Jean')"));
        exec(QStringLiteral("insert into GEN_SUIVI_INDIV (NUM_SUIV, DATE_DEB_SUIV, NUM_CONS_SUIV, NUM_ACT_SUIV, "
                            "NUM_INDIV_SUIV) values (500, '2024-03-01', 1, 900001, 70)"));
        // The type's attribute has to be described before its view is generated below.
        testdb::execute(*database.connection,
                        QStringLiteral("insert into REF_MODELE_DON (NUM_MOD_DON, ACTIVITE_MOD_DON, CODE_DEP_DON, "
                                       "LIB_MOD_DON, TYPE_MOD_DON) values (1, 900001, 'HECT', 'Nombre d''hectares', "
                                       "'Flottant')"));
        // The type's attribute view as the views manager makes it.
        const QStringList errors = analysistest::generateFollowUpViews(database, 900001);
        // A failed generation shows the views' own messages here instead of a puzzling missing
        // view at print time.
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        // A real picture, drawn in memory and encoded, so that the report has something it can
        // decode and no image file is needed beside the test.
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::darkGreen);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // The format is named because a buffer has no file extension to deduce it from. The bytes
        // land in the array the buffer was given.
        logo.save(&buffer, "PNG");
        // The schema ships the installation's one company row, empty.
        testdb::execute(*database.connection,
                        QStringLiteral("update APP_ENTREPRISE set NOM_ENT = ?, LOGO_ENT = ?, ADRESSE_ENT = ?, "
                                       "CODE_POSTAL_ENT = ?, COMMUNE_ENT = ?"),
                        {QStringLiteral("Chambre d'agriculture"), png, QStringLiteral("2 rue des Champs"),
                         QStringLiteral("35000"), QStringLiteral("Rennes")});
    }
    void exec(const QString& sql) const { database.exec(sql); }

    formtest::FormTestDatabase database;
};

} // namespace

// Follows one template all the way: generated, written, read back, prepared on the database,
// exported to PDF and turned into text again. The print uses the template that was read, so a loss
// in the file would show on paper too.
TEST_F(ReportWizardPrintTest, TheGeneratedTemplateIsReadBackEqualAndPrintsTheFollowUpAndTheCompany)
{
    ReportWizardChoices choices{Kind::SingleRecord,
                                Status::All,
                                false,
                                QStringLiteral("V_ATTR_DEP_PAC"),
                                {QStringLiteral("NUM_SUIV"), QStringLiteral("NOM_INDIV_SUIV")}};
    // Matches the follow-up inserted by the fixture; the script hands it to the query.
    choices.firstNumber = QStringLiteral("500");
    const report::ReportTemplate generated = ReportWizardGenerator::generate(choices);
    QTemporaryDir folder;
    // The accent and the space in the file name are part of the test.
    const QString path = QDir(folder.path()).filePath(QStringLiteral("Nouvel état.fr3"));
    report::Fr3Writer().writeFile(generated, path);
    const report::ReportTemplate read = report::Fr3Reader().readFile(path);
    // Compares the whole template, so anything the writer drops or the reader alters fails here.
    EXPECT_EQ(read, generated);

    report::Report report;
    report.setTemplate(read, path);
    report.setConnection(database.connection.get());
    // Template and connection must be set first, as preparing runs the queries and lays out the
    // pages.
    report.prepare();
    // The styles are named only: each is told, none stops the print.
    EXPECT_EQ(report.warnings().size(), 2) << report.warnings().join(u'\n').toStdString();
    // Asserted, since the first page is read just below.
    ASSERT_EQ(report.preparedReport().pageCount(), 1);
    bool pictureShown = false;
    // An item of the picture kind is not enough: it must hold an image, which proves that the logo
    // column was read and decoded.
    for (const report::PreparedItem& item : report.preparedReport().pages()[0].items)
        pictureShown = pictureShown || (item.kind == report::PreparedItem::Kind::Picture && !item.picture.isEmpty());
    EXPECT_TRUE(pictureShown);

    const QString pdf = QDir(folder.path()).filePath(QStringLiteral("etat.pdf"));
    report::PdfExporter().exportToFile(report.preparedReport(), pdf);
    QProcess process;
    // Needs the pdftotext tool on the machine; the dash sends the text to standard output instead
    // of a file.
    process.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // False as well when the tool could not be started, so a missing tool fails here and not as
    // missing text.
    ASSERT_TRUE(process.waitForFinished(30000));
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    // Each string proves a different path: the page counters, the company's town and name, the
    // record's two fields, and fixed text. "Rennes, le" stops before the date, which changes from
    // day to day.
    for (const char* expected : {"Page 1/1", "Rennes, le", "MARTIN", "500", "Chambre d'agriculture",
                                 "Etat généré par Tamro", "Tire du rapport"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}
