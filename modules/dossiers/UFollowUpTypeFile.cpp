/*
 * Moves a follow-up type between the database and an XML file. On the way out, read() gathers the
 * settings row, the items and their choices into a Definition, and write() turns that into Latin-1
 * bytes without touching the database. On the way in, readFile() checks the size and hands the
 * bytes to parse(), which scans them for overfull tags, then builds a tree of Element values with
 * a recursive reader. Faults found while parsing are raised on the stream reader and turned into
 * one TextError with a line number at the end of parse(). The caller then asks
 * isFollowUpTypeFile() whether the tree is of the right kind, since parse() accepts any
 * well-formed XML within the bounds.
 */
#include "modules/dossiers/UFollowUpTypeFile.h"

#include "core/framework/UAttribKinds.h"

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/text/code_page.h"
#include "platform/text/french_date.h"
#include "platform/text/text_error.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <functional>
#include <utility>

namespace {

using File = TFollowUpTypeFile;

// A null column and an empty one both come out as empty text. read() relies on this: top-level
// items have a null parent, which must equal the empty parent its first addLevel() call looks for.
QString valueText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    return value.toString();
}

// Runs one query in a transaction of its own and calls row once per fetched record. Parameters are
// bound by position from 0, in the order of the question marks in sql. The statement passed to row
// is only good during the call, so callbacks copy out what they need.
void select(db::Database& database, const QString& sql, const QVariantList& params,
            const std::function<void(db::Statement&)>& row)
{
    db::Transaction transaction(&database);
    // Read-only, and seeing the latest committed version of a record, so another user's
    // uncommitted edit does not hold up the export.
    transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
    transaction.setDefaultAction(db::EndAction::Rollback);
    transaction.start();
    {
        // The inner scope destroys the statement before the commit below, so no open cursor
        // outlives its transaction.
        db::Statement statement(&database, &transaction);
        statement.prepare(sql);
        for (int i = 0; i < params.size(); ++i)
            statement.setParam(i, params[i]);
        statement.execute();
        while (statement.fetch())
            row(statement);
    }
    transaction.commit();
}

// One REF_MODELE_DON row as text, keyed by column name. hasChoices and categoryLabel come from the
// joined query and serve only to work out the calc_Lst caption.
struct StoredItem {
    QHash<QString, QString> columns;
    bool hasChoices = false;
    QString categoryLabel;
};

// The caption of the item's list button in the settings window.
QString listCaption(const StoredItem& item)
{
    const QString kind = item.columns.value(QStringLiteral("TYPE_MOD_DON"));
    if (TAttribKinds::isTableau(kind))
        return QString::fromUtf8("Définir tableau...");
    // A Texte item that sits inside a table, or that has no choices yet, falls through to the last
    // caption. The order of the tests matters only in that each kind stops at its first match.
    if (kind == QStringLiteral("Texte") && item.columns.value(QStringLiteral("NUM_PARENT_MOD_DON")).isEmpty()
        && item.hasChoices)
        return QStringLiteral("Modifier liste...");
    if (kind == QString::fromUtf8("Référentiel"))
        return item.categoryLabel.isEmpty() ? QStringLiteral("Choisir catégorie...") : item.categoryLabel;
    return QString::fromUtf8("Définir liste...");
}

// Characters ISO-8859-1 lacks become character references: the file stays readable everywhere.
QByteArray encodeLatin1(const QString& xml)
{
    // The XML is already escaped when it gets here, so the ampersand of a reference added below is
    // not escaped a second time. The euro sign, U+20AC, becomes &#8364;.
    QString escaped;
    escaped.reserve(xml.size());
    for (int i = 0; i < xml.size(); ++i) {
        const QChar c = xml.at(i);
        if (c.unicode() <= 0xFF) {
            escaped += c;
            continue;
        }
        char32_t code = c.unicode();
        // A character beyond U+FFFF takes two QChars but must give one reference: U+1F600 becomes
        // &#128512;, not two references to surrogates, which XML forbids. The ++i consumes the
        // second half.
        if (c.isHighSurrogate() && i + 1 < xml.size() && xml.at(i + 1).isLowSurrogate())
            code = QChar::surrogateToUcs4(c, xml.at(++i));
        escaped += QStringLiteral("&#%1;").arg(quint32(code));
    }
    return text::CodePage::encode(escaped, text::CodePage::Page::Latin1);
}

