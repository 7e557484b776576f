#pragma once
// Fonts and text sizes in template units (96 per inch), so that a memo
// measured while preparing fits the same way on screen, on paper and in PDF.

#include "platform/report/report_font.h"

#include <QFont>
#include <QString>

#include <functional>

namespace report {

class TextMeasure {
public:
    // Space between a memo's frame and its text, in template units.
    static constexpr double gapX = 2;
    static constexpr double gapY = 1;

    // The Qt font that draws a template font at its size on a device of
    // deviceDpi whose painter maps template units to device pixels.
    static QFont qtFont(const ReportFont& font, double deviceDpi);
    // Height and width a text needs within width (gaps included).
    static double textHeight(const ReportFont& font, const QString& text, double width, bool wordWrap);
    static double textWidth(const ReportFont& font, const QString& text);
    // The width of one-line texts in a font, the font's metrics made once
    // (for the many cells of a grid).
    static std::function<double(const QString&)> lineWidthIn(const ReportFont& font);
};

} // namespace report
