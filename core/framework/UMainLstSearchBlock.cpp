/*
 * Turns rows of text fields into a block of SQL comment lines and back. Writing checks each row
 * before joining it, because reading splits at the same separator and has no escape for it.
 * Reading scans line by line with a flag, so the SQL around the block is skipped.
 */
#include "core/framework/UMainLstSearchBlock.h"

#include "core/framework/UMainLstSearchError.h"

QString TFilterDefinitionBlock::refusalMessage()
{
    return QStringLiteral("Une condition ne peut contenir ni \";\", ni \"*/\", ni retour à la ligne.");
}

bool TFilterDefinitionBlock::canHold(const QString& field)
{
    return !field.contains(u';') && !field.contains(QStringLiteral("*/")) && !field.contains(u'\n')
        && !field.contains(u'\r');
}

void TFilterDefinitionBlock::check(const QStringList& fields)
{
    for (const QString& field : fields)
        if (!canHold(field))
            throw EMainLstSearch(refusalMessage());
}

QStringList TFilterDefinitionBlock::write(const QList<QStringList>& rows)
{
    QStringList lines{beginLine()};
    for (const QStringList& row : rows) {
        // A refused field raises here, so the caller gets no partial block.
        check(row);
        lines << row.join(u';');
    }
    lines << endLine();
    return lines;
}

QList<QStringList> TFilterDefinitionBlock::read(const QString& text)
{
    QList<QStringList> rows;
    bool inside = false;
    for (QString line : text.split(u'\n')) {
        // Texts saved on the workstations end their lines with CR LF.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!inside) {
            inside = line == beginLine();
            continue;
        }
        if (line == endLine()) {
            inside = false;
            continue;
        }
        // The row ("Nom", "Est vide", "") was written as "Nom;Est vide;" and comes back as three
        // fields, the last empty.
        rows << line.split(u';');
    }
    return rows;
}
