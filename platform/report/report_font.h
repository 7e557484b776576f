#pragma once
// The font of a template object, in points, as the template stores it.

#include <QColor>
#include <QString>

namespace report {

struct ReportFont {
    QString name = QStringLiteral("Arial");
    double size = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QColor color = QColor(0, 0, 0);

    bool operator==(const ReportFont&) const = default;
};

} // namespace report
