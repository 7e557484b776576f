#pragma once
// Which sides of an object get a frame line, and how it looks.

#include <QColor>

namespace report {

struct ReportFrame {
    enum Side { Left = 1, Top = 2, Right = 4, Bottom = 8, All = 15 };
    int sides = 0;
    double width = 1; // template units
    QColor color = QColor(0, 0, 0);

    bool operator==(const ReportFrame&) const = default;
};

} // namespace report
