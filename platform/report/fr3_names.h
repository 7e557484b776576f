#pragma once
// The element names and enumeration texts shared by the template reader and
// writer, so that what one writes the other reads back.

#include "platform/report/report_band.h"
#include "platform/report/report_page.h"

#include <QColor>
#include <QString>

#include <optional>

namespace report {

class Fr3Names {
public:
    static QString bandElement(BandKind kind);
    static std::optional<BandKind> bandKind(const QString& element);
    static QString objectElement(ObjectKind kind);
    static std::optional<ObjectKind> objectKind(const QString& element);
    // The element of this very object: a script cross-tab or a two-dimensional
    // barcode has another than its kind's.
    static QString objectElement(const ReportObject& object);
    static bool isScriptCrossTabElement(const QString& element);
    static bool isTwoDimensionalBarType(const QString& barType);
    static bool isQueryElement(const QString& element);
    static QString queryElement() { return QStringLiteral("TfrxIBXQuery"); }

    static QString horizontalAlign(HorizontalAlign align);
    static HorizontalAlign horizontalAlign(const QString& text);
    static QString verticalAlign(VerticalAlign align);
    static VerticalAlign verticalAlign(const QString& text);
    static QString stretchMode(StretchMode mode);
    static StretchMode stretchMode(const QString& text);
    static QString shapeKind(ShapeKind shape);
    static ShapeKind shapeKind(const QString& text);
    static QString formatKind(DisplayFormatKind kind);
    static DisplayFormatKind formatKind(const QString& text);
    static QString orientation(PageOrientation orientation);
    static PageOrientation orientation(const QString& text);

    // Colours as the old platform's TColor numbers (blue in the high byte),
    // "clNone" for none; read, a name or number that is no colour gives none
    // (see TemplateColor for telling it apart).
    static QString color(const QColor& color);
    static QColor color(const QString& text);
    static QString boolean(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }
    static bool boolean(const QString& text, bool fallback);
    static QString number(double value);
    static double number(const QString& text, double fallback);
};

} // namespace report
