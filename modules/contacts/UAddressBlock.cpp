#include "modules/contacts/UAddressBlock.h"

#include "platform/db/dataset.h"
#include "platform/db/field.h"

namespace {

// Joins and splits with the same separator; changing it in one direction only would break pasting.
const QString kLineEnd = QStringLiteral("\r\n");

// Lines 2 to 7 of both blocks, in block order.
const char* const kMainAddressFields[] = {
    "IDENTIFICATION_ADR_INDIV", "CPLT_IDENT_ADR_INDIV", "RUE_INDIV",
    "LIEU_DIT_INDIV",           "COD_POS_INDIV",        "NUM_INSEE_COMMUNE_INDIV"};
// Parallel to the main table: entry n of both goes with block line n + 2, which is what lets a
// main address be pasted into a secondary one.
const char* const kSecondaryAddressFields[] = {"IDENTIFICATION_ADR", "CPLT_IDENT_ADR", "NUM_ET_RUE_ADR",
                                               "CPLT_RUE_ADR",       "COD_POS_ADR",    "NUM_INSEE_COMMUNE_ADR"};
// Lines 8 to 11 of a main block.
const char* const kContactFields[] = {"NUM_TEL_INDIV", "NUM_PORT_INDIV", "NUM_FAX_INDIV", "MAIL_INDIV"};

QString textOf(const db::DataSet& record, const char* fieldName)
{
    return record.fieldByName(QLatin1String(fieldName))->asString();
}

} // namespace

TAddressBlock::ShortBlock::ShortBlock(int line)
    : std::runtime_error("address block without line " + std::to_string(line))
{}

QString TAddressBlock::nameLine(int kind, const QString& company, const QString& title, const QString& firstName,
                                const QString& name)
{
    if (kind != 0)
        return company;
    // "M.", "Jean" and "Dupont" give "M. Jean Dupont"; without a title, "Jean Dupont".
    QString text;
    if (!title.isEmpty())
        text += title + QLatin1Char(' ');
    if (!firstName.isEmpty())
        text += firstName + QLatin1Char(' ');
    return text + name;
}

QString TAddressBlock::nameLine(const db::DataSet& contact, const QString& titleText)
{
    // A null kind counts as 0, a person. The title's text is used only if the record itself has a
    // title, so a text left over from elsewhere is not copied.
    const QVariant kind = contact.fieldByName(QStringLiteral("EST_SOC_INDIV"))->value();
    const bool hasTitle = !contact.fieldByName(QStringLiteral("NUM_TITRE_INDIV"))->isNull();
    return nameLine(kind.isNull() ? 0 : kind.toInt(), textOf(contact, "RAISON_INDIV"), hasTitle ? titleText : QString(),
                    textOf(contact, "PNOM_INDIV"), textOf(contact, "NOM_INDIV"));
}

QStringList TAddressBlock::mainLines(const db::DataSet& contact, const QString& titleText)
{
    QStringList lines{Header, nameLine(contact, titleText)};
    for (const char* name : kMainAddressFields)
        lines << textOf(contact, name);
    for (const char* name : kContactFields)
        lines << textOf(contact, name);
    return lines;
}

QStringList TAddressBlock::secondaryLines(const db::DataSet& address)
{
    QStringList lines{Header, textOf(address, "IDENTITE_DEST_ADR")};
    for (const char* name : kSecondaryAddressFields)
        lines << textOf(address, name);
    while (lines.size() < LineCount)
        lines << QString();
    return lines;
}

QString TAddressBlock::text(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + kLineEnd;
    return text;
}

QStringList TAddressBlock::lines(const QString& text)
{
    QStringList lines = text.split(kLineEnd);
    // A split gives at least one piece, so there is one to remove. "A\r\nB\r\n" gives A and B,
    // while "A\r\nB" gives A alone.
    lines.removeLast();
    return lines;
}

void TAddressBlock::pasteMain(const QStringList& lines, db::DataSet& contact,
                              const std::function<void()>& listEveryCommune)
{
    contact.edit();
    setText(contact, "COD_POS_INDIV", QString());
    listEveryCommune();
    for (int index = 0; index < 6; ++index)
        setText(contact, kMainAddressFields[index], line(lines, 2 + index));
    for (int index = 0; index < 4; ++index) {
        const QString value = line(lines, 8 + index);
        if (!value.isEmpty())
            setText(contact, kContactFields[index], value);
    }
}

void TAddressBlock::pasteSecondary(const QStringList& lines, db::DataSet& address,
                                   const std::function<void()>& listEveryCommune)
{
    address.edit();
    setText(address, "COD_POS_ADR", QString());
    listEveryCommune();
    for (int index = 5; index >= 0; --index)
        setText(address, kSecondaryAddressFields[index], line(lines, 2 + index));
    setText(address, "IDENTITE_DEST_ADR", line(lines, 1));
}

QString TAddressBlock::line(const QStringList& lines, int index)
{
    // Counted from 0: nine lines end at index 8, and index 9 raises.
    if (index >= lines.size())
        throw ShortBlock(index);
    return lines.at(index);
}

void TAddressBlock::setText(db::DataSet& record, const char* fieldName, const QString& text)
{
    // A main address's street lines are longer than a secondary one's, and a
    // block from another program may hold anything: each field keeps what
    // its column holds, as its box would.
    db::Field* field = record.fieldByName(QLatin1String(fieldName));
    // A size of 0 sets no limit. With a size of 5, "35000 X" is stored as "35000".
    field->setAsString(field->size() > 0 ? text.left(field->size()) : text);
}
