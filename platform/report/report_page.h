#pragma once
// A page of a template: paper, margins in millimetres, its bands, and objects
// of its own that print behind the bands on every page it makes.

#include "platform/report/report_band.h"

#include <QString>

#include <vector>

namespace report {

enum class PageOrientation { Portrait, Landscape };

struct ReportPage {
    QString name;
    double paperWidth = 210; // millimetres, as seen in the page's orientation
    double paperHeight = 297;
    PageOrientation orientation = PageOrientation::Portrait;
    double leftMargin = 10;
    double topMargin = 10;
    double rightMargin = 10;
    double bottomMargin = 10;
    bool largeDesignHeight = false; // the designer shows a taller page
    // Page columns: data bands fill a column, then the next, then a new page;
    // title, summary, page header and footer span the page.
    int columns = 1;
    double columnWidth = 0; // millimetres; 0: the printable width shared out
    std::vector<double> columnPositions; // millimetres from the left margin; empty: one after the other
    std::vector<ReportObject> objects;
    std::vector<ReportBand> bands;
    OpaqueParts opaque;

    bool operator==(const ReportPage&) const = default;
};

} // namespace report
