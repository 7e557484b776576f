/*
 * Turns a table already read from the dataset into the complete bytes of a document, or into the
 * clipboard's text, all in memory. document() picks the writer for a format; the writers walk the
 * titles, then the rows, and pass cell texts through the small helpers above them, which escape
 * what the target format would take as syntax. HTML and column text leave as UTF-8, RTF as pure
 * ASCII, DIF and SYLK as one byte per character. The writers change no shared state, so they can
 * be called in any order.
 */
#include "core/framework/UListExportWriters.h"

#include "core/framework/UListExportTable.h"
#include "platform/os/soft_assert.h"
#include "platform/text/csv_writer.h"

#include <QBuffer>
#include <QDebug>

namespace {

const QString crlf = QStringLiteral("\r\n");

QString htmlAlignment(Qt::Alignment alignment)
{
    // A left-aligned column gets no attribute, since that is how a browser sets a td anyway.
    if (alignment & Qt::AlignRight)
        return QStringLiteral(" align=\"right\"");
    if (alignment & Qt::AlignHCenter)
        return QStringLiteral(" align=\"center\"");
    return {};
}

QString htmlText(const QString& text)
{
    // Escaping must come before the line breaks, or the inserted <br> tags would be escaped as
    // well. "\r\n" is replaced before "\n" so that no stray "\r" remains.
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    escaped.replace(u'\n', QStringLiteral("<br>"));
    return escaped;
}

// RTF is 7-bit: braces and backslashes are escaped, other characters written
// as their Unicode number with "?" for readers that do not know it.
QString rtfText(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar character = text.at(i);
        const char16_t code = character.unicode();
        if (code == u'\\' || code == u'{' || code == u'}') {
            result += u'\\';
            result += character;
        } else if (code == u'\r') {
            // Dropped because the "\n" of a "\r\n" pair already gives the line break; a lone "\r"
            // vanishes.
            continue;
        } else if (code == u'\n') {
            // The space ends the control word and is swallowed by the reader; without it,
            // following letters would be read as part of the word.
            result += QStringLiteral("\\line ");
        } else if (code == u'\t') {
            result += QStringLiteral("\\tab ");
        } else if (code < 0x80) {
            result += character;
        } else {
            result += QStringLiteral("\\u") + QString::number(qint16(code)) + u'?';
        }
    }
    return result;
}

QString rtfAlignment(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignRight)
        return QStringLiteral("\\qr");
    if (alignment & Qt::AlignHCenter)
        return QStringLiteral("\\qc");
    return QStringLiteral("\\ql");
}

// Columns of one width each on the page (twips); a wide list runs off the
// page as it does in any word processor.
constexpr int rtfColumnWidth = 2000;

QString rtfRow(const QStringList& texts, const QVector<TListExportColumn>& columns, bool bold)
{
    // RTF wants all the cell borders and edges of a row before its contents. \cellx is the right
    // edge measured from the row's start, not a width: three columns end at 2000, 4000 and 6000.
    QString row = QStringLiteral("\\trowd\\trgaph70");
    for (int column = 0; column < columns.size(); ++column)
        row += QStringLiteral("\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx")
            + QString::number((column + 1) * rtfColumnWidth);
    row += crlf;
    for (int column = 0; column < columns.size(); ++column) {
        // The bold row of titles is set left whatever the column's alignment. The closing space
        // separates the control words from the cell text.
        row += QStringLiteral("\\pard\\intbl")
            + (bold ? QStringLiteral("\\ql\\b ") : rtfAlignment(columns[column].alignment) + u' ');
        // value() gives an empty text when one is missing, so the number of \cell marks still
        // matches the edges declared above.
        row += rtfText(texts.value(column)) + (bold ? QStringLiteral("\\b0") : QString()) + QStringLiteral("\\cell")
            + crlf;
    }
    return row + QStringLiteral("\\row") + crlf;
}

// DIF and SYLK readers take the ANSI code page; a character outside it becomes "?".
QByteArray latin1(const QString& text)
{
    // Works on UTF-16 units: "é" becomes the single byte 0xE9, while a surrogate pair becomes two
    // "?".
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar character : text)
        bytes.append(character.unicode() < 0x100 ? char(character.unicode()) : '?');
    return bytes;
}

QString oneLine(QString text)
{
    // The pair goes first so that it leaves one space rather than two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    return text;
}