// A type file is five levels deep; the limit keeps a file from elsewhere from exhausting the stack.
constexpr int kMaxDepth = 64;

QString tooManyAttributes()
{
    return QStringLiteral("un élément porte plus de %1 attributs").arg(File::kMaximumAttributes);
}

// The parser checks every attribute of a tag against the others before it
// hands the tag over: a tag of a million attributes would hold it for
// minutes. The tags are counted here first, in one pass over the bytes.
// Returns the line of the first tag beyond the bound, 0 when there is none.
qint64 lineOfCrowdedTag(const QByteArray& bytes)
{
    qint64 line = 1;
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = bytes[i];
        if (c == '\n') {
            ++line;
            continue;
        }
        if (c != '<')
            continue;
        // Comments and character data hold no attributes, whatever they contain.
        for (const auto& [open, close] : {std::pair{"<!--", "-->"}, std::pair{"<![CDATA[", "]]>"}}) {
            // Jumps to the closing mark and adds the line breaks passed over, or later line
            // numbers would be too low. An unclosed comment or section runs to the end of the
            // bytes; the parser reports it afterwards.
            if (bytes.mid(i, qsizetype(qstrlen(open))) == open) {
                const qsizetype end = bytes.indexOf(close, i);
                const qsizetype stop = end < 0 ? size : end;
                line += bytes.mid(i, stop - i).count('\n');
                i = stop;
                break;
            }
        }
        // After a jump, i stands on the closing mark or at the end, not on '<', so the outer loop
        // goes on from there. Otherwise a tag starts here.
        if (i >= size || bytes[i] != '<')
            continue;
        const qint64 tagLine = line;
        int attributes = 0;
        char quote = 0;
        for (++i; i < size; ++i) {
            const char d = bytes[i];
            if (d == '\n')
                ++line;
            // Inside quotes, '=' and '>' are plain text: <A b="x=y>z" c="1"> counts two attributes
            // and ends at the last character. Only the same quote character closes the value, so
            // an apostrophe within double quotes changes nothing.
            if (quote) {
                if (d == quote)
                    quote = 0;
            } else if (d == '"' || d == '\'') {
                quote = d;
            } else if (d == '=') {
                // Each '=' outside quotes stands for one attribute. The 256th still passes and the
                // 257th returns the line where the tag began, not the one reached by then.
                if (++attributes > File::kMaximumAttributes)
                    return tagLine;
            } else if (d == '>') {
                break;
            }
        }
    }
    return 0;
}

// Expects the reader on a start tag and leaves it on the matching end tag, so the parent's loop
// can go straight on to the next sibling. On a fault it raises an error on the reader and returns
// what it has; atEnd() is then true, which unwinds all the levels above. The partial tree is of no
// use, and parse() throws instead of returning it.
File::Element readElement(QXmlStreamReader& reader, int depth)
{
    File::Element element;
    if (depth > kMaxDepth) {
        reader.raiseError(QStringLiteral("éléments imbriqués sur plus de %1 niveaux").arg(kMaxDepth));
        return element;
    }
    element.name = reader.name().toString();
    // Same bound as the byte scan in parse(), here applied to the attributes the parser really
    // delivered.
    if (reader.attributes().size() > File::kMaximumAttributes) {
        reader.raiseError(tooManyAttributes());
        return element;
    }
    for (const QXmlStreamAttribute& attribute : reader.attributes()) {
        if (attribute.value().size() > File::kMaximumTextCharacters) {
            reader.raiseError(
                QStringLiteral("la valeur d'un attribut dépasse %1 caractères").arg(File::kMaximumTextCharacters));
            return element;
        }
        element.attributes << qMakePair(attribute.name().toString(), attribute.value().toString());
    }
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement())
            element.children << readElement(reader, depth + 1);
        else if (reader.isCharacters()) {
            // Text may arrive in several pieces, around children, references or CDATA sections, so
            // the bound is tested on the running total before each piece is added.
            if (element.text.size() + reader.text().size() > File::kMaximumTextCharacters) {
                reader.raiseError(
                    QStringLiteral("le texte d'un élément dépasse %1 caractères").arg(File::kMaximumTextCharacters));
                break;
            }
            element.text += reader.text();
        } else if (reader.isEndElement())
            break;
        else if (reader.tokenType() == QXmlStreamReader::DTD)
            reader.raiseError(QStringLiteral("déclaration de type de document refusée"));
    }
    // In an element with children, blank text is just the indentation between tags and is dropped.
    // A leaf keeps its blanks, since they may be its value.
    if (!element.children.isEmpty())
        element.text = element.text.trimmed().isEmpty() ? QString() : element.text;
    return element;
}

