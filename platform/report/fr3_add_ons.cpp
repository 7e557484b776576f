/*
 * Reads and writes the template attributes of barcodes, cross-tabs and charts, moving them between
 * the XML stream and the settings inside a ReportObject. Enumerations go through name tables that
 * serve both directions. A value out of range does not throw: it raises an error on the XML
 * reader, and reading carries on with a usable value until the caller sees the error. A chart has
 * two sources, a stored chart in hexadecimal and plain attributes, and the plain attributes win.
 * The readers expect the stream on the object's start element, with the object's font and rotation
 * already filled in.
 */
#include "platform/report/fr3_add_ons.h"

#include "platform/report/dfm_reader.h"
#include "platform/report/fr3_attributes.h"
#include "platform/report/fr3_names.h"
#include "platform/report/report_error.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <array>

namespace report {

using namespace fr3;

namespace {

// In this table and the next three the first entry doubles as the name nameOf writes for a value
// that is not listed, so the order of the entries matters there.
const std::array<std::pair<CrossTabFunction, const char*>, 5> crossTabFunctions{{{CrossTabFunction::Sum, "cfSum"},
                                                                                 {CrossTabFunction::Count, "cfCount"},
                                                                                 {CrossTabFunction::Minimum, "cfMin"},
                                                                                 {CrossTabFunction::Maximum, "cfMax"},
                                                                                 {CrossTabFunction::Average, "cfAvg"}}};
// Matches both the class names of series inside a stored chart and the SeriesKind attribute, so a
// new kind added here becomes readable from both.
const std::array<std::pair<ChartSeriesKind, const char*>, 6> seriesClasses{
    {{ChartSeriesKind::Bar, "TBarSeries"},
     {ChartSeriesKind::HorizontalBar, "THorizBarSeries"},
     {ChartSeriesKind::Line, "TLineSeries"},
     {ChartSeriesKind::Area, "TAreaSeries"},
     {ChartSeriesKind::Points, "TPointSeries"},
     {ChartSeriesKind::Pie, "TPieSeries"}}};
const std::array<std::pair<ChartDataKind, const char*>, 3> dataKinds{
    {{ChartDataKind::DataSet, "dtDBData"}, {ChartDataKind::Band, "dtBandData"}, {ChartDataKind::Fixed, "dtFixedData"}}};
const std::array<std::pair<ChartSortOrder, const char*>, 3> sortOrders{{{ChartSortOrder::None, "soNone"},
                                                                        {ChartSortOrder::Ascending, "soAscending"},
                                                                        {ChartSortOrder::Descending, "soDescending"}}};

// Falls back to the first entry, so a table must not be empty.
template <typename Enum, size_t N>
QString nameOf(const std::array<std::pair<Enum, const char*>, N>& table, Enum value)
{
    for (const auto& [candidate, name] : table)
        if (candidate == value)
            return QLatin1String(name);
    return QLatin1String(table.front().second);
}

// Ignores case. An unknown name gives no value, which leaves each caller to choose between an
// error and a default.
template <typename Enum, size_t N>
std::optional<Enum> valueNamed(const std::array<std::pair<Enum, const char*>, N>& table, const QString& name)
{
    for (const auto& [candidate, text] : table)
        if (name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0)
            return candidate;
    return std::nullopt;
}

// Keeps the first error: a later one, often a consequence of it, would otherwise replace its
// message. Nothing is thrown, so the caller goes on and must still produce a value.
void raise(QXmlStreamReader& xml, const QString& message)
{
    if (!xml.hasError())
        xml.raiseError(message);
}

// A size the template gives, refused outside (0, maximum] (or [0, maximum] when zero is allowed).
double boundedSize(QXmlStreamReader& xml, const char* name, double fallback, double maximum, bool zeroAllowed = false)
{
    // The fallback is returned as it is, without being checked against the limits.
    if (!hasAttribute(xml, name))
        return fallback;
    const double value = numberAttribute(xml, name, -1);
    // Written as a negated test so that NaN, for which every comparison is false, is refused too.
    if (!(value > 0 || (zeroAllowed && value == 0)) || value > maximum)
        raise(xml, QStringLiteral("valeur %1 hors limites pour %2").arg(attribute(xml, name), QLatin1String(name)));
    // A refused value is returned all the same; the error on the reader is what marks it.
    return value;
}

// Trailing blank lines are removed before the count is checked, so they do not use up the limit. A
// blank line between two fields stays as an empty entry.
QStringList boundedLines(QXmlStreamReader& xml, const char* name)
{
    QStringList lines = linesOf(attribute(xml, name));
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    for (QString& line : lines)
        line = line.trimmed();
    if (lines.size() > Fr3AddOns::maximumFields)
        raise(xml,
              QStringLiteral("trop de champs dans %1 (%2 au plus)")
                  .arg(QLatin1String(name))
                  .arg(Fr3AddOns::maximumFields));
    return lines;
}

// Splitting an empty string would give one empty item instead of none, hence the test.
QStringList listOf(const QString& text)
{
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char(';'));
}

// Gives one flag per item, true for descending: "soAscending;soDescending" becomes false, true.
// soNone also becomes false, so it is not told apart from ascending afterwards.
std::vector<bool> sortOf(QXmlStreamReader& xml, const char* name)
{
    std::vector<bool> descending;
    for (const QString& item : listOf(attribute(xml, name))) {
        const auto order = valueNamed(sortOrders, item.trimmed());
        if (!order)
            raise(xml, QStringLiteral("tri \"%1\" inconnu").arg(item));
        // For an unknown name the empty optional compares unequal, so false is stored and the list
        // keeps its length.
        descending.push_back(order == ChartSortOrder::Descending);
    }
    if (descending.size() > size_t(Fr3AddOns::maximumFields))
        raise(xml, QStringLiteral("trop de tris dans %1").arg(QLatin1String(name)));
    return descending;
}

// The reverse of sortOf. With only two states to write, a list read as soNone comes back as
// soAscending.
QString sortText(const std::vector<bool>& descending)
{
    QStringList items;
    for (bool down : descending)
        items << nameOf(sortOrders, down ? ChartSortOrder::Descending : ChartSortOrder::Ascending);
    return items.join(QLatin1Char(';'));
}

void write(QXmlStreamWriter& xml, const char* name, const QString& value)
{
    xml.writeAttribute(QLatin1String(name), value);
}

void writeFlag(QXmlStreamWriter& xml, const char* name, bool value)
{
    write(xml, name, Fr3Names::boolean(value));
}

void writeNumber(QXmlStreamWriter& xml, const char* name, double value)
{
    write(xml, name, Fr3Names::number(value));
}

// ---- the stored chart ------------------------------------------------------

const QStringList& chartPropertiesRead()
{
    static const QStringList names{QStringLiteral("Title.Text.Strings"), QStringLiteral("Legend.Visible"),
                                   QStringLiteral("BottomAxis.Title.Caption"),
                                   QStringLiteral("LeftAxis.Title.Caption")};
    return names;
}

// The same agreement for the properties taken from each series of a stored chart.
const QStringList& seriesPropertiesRead()
{
    static const QStringList names{QStringLiteral("Title"), QStringLiteral("SeriesColor")};
    return names;
}

// Looks at the object's own properties only; applyStoredChart checks the children one by one.
bool readsAll(const DfmObject& object, const QStringList& known)
{
    for (const auto& [name, value] : object.properties)
        if (!known.contains(name, Qt::CaseInsensitive))
            return false;
    return true;
}

// Fills the chart's settings from the decoded tree and collects its series apart, as a base for
// the series items of the template. Whatever is not understood is not an error; it sets
// hasUnreadSettings, which ends as a warning.
void applyStoredChart(ChartSettings& chart, const DfmObject& stored, std::vector<ChartSeries>& storedSeries)
{
    chart.title = stored.property(QStringLiteral("Title.Text.Strings")).toStringList().join(QLatin1Char(' '));
    const QVariant legend = stored.property(QStringLiteral("Legend.Visible"));
    // A stored chart that says nothing about its legend shows it.
    chart.legendVisible = legend.isValid() ? legend.toBool() : true;
    chart.categoryAxisTitle = stored.property(QStringLiteral("BottomAxis.Title.Caption")).toString();
    chart.valueAxisTitle = stored.property(QStringLiteral("LeftAxis.Title.Caption")).toString();
    // Assigned before the loop, which can then only turn the flag on; assigned afterwards, it
    // would wipe out what the children reported.
    chart.hasUnreadSettings = !readsAll(stored, chartPropertiesRead());
    for (const DfmObject& child : stored.children) {
        const auto kind = valueNamed(seriesClasses, child.className);
        // A series of an unknown class is left out of storedSeries, so it takes no index there.
        if (!kind) {
            chart.hasUnreadSettings = true;
            continue;
        }
        ChartSeries series;
        series.name = child.name;
        series.kind = *kind;
        series.title = child.property(QStringLiteral("Title")).toString();
        const QVariant color = child.property(QStringLiteral("SeriesColor"));
        // The stored number is turned into decimal text so that it passes through the same colour
        // conversion as an attribute.
        if (color.isValid())
            series.color = Fr3Names::color(QString::number(color.toLongLong()));
        if (!readsAll(child, seriesPropertiesRead()))
            chart.hasUnreadSettings = true;
        storedSeries.push_back(series);
    }
}

// Builds one series in layers: first the stored series it refers to, if there is one, then the
// attributes of the item. The index is the number of series items read before this one.
ChartSeries readSeriesItem(QXmlStreamReader& xml, const std::vector<ChartSeries>& storedSeries, size_t index)
{
    ChartSeries series;
    const QString name = attribute(xml, "ChartSeries");
    // The search does not stop at a match, so with equal names the last stored series is taken.
    for (const ChartSeries& stored : storedSeries)
        if (!name.isEmpty() && stored.name.compare(name, Qt::CaseInsensitive) == 0)
            series = stored;
    // An item without a name is paired by position: the second unnamed item, index 1, takes
    // storedSeries[1]. An item whose name matches nothing gets no such base.
    if (series.name.isEmpty() && name.isEmpty() && index < storedSeries.size())
        series = storedSeries[index];
    if (series.name.isEmpty())
        series.name = name;
    if (hasAttribute(xml, "SeriesKind")) {
        const auto kind = valueNamed(seriesClasses, attribute(xml, "SeriesKind"));
        if (!kind)
            raise(xml, QStringLiteral("type de série \"%1\" inconnu").arg(attribute(xml, "SeriesKind")));
        // The fallback only matters after the error above, as the optional is then empty.
        series.kind = kind.value_or(ChartSeriesKind::Bar);
    }
    if (hasAttribute(xml, "Title"))
        series.title = attribute(xml, "Title");
    if (hasAttribute(xml, "SeriesColor"))
        series.color = Fr3Names::color(attribute(xml, "SeriesColor"));
    // Unlike SeriesKind, a missing or unknown DataType is accepted quietly and means a dataset.
    // SortOrder below is treated the same way, with no sorting as its default.
    series.dataKind = valueNamed(dataKinds, attribute(xml, "DataType")).value_or(ChartDataKind::DataSet);
    // Two spellings are accepted, the first having priority. The same goes for XSource over
    // Source1 and YSource over Source2; writeChartSeries writes only the first of each pair.
    series.dataSetName = hasAttribute(xml, "DataSetName") ? attribute(xml, "DataSetName") : attribute(xml, "DataSet");
    series.dataBandName = attribute(xml, "DataBand");
    series.categorySource = hasAttribute(xml, "XSource") ? attribute(xml, "XSource") : attribute(xml, "Source1");
    series.valueSource = hasAttribute(xml, "YSource") ? attribute(xml, "YSource") : attribute(xml, "Source2");
    series.fixedCategories = attribute(xml, "XValues");
    series.fixedValues = attribute(xml, "YValues");
    if (listOf(series.fixedCategories).size() > Fr3AddOns::maximumFixedValues
        || listOf(series.fixedValues).size() > Fr3AddOns::maximumFixedValues)
        raise(xml, QStringLiteral("trop de valeurs fixes dans la série \"%1\"").arg(series.name));
    series.sortOrder = valueNamed(sortOrders, attribute(xml, "SortOrder")).value_or(ChartSortOrder::None);
    // Zero is allowed and is also the default. The value is read as a double and cut to an
    // integer, so 2.9 gives 2.
    series.topN = int(boundedSize(xml, "TopN", 0, Fr3AddOns::maximumFixedValues, true));
    series.topNCaption = attribute(xml, "TopNCaption");
    return series;
}

} // namespace

