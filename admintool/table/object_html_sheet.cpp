/*
 * Builds HTML pages line by line for a domain and for a routine's parameters. Both start with the
 * head and heading from TTableHtmlSheet, add a subtitle table and then a table with a header row
 * and cells, and finish with closing. Names, types and other texts go through that class's
 * escaping before they are put in a cell. Borders are shared between neighbours: a cell draws its
 * top and left edges, the last column adds the right edge and the last row the bottom one.
 */
#include "admintool/table/object_html_sheet.h"

#include "admintool/table/table_html_sheet.h"

namespace wyn {

namespace {

// These are compared with the domain's SQLTyp to decide what domainType adds to the type name.
constexpr int kCharType = 14;
constexpr int kVarcharType = 37;
constexpr int kBlobType = 261;

// Must be given text that is already escaped, because the entity it returns for an empty cell is
// markup and has to reach the page as it is.
QString orSpace(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("&nbsp;") : text;
}

// A character type of length 20 gets (20) after its name and a blob gets its subtype after a
// space; other types are shown by name alone. The result is not escaped yet, so the caller does
// that.
QString domainType(const TDomainInfo& domain)
{
    QString type = domain.Typ;
    if (domain.SQLTyp == kCharType || domain.SQLTyp == kVarcharType)
        type += QStringLiteral("(%1)").arg(domain.Length);
    else if (domain.SQLTyp == kBlobType)
        type += QLatin1Char(' ') + domain.SubType;
    return type;
}

// Ends the table still open along with the page, so it must come after the last row.
QStringList closing()
{
    return {QStringLiteral("</table>"), QString(), QStringLiteral("</body></html>")};
}

} // namespace

// A domain has a single set of values, so its table is one header row and one cell row, and that
// row carries the bottom border itself.
QStringList TObjectHtmlSheet::domainLines(const QString& domainName, const QString& description,
                                          const TDomainInfo& domain)
{
    QStringList out = TTableHtmlSheet::head();
    out << TTableHtmlSheet::heading(domainName, description) << TTableHtmlSheet::tableLine();
    out << QStringLiteral(
        "<tr class=\"subtitle\"><td class=\"subtitle\" style=\"border-width: 1px 1px 0 1px;\">&nbsp;</td></tr>");
    // The subtitle sits in a table of its own, so its single cell does not affect the column
    // widths of the table that follows.
    out << QStringLiteral("</table>") << TTableHtmlSheet::tableLine() << QStringLiteral("<tr class=\"header\">");
    out << QStringLiteral(
        "<td align=\"center\" width=\"30\" class=\"header\" style=\"border-width: 1px 0 0 1px;\">NOT NULL</td>");
    for (const char* caption : {"Type", "Check"})
        out << QStringLiteral("<td width=\"150\" class=\"header\" style=\"border-width: 1px 0 0 1px;\">%1</td>")
                   .arg(QLatin1String(caption));
    out << QStringLiteral("<td class=\"header\" style=\"border-width: 1px 1px 0 1px;\">Default</td>");
    out << QStringLiteral("</tr>") << QStringLiteral("<tr class=\"cell\">");
    out << QStringLiteral("<td align=\"center\" class=\"cell\" style=\"border-width: 1px 0 1px 1px;\">%1</td>")
               .arg(domain.NullFlag ? QStringLiteral("*") : QStringLiteral("&nbsp;"));
    for (const QString& text : {TTableHtmlSheet::escaped(domainType(domain)), TTableHtmlSheet::escaped(domain.Check)})
        out << QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 0 1px 1px;\">%1</td>").arg(orSpace(text));
    out << QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 1px 1px 1px;\">%1</td>")
               .arg(orSpace(TTableHtmlSheet::escaped(domain.Default)));
    out << QStringLiteral("</tr>") << closing();
    return out;
}

QStringList TObjectHtmlSheet::routineLines(const QString& routineName, const QString& description,
                                           const QList<TRoutineParameter>& parameters)
{
    QStringList out = TTableHtmlSheet::head();
    out << TTableHtmlSheet::heading(routineName, description) << TTableHtmlSheet::tableLine();
    // A routine without parameters gets "Parameters (0)" and a header row with nothing under it.
    out << QStringLiteral("<tr class=\"subtitle\"><td class=\"subtitle\" style=\"border-width: 1px 1px 0 "
                          "1px;\">Parameters (%1)</td></tr>")
               .arg(parameters.size());
    out << QStringLiteral("</table>") << TTableHtmlSheet::tableLine() << QStringLiteral("<tr class=\"header\">");
    out << QStringLiteral(
        "<td align=\"center\" width=\"40\" class=\"header\" style=\"border-width: 1px 0 0 1px;\">Kind</td>");
    for (const char* caption : {"Name", "Type"})
        out << QStringLiteral("<td width=\"150\" class=\"header\" style=\"border-width: 1px 0 0 1px;\">%1</td>")
                   .arg(QLatin1String(caption));
    out << QStringLiteral("<td class=\"header\" style=\"border-width: 1px 1px 0 1px;\">Description</td>");
    out << QStringLiteral("</tr>");
    for (int index = 0; index < parameters.size(); ++index) {
        const TRoutineParameter& parameter = parameters.at(index);
        // With three parameters the first two rows get 0 and the third gets 1px; between rows, the
        // top border of the next one serves as the line.
        const QString bottom = index + 1 == parameters.size() ? QStringLiteral("1px") : QStringLiteral("0");
        out << QStringLiteral("<tr class=\"cell\">");
        // Passing both values in one arg call fills the places in a single pass, so in the cells
        // below a %1 inside a parameter's name or description stays plain text.
        out << QStringLiteral("<td align=\"center\" class=\"cell\" style=\"border-width: 1px 0 %1 1px;\">%2</td>")
                   .arg(bottom, parameter.output ? QStringLiteral("OUT") : QStringLiteral("IN"));
        for (const QString& text : {parameter.name, parameter.type})
            out << QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 0 %1 1px;\">%2</td>")
                       .arg(bottom, TTableHtmlSheet::escaped(text));
        out << QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 1px %1 1px;\">%2</td>")
                   .arg(bottom, orSpace(TTableHtmlSheet::escapedDescription(parameter.description)));
        out << QStringLiteral("</tr>");
    }
    out << closing();
    return out;
}

} // namespace wyn
