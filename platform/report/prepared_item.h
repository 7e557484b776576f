#pragma once
// One thing drawn on a prepared page: a text, a line, a shape, a picture or a
// check box, with its final text and position in template units (96 per inch)
// from the paper's top-left corner.

#include "platform/report/report_object.h"

#include <QByteArray>
#include <QRectF>
#include <QString>

namespace report {

struct PreparedItem {
    enum class Kind { Text, RichText, Line, Shape, Picture, CheckBox };
    Kind kind = Kind::Text;
    QRectF rect;
    QString text; // Text; RichText holds HTML
    ReportFont font;
    ReportFrame frame;
    QColor fill;
    HorizontalAlign horizontalAlign = HorizontalAlign::Left;
    VerticalAlign verticalAlign = VerticalAlign::Top;
    bool wordWrap = true;
    int rotation = 0;
    ShapeKind shape = ShapeKind::Rectangle;
    QByteArray picture; // encoded image, its format read from its bytes
    bool keepAspectRatio = true;
    bool stretchPicture = true;
    bool checked = false;

    bool operator==(const PreparedItem&) const = default;
};

} // namespace report