// The parser's reason, in French for the faults a file from elsewhere commonly has.
QString parserReason(const QXmlStreamReader& reader)
{
    // Errors raised by this code already carry French text and fall through to the last return.
    // The encoding fault is recognised by the parser's English wording; if that wording differs,
    // the user sees the parser's own message.
    if (reader.error() == QXmlStreamReader::PrematureEndOfDocumentError)
        return QStringLiteral("le fichier s'arrête avant la fin du document (fichier tronqué ?)");
    if (reader.error() == QXmlStreamReader::NotWellFormedError
        && reader.errorString().contains(QLatin1String("incorrectly encoded")))
        return QStringLiteral("des octets ne correspondent pas au codage déclaré par le fichier");
    return reader.errorString();
}

} // namespace

// Written by write() as ID_XML and compared by isFollowUpTypeFile(), so changing it makes files
// exported earlier unrecognisable.
const QString TFollowUpTypeFile::KindId = QStringLiteral("SUIVI_XML");
const QString TFollowUpTypeFile::NotATypeFileForImport =
    QStringLiteral("Ceci n'est pas un fichier\r\nde configuration de suivi !");
const QString TFollowUpTypeFile::NotATypeFileForViewer =
    QStringLiteral("Ceci n'est pas un fichier\r\nde configuration de suivi individu!");

// Returns the first match. A missing attribute gives nullopt while an empty one gives an empty
// string; the import depends on the difference, as it passes over items that have no libelle at
// all.
std::optional<QString> TFollowUpTypeFile::Element::attribute(const QString& attributeName) const
{
    for (const auto& [name, value] : attributes)
        if (name == attributeName)
            return value;
    return std::nullopt;
}

// First direct child of that name, not a deeper descendant. The pointer goes into this element's
// own list, so it holds only while the element lives and its children are not changed.
const TFollowUpTypeFile::Element* TFollowUpTypeFile::Element::child(const QString& childName) const
{
    for (const Element& element : children)
        if (element.name == childName)
            return &element;
    return nullptr;
}

QString TFollowUpTypeFile::Element::childText(const QString& childName) const
{
    const Element* element = child(childName);
    return element ? element->text : QString();
}

// The same list builds the select and names the values read back by position, so both follow one
// order. It is also the order of the elements in the file: eleven fixed names, then
// LIB_COMM_1_SUIV to LIB_COMM_10_SUIV.
const QStringList& TFollowUpTypeFile::settingsColumns()
{
    static const QStringList columns = [] {
        QStringList list{"NUM_ACT_SUIV",    "ONG_DONNEE",    "ONG_DOSSIER",  "ONG_COMMISSION",
                         "ONG_COMMENTAIRE", "ONG_ECHEANCE",  "ONG_DOCUMENT", "CODE_REG_SUIV",
                         "CODE_NAT_SUIV",   "CODE_DEP_SUIV", "OBS_SUIV"};
        for (int i = 1; i <= 10; ++i)
            list << QStringLiteral("LIB_COMM_%1_SUIV").arg(i);
        return list;
    }();
    return columns;
}

// calc_Lst is not a database column: read() fills it with the button caption and the import
// ignores it. A name added here must exist in REF_MODELE_DON or be excluded in the same way,
// because read() asks each row for it.
const QStringList& TFollowUpTypeFile::itemColumns()
{
    static const QStringList columns{"ORDER_MOD_DON",      "LIB_MOD_DON",        "NUM_MOD_DON",  "ACTIVITE_MOD_DON",
                                     "UNITE_MOD_DON",      "TYPE_MOD_DON",       "calc_Lst",     "ONGLET_MOD_DON",
                                     "CODE_REG_DON",       "CODE_NAT_DON",       "CODE_DEP_DON", "VISIBLE_DON",
                                     "NUM_PARENT_MOD_DON", "NUM_CAT_REF_MOD_DON"};
    return columns;
}