// ---- reading ---------------------------------------------------------------

void Fr3AddOns::readBarcode(QXmlStreamReader& xml, ReportObject& object)
{
    BarcodeSettings& barcode = object.barcode;
    // Without the attribute the object keeps the type it already has.
    if (hasAttribute(xml, "BarType"))
        barcode.barType = attribute(xml, "BarType");
    barcode.expression = attribute(xml, "Expression");
    barcode.calcCheckSum = booleanAttribute(xml, "CalcCheckSum");
    barcode.showText = booleanAttribute(xml, "ShowText", true);
    barcode.zoom = boundedSize(xml, "Zoom", 1, maximumZoom);
    barcode.autoSize = booleanAttribute(xml, "AutoSize", true);
    // The remainder alone is not enough: -90 and 360 are multiples of 90 and are refused by the
    // range. The rotation must have been read into the object before this call.
    if (object.rotation % 90 != 0 || object.rotation < 0 || object.rotation >= 360)
        raise(xml,
              QStringLiteral("rotation %1 impossible pour un code-barres (0, 90, 180 ou 270)").arg(object.rotation));
}

void Fr3AddOns::readCrossTab(QXmlStreamReader& xml, ReportObject& object)
{
    CrossTabSettings& cross = object.crossTab;
    // Comes from the element's name and not from an attribute, which is why writeCrossTab does not
    // write it.
    cross.fromScript = Fr3Names::isScriptCrossTabElement(xml.name().toString());
    cross.rowFields = boundedLines(xml, "RowFields.Text");
    cross.columnFields = boundedLines(xml, "ColumnFields.Text");
    cross.cellFields = boundedLines(xml, "CellFields.Text");
    for (const QString& item : listOf(attribute(xml, "CellFunctions"))) {
        const auto function = valueNamed(crossTabFunctions, item.trimmed());
        if (!function)
            raise(xml, QStringLiteral("fonction \"%1\" inconnue").arg(item));
        // Adds an entry even for an unknown name, so that the functions after it keep their places
        // in the list.
        cross.cellFunctions.push_back(function.value_or(CrossTabFunction::Sum));
    }
    if (cross.cellFunctions.size() > size_t(maximumFields))
        raise(xml, QStringLiteral("trop de fonctions dans CellFunctions"));
    cross.rowSortDescending = sortOf(xml, "RowSort");
    cross.columnSortDescending = sortOf(xml, "ColumnSort");
    cross.showRowTotal = booleanAttribute(xml, "ShowRowTotal", true);
    cross.showColumnTotal = booleanAttribute(xml, "ShowColumnTotal", true);
    if (hasAttribute(xml, "RowTotalCaption"))
        cross.rowTotalCaption = attribute(xml, "RowTotalCaption");
    if (hasAttribute(xml, "ColumnTotalCaption"))
        cross.columnTotalCaption = attribute(xml, "ColumnTotalCaption");
    cross.showColumnHeader = booleanAttribute(xml, "ShowColumnHeader", true);
    cross.showRowHeader = booleanAttribute(xml, "ShowRowHeader", true);
    cross.autoSize = booleanAttribute(xml, "AutoSize", true);
    // The current value serves as the fallback, so a missing attribute leaves the size already in
    // the settings.
    cross.cellWidth = boundedSize(xml, "CellWidth", cross.cellWidth, maximumSize);
    cross.cellHeight = boundedSize(xml, "CellHeight", cross.cellHeight, maximumSize);
    // Zero is accepted for the minimum width but not for the other three sizes.
    cross.minimumWidth = boundedSize(xml, "MinWidth", cross.minimumWidth, maximumSize, true);
    cross.maximumWidth = boundedSize(xml, "MaxWidth", cross.maximumWidth, maximumSize);
    // Checked once both are known, since either may be a default: a MinWidth given alone is still
    // held against the MaxWidth in the settings.
    if (cross.minimumWidth > cross.maximumWidth)
        raise(xml, QStringLiteral("MinWidth dépasse MaxWidth"));
    cross.repeatHeaders = booleanAttribute(xml, "RepeatHeaders", true);
    cross.downThenAcross = booleanAttribute(xml, "DownThenAcross", true);
    // The header starts from the object's font, which must therefore be read first, and is bold
    // unless HeaderFont.Bold says otherwise.
    cross.headerFont = object.font;
    cross.headerFont.bold = true;
    if (hasAttribute(xml, "HeaderFont.Bold"))
        cross.headerFont.bold = booleanAttribute(xml, "HeaderFont.Bold");
    if (hasAttribute(xml, "HeaderColor"))
        cross.headerFill = Fr3Names::color(attribute(xml, "HeaderColor"));
}

