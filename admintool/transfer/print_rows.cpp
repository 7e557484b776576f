/*
 * Lays the gathered texts out as a rich text document, a bold title line followed by a bordered
 * table whose first row holds the headers.
 */
#include "admintool/transfer/print_rows.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace wyn {

QTextDocument* PrintRows::toDocument() const
{
    auto* document = new QTextDocument;
    QTextCursor cursor(document);
    QTextCharFormat titleFormat;
    titleFormat.setFontWeight(QFont::Bold);
    titleFormat.setFontPointSize(14);
    cursor.insertText(title, titleFormat);
    cursor.insertBlock();
    // Without headers there are no columns to build a table from, so the document ends after the
    // title.
    if (headers.isEmpty())
        return document;
    QTextTableFormat tableFormat;
    tableFormat.setCellPadding(2);
    tableFormat.setCellSpacing(0);
    tableFormat.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    // Makes the header row repeat on each page the table runs over.
    tableFormat.setHeaderRowCount(1);
    QTextTable* table = cursor.insertTable(int(rows.size()) + 1, int(headers.size()), tableFormat);
    QTextCharFormat headerFormat;
    headerFormat.setFontWeight(QFont::Bold);
    for (int column = 0; column < headers.size(); ++column)
        table->cellAt(0, column).firstCursorPosition().insertText(headers.at(column), headerFormat);
    for (int row = 0; row < rows.size(); ++row) {
        // A row shorter than the headers leaves its last cells blank; surplus values are dropped.
        for (int column = 0; column < headers.size() && column < rows.at(row).size(); ++column)
            table->cellAt(row + 1, column).firstCursorPosition().insertText(rows.at(row).at(column));
    }
    return document;
}

} // namespace wyn
