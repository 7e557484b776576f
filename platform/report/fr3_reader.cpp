/*
 * Turns a template, plain or gzipped, into a ReportTemplate. readFile checks the file and hands
 * its bytes to readBytes, which unpacks them and lets readReport descend through pages, bands and
 * objects. A method that reads a whole element starts on its start tag and returns on its end tag;
 * the readNextStartElement loops depend on this. What is not understood is kept as opaque
 * attributes and elements with their place. Errors in the content are raised on the XML reader,
 * which ends the loops, and the entry point turns them into one ReportError; warnings and the
 * unknown colours already reported collect in members cleared at each read.
 */
#include "platform/report/fr3_reader.h"

#include "platform/report/fr3_add_ons.h"
#include "platform/report/fr3_attributes.h"
#include "platform/report/fr3_names.h"
#include "platform/report/report_error.h"
#include "platform/report/template_color.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <algorithm>
#include <QXmlStreamWriter>

#include <zlib.h>

namespace report {

using namespace fr3;

namespace {

// The two magic bytes decide, not the file's extension. The size is tested first, so an empty or
// very short input is never indexed.
bool isGzip(const QByteArray& bytes)
{
    return bytes.size() > 2 && quint8(bytes[0]) == 0x1f && quint8(bytes[1]) == 0x8b;
}

// Inflates in pieces of 64 KB, so the limit on the size is checked as the data grows and a small
// file cannot expand without bound in memory.
QByteArray gunzip(const QByteArray& bytes, const QString& sourceName)
{
    // Zero-initialised on purpose: null allocator fields make zlib use its default ones, and
    // inflateInit2 reads them.
    z_stream stream{};
    // 16 + MAX_WBITS: a gzip header and trailer around the deflate data.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        throw ReportError(QStringLiteral("Décompression impossible du modèle \"%1\"").arg(sourceName));
    // zlib declares its input pointer without const, but inflate only reads from it, so the
    // caller's bytes stay unchanged.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    QByteArray result;
    char buffer[65536];
    int status = Z_OK;
    // Z_OK means that there was progress and more may follow. The loop also ends when the input
    // runs out early, because inflate then reports Z_BUF_ERROR instead of Z_OK.
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof(buffer);
        status = inflate(&stream, Z_NO_FLUSH);
        // inflate lowers avail_out by what it wrote: with 65000 bytes still free of 65536, 536
        // were produced. The last piece is usually a partial one.
        const qint64 produced = qint64(sizeof(buffer) - stream.avail_out);
        // Tested before the append, so the result never grows beyond the limit.
        if (result.size() + produced > Fr3Reader::maximumDecompressedSize) {
            // The stream's memory belongs to zlib and no destructor releases it, so each way out
            // after a successful init must call inflateEnd.
            inflateEnd(&stream);
            throw ReportError(QStringLiteral("Le modèle compressé \"%1\" dépasse %2 Mo une fois décompressé")
                                  .arg(sourceName)
                                  .arg(Fr3Reader::maximumDecompressedSize / (1024 * 1024)));
        }
        result.append(buffer, produced);
    }
    inflateEnd(&stream);
    // Only Z_STREAM_END proves that the data was complete and that the gzip trailer's checksum
    // matched. A truncated or corrupted file ends the loop with another status and is refused
    // here, even if some of it was unpacked.
    if (status != Z_STREAM_END)
        throw ReportError(QStringLiteral("Le modèle compressé \"%1\" est endommagé").arg(sourceName));
    return result;
}

// The parser's own texts are in English; the reader's are already in French.
QString xmlErrorText(const QXmlStreamReader& xml)
{
    switch (xml.error()) {
    case QXmlStreamReader::PrematureEndOfDocumentError:
        return QStringLiteral("le fichier s'arrête avant la fin du modèle");
    case QXmlStreamReader::NotWellFormedError:
    case QXmlStreamReader::UnexpectedElementError: return QStringLiteral("le texte XML est mal formé");
    // Errors raised by the reading methods themselves arrive here, for example a column count out
    // of bounds, and keep their own text.
    default: return xml.errorString();
    }
}

// The attributes each element's reader understands; the others are kept
// as they are and written back.
const QSet<QString> kReportAttributes{"Version", "EngineOptions.DoublePass", "DoublePass", "ScriptText.Text"};
const QSet<QString> kDataPageAttributes{"Name"};
const QSet<QString> kVariableAttributes{"Name", "Value"};
const QSet<QString> kStyleAttributes{"Name",       "Font.Name", "Font.Size",   "Font.Height", "Font.Style",
                                     "Font.Color", "Frame.Typ", "Frame.Width", "Frame.Color", "Color"};
const QSet<QString> kQueryAttributes{"Name", "UserName", "SQL.Text", "SQLVariable", "Enabled"};
// Columns, ColumnWidth and ColumnPositions.Text are left out although readPage reads them: they
// first land among the unread attributes and are dropped from there only when the page has more
// than one column. The band's list below leaves out its column attributes for the same reason.
const QSet<QString> kPageAttributes{"Name",      "PaperWidth",  "PaperHeight",  "Orientation",      "LeftMargin",
                                    "TopMargin", "RightMargin", "BottomMargin", "LargeDesignHeight"};
const QSet<QString> kBandAttributes{"Name",
                                    "Top",
                                    "Height",
                                    "DataSetName",
                                    "DataSet",
                                    "RowCount",
                                    "Condition",
                                    "Stretched",
                                    "KeepTogether",
                                    "StartNewPage",
                                    "ReprintOnNewPage",
                                    "PrintIfDetailEmpty",
                                    "PrintOnFirstPage",
                                    "PrintOnLastPage",
                                    "Child",
                                    "Visible",
                                    "OnBeforePrint"};
// The attribute that holds the text is not listed, as its name depends on the kind;
// objectTextAttribute supplies it. An attribute newly read in readObject must be added here, or it
// is kept a second time among the unread ones.
const QSet<QString> kObjectAttributes{"Name",
                                      "Left",
                                      "Top",
                                      "Width",
                                      "Height",
                                      "Visible",
                                      "OnBeforePrint",
                                      "DataSetName",
                                      "DataSet",
                                      "DataField",
                                      "DisplayFormat.Kind",
                                      "DisplayFormat.FormatStr",
                                      "Style",
                                      "AllowExpressions",
                                      "HideZeros",
                                      "Font.Name",
                                      "Font.Size",
                                      "Font.Height",
                                      "Font.Style",
                                      "Font.Color",
                                      "Frame.Typ",
                                      "Frame.Width",
                                      "Frame.Color",
                                      "Color",
                                      "HAlign",
                                      "VAlign",
                                      "WordWrap",
                                      "AutoWidth",
                                      "StretchMode",
                                      "Rotation",
                                      "FileLink",
                                      "PictureData",
                                      "KeepAspectRatio",
                                      "Stretched",
                                      "Shape",
                                      "Checked"};

// Must agree with the attribute that readObject takes the text from. The names not chosen stay
// unread: a rich text that also stores a Text attribute keeps it as an opaque one.
QString objectTextAttribute(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::CheckBox: return QStringLiteral("Expression");
    case ObjectKind::RichText: return QStringLiteral("RichText");
    default: return QStringLiteral("Text");
    }
}