// Works in a fixed order: the stored chart, then the object's attributes over it, then the series
// items. The last step moves the reader past the start element, after which the object's
// attributes can no longer be read.
void Fr3AddOns::readChart(QXmlStreamReader& xml, ReportObject& object, QStringList& warnings)
{
    ChartSettings& chart = object.chart;
    std::vector<ChartSeries> storedSeries;
    // The text is kept even when it cannot be decoded, so that writeChartAttributes can put it
    // back unchanged.
    chart.storedChart = attribute(xml, "Chart");
    if (!chart.storedChart.isEmpty()) {
        try {
            applyStoredChart(chart, DfmReader::readHex(chart.storedChart), storedSeries);
        } catch (const ReportError&) {
            // readHex runs before applyStoredChart is entered, so when decoding fails the settings
            // are untouched and the chart is drawn from its attributes alone.
            chart.hasUnreadSettings = true;
        }
    }
    if (hasAttribute(xml, "ChartTitle"))
        chart.title = attribute(xml, "ChartTitle");
    if (hasAttribute(xml, "LegendVisible"))
        chart.legendVisible = booleanAttribute(xml, "LegendVisible", true);
    if (hasAttribute(xml, "CategoryAxisTitle"))
        chart.categoryAxisTitle = attribute(xml, "CategoryAxisTitle");
    if (hasAttribute(xml, "ValueAxisTitle"))
        chart.valueAxisTitle = attribute(xml, "ValueAxisTitle");
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("TfrxSeriesItem")) {
            // The surplus item is still read once, but the raised error makes the next
            // readNextStartElement return false, which ends the loop.
            if (chart.series.size() >= size_t(maximumSeries))
                raise(xml, QStringLiteral("trop de séries (%1 au plus)").arg(maximumSeries));
            chart.series.push_back(readSeriesItem(xml, storedSeries, chart.series.size()));
        }
        // Needed for series items as well: readSeriesItem leaves the reader on the start element,
        // and without the skip that element's end would be taken for the end of the chart.
        xml.skipCurrentElement();
    }
    // Tested after all the reading and added once per chart, however many settings were not
    // understood.
    if (chart.hasUnreadSettings)
        warnings << QStringLiteral(
                        "Graphique \"%1\" : des réglages enregistrés sont dessinés avec les valeurs par défaut")
                        .arg(object.name);
}

