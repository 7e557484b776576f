#pragma once
// Exports prepared pages as an RTF document that a word processor opens
// looking like the preview: every text, picture, check box, rule and
// rectangle is a frame placed on its page, with its font, size, bold, italic,
// colours, frame lines and fill. Each page is a section of its paper size.

#include "platform/report/prepared_report.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace report {

class RtfExporter {
public:
    RtfExporter();
    ~RtfExporter();

    QByteArray toRtf(const PreparedReport& report) const;
    // Raises ReportError when the file cannot be written.
    void exportToFile(const PreparedReport& report, const QString& path) const;

private:
    struct Tables;
    static QByteArray escape(const QString& text);
    static QByteArray pageSetup(const PreparedPage& page);
    static QByteArray item(const PreparedItem& item, Tables& tables);
    static QByteArray framePosition(const QRectF& rect);
    static QByteArray borders(const ReportFrame& frame, int sides, Tables& tables);
    static bool hasFill(const QColor& color);
    static QByteArray fill(const QColor& color, Tables& tables);
    static QByteArray alignment(HorizontalAlign align);
    static QByteArray characterFormat(const ReportFont& font, Tables& tables);
    static QByteArray textItem(const PreparedItem& item, Tables& tables);
    static QByteArray richTextItem(const PreparedItem& item, Tables& tables);
    static QByteArray pictureItem(const PreparedItem& item);
    static QByteArray checkBoxItem(const PreparedItem& item, Tables& tables);
    static QByteArray ruleItem(const PreparedItem& item, Tables& tables);
    static QByteArray rectangleItem(const PreparedItem& item, Tables& tables);
};

} // namespace report