// Works on the start tag the reader stands on, so it has to be called before any child element is
// read. Names are compared with their prefix and with case, and the attributes keep their stored
// order.
std::vector<OpaqueAttribute> unreadAttributes(const QXmlStreamReader& xml, const QSet<QString>& known,
                                              const QString& alsoKnown = {})
{
    std::vector<OpaqueAttribute> result;
    for (const QXmlStreamAttribute& attribute : xml.attributes()) {
        const QString name = attribute.qualifiedName().toString();
        if (!known.contains(name) && name != alsoKnown)
            result.push_back({name, attribute.value().toString()});
    }
    return result;
}

// Used after unreadAttributes, when a value just read decides that some attributes are represented
// in the model after all. The order of the remaining ones is unchanged.
void dropAttributes(OpaqueParts& parts, const QSet<QString>& names)
{
    auto& kept = parts.attributes;
    kept.erase(
        std::remove_if(kept.begin(), kept.end(), [&](const OpaqueAttribute& a) { return names.contains(a.name); }),
        kept.end());
}

// The reader stands on the element's start; it is left on its end.
OpaqueElement captureElement(QXmlStreamReader& xml, int position)
{
    // The name and the rectangle are copied out beside the XML text, so they are available without
    // parsing it again. An element that has no such attributes gets an empty name and zeros.
    OpaqueElement element;
    element.element = xml.name().toString();
    element.name = attribute(xml, "Name");
    element.position = position;
    element.left = numberAttribute(xml, "Left");
    element.top = numberAttribute(xml, "Top");
    element.width = numberAttribute(xml, "Width");
    element.height = numberAttribute(xml, "Height");
    QXmlStreamWriter writer(&element.xml);
    writer.writeCurrentToken(xml);
    // Counts open elements, with the captured one as the first. For <A><B/></A> the depth goes 1,
    // 2, 1, 0, and the end tag that brings it to 0 is still written, so the text is a complete
    // element. The atEnd test ends the loop when the document breaks off or is malformed.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement())
            ++depth;
        else if (xml.isEndElement())
            --depth;
        // The layout between elements is the writer's own.
        if (!xml.isComment() && !xml.isProcessingInstruction() && !(xml.isCharacters() && xml.isWhitespace()))
            writer.writeCurrentToken(xml);
    }
    return element;
}

} // namespace

