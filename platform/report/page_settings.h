#pragma once
// Paper, orientation and margins in millimetres, as the preview's page setup
// edits them and applies them to every page of a template.

#include "platform/report/report_page.h"

#include <QString>
#include <vector>

namespace report {

struct PageSettings {
    double paperWidth = 210; // as seen in the orientation
    double paperHeight = 297;
    PageOrientation orientation = PageOrientation::Portrait;
    double leftMargin = 10;
    double topMargin = 10;
    double rightMargin = 10;
    double bottomMargin = 10;

    static PageSettings of(const ReportPage& page);
    void applyTo(ReportPage& page) const;

    struct Paper {
        QString name;
        double width; // portrait
        double height;
    };
    // A4, A3, A5 and Letter; any other size is a custom one.
    static const std::vector<Paper>& papers();

    bool operator==(const PageSettings&) const = default;
};

} // namespace report
