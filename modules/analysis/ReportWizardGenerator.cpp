/*
 * Builds a complete report template from the choices made in the wizard. querySql writes the main
 * query and generate adds the company query, then lays out title, optional column header, data and
 * footer bands on one page, running a top position downwards as it goes. Positions are given in
 * centimetres and converted by cm(); the usable width is taken as 19. The layout has two forms,
 * chosen by usesColumns: fields side by side under headings, or one below the other.
 */
#include "modules/analysis/ReportWizardGenerator.h"

#include "platform/db/sql_quoting.h"

#include <QHash>
#include <QRegularExpression>

namespace analysis {

namespace {

using report::BandKind;
using report::HorizontalAlign;
using report::ObjectKind;
using report::ReportBand;
using report::ReportObject;

double cm(double centimetres)
{
    return centimetres * ReportWizardGenerator::unitsPerCentimetre;
}

// Names the objects as the designer does, one counter per kind.
class Names {
public:
    // A base seen for the first time starts at 0 and is raised before use, so names begin at Memo1
    // and Picture1 and follow the order of creation.
    QString next(const QString& base) { return base + QString::number(++m_counts[base]); }

private:
    QHash<QString, int> m_counts;
};

// left and top are measured within the band that receives the object. A fontSize of 0 keeps the
// size the object has by default.
ReportObject memo(Names& names, double left, double top, double width, double height, const QString& text,
                  HorizontalAlign align = HorizontalAlign::Left, const QString& style = {}, double fontSize = 0)
{
    ReportObject object;
    object.kind = ObjectKind::Memo;
    object.name = names.next(QStringLiteral("Memo"));
    object.left = cm(left);
    object.top = cm(top);
    object.width = cm(width);
    object.height = cm(height);
    object.text = text;
    object.horizontalAlign = align;
    object.style = style;
    if (fontSize > 0)
        object.font.size = fontSize;
    return object;
}

ReportBand band(BandKind kind, const QString& name, double top, double height)
{
    ReportBand result;
    result.kind = kind;
    result.name = name;
    result.top = cm(top);
    result.height = cm(height);
    return result;
}

} // namespace

bool ReportWizardGenerator::usesColumns(const ReportWizardChoices& choices)
{
    return choices.kind == ReportWizardChoices::Kind::Dashboard || choices.tableAttribute;
}

// SQL folds unquoted names to capitals, so only a name already in capitals, starting with a
// letter, can go bare: NUM_SUIV stays as it is, Nom client has to be quoted.
QString ReportWizardGenerator::sqlName(const QString& field)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    return plain.match(field).hasMatch() ? field : db::quoteIdentifier(field);
}

QStringList ReportWizardGenerator::querySql(const ReportWizardChoices& choices)
{
    QStringList fields;
    for (const QString& field : choices.usedFields)
        fields << sqlName(field);
    QStringList sql{choices.everyFieldUsed ? QStringLiteral("SELECT *")
                                           : QStringLiteral("SELECT ") + fields.join(QStringLiteral(", ")),
                    QStringLiteral("FROM ") + choices.view};
    // A single record is chosen by its number alone, so the running or finished status is not
    // applied to it. generate() declares the parameter pNumSuiv under the same condition; the two
    // must stay in step.
    if (choices.kind == ReportWizardChoices::Kind::SingleRecord)
        sql << QStringLiteral("WHERE NUM_SUIV = :pNumSuiv");
    else if (choices.status == ReportWizardChoices::Status::Running)
        sql << QStringLiteral("WHERE DATE_FIN_SUIV IS NULL");
    else if (choices.status == ReportWizardChoices::Status::Finished)
        sql << QStringLiteral("WHERE DATE_FIN_SUIV IS NOT NULL");
    QStringList sort;
    for (const QString& field : choices.sortFields)
        sort << sqlName(field);
    // Without sort fields an empty line is added, so the last line of the list is the sort line in
    // either case.
    sql << (sort.isEmpty() ? QString() : QStringLiteral("ORDER BY ") + sort.join(QStringLiteral(", ")));
    return sql;
}