// Columns of a page or a band, refused beyond what a page can hold.
int Fr3Reader::boundedColumns(QXmlStreamReader& xml)
{
    if (!hasAttribute(xml, "Columns"))
        return 1;
    const int columns = attribute(xml, "Columns").toInt();
    // Raised on the reader rather than thrown, so that the message gets its line and column at the
    // entry point. Zero, or a text that is not a number and converts to 0, passes this test and
    // becomes one column below.
    if (columns < 0 || columns > maximumColumns) {
        xml.raiseError(QStringLiteral("nombre de colonnes %1 hors limites (%2 au plus)")
                           .arg(attribute(xml, "Columns"))
                           .arg(maximumColumns));
        return 1;
    }
    return qMax(1, columns);
}

// Reads attributes only and leaves the reader where it is. It is shared by styles and objects:
// without Frame.Typ the sides are 0, and without Frame.Width the width is 1.
ReportFrame Fr3Reader::readFrame(const QXmlStreamReader& xml)
{
    ReportFrame frame;
    frame.sides = attribute(xml, "Frame.Typ").toInt();
    frame.width = numberAttribute(xml, "Frame.Width", 1);
    if (hasAttribute(xml, "Frame.Color"))
        frame.color = readColor(attribute(xml, "Frame.Color"));
    return frame;
}

// Attributes that are absent leave the name, size and colour that ReportFont starts with.
// Font.Size wins over Font.Height when both are stored; a height of -16 gives 16 * 72 / 96 = 12
// points.
ReportFont Fr3Reader::readFont(const QXmlStreamReader& xml)
{
    ReportFont font;
    if (hasAttribute(xml, "Font.Name"))
        font.name = attribute(xml, "Font.Name");
    if (hasAttribute(xml, "Font.Size"))
        font.size = numberAttribute(xml, "Font.Size", 10);
    else if (hasAttribute(xml, "Font.Height")) // pixels at 96 per inch, negative for the character height
        font.size = qAbs(numberAttribute(xml, "Font.Height", -13)) * 72.0 / 96.0;
    // A set of bits: 5 is bold and underline, and an absent attribute converts to 0, which means
    // none of the four.
    const int style = attribute(xml, "Font.Style").toInt();
    font.bold = style & 1;
    font.italic = style & 2;
    font.underline = style & 4;
    font.strikeOut = style & 8;
    if (hasAttribute(xml, "Font.Color"))
        font.color = readColor(attribute(xml, "Font.Color"));
    return font;
}