TFollowUpTypeFile::Definition TFollowUpTypeFile::read(db::Database& database, int type, const QString& departmentCode)
{
    Definition definition;
    definition.type = type;
    definition.departmentCode = departmentCode;
    definition.date = QDate::currentDate();
    select(database, QStringLiteral("select LIBELLE_REF_SP from REF_SP where NUM_REF_SP = ?"), {type},
           [&definition](db::Statement& row) { definition.label = valueText(row.value(0)); });

    QStringList settingsValues;
    select(database,
           QStringLiteral("select ") + settingsColumns().join(u',')
               + QStringLiteral(" from REF_SUIVI where NUM_ACT_SUIV = ?"),
           {type}, [&settingsValues](db::Statement& row) {
               for (int i = 0; i < row.columnCount(); ++i)
                   settingsValues << valueText(row.value(i));
           });
    // Without a REF_SUIVI row settingsValues is empty and value(i) yields empty text, so each
    // settings element is still written.
    for (int i = 0; i < settingsColumns().size(); ++i)
        definition.settings << qMakePair(settingsColumns()[i], settingsValues.value(i));

    // Every item of the type, then laid out depth-first by order and label.
    QList<StoredItem> stored;
    select(database,
           QStringLiteral("select D.*, C.LIBELLE_CAT, (select count(*) from REF_MODELE_DON_CHOIX X "
                          "where X.NUM_MOD_DON_CH = D.NUM_MOD_DON) as NB_CHOIX from REF_MODELE_DON D "
                          "left join REF_CATEGORIE_SP C on C.NUM_CAT = D.NUM_CAT_REF_MOD_DON "
                          "where D.ACTIVITE_MOD_DON = ? order by D.ORDER_MOD_DON, D.LIB_MOD_DON"),
           {type}, [&stored](db::Statement& row) {
               StoredItem item;
               for (const QString& column : itemColumns())
                   if (column != QStringLiteral("calc_Lst"))
                       item.columns.insert(column, valueText(row.value(column)));
               item.categoryLabel = valueText(row.value(QStringLiteral("LIBELLE_CAT")));
               item.hasChoices = row.value(QStringLiteral("NB_CHOIX")).toInt() > 0;
               stored << item;
           });
    // Appends the items of one parent, each followed at once by its own children. Parents
    // therefore precede their children in the file, which the import needs to translate parent
    // numbers. It goes through the rows already in memory, so the order of the query is kept
    // within each level.
    std::function<void(const QString&, int)> addLevel = [&](const QString& parent, int depth) {
        // Depths 0, 1 and 2 are written, so at most three levels. The limit also ends the
        // recursion whatever the parent links say.
        if (depth > 2)
            return;
        for (const StoredItem& item : stored) {
            if (item.columns.value(QStringLiteral("NUM_PARENT_MOD_DON")) != parent)
                continue;
            Item written;
            written.number = item.columns.value(QStringLiteral("NUM_MOD_DON")).toInt();
            written.label = item.columns.value(QStringLiteral("LIB_MOD_DON"));
            for (const QString& column : itemColumns())
                written.fields << qMakePair(
                    column, column == QStringLiteral("calc_Lst") ? listCaption(item) : item.columns.value(column));
            select(
                database,
                QStringLiteral("select NUM_MOD_DON_CH, LIB_MOD_DON_CH, ORDER_MOD_DON_CH from REF_MODELE_DON_CHOIX "
                               "where NUM_MOD_DON_CH = ? order by ORDER_MOD_DON_CH, LIB_MOD_DON_CH"),
                {written.number}, [&written](db::Statement& row) {
                    written.choices << Choice{row.value(0).toInt(), valueText(row.value(1)), valueText(row.value(2))};
                });
            definition.items << written;
            addLevel(QString::number(written.number), depth + 1);
        }
    };
    addLevel(QString(), 0);
    return definition;
}

