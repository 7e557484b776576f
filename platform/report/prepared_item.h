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

    // An item with the look the object gives whatever it draws (font, frame,
    // fill, alignment, wrapping, rotation, shape and picture fitting) in rect;
    // its kind and text are the caller's.
    static PreparedItem styledLike(const ReportObject& object, const QRectF& rect)
    {
        PreparedItem item;
        item.rect = rect;
        item.font = object.font;
        item.frame = object.frame;
        item.fill = object.fill;
        item.horizontalAlign = object.horizontalAlign;
        item.verticalAlign = object.verticalAlign;
        item.wordWrap = object.wordWrap;
        item.rotation = object.rotation;
        item.shape = object.shape;
        item.keepAspectRatio = object.keepAspectRatio;
        item.stretchPicture = object.stretchPicture;
        return item;
    }

    bool operator==(const PreparedItem&) const = default;
};

} // namespace report