// A colour the format does not name would print black bars over the text it
// fills: it is drawn as none instead, and said once.
QColor Fr3Reader::readColor(const QString& text)
{
    if (const auto color = TemplateColor::read(text))
        return *color;
    // Remembered in lower case, so "clFoo" and "CLFOO" in a hundred objects give one warning per
    // read. The invalid QColor returned below stands for no colour.
    if (!m_unknownColors.contains(text.toLower())) {
        m_unknownColors.insert(text.toLower());
        m_warnings << QStringLiteral("Couleur \"%1\" inconnue : rien n'est dessiné à sa place").arg(text);
    }
    return {};
}

// Only the last extension counts, in either case: "Sales.2.FRF" is an old name. The content is not
// looked at.
bool Fr3Reader::isOldFormatName(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("frf") || suffix == QLatin1String("frp");
}

QString Fr3Reader::oldFormatMessage()
{
    return QStringLiteral("Il s'agit d'un état de type 'ancienne version de FastReport (2.xx)'\r\n\r\n"
                          "Celui-ci n'est plus pris en charge");
}

QString Fr3Reader::missingFileMessage(const QString& path)
{
    return QStringLiteral("Fichier \"%1\" inexistant").arg(path);
}

ReportTemplate Fr3Reader::readFile(const QString& path)
{
    // Tested before the file's existence, so an old name gets the message about its format even
    // when there is no such file.
    if (isOldFormatName(path))
        throw ReportError(oldFormatMessage());
    QFile file(path);
    if (!file.exists())
        throw ReportError(missingFileMessage(path));
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Lecture impossible du modèle \"%1\" : %2").arg(path, file.errorString()));
    // No template holds more than a compressed one may inflate to; a larger
    // file chosen by mistake (a video, a disk image) is not read into memory.
    if (file.size() > maximumDecompressedSize)
        throw ReportError(
            QStringLiteral("Le modèle \"%1\" dépasse %2 Mo").arg(path).arg(maximumDecompressedSize / (1024 * 1024)));
    return readBytes(file.readAll(), path);
}

// The common way in for files and for templates held in memory; sourceName serves only in the
// messages. Clearing the members first makes the warnings those of the latest read alone.
ReportTemplate Fr3Reader::readBytes(const QByteArray& rawBytes, const QString& sourceName)
{
    m_warnings.clear();
    m_unknownColors.clear();
    const QByteArray bytes = isGzip(rawBytes) ? gunzip(rawBytes, sourceName) : rawBytes;
    QXmlStreamReader xml(bytes);
    ReportTemplate result;
    bool foundReport = false;
    // At most one root element is read. After a wrong root the reader carries an error, and the
    // code below turns it into the exception.
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("TfrxReport")) {
            readReport(xml, result);
            foundReport = true;
        } else {
            xml.raiseError(QStringLiteral("élément racine \"%1\" inattendu").arg(xml.name().toString()));
        }
        break;
    }
    // An empty or malformed document already has the parser's own error, which says more than this
    // one and must not be replaced by it.
    if (!xml.hasError() && !foundReport)
        xml.raiseError(QStringLiteral("aucun élément TfrxReport"));
    if (xml.hasError())
        throw ReportError(QStringLiteral("Le modèle d'état \"%1\" est illisible : %2 (ligne %3, colonne %4)")
                              .arg(sourceName, xmlErrorText(xml))
                              .arg(xml.lineNumber())
                              .arg(xml.columnNumber()));
    return result;
}