// Builds the document as Unicode text first and encodes it in one go at the end, so the writer
// itself adds no XML declaration. The order of the calls below is the layout of the file.
QByteArray TFollowUpTypeFile::write(const Definition& definition)
{
    QString xml;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    writer.writeStartElement(QStringLiteral("Tamro"));
    writer.writeTextElement(QStringLiteral("VERSION"), QStringLiteral("4.2"));
    writer.writeTextElement(QStringLiteral("SITE"), definition.departmentCode);
    writer.writeTextElement(QStringLiteral("ID_XML"), KindId);
    writer.writeStartElement(QStringLiteral("SUIVI"));
    writer.writeAttribute(QStringLiteral("field"), QString::number(definition.type));
    writer.writeAttribute(QStringLiteral("libelle"), definition.label);
    writer.writeTextElement(QStringLiteral("NOM"), definition.label);
    writer.writeTextElement(QStringLiteral("DATE"), text::FrenchDate::shortDate(definition.date));
    for (const auto& [column, value] : definition.settings)
        writer.writeTextElement(column, value);
    for (const Item& item : definition.items) {
        writer.writeStartElement(QStringLiteral("ATTRIBUT"));
        writer.writeAttribute(QStringLiteral("field"), QStringLiteral("C") + QString::number(item.number));
        writer.writeAttribute(QStringLiteral("libelle"), item.label);
        for (const auto& [column, value] : item.fields)
            writer.writeTextElement(column, value);
        // The field attribute counts choices from 0 within their item (CHX0, CHX1), while
        // NUM_MOD_DON_CH repeats the number of the item that owns them.
        for (int position = 0; position < item.choices.size(); ++position) {
            const Choice& choice = item.choices[position];
            writer.writeStartElement(QStringLiteral("LISTECHOIX"));
            writer.writeAttribute(QStringLiteral("field"), QStringLiteral("CHX") + QString::number(position));
            writer.writeAttribute(QStringLiteral("libelle"), choice.label);
            writer.writeTextElement(QStringLiteral("NUM_MOD_DON_CH"), QString::number(choice.number));
            writer.writeTextElement(QStringLiteral("LIB_MOD_DON_CH"), choice.label);
            writer.writeTextElement(QStringLiteral("ORDER_MOD_DON_CH"), choice.order);
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndElement();
    // The declaration must be the very first bytes and name the encoding used by encodeLatin1().
    // Trimming removes whatever blank lines formatting left around the root, so exactly one line
    // break stands on each side.
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n") + encodeLatin1(xml.trimmed()) + '\n';
}

QString TFollowUpTypeFile::proposedName(const QString& departmentCode, const QString& label)
{
    return QStringLiteral("Site A0") + departmentCode + QStringLiteral(" - Structure du suivi individu ") + label;
}

namespace {

QString tooLarge()
{
    return QStringLiteral("Le fichier dépasse %1 Mo : ce n'est pas un fichier de configuration de suivi.")
        .arg(TFollowUpTypeFile::kMaximumFileMegabytes);
}

} // namespace

TFollowUpTypeFile::Element TFollowUpTypeFile::readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw text::TextError(QStringLiteral("Impossible de lire le fichier %1 : %2").arg(path, file.errorString()));
    // The shift binds tighter than the comparison: 64 << 20 is 67,108,864 bytes, and a file of
    // exactly that size is accepted.
    if (file.size() > kMaximumFileMegabytes << 20)
        throw text::TextError(tooLarge());
    return parse(file.readAll());
}

TFollowUpTypeFile::Element TFollowUpTypeFile::parse(const QByteArray& bytes)
{
    // Repeated for callers that pass bytes directly instead of going through readFile().
    if (bytes.size() > kMaximumFileMegabytes << 20)
        throw text::TextError(tooLarge());
    if (const qint64 line = lineOfCrowdedTag(bytes))
        throw text::TextError(
            QStringLiteral("Fichier XML mal formé, ligne %1 : %2").arg(line).arg(tooManyAttributes()));
    // Given bytes rather than a QString, the reader applies the encoding the file declares.
    QXmlStreamReader reader(bytes);
    Element root;
    bool found = false;
    while (!reader.atEnd() && !reader.hasError()) {
        reader.readNext();
        // Without a DTD a file cannot declare entities of its own, so none can be expanded or
        // fetched.
        if (reader.tokenType() == QXmlStreamReader::DTD)
            reader.raiseError(QStringLiteral("déclaration de type de document refusée"));
        else if (reader.isStartElement() && !found) {
            // The loop goes on after the root has been read, so faults behind its end tag are
            // caught as well.
            root = readElement(reader, 1);
            found = true;
        }
    }
    if (!reader.hasError() && !found)
        reader.raiseError(QStringLiteral("aucun élément"));
    if (reader.hasError())
        throw text::TextError(
            QStringLiteral("Fichier XML mal formé, ligne %1 : %2").arg(reader.lineNumber()).arg(parserReason(reader)));
    return root;
}

// Looks only at the ID_XML child; the root's own name is not checked.
bool TFollowUpTypeFile::isFollowUpTypeFile(const Element& root)
{
    return root.childText(QStringLiteral("ID_XML")) == KindId;
}
