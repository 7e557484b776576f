#pragma once
// A named style of a template's style sheet ("Titre du rapport", "Colonne").
// Objects keep the style's name and already carry its look; the sheet is kept
// so that the designer can apply it again.

#include "platform/report/report_font.h"
#include "platform/report/report_frame.h"
#include "platform/report/opaque_xml.h"

#include <QColor>
#include <QString>

namespace report {

struct ReportStyle {
    QString name;
    ReportFont font;
    ReportFrame frame;
    QColor fill;
    OpaqueParts opaque = {}; // ApplyFill, Font.Charset, child elements...: written back as read

    bool operator==(const ReportStyle&) const = default;
};

} // namespace report
