/*
 * Builds a table's documentation as a list of HTML lines, without any state of its own. lines
 * starts with head and heading, then stacks four HTML tables: a caption with the field count, the
 * field grid, a caption with the index count and the index grid. Names, types and descriptions
 * pass through escaped before they are placed in markup. The cells draw only part of their
 * borders, so the border widths of neighbouring rows and tables depend on each other and must be
 * changed together.
 */
#include "admintool/table/table_html_sheet.h"

namespace wyn {

namespace {

const QString kTableLine = QStringLiteral("<table width=\"100%\" border=\"0\" cellpadding=\"2\" cellspacing=\"0\">");
const QString kHeaderRow = QStringLiteral("<tr class=\"header\">");

// Expects text that is already escaped and gives an empty cell a non-breaking space as its
// content.
QString orSpace(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("&nbsp;") : text;
}

QString flag(bool set)
{
    return set ? QStringLiteral("*") : QStringLiteral("&nbsp;");
}

// The pair has to go first: replaced singly, "a\r\nb" would get two breaks where the text has one.
QString lineBreaks(QString text, const QString& replacement)
{
    text.replace(QLatin1String("\r\n"), replacement);
    text.replace(QLatin1Char('\n'), replacement);
    text.replace(QLatin1Char('\r'), replacement);
    return text;
}

} // namespace

QString TTableHtmlSheet::escaped(const QString& text)
{
    QString result;
    result.reserve(text.size());
    // One pass over the input keeps the inserted entities from being escaped again: "a<b" becomes
    // "a&lt;b", while the input "&lt;" becomes "&amp;lt;" and shows as typed.
    for (const QChar character : text) {
        switch (character.unicode()) {
        case '&': result += QLatin1String("&amp;"); break;
        case '<': result += QLatin1String("&lt;"); break;
        case '>': result += QLatin1String("&gt;"); break;
        case '"': result += QLatin1String("&quot;"); break;
        default: result += character;
        }
    }
    return result;
}

QString TTableHtmlSheet::escapedDescription(const QString& text)
{
    // Escaping comes before the breaks are put in; the other way round the <br/> tags would be
    // escaped too and appear as text.
    return lineBreaks(escaped(text), QStringLiteral("<br/>"));
}

QStringList TTableHtmlSheet::head()
{
    return {
        QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><html><head>"),
        QStringLiteral("<style type=\"text/css\"><!--"),
        QStringLiteral("body {background-color: #A6CAF0;}"),
        QStringLiteral("h3 {font-size: 10pt; font-family: Tahoma,sans-serif; color: black; margin-bottom: 0}"),
        QStringLiteral("table {font-size: 8pt; font-family: Tahoma,sans-serif; color: black;}"),
        QStringLiteral("tr {height: 10px}"),
        QStringLiteral("td {border-style: solid; border-color: black; background-color: white}"),
        QStringLiteral("td.title {background-color: black; color: white; font-weight: bold}"),
        QStringLiteral("td.header {background-color: silver; color: black}"),
        QStringLiteral("td.subtitle {background-color: #FFFBF0 }"),
        QStringLiteral("td.cell {}"),
        QStringLiteral("--> </style>"),
        QStringLiteral("</head><body>"),
        QString(),
    };
}

QString TTableHtmlSheet::heading(const QString& objectName, const QString& description)
{
    const QString name = escaped(objectName);
    // Line breaks become blanks to keep the heading on one line: "Open\r\nonly" is shown as " -
    // Open only" after the name.
    const QString title = description.isEmpty()
        ? QStringLiteral("&nbsp;")
        : QStringLiteral(" - ") + lineBreaks(escaped(description), QStringLiteral(" "));
    // Both values go into a single arg call, which fills the placeholders in one pass. With
    // chained calls a "%2" inside the object's name would be taken for the placeholder.
    return QStringLiteral("<h3 class=\"\"><a name=\"%1\">%1</a>%2</h3>").arg(name, title);
}

QString TTableHtmlSheet::tableLine()
{
    return kTableLine;
}

QStringList TTableHtmlSheet::lines(const QString& objectName, const QString& description,
                                   const QList<TFieldNode>& fields, const QList<TIndexNode>& indices)
{
    QStringList out = head();
    out << heading(objectName, description);
    out << kTableLine;
    // The caption has no bottom border because the header row beneath draws a top one.
    out << QStringLiteral("<tr class=\"subtitle\"><td class=\"subtitle\" style=\"border-width: 1px 1px 0 1px;\">Fields "
                          "(%1)</td></tr>")
               .arg(fields.size());
    out << QStringLiteral("</table>") << kTableLine << kHeaderRow;
    // The captions from here to Description fix the column order; the row loop below must emit its
    // cells in the same order.
    for (const char* caption : {"PK", "FK", "UNQ"})
        out << QStringLiteral("<td align=\"center\" width=\"20\" class=\"header\" style=\"border-width: 1px 0 0 "
                              "1px;\">%1</td>")
                   .arg(QLatin1String(caption));
    out << QStringLiteral(
        "<td align=\"center\" width=\"30\" class=\"header\" style=\"border-width: 1px 0 0 1px;\">NOT NULL</td>");
    for (const char* caption : {"Field", "Type", "Domain"})
        out << QStringLiteral("<td width=\"150\" class=\"header\" style=\"border-width: 1px 0 0 1px;\">%1</td>")
                   .arg(QLatin1String(caption));
    out << QStringLiteral("<td class=\"header\" style=\"border-width: 1px 1px 0 1px;\">Description</td>");
    out << QStringLiteral("</tr>");
    for (int index = 0; index < fields.size(); ++index) {
        const TFieldNode& field = fields.at(index);
        // Cells draw their top and left edges, and the next row's top closes the row above. Only
        // the last row needs a bottom edge: of 3 fields, the one at index 2 gets 1px and the
        // others 0.
        const QString bottom = index + 1 == fields.size() ? QStringLiteral("1px") : QStringLiteral("0");
        out << QStringLiteral("<tr class=\"cell\">");
        // Same order as the headers PK, FK, UNQ and NOT NULL.
        for (const bool set : {field.inPrimaryKey, field.inForeignKey, field.inUnique, field.notNull})
            out << QStringLiteral("<td align=\"center\" class=\"cell\" style=\"border-width: 1px 0 %1 1px;\">%2</td>")
                       .arg(bottom, flag(set));
        for (const QString& text : {field.name, field.typeName, field.domain})
            out << QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 0 %1 1px;\">%2</td>")
                       .arg(bottom, escaped(text));
        // The last column also draws the right edge. The description is escaped first and then
        // checked for emptiness, so the &nbsp; is not escaped itself.
        out << QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 1px %1 1px;\">%2</td>")
                   .arg(bottom, orSpace(escapedDescription(field.description)));
        out << QStringLiteral("</tr>");
    }
    out << QStringLiteral("</table>") << kTableLine;
    // Here the borders are the reverse of the Fields caption: the last field row has already drawn
    // the line above, and the caption draws the one below because the index header row has no top
    // edge.
    out << QStringLiteral("<tr class=\"subtitle\"><td class=\"subtitle\" style=\"border-width: 0px 1px 1px "
                          "1px;\">Indices (%1)</td></tr>")
               .arg(indices.size());
    out << QStringLiteral("</table>") << kTableLine << kHeaderRow;
    out << QStringLiteral("<td width=\"80\" class=\"header\" style=\"border-width: 0 0 0 1px;\">Type</td>");
    out << QStringLiteral("<td width=\"150\" class=\"header\" style=\"border-width: 0 0 0 1px;\">Name</td>");
    out << QStringLiteral("<td class=\"header\" style=\"border-width: 0 1px 0 1px;\">Fields</td>");
    out << QStringLiteral("</tr>");
    for (int index = 0; index < indices.size(); ++index) {
        const TIndexNode& node = indices.at(index);
        const QString bottom = index + 1 == indices.size() ? QStringLiteral("1px") : QStringLiteral("0");
        // The first match wins, so the order matters: an index marked both primary and unique
        // reads "Primary Key", and a unique one with a foreign key reads "Foreign".
        const QString kind = node.primary ? QStringLiteral("Primary Key")
            : !node.foreignKey.isEmpty()  ? QStringLiteral("Foreign")
            : node.unique                 ? QStringLiteral("Unique")
                                          : QStringLiteral("Secondary");
        out << QStringLiteral("<tr class=\"cell\">");
        out << QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 0 %1 1px;\">%2</td>").arg(bottom, kind);
        out << QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 0 %1 1px;\">%2</td>")
                   .arg(bottom, escaped(node.name));
        out << QStringLiteral("<td class=\"cell\" style=\"border-width: 1px 1px %1 1px;\">%2</td>")
                   .arg(bottom, escaped(node.columns));
        out << QStringLiteral("</tr>");
    }
    out << QStringLiteral("</table>") << QString() << QStringLiteral("</body></html>");
    return out;
}

} // namespace wyn