// The attribute names belonging to each kind of object. A name newly read by one of the readers
// above must be added to its set. Attributes of TfrxSeriesItem are absent because they sit on
// child elements.
const QSet<QString>& Fr3AddOns::attributeNames(ObjectKind kind)
{
    // The sets are static because they are returned by reference.
    static const QSet<QString> none;
    static const QSet<QString> barcode{"BarType", "Expression", "CalcCheckSum", "ShowText", "Zoom", "AutoSize"};
    static const QSet<QString> crossTab{"RowFields.Text",  "ColumnFields.Text",  "CellFields.Text",  "CellFunctions",
                                        "RowSort",         "ColumnSort",         "ShowRowTotal",     "ShowColumnTotal",
                                        "RowTotalCaption", "ColumnTotalCaption", "ShowColumnHeader", "ShowRowHeader",
                                        "AutoSize",        "CellWidth",          "CellHeight",       "MinWidth",
                                        "MaxWidth",        "RepeatHeaders",      "DownThenAcross",   "HeaderFont.Bold",
                                        "HeaderColor"};
    static const QSet<QString> chart{"Chart", "ChartTitle", "LegendVisible", "CategoryAxisTitle", "ValueAxisTitle"};
    static const QSet<QString> cube{"Source"};
    switch (kind) {
    case ObjectKind::Barcode: return barcode;
    case ObjectKind::CrossTab: return crossTab;
    case ObjectKind::Chart: return chart;
    case ObjectKind::CubeGrid:
    case ObjectKind::CubeChart: return cube;
    default: return none;
    }
}

