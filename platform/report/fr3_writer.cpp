/*
 * Turns a ReportTemplate into XML in memory, and can save that to a file or compress bytes with
 * gzip. One QXmlStreamWriter is handed down from the report to its pages, bands and objects, and
 * each function opens its element, writes the attributes, then the children, then closes it.
 * Attributes must come first, because a start tag is closed as soon as a child is written. Content
 * kept as opaque XML is merged in on the way: attributes after the known ones, elements by a
 * position counted over the known children around them.
 */
#include "platform/report/fr3_writer.h"

#include "platform/report/fr3_add_ons.h"
#include "platform/report/fr3_names.h"
#include "platform/report/report_error.h"

#include <QSaveFile>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <zlib.h>

namespace report {

namespace {

// Like the two helpers below, this must be called while the element's start tag is still open, so
// before any child element is written.
void number(QXmlStreamWriter& xml, const char* name, double value)
{
    xml.writeAttribute(QLatin1String(name), Fr3Names::number(value));
}

void boolean(QXmlStreamWriter& xml, const char* name, bool value)
{
    xml.writeAttribute(QLatin1String(name), Fr3Names::boolean(value));
}

void text(QXmlStreamWriter& xml, const char* name, const QString& value)
{
    xml.writeAttribute(QLatin1String(name), value);
}

// Lists of lines are stored in a single attribute. QXmlStreamWriter writes the CR and LF as
// character references there, so a parser does not normalise them to spaces.
QString joinLines(const QStringList& lines)
{
    return lines.join(QLatin1String("\r\n"));
}

// The four style flags are packed into one number, one bit each: bold and underline give 1 | 4 =
// 5, and a plain font gives 0.
void writeFont(QXmlStreamWriter& xml, const ReportFont& font)
{
    text(xml, "Font.Name", font.name);
    number(xml, "Font.Size", font.size);
    const int style = (font.bold ? 1 : 0) | (font.italic ? 2 : 0) | (font.underline ? 4 : 0) | (font.strikeOut ? 8 : 0);
    text(xml, "Font.Style", QString::number(style));
    text(xml, "Font.Color", Fr3Names::color(font.color));
}

void writeFrame(QXmlStreamWriter& xml, const ReportFrame& frame)
{
    text(xml, "Frame.Typ", QString::number(frame.sides));
    number(xml, "Frame.Width", frame.width);
    text(xml, "Frame.Color", Fr3Names::color(frame.color));
}

// The stream writer does not check for duplicates, so an attribute kept here must not bear a name
// the caller has already written: an element with the same attribute twice is not well-formed XML.
void writeOpaqueAttributes(QXmlStreamWriter& xml, const OpaqueParts& opaque)
{
    for (const OpaqueAttribute& attribute : opaque.attributes)
        xml.writeAttribute(attribute.name, attribute.value);
}

// A geometry attribute keeps its text as read unless the designer moved or
// resized the element.
QString geometryText(const QString& read, double value)
{
    // With "12.50" read and a value still 12.5, the text "12.50" is returned, so an untouched
    // element does not change in the file. Once the value is 20, the number is formatted afresh.
    // An empty text is not reused, even when it compares equal to the value.
    return Fr3Names::number(read, 0) == value && !read.isEmpty() ? read : Fr3Names::number(value);
}

// Parses the kept XML again and copies it token by token. The outermost start tag is rebuilt by
// hand, so that the current geometry and name can replace those read; nested elements go through
// as they were.
void writeOpaqueElement(QXmlStreamWriter& xml, const OpaqueElement& element)
{
    QXmlStreamReader kept(element.xml);
    bool first = true;
    while (!kept.atEnd()) {
        kept.readNext();
        // A copied document start would put a second XML declaration inside the report, and a
        // copied document end would close every element still open. Whitespace between tags is
        // dropped because the auto-formatting adds its own indentation.
        if (kept.isStartDocument() || kept.isEndDocument() || kept.isComment()
            || (kept.isCharacters() && kept.isWhitespace()))
            continue;
        // The end tag of the outermost element also passes through here, and closes the start
        // element written by hand below.
        if (!first || !kept.isStartElement()) {
            xml.writeCurrentToken(kept);
            continue;
        }
        first = false;
        xml.writeStartElement(kept.qualifiedName().toString());
        const std::pair<const char*, double> geometry[] = {
            {"Left", element.left}, {"Top", element.top}, {"Width", element.width}, {"Height", element.height}};
        // Attributes keep their order, and those that are neither geometry nor the name keep their
        // value. An empty element.name leaves the name that was read.
        for (const QXmlStreamAttribute& attribute : kept.attributes()) {
            QString value = attribute.value().toString();
            for (const auto& [name, number] : geometry)
                if (attribute.qualifiedName() == QLatin1String(name))
                    value = geometryText(value, number);
            if (attribute.qualifiedName() == QLatin1String("Name") && !element.name.isEmpty())
                value = element.name; // renamed by the designer's paste
            xml.writeAttribute(attribute.qualifiedName().toString(), value);
        }
    }
}

// The opaque elements kept before the known child of that position; with
// orLater, also those kept after the last one.
void writeOpaqueElements(QXmlStreamWriter& xml, const OpaqueParts& opaque, int position, bool orLater = false)
{
    // Callers pass rising positions, then a last call with orLater. With two known children, the
    // calls for 0 and 1 write what stood before each, and the call for 2 with orLater takes 2 and
    // above, so nothing past the end is lost. Elements sharing a position keep their order in the
    // list.
    for (const OpaqueElement& element : opaque.elements)
        if (element.position == position || (orLater && element.position > position))
            writeOpaqueElement(xml, element);
}

// Serves both the Styles element inside a report and a style sheet file of its own, so a change
// here alters both.
void writeStyles(QXmlStreamWriter& xml, const QString& name, const std::vector<ReportStyle>& styles,
                 const OpaqueParts& sheetOpaque)
{
    xml.writeStartElement(QStringLiteral("Styles"));
    text(xml, "Name", name);
    writeOpaqueAttributes(xml, sheetOpaque);
    for (const ReportStyle& style : styles) {
        xml.writeStartElement(QStringLiteral("item"));
        text(xml, "Name", style.name);
        writeFont(xml, style.font);
        writeFrame(xml, style.frame);
        text(xml, "Color", Fr3Names::color(style.fill));
        writeOpaqueAttributes(xml, style.opaque);
        // A style has no known children to count, so position 0 with orLater writes the kept
        // elements together. Variables and category headings do the same.
        writeOpaqueElements(xml, style.opaque, 0, true);
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

// A heading is an item like a variable, told apart by the leading space in its name and an empty
// value: category "Client" is written as " Client". A category without an entry in
// variableCategories still gets its heading, just without kept parts; with duplicate entries the
// first one counts.
void writeCategoryHeading(QXmlStreamWriter& xml, const QString& category, const ReportTemplate& reportTemplate)
{
    xml.writeStartElement(QStringLiteral("item"));
    text(xml, "Name", QLatin1Char(' ') + category);
    text(xml, "Value", QString());
    for (const ReportVariableCategory& kept : reportTemplate.variableCategories)
        if (kept.name == category) {
            writeOpaqueAttributes(xml, kept.opaque);
            writeOpaqueElements(xml, kept.opaque, 0, true);
            break;
        }
    xml.writeEndElement();
}

// Variables carry no category of their own in the XML; they belong to the heading above them. The
// order of the list therefore matters, and variables of one category must stand together.
void writeVariables(QXmlStreamWriter& xml, const ReportTemplate& reportTemplate)
{
    xml.writeStartElement(QStringLiteral("Variables"));
    writeOpaqueAttributes(xml, reportTemplate.variablesOpaque);
    QString category;
    QSet<QString> written;
    for (const ReportVariable& variable : reportTemplate.variables) {
        // The category starts empty, so leading variables without one get no heading. Categories
        // A, A, B give two headings; if A came back after B, its heading would be written again.
        if (variable.category != category) {
            category = variable.category;
            writeCategoryHeading(xml, category, reportTemplate);
            written.insert(category);
        }
        xml.writeStartElement(QStringLiteral("item"));
        text(xml, "Name", variable.name);
        text(xml, "Value", variable.expression);
        writeOpaqueAttributes(xml, variable.opaque);
        writeOpaqueElements(xml, variable.opaque, 0, true);
        xml.writeEndElement();
    }
    // A heading no variable is filed under stays, after the others.
    for (const ReportVariableCategory& kept : reportTemplate.variableCategories)
        if (!kept.name.isEmpty() && !written.contains(kept.name)) {
            writeCategoryHeading(xml, kept.name, reportTemplate);
            // Recording the name here too keeps a category listed twice from getting two empty
            // headings.
            written.insert(kept.name);
        }
    xml.writeEndElement();
}

} // namespace

// The Styles element is the root of the document here, with the same content as inside a report.
QByteArray Fr3Writer::writeStyleSheet(const QString& name, const std::vector<ReportStyle>& styles,
                                      const OpaqueParts& sheetOpaque) const
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    writeStyles(xml, name, styles, sheetOpaque);
    xml.writeEndDocument();
    return bytes;
}

QByteArray Fr3Writer::write(const ReportTemplate& reportTemplate) const
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("TfrxReport"));
    text(xml, "Version", reportTemplate.version.isEmpty() ? QStringLiteral("4.0") : reportTemplate.version);
    boolean(xml, "EngineOptions.DoublePass", reportTemplate.doublePass);
    text(xml, "ScriptText.Text", joinLines(reportTemplate.script));
    writeOpaqueAttributes(xml, reportTemplate.opaque);
    // Each optional section is left out when it has nothing to say, but kept parts or a name alone
    // are enough to write it, so that they survive a save.
    if (!reportTemplate.variables.empty() || !reportTemplate.variableCategories.empty()
        || !reportTemplate.variablesOpaque.isEmpty())
        writeVariables(xml, reportTemplate);
    if (!reportTemplate.styles.empty() || !reportTemplate.styleSheetName.isEmpty()
        || !reportTemplate.stylesOpaque.isEmpty())
        writeStyles(xml, reportTemplate.styleSheetName, reportTemplate.styles, reportTemplate.stylesOpaque);
    if (!reportTemplate.queries.empty() || !reportTemplate.dataPageOpaque.isEmpty()) {
        xml.writeStartElement(QStringLiteral("TfrxDataPage"));
        text(xml, "Name", reportTemplate.dataPageName.isEmpty() ? QStringLiteral("Data") : reportTemplate.dataPageName);
        writeOpaqueAttributes(xml, reportTemplate.dataPageOpaque);
        // Positions on the data page count the queries. Without any query the loop does nothing,
        // and the call after it writes the kept elements from position 0 on.
        for (size_t index = 0; index < reportTemplate.queries.size(); ++index) {
            writeOpaqueElements(xml, reportTemplate.dataPageOpaque, int(index));
            writeQuery(xml, reportTemplate.queries[index]);
        }
        writeOpaqueElements(xml, reportTemplate.dataPageOpaque, int(reportTemplate.queries.size()), true);
        xml.writeEndElement();
    }
    // Positions at report level count the pages alone, not Variables, Styles or the data page. A
    // kept element at position 0 thus lands after those sections and just before the first page.
    for (size_t index = 0; index < reportTemplate.pages.size(); ++index) {
        writeOpaqueElements(xml, reportTemplate.opaque, int(index));
        writePage(xml, reportTemplate.pages[index]);
    }
    writeOpaqueElements(xml, reportTemplate.opaque, int(reportTemplate.pages.size()), true);
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

// QSaveFile writes to a temporary file and replaces the target on commit, so a failed save leaves
// the existing file as it was. The conditions run in order and stop at the first failure, whose
// errorString goes into the ReportError.
void Fr3Writer::writeFile(const ReportTemplate& reportTemplate, const QString& path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(write(reportTemplate)) < 0 || !file.commit())
        throw ReportError(
            QStringLiteral("Enregistrement impossible du modèle \"%1\" : %2").arg(path, file.errorString()));
}