QString quotedDif(const QString& text)
{
    // A quote inside the text is doubled so that it does not end the string: 5" becomes "5""".
    QString quoted = oneLine(text);
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString plainNumber(double value)
{
    // Fifteen significant digits hide binary rounding noise, so 0.1 stays 0.1. The decimal mark is
    // a point whatever the locale, and from 1e+15 upwards the exponent form appears.
    return QString::number(value, 'g', 15);
}

QString difNumberCell(const TListExportCell& cell)
{
    // A DIF cell takes two lines: 12.5 gives "0,12.5" and then "V". A text cell has "1,0" and then
    // the quoted string.
    return QStringLiteral("0,") + plainNumber(cell.value.toDouble()) + crlf + QStringLiteral("V") + crlf;
}

QString difTextCell(const QString& text)
{
    return QStringLiteral("1,0") + crlf + quotedDif(text) + crlf;
}

bool isPlainNumber(const TListExportCell& cell)
{
    // Dates carry a QDate or QDateTime as value, so they fail this test and go out as text in DIF
    // and SYLK.
    return cell.value.typeId() == QMetaType::Double;
}

QString sylkText(const QString& text)
{
    QString escaped = oneLine(text);
    // A ";" ends a SYLK field unless doubled.
    escaped.replace(u';', QStringLiteral(";;"));
    return u'"' + escaped + u'"';
}

QString sylkCell(int row, int column, const QString& value)
{
    // Row and column come in counted from 0 and SYLK counts from 1: row 0, column 2 gives
    // "C;Y1;X3;K" and the value.
    return QStringLiteral("C;Y") + QString::number(row + 1) + QStringLiteral(";X") + QString::number(column + 1)
        + QStringLiteral(";K") + value + crlf;
}

QStringList paddedTexts(const QStringList& texts, const QVector<int>& widths, const QVector<TListExportColumn>& columns)
{
    QStringList padded;
    for (int column = 0; column < widths.size(); ++column) {
        const QString text = oneLine(texts.value(column));
        // The widths must come from the same oneLine() texts, since justifying pads but does not
        // cut. Centred columns are padded like left-aligned ones.
        padded.append(columns[column].alignment & Qt::AlignRight ? text.rightJustified(widths[column])
                                                                 : text.leftJustified(widths[column]));
    }
    return padded;
}

} // namespace

QByteArray TListExportWriters::document(TListExportFormat format, const TListExportTable& table)
{
    switch (format) {
    case TListExportFormat::Html: return html(table);
    case TListExportFormat::Word:
    // Word and RTF share the same bytes; only the file extension differs.
    case TListExportFormat::Rtf: return rtf(table);
    case TListExportFormat::Text: return text(table);
    case TListExportFormat::Csv: return csv(table, u';');
    case TListExportFormat::Tab: return csv(table, u'\t');
    case TListExportFormat::Dif: return dif(table);
    case TListExportFormat::Sylk: return sylk(table);
    case TListExportFormat::Clipboard: return clipboardText(table).toUtf8();
    // Excel has no bytes to return here; Export sends it to TListExportXlsx::write instead.
    case TListExportFormat::Excel: break;
    }
    TAMRO_ASSERT(false, qCritical() << "the spreadsheet is not a document of bytes");
    return {};
}

QByteArray TListExportWriters::html(const TListExportTable& table)
{
    QString page = QStringLiteral("<!DOCTYPE html>") + crlf + QStringLiteral("<html>") + crlf
        + QStringLiteral("<head><meta charset=\"utf-8\"><title>") + htmlText(table.caption)
        + QStringLiteral("</title></head>") + crlf + QStringLiteral("<body>") + crlf + QStringLiteral("<h3>")
        + htmlText(table.caption) + QStringLiteral("</h3>") + crlf
        + QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">") + crlf
        + QStringLiteral("<thead><tr>");
    for (const TListExportColumn& column : table.columns)
        page += QStringLiteral("<th>") + htmlText(column.title) + QStringLiteral("</th>");
    page += QStringLiteral("</tr></thead>") + crlf + QStringLiteral("<tbody>") + crlf;
    for (const QVector<TListExportCell>& row : table.rows) {
        page += QStringLiteral("<tr>");
        // TListExportTable::read makes one cell per column, so the cell's index also finds its
        // alignment.
        for (int column = 0; column < row.size(); ++column)
            page += QStringLiteral("<td") + htmlAlignment(table.columns[column].alignment) + u'>'
                + htmlText(row[column].text) + QStringLiteral("</td>");
        page += QStringLiteral("</tr>") + crlf;
    }
    page += QStringLiteral("</tbody>") + crlf + QStringLiteral("</table>") + crlf + QStringLiteral("<p>")
        + htmlText(table.footerLine()) + QStringLiteral("</p>") + crlf + QStringLiteral("</body>") + crlf
        + QStringLiteral("</html>") + crlf;
    // Must stay in step with the charset declared in the page's head.
    return page.toUtf8();
}

QByteArray TListExportWriters::rtf(const TListExportTable& table)
{
    QString document = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20")
        + crlf + QStringLiteral("{\\b ") + rtfText(table.caption) + QStringLiteral("}\\par\\par") + crlf;
    document += rtfRow(table.titles(), table.columns, true);
    for (int row = 0; row < table.rows.size(); ++row)
        document += rtfRow(table.texts(row), table.columns, false);
    // \pard clears the table paragraph settings, so the footer stands below the table and not in
    // another cell.
    document +=
        QStringLiteral("\\pard\\par ") + rtfText(table.footerLine()) + QStringLiteral("\\par") + crlf + u'}' + crlf;
    // Nothing is lost here, as rtfText has already turned characters above 0x7F into escapes.
    return document.toLatin1();
}