// ---- writing ---------------------------------------------------------------

void Fr3AddOns::writeBarcode(QXmlStreamWriter& xml, const ReportObject& object)
{
    const BarcodeSettings& barcode = object.barcode;
    write(xml, "BarType", barcode.barType);
    // Left out when empty, whereas the other settings are written even when they hold their
    // default.
    if (!barcode.expression.isEmpty())
        write(xml, "Expression", barcode.expression);
    writeFlag(xml, "CalcCheckSum", barcode.calcCheckSum);
    writeFlag(xml, "ShowText", barcode.showText);
    writeNumber(xml, "Zoom", barcode.zoom);
    writeFlag(xml, "AutoSize", barcode.autoSize);
}

void Fr3AddOns::writeCrossTab(QXmlStreamWriter& xml, const ReportObject& object)
{
    const CrossTabSettings& cross = object.crossTab;
    // One field per line, as boundedLines reads them. QXmlStreamWriter escapes line breaks in
    // attributes, which a reader would otherwise turn into spaces.
    write(xml, "RowFields.Text", cross.rowFields.join(QLatin1String("\r\n")));
    write(xml, "ColumnFields.Text", cross.columnFields.join(QLatin1String("\r\n")));
    write(xml, "CellFields.Text", cross.cellFields.join(QLatin1String("\r\n")));
    QStringList functions;
    for (CrossTabFunction function : cross.cellFunctions)
        functions << nameOf(crossTabFunctions, function);
    write(xml, "CellFunctions", functions.join(QLatin1Char(';')));
    write(xml, "RowSort", sortText(cross.rowSortDescending));
    write(xml, "ColumnSort", sortText(cross.columnSortDescending));
    writeFlag(xml, "ShowRowTotal", cross.showRowTotal);
    writeFlag(xml, "ShowColumnTotal", cross.showColumnTotal);
    write(xml, "RowTotalCaption", cross.rowTotalCaption);
    write(xml, "ColumnTotalCaption", cross.columnTotalCaption);
    writeFlag(xml, "ShowColumnHeader", cross.showColumnHeader);
    writeFlag(xml, "ShowRowHeader", cross.showRowHeader);
    writeFlag(xml, "AutoSize", cross.autoSize);
    writeNumber(xml, "CellWidth", cross.cellWidth);
    writeNumber(xml, "CellHeight", cross.cellHeight);
    writeNumber(xml, "MinWidth", cross.minimumWidth);
    writeNumber(xml, "MaxWidth", cross.maximumWidth);
    writeFlag(xml, "RepeatHeaders", cross.repeatHeaders);
    writeFlag(xml, "DownThenAcross", cross.downThenAcross);
    // Only the weight is written, because readCrossTab takes the rest of the header font from the
    // object's own.
    writeFlag(xml, "HeaderFont.Bold", cross.headerFont.bold);
    // No attribute stands for no colour, so an invalid colour must not be written.
    if (cross.headerFill.isValid())
        write(xml, "HeaderColor", Fr3Names::color(cross.headerFill));
}