// Reads a style sheet stored by itself, with Styles as the root, through the same readStyles as a
// whole template. The bytes are taken as plain XML without unpacking, and the template returned
// has only its style parts filled.
ReportTemplate Fr3Reader::readStyleSheet(const QByteArray& bytes, const QString& sourceName)
{
    m_warnings.clear();
    m_unknownColors.clear();
    if (bytes.size() > maximumDecompressedSize)
        throw ReportError(QStringLiteral("La feuille de styles \"%1\" est trop grande.").arg(sourceName));
    QXmlStreamReader xml(bytes);
    ReportTemplate result;
    if (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("Styles"))
            readStyles(xml, result);
        else
            xml.raiseError(QStringLiteral("élément racine \"%1\" inattendu").arg(xml.name().toString()));
    } else if (!xml.hasError()) {
        xml.raiseError(QStringLiteral("aucun élément Styles"));
    }
    if (xml.hasError())
        throw ReportError(QStringLiteral("La feuille de styles \"%1\" est illisible : %2 (ligne %3, colonne %4)")
                              .arg(sourceName, xmlErrorText(xml))
                              .arg(xml.lineNumber())
                              .arg(xml.columnNumber()));
    return result;
}

void Fr3Reader::readReport(QXmlStreamReader& xml, ReportTemplate& result)
{
    // The option is known under two names, and either one set to true is enough.
    result.doublePass = booleanAttribute(xml, "EngineOptions.DoublePass") || booleanAttribute(xml, "DoublePass");
    if (hasAttribute(xml, "Version"))
        result.version = attribute(xml, "Version");
    result.script = linesOf(attribute(xml, "ScriptText.Text"));
    result.opaque.attributes = unreadAttributes(xml, kReportAttributes);
    // The writer puts the report's variables, styles and queries first: an
    // opaque element of the report keeps its place among the pages.
    while (xml.readNextStartElement()) {
        const QString element = xml.name().toString();
        // Taken before the element is read, so it counts the pages in front of it: an unknown
        // element between the first and the second page gets position 1.
        const int position = int(result.pages.size());
        if (element == QLatin1String("Variables"))
            readVariables(xml, result);
        else if (element == QLatin1String("TfrxDataPage"))
            readDataPage(xml, result);
        else if (element == QLatin1String("TfrxReportPage"))
            result.pages.push_back(readPage(xml));
        else if (Fr3Names::isQueryElement(element))
            result.queries.push_back(readQuery(xml));
        else if (element == QLatin1String("Styles"))
            readStyles(xml, result);
        else if (element == QLatin1String("Datasets"))
            // The engine resolves datasets by name; the list is the designer's.
            result.opaque.elements.push_back(captureElement(xml, position));
        else
            skipUnknown(xml, QStringLiteral("état"), result.opaque, position);
    }
}

// Headings and variables form one flat list, and a heading applies to what follows it until the
// next one. A heading " Totals" sets the category "Totals" for the variables after it; those
// before the first heading have an empty category.
void Fr3Reader::readVariables(QXmlStreamReader& xml, ReportTemplate& result)
{
    result.variablesOpaque.attributes = unreadAttributes(xml, {});
    QString category;
    while (xml.readNextStartElement()) {
        // Names beginning with a blank are the designer's category headings.
        const QString name = attribute(xml, "Name");
        const QString value = attribute(xml, "Value");
        OpaqueParts opaque;
        const bool isCategory = name.startsWith(' ');
        opaque.attributes = unreadAttributes(xml, kVariableAttributes);
        // Moves the reader to the item's end, so the name, the value and the unread attributes
        // must have been taken before.
        readItemChildren(xml, opaque);
        if (isCategory) {
            category = name.mid(1);
            result.variableCategories.push_back({category, std::move(opaque)});
        } else if (!name.isEmpty()) {
            result.variables.push_back({name, value, category, std::move(opaque)});
        }
    }
}

// The reader stands on an item's start and is left on its end; the item's
// child elements are kept whole.
void Fr3Reader::readItemChildren(QXmlStreamReader& xml, OpaqueParts& keptIn)
{
    while (xml.readNextStartElement())
        keptIn.elements.push_back(captureElement(xml, int(keptIn.elements.size())));
}

