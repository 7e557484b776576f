/*
 * Translates the values of a report's model to and from the texts of its template: element names,
 * enumeration words, colours, flags and numbers. Each enumeration has one constant table that
 * serves both directions, searched by value in textOf and by text in valueOf, so a new enumeration
 * value needs a single new entry. An element name that is not found gives an empty optional, which
 * leaves the decision to the caller, whereas an unknown enumeration word gives a default value.
 * Two element names stay outside the tables, because they depend on more than the object's kind.
 * No call changes anything that a later call sees.
 */
#include "platform/report/fr3_names.h"

#include "platform/report/template_color.h"

#include <QLocale>

#include <array>
#include <utility>

namespace report {

namespace {

// The array's size is written out: an entry too many does not compile, but a size larger than the
// list leaves value-initialised pairs whose name is a null pointer. Change both together.
const std::array<std::pair<BandKind, const char*>, 15> bandElements{{
    {BandKind::ReportTitle, "TfrxReportTitle"},
    {BandKind::PageHeader, "TfrxPageHeader"},
    {BandKind::Header, "TfrxHeader"},
    {BandKind::MasterData, "TfrxMasterData"},
    {BandKind::DetailData, "TfrxDetailData"},
    {BandKind::SubDetailData, "TfrxSubdetailData"},
    {BandKind::GroupHeader, "TfrxGroupHeader"},
    {BandKind::GroupFooter, "TfrxGroupFooter"},
    {BandKind::Footer, "TfrxFooter"},
    {BandKind::PageFooter, "TfrxPageFooter"},
    {BandKind::ReportSummary, "TfrxReportSummary"},
    {BandKind::Child, "TfrxChild"},
    {BandKind::ColumnHeader, "TfrxColumnHeader"},
    {BandKind::ColumnFooter, "TfrxColumnFooter"},
    {BandKind::Overlay, "TfrxOverlay"},
}};

// These two share a kind with an entry of objectElements. In that table textOf would stop at the
// first entry of the kind, so a second one could be read but not written.
constexpr const char* scriptCrossTabElement = "TfrxCrossView";
constexpr const char* barcode2DElement = "TfrxBarcode2DView";

const std::array<std::pair<ObjectKind, const char*>, 12> objectElements{{
    {ObjectKind::Memo, "TfrxMemoView"},
    {ObjectKind::SystemMemo, "TfrxSysMemoView"},
    {ObjectKind::Picture, "TfrxPictureView"},
    {ObjectKind::Line, "TfrxLineView"},
    {ObjectKind::Shape, "TfrxShapeView"},
    {ObjectKind::CheckBox, "TfrxCheckBoxView"},
    {ObjectKind::RichText, "TfrxRichView"},
    {ObjectKind::CrossTab, "TfrxDBCrossView"},
    {ObjectKind::Chart, "TfrxChartView"},
    {ObjectKind::Barcode, "TfrxBarCodeView"},
    {ObjectKind::CubeGrid, "TfrxCubeGridView"},
    {ObjectKind::CubeChart, "TfrxCubeChartView"},
}};

// Falls back to the first entry for a value that has none, so the table must not be empty and its
// order matters: an object kind missing from objectElements would be written as TfrxMemoView.
template <typename Enum, size_t N>
QString textOf(const std::array<std::pair<Enum, const char*>, N>& table, Enum value)
{
    for (const auto& [candidate, text] : table)
        if (candidate == value)
            return QString::fromLatin1(text);
    return QString::fromLatin1(table.front().second);
}

// Case is ignored, so "HARIGHT" finds HorizontalAlign::Right. An absent attribute arrives as an
// empty text, matches no entry and gives nullopt.
template <typename Enum, size_t N>
std::optional<Enum> valueOf(const std::array<std::pair<Enum, const char*>, N>& table, const QString& text)
{
    for (const auto& [candidate, name] : table)
        if (text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return candidate;
    return std::nullopt;
}

// In this table and the five below, the first entry is the value that the matching read function
// falls back to. Keep it first, so that both directions agree on the default.
const std::array<std::pair<HorizontalAlign, const char*>, 4> horizontalAligns{{{HorizontalAlign::Left, "haLeft"},
                                                                               {HorizontalAlign::Right, "haRight"},
                                                                               {HorizontalAlign::Center, "haCenter"},
                                                                               {HorizontalAlign::Justify, "haBlock"}}};
const std::array<std::pair<VerticalAlign, const char*>, 3> verticalAligns{
    {{VerticalAlign::Top, "vaTop"}, {VerticalAlign::Bottom, "vaBottom"}, {VerticalAlign::Center, "vaCenter"}}};
const std::array<std::pair<StretchMode, const char*>, 3> stretchModes{{{StretchMode::None, "smDontStretch"},
                                                                       {StretchMode::ActualHeight, "smActualHeight"},
                                                                       {StretchMode::MaxHeight, "smMaxHeight"}}};
const std::array<std::pair<ShapeKind, const char*>, 5> shapeKinds{{{ShapeKind::Rectangle, "skRectangle"},
                                                                   {ShapeKind::RoundRectangle, "skRoundRectangle"},
                                                                   {ShapeKind::Ellipse, "skEllipse"},
                                                                   {ShapeKind::Triangle, "skTriangle"},
                                                                   {ShapeKind::Diamond, "skDiamond"}}};
const std::array<std::pair<DisplayFormatKind, const char*>, 4> formatKinds{{{DisplayFormatKind::Text, "fkText"},
                                                                            {DisplayFormatKind::Numeric, "fkNumeric"},
                                                                            {DisplayFormatKind::DateTime, "fkDateTime"},
                                                                            {DisplayFormatKind::Boolean, "fkBoolean"}}};
const std::array<std::pair<PageOrientation, const char*>, 2> orientations{
    {{PageOrientation::Portrait, "poPortrait"}, {PageOrientation::Landscape, "poLandscape"}}};

} // namespace

QString Fr3Names::bandElement(BandKind kind)
{
    return textOf(bandElements, kind);
}
std::optional<BandKind> Fr3Names::bandKind(const QString& element)
{
    return valueOf(bandElements, element);
}
QString Fr3Names::objectElement(ObjectKind kind)
{
    return textOf(objectElements, kind);
}
// Both elements of a kind give the same result, so a caller that must tell a script cross-tab from
// the other one has to ask isScriptCrossTabElement while it still has the element's name.
std::optional<ObjectKind> Fr3Names::objectKind(const QString& element)
{
    // The script cross-tab and the two-dimensional barcodes have elements of their own.
    if (element.compare(QLatin1String(scriptCrossTabElement), Qt::CaseInsensitive) == 0)
        return ObjectKind::CrossTab;
    if (element.compare(QLatin1String(barcode2DElement), Qt::CaseInsensitive) == 0)
        return ObjectKind::Barcode;
    return valueOf(objectElements, element);
}
// The inverse of objectKind for a whole object. A cross-tab with fromScript set becomes
// TfrxCrossView and a barcode of type bcCodeQR becomes TfrxBarcode2DView, while a barcode of a
// type outside the two-dimensional list keeps TfrxBarCodeView.
QString Fr3Names::objectElement(const ReportObject& object)
{
    if (object.kind == ObjectKind::CrossTab && object.crossTab.fromScript)
        return QLatin1String(scriptCrossTabElement);
    if (object.kind == ObjectKind::Barcode && isTwoDimensionalBarType(object.barcode.barType))
        return QLatin1String(barcode2DElement);
    return objectElement(object.kind);
}
bool Fr3Names::isScriptCrossTabElement(const QString& element)
{
    return element.compare(QLatin1String(scriptCrossTabElement), Qt::CaseInsensitive) == 0;
}
bool Fr3Names::isTwoDimensionalBarType(const QString& barType)
{
    static const QStringList twoDimensional{QStringLiteral("bcCodeQR"), QStringLiteral("bcCodePDF417"),
                                            QStringLiteral("bcCodeDataMatrix"), QStringLiteral("bcCodeAztec"),
                                            QStringLiteral("bcCodeMaxiCode")};
    return twoDimensional.contains(barType, Qt::CaseInsensitive);
}

// Goes by the ending alone, so query elements of different data access components are all accepted
// on reading, although queryElement() offers one fixed name.
bool Fr3Names::isQueryElement(const QString& element)
{
    return element.endsWith(QLatin1String("Query"), Qt::CaseInsensitive);
}

QString Fr3Names::horizontalAlign(HorizontalAlign align)
{
    return textOf(horizontalAligns, align);
}
HorizontalAlign Fr3Names::horizontalAlign(const QString& text)
{
    return valueOf(horizontalAligns, text).value_or(HorizontalAlign::Left);
}
QString Fr3Names::verticalAlign(VerticalAlign align)
{
    return textOf(verticalAligns, align);
}
VerticalAlign Fr3Names::verticalAlign(const QString& text)
{
    return valueOf(verticalAligns, text).value_or(VerticalAlign::Top);
}
QString Fr3Names::stretchMode(StretchMode mode)
{
    return textOf(stretchModes, mode);
}
StretchMode Fr3Names::stretchMode(const QString& text)
{
    return valueOf(stretchModes, text).value_or(StretchMode::None);
}
QString Fr3Names::shapeKind(ShapeKind shape)
{
    return textOf(shapeKinds, shape);
}
ShapeKind Fr3Names::shapeKind(const QString& text)
{
    return valueOf(shapeKinds, text).value_or(ShapeKind::Rectangle);
}
QString Fr3Names::formatKind(DisplayFormatKind kind)
{
    return textOf(formatKinds, kind);
}
DisplayFormatKind Fr3Names::formatKind(const QString& text)
{
    return valueOf(formatKinds, text).value_or(DisplayFormatKind::Text);
}
QString Fr3Names::orientation(PageOrientation orientation)
{
    return textOf(orientations, orientation);
}
PageOrientation Fr3Names::orientation(const QString& text)
{
    return valueOf(orientations, text).value_or(PageOrientation::Portrait);
}

// The result is a decimal number with red in the low byte: red 255, green 128, blue 0 gives 255 +
// 128 * 256 = 33023. The alpha channel is not stored.
QString Fr3Names::color(const QColor& color)
{
    if (!color.isValid())
        return QStringLiteral("clNone");
    const quint32 tcolor = quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16);
    return QString::number(tcolor);
}

QColor Fr3Names::color(const QString& text)
{
    return TemplateColor::read(text).value_or(QColor());
}

// Anything but the four accepted texts gives the fallback, including the empty text of an absent
// attribute. That is how a flag such as PrintOnFirstPage can be true when the template does not
// mention it.
bool Fr3Names::boolean(const QString& text, bool fallback)
{
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"))
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0"))
        return false;
    return fallback;
}

// The shortest text that reads back as the same double, so 0.1 is stored as "0.1" and repeated
// loading and saving does not shift a position. The decimal separator is a point whatever the
// user's locale.
QString Fr3Names::number(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Accepts a decimal comma as well as a point: " 12,5 " gives 12.5. Grouped digits are not
// understood, as "1,234.5" becomes "1.234.5", fails to convert and gives the fallback, as an empty
// text does.
double Fr3Names::number(const QString& text, double fallback)
{
    bool ok = false;
    QString normalised = text.trimmed();
    normalised.replace(',', '.');
    const double value = normalised.toDouble(&ok);
    return ok ? value : fallback;
}

} // namespace report