// Must run while the object's start element is still open, thus before writeChartSeries, whose
// child elements close it to further attributes.
void Fr3AddOns::writeChartAttributes(QXmlStreamWriter& xml, const ReportObject& object)
{
    const ChartSettings& chart = object.chart;
    if (!chart.storedChart.isEmpty())
        write(xml, "Chart", chart.storedChart);
    // Written even when empty. Were an emptied title left out, the next reading would bring back
    // the one in the stored chart.
    write(xml, "ChartTitle", chart.title);
    writeFlag(xml, "LegendVisible", chart.legendVisible);
    write(xml, "CategoryAxisTitle", chart.categoryAxisTitle);
    write(xml, "ValueAxisTitle", chart.valueAxisTitle);
}

// Writes the series in order, as child elements of the chart, so the caller must not have closed
// its element yet.
void Fr3AddOns::writeChartSeries(QXmlStreamWriter& xml, const ReportObject& object)
{
    for (const ChartSeries& series : object.chart.series) {
        xml.writeStartElement(QStringLiteral("TfrxSeriesItem"));
        // This name links the item to its stored series on the next reading. The kind and title
        // that follow are written in full and so override the stored ones.
        write(xml, "ChartSeries", series.name);
        write(xml, "SeriesKind", nameOf(seriesClasses, series.kind));
        write(xml, "Title", series.title);
        if (series.color.isValid())
            write(xml, "SeriesColor", Fr3Names::color(series.color));
        write(xml, "DataType", nameOf(dataKinds, series.dataKind));
        if (!series.dataSetName.isEmpty())
            write(xml, "DataSetName", series.dataSetName);
        if (!series.dataBandName.isEmpty())
            write(xml, "DataBand", series.dataBandName);
        write(xml, "XSource", series.categorySource);
        write(xml, "YSource", series.valueSource);
        write(xml, "XValues", series.fixedCategories);
        write(xml, "YValues", series.fixedValues);
        write(xml, "SortOrder", nameOf(sortOrders, series.sortOrder));
        write(xml, "TopN", QString::number(series.topN));
        write(xml, "TopNCaption", series.topNCaption);
        xml.writeEndElement();
    }
}

} // namespace report