// Every child element is taken as a style whatever its element name, and is added after the styles
// already read.
void Fr3Reader::readStyles(QXmlStreamReader& xml, ReportTemplate& result)
{
    result.styleSheetName = attribute(xml, "Name");
    result.stylesOpaque.attributes = unreadAttributes(xml, {"Name"});
    while (xml.readNextStartElement()) {
        ReportStyle style;
        style.name = attribute(xml, "Name");
        style.font = readFont(xml);
        style.frame = readFrame(xml);
        style.fill = readColor(attribute(xml, "Color"));
        style.opaque.attributes = unreadAttributes(xml, kStyleAttributes);
        readItemChildren(xml, style.opaque);
        result.styles.push_back(style);
    }
}

void Fr3Reader::readDataPage(QXmlStreamReader& xml, ReportTemplate& result)
{
    if (hasAttribute(xml, "Name"))
        result.dataPageName = attribute(xml, "Name");
    result.dataPageOpaque.attributes = unreadAttributes(xml, kDataPageAttributes);
    // Counts the queries of this data page alone. result.queries cannot serve for the place of an
    // opaque element, as it may already hold queries that stood directly under the report.
    int known = 0;
    while (xml.readNextStartElement()) {
        if (Fr3Names::isQueryElement(xml.name().toString())) {
            result.queries.push_back(readQuery(xml));
            ++known;
        } else {
            skipUnknown(xml, QStringLiteral("page de données"), result.dataPageOpaque, known);
        }
    }
}

// A query is enabled unless the template says otherwise. An opaque child gets position 0 when it
// stood before the Parameters element and 1 when it stood after it.
ReportQueryDefinition Fr3Reader::readQuery(QXmlStreamReader& xml)
{
    ReportQueryDefinition query;
    query.name = attribute(xml, "Name");
    query.userName = attribute(xml, "UserName");
    query.sql = linesOf(attribute(xml, "SQL.Text"));
    query.sqlVariable = attribute(xml, "SQLVariable");
    query.enabled = booleanAttribute(xml, "Enabled", true);
    query.opaque.attributes = unreadAttributes(xml, kQueryAttributes);
    int known = 0;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("Parameters")) {
            ++known;
            while (xml.readNextStartElement()) {
                query.parameters.push_back(
                    {attribute(xml, "Name"), attribute(xml, "DataType"), attribute(xml, "Expression")});
                // Leaves the reader on the parameter's end. Without it, the next
                // readNextStartElement would meet that end tag, return false and stop the list
                // after the first parameter.
                xml.skipCurrentElement();
            }
        } else {
            query.opaque.elements.push_back(captureElement(xml, known));
        }
    }
    return query;
}

// A missing size or margin falls back to 210 by 297 with margins of 10. The element names decide
// where a child goes: bands are tried first, then objects that lie directly on the page, and the
// rest is kept as opaque.
ReportPage Fr3Reader::readPage(QXmlStreamReader& xml)
{
    ReportPage page;
    page.name = attribute(xml, "Name");
    page.paperWidth = numberAttribute(xml, "PaperWidth", 210);
    page.paperHeight = numberAttribute(xml, "PaperHeight", 297);
    page.orientation = Fr3Names::orientation(attribute(xml, "Orientation"));
    page.leftMargin = numberAttribute(xml, "LeftMargin", 10);
    page.topMargin = numberAttribute(xml, "TopMargin", 10);
    page.rightMargin = numberAttribute(xml, "RightMargin", 10);
    page.bottomMargin = numberAttribute(xml, "BottomMargin", 10);
    page.largeDesignHeight = booleanAttribute(xml, "LargeDesignHeight");
    page.columns = boundedColumns(xml);
    page.columnWidth = numberAttribute(xml, "ColumnWidth");
    // The text ends with a line break in many cases, and linesOf keeps the empty line after it, so
    // blank lines are skipped: "0\r\n95\r\n" gives the two positions 0 and 95. A line that is not
    // a number counts as 0.
    for (const QString& position : linesOf(attribute(xml, "ColumnPositions.Text")))
        if (!position.trimmed().isEmpty())
            page.columnPositions.push_back(Fr3Names::number(position.trimmed(), 0));
    page.opaque.attributes = unreadAttributes(xml, kPageAttributes);
    if (page.columns > 1) // written back by the writer; one column stays as it was stored
        dropAttributes(page.opaque, {"Columns", "ColumnWidth", "ColumnPositions.Text"});
    while (xml.readNextStartElement()) {
        const QString element = xml.name().toString();
        // The writer puts the page's own objects before its bands: an opaque
        // element counts its place among them both.
        if (const auto band = Fr3Names::bandKind(element))
            page.bands.push_back(readBand(xml, *band));
        else if (const auto object = Fr3Names::objectKind(element))
            page.objects.push_back(readObject(xml, *object));
        else
            skipUnknown(xml, QStringLiteral("page \"%1\"").arg(page.name), page.opaque,
                        int(page.objects.size() + page.bands.size()));
    }
    return page;
}