QByteArray Fr3Writer::gzip(const QByteArray& bytes)
{
    // Zeroed allocator fields make zlib use its default memory functions.
    z_stream stream{};
    // Adding 16 to MAX_WBITS asks zlib for a gzip header and trailer instead of its own wrapper.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size for the settings just made, hence its place after
    // deflateInit2. With that much room a single deflate call with Z_FINISH can take the whole
    // input, and no loop is needed.
    QByteArray result(int(deflateBound(&stream, uLong(bytes.size()))) + 32, Qt::Uninitialized);
    // zlib declares its input pointer non-const but does not write through it, so the caller's
    // bytes stay unchanged.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(result.data());
    stream.avail_out = uInt(result.size());
    deflate(&stream, Z_FINISH);
    // The buffer was sized for the worst case; it is cut to the bytes really produced.
    result.resize(int(stream.total_out));
    deflateEnd(&stream);
    return result;
}

// Parameters is the single known child of a query: kept elements at position 0 go before it, the
// others after. Both calls run even without parameters, so kept elements are written either way.
void Fr3Writer::writeQuery(QXmlStreamWriter& xml, const ReportQueryDefinition& query) const
{
    xml.writeStartElement(Fr3Names::queryElement());
    text(xml, "Name", query.name);
    text(xml, "UserName", query.userName);
    text(xml, "SQL.Text", joinLines(query.sql));
    if (!query.sqlVariable.isEmpty())
        text(xml, "SQLVariable", query.sqlVariable);
    boolean(xml, "Enabled", query.enabled);
    writeOpaqueAttributes(xml, query.opaque);
    writeOpaqueElements(xml, query.opaque, 0);
    if (!query.parameters.empty()) {
        xml.writeStartElement(QStringLiteral("Parameters"));
        for (const ReportQueryParameter& parameter : query.parameters) {
            xml.writeStartElement(QStringLiteral("item"));
            text(xml, "Name", parameter.name);
            text(xml, "DataType", parameter.dataType);
            text(xml, "Expression", parameter.expression);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    writeOpaqueElements(xml, query.opaque, 1, true);
    xml.writeEndElement();
}

void Fr3Writer::writePage(QXmlStreamWriter& xml, const ReportPage& page) const
{
    xml.writeStartElement(QStringLiteral("TfrxReportPage"));
    text(xml, "Name", page.name);
    number(xml, "PaperWidth", page.paperWidth);
    number(xml, "PaperHeight", page.paperHeight);
    text(xml, "Orientation", Fr3Names::orientation(page.orientation));
    number(xml, "LeftMargin", page.leftMargin);
    number(xml, "TopMargin", page.topMargin);
    number(xml, "RightMargin", page.rightMargin);
    number(xml, "BottomMargin", page.bottomMargin);
    boolean(xml, "LargeDesignHeight", page.largeDesignHeight);
    // A page with a single column gets none of the three column attributes. The positions are
    // written one per line, like script and SQL.
    if (page.columns > 1) {
        text(xml, "Columns", QString::number(page.columns));
        number(xml, "ColumnWidth", page.columnWidth);
        QStringList positions;
        for (double position : page.columnPositions)
            positions << Fr3Names::number(position);
        text(xml, "ColumnPositions.Text", joinLines(positions));
    }
    writeOpaqueAttributes(xml, page.opaque);
    // One counter runs over the objects and then the bands. With one object and two bands, the
    // object is at 0 and the bands at 1 and 2, and kept elements from 3 on follow the last band.
    // Swapping the loops would move kept elements to other neighbours.
    int position = 0;
    for (const ReportObject& object : page.objects) {
        writeOpaqueElements(xml, page.opaque, position++);
        writeObject(xml, object);
    }
    for (const ReportBand& band : page.bands) {
        writeOpaqueElements(xml, page.opaque, position++);
        writeBand(xml, band);
    }
    writeOpaqueElements(xml, page.opaque, position, true);
    xml.writeEndElement();
}

void Fr3Writer::writeBand(QXmlStreamWriter& xml, const ReportBand& band) const
{
    xml.writeStartElement(Fr3Names::bandElement(band.kind));
    text(xml, "Name", band.name);
    number(xml, "Top", band.top);
    number(xml, "Height", band.height);
    if (!band.dataSetName.isEmpty())
        text(xml, "DataSetName", band.dataSetName);
    if (band.rowCount != 0 || band.isData()) // data bands carry their count, even none
        text(xml, "RowCount", QString::number(band.rowCount));
    if (!band.condition.isEmpty())
        text(xml, "Condition", band.condition);
    boolean(xml, "Stretched", band.stretch);
    boolean(xml, "KeepTogether", band.keepTogether);
    boolean(xml, "StartNewPage", band.startNewPage);
    boolean(xml, "ReprintOnNewPage", band.reprintOnNewPage);
    if (band.isData())
        boolean(xml, "PrintIfDetailEmpty", band.printIfDetailEmpty);
    boolean(xml, "PrintOnFirstPage", band.printOnFirstPage);
    boolean(xml, "PrintOnLastPage", band.printOnLastPage);
    if (!band.childName.isEmpty())
        text(xml, "Child", band.childName);
    boolean(xml, "Visible", band.visible);
    if (!band.onBeforePrint.isEmpty())
        text(xml, "OnBeforePrint", band.onBeforePrint);
    // The gap, width and filling order mean something with several columns only, so they are left
    // out together with the count.
    if (band.columns > 1) {
        text(xml, "Columns", QString::number(band.columns));
        number(xml, "ColumnWidth", band.columnWidth);
        number(xml, "ColumnGap", band.columnGap);
        text(xml, "ColumnsOrder",
             band.columnsDownThenAcross ? QStringLiteral("coDownThenAcross") : QStringLiteral("coAcrossThenDown"));
    }
    writeOpaqueAttributes(xml, band.opaque);
    for (size_t index = 0; index < band.objects.size(); ++index) {
        writeOpaqueElements(xml, band.opaque, int(index));
        writeObject(xml, band.objects[index]);
    }
    writeOpaqueElements(xml, band.opaque, int(band.objects.size()), true);
    xml.writeEndElement();
}

// Common attributes are written for each kind of object, whether or not that kind uses them; what
// differs is the attribute holding the text, and the additions of the switch further down.
void Fr3Writer::writeObject(QXmlStreamWriter& xml, const ReportObject& object) const
{
    xml.writeStartElement(Fr3Names::objectElement(object));
    text(xml, "Name", object.name);
    number(xml, "Left", object.left);
    number(xml, "Top", object.top);
    number(xml, "Width", object.width);
    number(xml, "Height", object.height);
    boolean(xml, "Visible", object.visible);
    if (!object.onBeforePrint.isEmpty())
        text(xml, "OnBeforePrint", object.onBeforePrint);
    // The same text field goes under a name that depends on the kind. For ordinary objects it must
    // hold bare line feeds: "a\nb" becomes "a\r\nb", while a text already holding "\r\n" would end
    // up with a doubled carriage return. The replacement works on a copy, as the object is const.
    if (object.kind == ObjectKind::CheckBox)
        text(xml, "Expression", object.text);
    else if (object.kind == ObjectKind::RichText)
        text(xml, "RichText", object.text);
    else
        text(xml, "Text", QString(object.text).replace(QLatin1String("\n"), QLatin1String("\r\n")));
    if (!object.dataSetName.isEmpty())
        text(xml, "DataSetName", object.dataSetName);
    if (!object.dataFieldName.isEmpty())
        text(xml, "DataField", object.dataFieldName);
    text(xml, "DisplayFormat.Kind", Fr3Names::formatKind(object.formatKind));
    if (!object.formatString.isEmpty())
        text(xml, "DisplayFormat.FormatStr", object.formatString);
    if (!object.style.isEmpty())
        text(xml, "Style", object.style);
    // Written only when it is off, just as HideZeros is written only when it is on; the usual case
    // leaves no attribute.
    if (!object.allowExpressions)
        boolean(xml, "AllowExpressions", false);
    if (object.hideZeros)
        boolean(xml, "HideZeros", true);
    writeFont(xml, object.font);
    writeFrame(xml, object.frame);
    text(xml, "Color", Fr3Names::color(object.fill));
    text(xml, "HAlign", Fr3Names::horizontalAlign(object.horizontalAlign));
    text(xml, "VAlign", Fr3Names::verticalAlign(object.verticalAlign));
    boolean(xml, "WordWrap", object.wordWrap);
    boolean(xml, "AutoWidth", object.autoWidth);
    text(xml, "StretchMode", Fr3Names::stretchMode(object.stretchMode));
    text(xml, "Rotation", QString::number(object.rotation));
    if (!object.fileName.isEmpty())
        text(xml, "FileLink", object.fileName);
    // Raw picture bytes cannot stand in an XML attribute, so they are stored as base64, which is
    // plain ASCII and survives the Latin-1 conversion.
    if (!object.pictureData.isEmpty())
        text(xml, "PictureData", QString::fromLatin1(object.pictureData.toBase64()));
    boolean(xml, "KeepAspectRatio", object.keepAspectRatio);
    boolean(xml, "Stretched", object.stretchPicture);
    text(xml, "Shape", Fr3Names::shapeKind(object.shape));
    boolean(xml, "Checked", object.checked);
    // Calls made here must add attributes only, since the kept attributes are still to come on the
    // same start tag.
    switch (object.kind) {
    case ObjectKind::Barcode: Fr3AddOns::writeBarcode(xml, object); break;
    case ObjectKind::CrossTab: Fr3AddOns::writeCrossTab(xml, object); break;
    case ObjectKind::Chart: Fr3AddOns::writeChartAttributes(xml, object); break;
    case ObjectKind::CubeGrid:
    case ObjectKind::CubeChart:
        if (!object.pictureSource.isEmpty())
            text(xml, "Source", object.pictureSource);
        break;
    default: break;
    }
    writeOpaqueAttributes(xml, object.opaque);
    // The series are child elements, so they wait until the last attribute is out. Kept elements
    // of a chart come after its series.
    if (object.kind == ObjectKind::Chart) // its series are the chart's own children
        Fr3AddOns::writeChartSeries(xml, object);
    writeOpaqueElements(xml, object.opaque, 0, true);
    xml.writeEndElement();
}

} // namespace report