report::ReportTemplate ReportWizardGenerator::generate(const ReportWizardChoices& choices)
{
    report::ReportTemplate result; // [TotalPages#] of the footer makes the engine run two passes

    report::ReportPage page;
    page.name = QStringLiteral("Page1");
    page.leftMargin = page.topMargin = page.rightMargin = page.bottomMargin = 10;

    report::ReportQueryDefinition suivi;
    suivi.name = QStringLiteral("QSuivi");
    suivi.sql = querySql(choices);
    // Variable, parameter and script work as a chain: for a firstNumber of 125 the script sets
    // V_NUM_SUIVI to 125, the parameter takes its value from that variable, and the query compares
    // NUM_SUIV with the parameter.
    if (choices.kind == ReportWizardChoices::Kind::SingleRecord) {
        result.variables.push_back({QStringLiteral("V_NUM_SUIVI"), QStringLiteral("0")});
        suivi.parameters.push_back(
            {QStringLiteral("pNumSuiv"), QStringLiteral("ftInteger"), QStringLiteral("<V_NUM_SUIVI>")});
        result.script = {QStringLiteral("begin"),
                         QStringLiteral("set('V_NUM_SUIVI',") + choices.firstNumber + QStringLiteral(");"),
                         QStringLiteral("end.")};
    }
    report::ReportQueryDefinition entreprise;
    entreprise.name = QStringLiteral("QEntreprise");
    entreprise.sql = {QStringLiteral("SELECT *"), QStringLiteral("FROM APP_ENTREPRISE")};
    result.queries = {suivi, entreprise};

    Names names;
    const bool columns = usesColumns(choices);
    // The bands are ordered by their design tops, half a centimetre apart.
    ReportBand title = band(BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 0.5, 3.5);
    ReportObject logo;
    logo.kind = ObjectKind::Picture;
    logo.name = names.next(QStringLiteral("Picture"));
    // The logo's 3.7 by 2 leaves room for the address memo at 2.1 below it and for the title at
    // 4.5 to its right, which ends at 4.5 + 14.5 = 19.
    logo.width = cm(3.7);
    logo.height = cm(2);
    logo.dataSetName = QStringLiteral("QEntreprise");
    logo.dataFieldName = QStringLiteral("LOGO_ENT");
    title.objects.push_back(logo);
    title.objects.push_back(memo(names, 4.5, 0, 14.5, 0.9, QStringLiteral("Tire du rapport"), HorizontalAlign::Center,
                                 QStringLiteral("Titre du rapport")));
    title.objects.push_back(memo(names, 4.5, 0.9, 14.5, 0.5, QStringLiteral("[QEntreprise.\"COMMUNE_ENT\"], le [DATE]"),
                                 HorizontalAlign::Right, QStringLiteral("Corps de texte")));
    title.objects.push_back(memo(names, 0, 2.1, 3.7, 0.9,
                                 QStringLiteral("[Qentreprise.\"NOM_ENT\"]\r\n[Qentreprise.\"ADRESSE_ENT\"]\r\n"
                                                "[Qentreprise.\"CODE_POSTAL_ENT\"] [Qentreprise.\"COMMUNE_ENT\"]"),
                                 HorizontalAlign::Left, {}, 7));
    page.bands.push_back(title);

    // Title top, title height and gap make 4.5. With columns the header sits there and the data
    // band moves to 5.5; otherwise the data band takes 4.5 itself.
    double next = 0.5 + 3.5 + 0.5;
    ReportBand header;
    if (columns) {
        header = band(BandKind::Header, QStringLiteral("Header1"), next, 0.5);
        header.reprintOnNewPage = true;
        next += 0.5 + 0.5;
    }
    const int count = int(choices.usedFields.size());
    // In the list form each field takes a line of 0.5, so six fields need 3.0. The minimum of 0.5
    // applied below keeps a band without fields from having no height.
    const double dataHeight = columns ? 0.5 : 0.5 * count;
    ReportBand data = band(BandKind::MasterData, QStringLiteral("MasterData1"), next, qMax(0.5, dataHeight));
    data.dataSetName = QStringLiteral("QSuivi");
    // Four columns are 4.75 wide each, the third starting at 9.5. The test on count avoids a
    // division by zero when no field was chosen.
    const double width = columns && count > 0 ? 19.0 / count : 9.5;
    for (int index = 0; index < count; ++index) {
        const QString& field = choices.usedFields[index];
        const QString text = QStringLiteral("[QSuivi.\"%1\"]").arg(field);
        if (columns) {
            const double left = width * index;
            // Value and heading share left and width, which keeps them aligned. They are also
            // created in turn, so after the title's three memos the first value is Memo4 and its
            // heading Memo5.
            data.objects.push_back(
                memo(names, left, 0, width, 0.5, text, HorizontalAlign::Left, QStringLiteral("Colonne")));
            header.objects.push_back(
                memo(names, left, 0, width, 0.5, field, HorizontalAlign::Left, QStringLiteral("Entete de colonne")));
        } else {
            data.objects.push_back(memo(names, 0, 0.5 * index, 9.5, 0.5, text));
        }
    }
    // push_back copies the band, so header and data are added only now that the loop has filled
    // them; the header goes first, as its top is the smaller.
    if (columns)
        page.bands.push_back(header);
    page.bands.push_back(data);
    // Only the list form grows in height with the number of fields, so columns never need the
    // large design height.
    page.largeDesignHeight = !columns && count > largeDesignFields;

    // Follows the data band by half a centimetre: 5.5 + 0.5 + 0.5 = 6.5 with columns, 4.5 + 3.0 +
    // 0.5 = 8.0 for a list of six fields.
    ReportBand footer =
        band(BandKind::PageFooter, QStringLiteral("PageFooter1"), next + qMax(0.5, dataHeight) + 0.5, 1.6);
    footer.objects.push_back(
        memo(names, 0, 0.2, 19, 0.4, QStringLiteral("[Qentreprise.\"NOM_ENT\"]"), HorizontalAlign::Center, {}, 8));
    footer.objects.push_back(memo(names, 0, 0.6, 19, 0.4,
                                  QStringLiteral("[Qentreprise.\"ADRESSE_ENT\"] [Qentreprise.\"CPLT_ADRESS_ENT\"] - "
                                                 "[Qentreprise.\"CODE_POSTAL_ENT\"] [Qentreprise.\"COMMUNE_ENT\"]"),
                                  HorizontalAlign::Center, {}, 8));
    footer.objects.push_back(memo(names, 0, 1.2, 2.5, 0.4, creditText(), HorizontalAlign::Left, {}, 6));
    // Ends at 15.3 + 3.7 = 19, the right edge of the centred lines above, and at 1.2 + 0.4 = 1.6,
    // the height of the band.
    footer.objects.push_back(
        memo(names, 15.3, 1.2, 3.7, 0.4, QStringLiteral("Page [Page#]/[TotalPages#]"), HorizontalAlign::Right, {}, 8));
    page.bands.push_back(footer);

    result.pages.push_back(page);
    return result;
}

} // namespace analysis
