#pragma once
// Draws a prepared page with a QPainter: the same code serves the preview,
// the printer, the PDF export and the page images, so they all look alike.
// Texts are drawn as texts (a PDF keeps them searchable).

#include "platform/report/prepared_page.h"

class QPainter;

namespace report {

class PagePainter {
public:
    // scale: device pixels per template unit; the painter's origin is the
    // paper's top-left corner.
    static void paint(QPainter& painter, const PreparedPage& page, double scale);
    // A rectangle drawn around one item (the preview's find).
    static void highlight(QPainter& painter, const QRectF& rect, double scale);
    // One item in the painter's own units (the designer draws each object so).
    static void paintItem(QPainter& painter, const PreparedItem& item, double deviceDpi);

private:
    struct TextState;
    static void paintItem(QPainter& painter, const PreparedItem& item, double deviceDpi, TextState& state);
    static void paintText(QPainter& painter, const PreparedItem& item, double deviceDpi, TextState& state);
    static void paintRichText(QPainter& painter, const PreparedItem& item);
    static void paintShape(QPainter& painter, const PreparedItem& item);
    static void paintPicture(QPainter& painter, const PreparedItem& item);
    static void paintCheckBox(QPainter& painter, const PreparedItem& item);
    static void paintFrame(QPainter& painter, const PreparedItem& item);
};

} // namespace report