// The kind comes from the caller, which has already resolved the element's name. Flags absent from
// the template are false, except the printing on the first and last page and the visibility, which
// are true.
ReportBand Fr3Reader::readBand(QXmlStreamReader& xml, BandKind kind)
{
    ReportBand band;
    band.kind = kind;
    band.name = attribute(xml, "Name");
    band.top = numberAttribute(xml, "Top");
    band.height = numberAttribute(xml, "Height");
    // DataSetName is preferred as soon as it is present, even if empty; DataSet is only consulted
    // when the other attribute is missing. Objects follow the same rule.
    band.dataSetName = hasAttribute(xml, "DataSetName") ? attribute(xml, "DataSetName") : attribute(xml, "DataSet");
    band.rowCount = attribute(xml, "RowCount").toInt();
    band.condition = attribute(xml, "Condition");
    band.stretch = booleanAttribute(xml, "Stretched");
    band.keepTogether = booleanAttribute(xml, "KeepTogether");
    band.startNewPage = booleanAttribute(xml, "StartNewPage");
    band.reprintOnNewPage = booleanAttribute(xml, "ReprintOnNewPage");
    band.printIfDetailEmpty = booleanAttribute(xml, "PrintIfDetailEmpty");
    band.printOnFirstPage = booleanAttribute(xml, "PrintOnFirstPage", true);
    band.printOnLastPage = booleanAttribute(xml, "PrintOnLastPage", true);
    band.childName = attribute(xml, "Child");
    band.visible = booleanAttribute(xml, "Visible", true);
    band.onBeforePrint = attribute(xml, "OnBeforePrint");
    band.columns = boundedColumns(xml);
    band.columnWidth = numberAttribute(xml, "ColumnWidth");
    band.columnGap = numberAttribute(xml, "ColumnGap");
    // Compared with its case; any other text, or none, means across then down.
    band.columnsDownThenAcross = attribute(xml, "ColumnsOrder") == QLatin1String("coDownThenAcross");
    band.opaque.attributes = unreadAttributes(xml, kBandAttributes);
    if (band.columns > 1)
        dropAttributes(band.opaque, {"Columns", "ColumnWidth", "ColumnGap", "ColumnsOrder"});
    while (xml.readNextStartElement()) {
        if (const auto object = Fr3Names::objectKind(xml.name().toString()))
            band.objects.push_back(readObject(xml, *object));
        else
            skipUnknown(xml, QStringLiteral("bande \"%1\"").arg(band.name), band.opaque, int(band.objects.size()));
    }
    return band;
}

