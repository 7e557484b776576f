#pragma once
// What a cross-tab stores: the fields on its rows and columns, the cells with
// their functions, totals, sort and captions, and how its grid is sized and
// continued over pages. A script cross-tab has no dataset: the template's
// script gives its values through AddValue.

#include "platform/report/report_font.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <vector>

namespace report {

enum class CrossTabFunction { Sum, Count, Minimum, Maximum, Average };

struct CrossTabSettings {
    bool fromScript = false;
    QStringList rowFields;
    QStringList columnFields;
    QStringList cellFields;
    std::vector<CrossTabFunction> cellFunctions; // one per cell field; missing ones sum
    std::vector<bool> rowSortDescending; // one per row field; missing ones ascend
    std::vector<bool> columnSortDescending;
    bool showRowTotal = true;
    bool showColumnTotal = true;
    QString rowTotalCaption = QStringLiteral("Total");
    QString columnTotalCaption = QStringLiteral("Total");
    bool showColumnHeader = true;
    bool showRowHeader = true;
    bool autoSize = true;
    double cellWidth = 80; // template units, when autoSize is off
    double cellHeight = 20;
    double minimumWidth = 0;
    double maximumWidth = 200;
    bool repeatHeaders = true;
    bool downThenAcross = true;
    ReportFont headerFont;
    QColor headerFill;

    bool operator==(const CrossTabSettings&) const = default;
};

} // namespace report