QByteArray TListExportWriters::text(const TListExportTable& table)
{
    QVector<int> widths;
    for (const TListExportColumn& column : table.columns)
        widths.append(int(column.title.size()));
    // Widths start at the title's length and grow to the longest value: "Nom" over "Ana" and
    // "Martine" gives 7.
    for (const QVector<TListExportCell>& row : table.rows)
        for (int column = 0; column < row.size(); ++column)
            widths[column] = qMax(widths[column], int(oneLine(row[column].text).size()));
    QStringList rules;
    for (int width : widths)
        rules.append(QString(width, u'-'));
    QString document = table.caption + crlf + crlf;
    const auto line = [&](const QStringList& texts) {
        // Padding at the end of a line is cut off, so a row of empty cells becomes an empty line.
        QString joined = paddedTexts(texts, widths, table.columns).join(u' ');
        while (joined.endsWith(u' '))
            joined.chop(1);
        return joined + crlf;
    };
    document += line(table.titles());
    document += rules.join(u' ') + crlf;
    for (int row = 0; row < table.rows.size(); ++row)
        document += line(table.texts(row));
    document += crlf + table.footerLine() + crlf;
    return document.toUtf8();
}

QByteArray TListExportWriters::csv(const TListExportTable& table, QChar separator)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    text::CsvWriter::Options options;
    options.separator = separator;
    text::CsvWriter writer(buffer, options);
    writer.writeHeader(table.titles());
    for (int row = 0; row < table.rows.size(); ++row)
        writer.writeRow(table.texts(row));
    // Comes before the return because the result is the array behind the buffer the writer fills.
    writer.flush();
    return bytes;
}

QByteArray TListExportWriters::dif(const TListExportTable& table)
{
    // The titles count as a tuple: three rows of data announce 4.
    const int rowCount = int(table.rows.size()) + 1;
    QString document = QStringLiteral("TABLE") + crlf + QStringLiteral("0,1") + crlf + quotedDif(table.caption) + crlf
        + QStringLiteral("VECTORS") + crlf + QStringLiteral("0,") + QString::number(table.columns.size()) + crlf
        + QStringLiteral("\"\"") + crlf + QStringLiteral("TUPLES") + crlf + QStringLiteral("0,")
        + QString::number(rowCount) + crlf + QStringLiteral("\"\"") + crlf + QStringLiteral("DATA") + crlf
        + QStringLiteral("0,0") + crlf + QStringLiteral("\"\"") + crlf;
    const QString beginningOfTuple = QStringLiteral("-1,0") + crlf + QStringLiteral("BOT") + crlf;
    document += beginningOfTuple;
    for (const TListExportColumn& column : table.columns)
        document += difTextCell(column.title);
    for (const QVector<TListExportCell>& row : table.rows) {
        document += beginningOfTuple;
        // DIF places cells by their order alone, so an empty cell must still be written or the
        // ones after it would shift left.
        for (const TListExportCell& cell : row)
            document += isPlainNumber(cell) ? difNumberCell(cell) : difTextCell(cell.text);
    }
    document += QStringLiteral("-1,0") + crlf + QStringLiteral("EOD") + crlf;
    return latin1(document);
}

QByteArray TListExportWriters::sylk(const TListExportTable& table)
{
    QString document = QStringLiteral("ID;PTAMRO;N;E") + crlf;
    for (int column = 0; column < table.columns.size(); ++column)
        document += sylkCell(0, column, sylkText(table.columns[column].title));
    for (int row = 0; row < table.rows.size(); ++row) {
        const QVector<TListExportCell>& cells = table.rows[row];
        for (int column = 0; column < cells.size(); ++column) {
            const TListExportCell& cell = cells[column];
            // An empty cell can be left out because SYLK records carry their own position.
            if (cell.text.isEmpty())
                continue;
            // The titles hold row 0, so the first data row is passed as 1 and written as Y2.
            document += sylkCell(row + 1, column,
                                 isPlainNumber(cell) ? plainNumber(cell.value.toDouble()) : sylkText(cell.text));
        }
    }
    document += QStringLiteral("E") + crlf;
    return latin1(document);
}

QString TListExportWriters::clipboardText(const TListExportTable& table)
{
    const auto cleaned = [](const QStringList& texts) {
        QStringList result;
        // A tab or line break inside a value would start a new cell or row when pasted, so both
        // become spaces.
        for (const QString& text : texts)
            result.append(oneLine(text).replace(u'\t', u' '));
        return result.join(u'\t');
    };
    QString text = cleaned(table.titles()) + crlf;
    for (int row = 0; row < table.rows.size(); ++row)
        text += cleaned(table.texts(row)) + crlf;
    return text;
}