// Fills the attributes common to all kinds first, then those of the kind, and last the child
// elements. Attributes that do not suit a kind are still read, and simply give their defaults when
// absent.
ReportObject Fr3Reader::readObject(QXmlStreamReader& xml, ObjectKind kind)
{
    ReportObject object;
    object.kind = kind;
    object.name = attribute(xml, "Name");
    object.left = numberAttribute(xml, "Left");
    object.top = numberAttribute(xml, "Top");
    object.width = numberAttribute(xml, "Width");
    object.height = numberAttribute(xml, "Height");
    object.visible = booleanAttribute(xml, "Visible", true);
    object.onBeforePrint = attribute(xml, "OnBeforePrint");
    // One line break at the end is dropped here, and CR LF becomes LF. Rich text is replaced just
    // below by the attribute as stored, because it is a markup of its own whose line breaks are
    // not touched.
    object.text = textOf(attribute(xml, kind == ObjectKind::CheckBox ? "Expression" : "Text"));
    if (kind == ObjectKind::RichText)
        object.text = attribute(xml, "RichText");
    object.dataSetName = hasAttribute(xml, "DataSetName") ? attribute(xml, "DataSetName") : attribute(xml, "DataSet");
    object.dataFieldName = attribute(xml, "DataField");
    object.formatKind = Fr3Names::formatKind(attribute(xml, "DisplayFormat.Kind"));
    object.formatString = attribute(xml, "DisplayFormat.FormatStr");
    object.style = attribute(xml, "Style");
    object.allowExpressions = booleanAttribute(xml, "AllowExpressions", true);
    object.hideZeros = booleanAttribute(xml, "HideZeros");
    object.font = readFont(xml);
    object.frame = readFrame(xml);
    object.fill = readColor(attribute(xml, "Color"));
    object.horizontalAlign = Fr3Names::horizontalAlign(attribute(xml, "HAlign"));
    object.verticalAlign = Fr3Names::verticalAlign(attribute(xml, "VAlign"));
    object.wordWrap = booleanAttribute(xml, "WordWrap", true);
    object.autoWidth = booleanAttribute(xml, "AutoWidth");
    object.stretchMode = Fr3Names::stretchMode(attribute(xml, "StretchMode"));
    object.rotation = attribute(xml, "Rotation").toInt();
    object.fileName = attribute(xml, "FileLink");
    // An absent attribute gives an empty array, so an object without an embedded picture needs no
    // special case.
    object.pictureData = QByteArray::fromBase64(attribute(xml, "PictureData").toLatin1());
    object.keepAspectRatio = booleanAttribute(xml, "KeepAspectRatio", true);
    object.stretchPicture = booleanAttribute(xml, "Stretched", true);
    object.shape = Fr3Names::shapeKind(attribute(xml, "Shape"));
    object.checked = booleanAttribute(xml, "Checked");
    if (kind == ObjectKind::CubeGrid || kind == ObjectKind::CubeChart)
        object.pictureSource = attribute(xml, "Source");
    // The union is built for each object because the second set depends on the kind.
    const QSet<QString> known = kObjectAttributes + Fr3AddOns::attributeNames(kind);
    // Has to come before the readers of the kinds: readChart moves past the start tag, and the
    // object's attributes are then out of reach.
    object.opaque.attributes = unreadAttributes(xml, known, objectTextAttribute(kind));
    if (kind == ObjectKind::Barcode) {
        Fr3AddOns::readBarcode(xml, object);
    } else if (kind == ObjectKind::CrossTab) {
        Fr3AddOns::readCrossTab(xml, object);
    } else if (kind == ObjectKind::Chart) {
        Fr3AddOns::readChart(xml, object, m_warnings); // reads its series, up to the element's end
        // The reader already stands on the chart's end. Going on to the loop below would capture
        // the elements that follow the chart in its band or page as if they were its children.
        return object;
    }
    // Child elements (highlights, formats of several values...) are kept whole.
    while (xml.readNextStartElement())
        object.opaque.elements.push_back(captureElement(xml, int(object.opaque.elements.size())));
    return object;
}

// Reports an element without a place in the model and keeps it whole for writing back, so that
// "ignoré" in the message concerns the report and not the stored template. The reader is left on
// the element's end, as the calling loops expect.
void Fr3Reader::skipUnknown(QXmlStreamReader& xml, const QString& where, OpaqueParts& keptIn, int position)
{
    const QString name = attribute(xml, "Name");
    // The three texts are given to one arg call, which replaces all markers in a single pass, so a
    // name that itself contains "%3" is shown as it is.
    m_warnings << QStringLiteral("Objet de type \"%1\"%2 ignoré (%3)")
                      .arg(xml.name().toString(), name.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(name),
                           where);
    keptIn.elements.push_back(captureElement(xml, position));
}

} // namespace report
