#pragma once
// One object of a band (or of a page, behind the bands): a memo with
// "[expression]" parts, a system memo, a picture, a line, a shape, a check box,
// rich text, a cross-tab, a chart, a barcode, or the grid or chart of an
// analysis cube that a window publishes. Positions are in template units (37.7953 per centimetre,
// that is 96 per inch) relative to the band.

#include "platform/report/barcode_settings.h"
#include "platform/report/chart_settings.h"
#include "platform/report/cross_tab_settings.h"
#include "platform/report/report_font.h"
#include "platform/report/report_frame.h"
#include "platform/report/opaque_xml.h"

#include <QByteArray>
#include <QColor>
#include <QString>

namespace report {

enum class ObjectKind {
    Memo,
    SystemMemo,
    Picture,
    Line,
    Shape,
    CheckBox,
    RichText,
    CrossTab,
    Chart,
    Barcode,
    CubeGrid,
    CubeChart
};
enum class HorizontalAlign { Left, Right, Center, Justify };
enum class VerticalAlign { Top, Bottom, Center };
enum class StretchMode { None, ActualHeight, MaxHeight };
enum class ShapeKind { Rectangle, RoundRectangle, Ellipse, Triangle, Diamond };
enum class DisplayFormatKind { Text, Numeric, DateTime, Boolean };

struct ReportObject {
    ObjectKind kind = ObjectKind::Memo;
    QString name;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    bool visible = true;
    QString onBeforePrint; // script procedure run before the object prints

    // Memo and system memo: the text with its [expression] parts; check box:
    // the expression whose truth ticks it; rich text: the RTF, whose
    // [expression] parts are filled as in a memo.
    QString text;
    QString dataSetName; // a memo or picture bound to a field
    QString dataFieldName;
    DisplayFormatKind formatKind = DisplayFormatKind::Text;
    QString formatString; // "%2.2n", "# ##0.00", "dd/mm/yyyy"...
    QString style; // named style of the report's style sheet
    bool allowExpressions = true; // false: brackets are plain text
    bool hideZeros = false; // a value of 0 prints as nothing
    ReportFont font;
    ReportFrame frame;
    QColor fill; // invalid: transparent
    HorizontalAlign horizontalAlign = HorizontalAlign::Left;
    VerticalAlign verticalAlign = VerticalAlign::Top;
    bool wordWrap = true;
    bool autoWidth = false;
    StretchMode stretchMode = StretchMode::None;
    int rotation = 0; // degrees, counter-clockwise

    // Picture: from a file, from the BLOB field above or embedded.
    QString fileName;
    QByteArray pictureData;
    bool keepAspectRatio = true;
    bool stretchPicture = true;

    ShapeKind shape = ShapeKind::Rectangle;
    bool checked = false; // check box without expression

    BarcodeSettings barcode;
    ChartSettings chart;
    CrossTabSettings crossTab;
    // Cube grid and chart: the name of the picture published for the report
    // (Report::publishPicture); empty, the object's own name.
    QString pictureSource;
    OpaqueParts opaque; // what the engine does not read, written back as read

    bool operator==(const ReportObject&) const = default;
};

} // namespace report
