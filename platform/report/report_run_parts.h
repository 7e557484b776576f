#pragma once
// The run's pieces that several of its source files share: a band rendered
// before it is placed, and a band's own columns being filled.

#include "platform/report/report_run.h"

namespace report {

struct ReportRun::RenderedBand {
    const ReportBand* band = nullptr;
    double height = 0;
    std::vector<PreparedItem> items; // positions relative to the band's top and the printable area
    double left = 0; // within its column: a band's own columns
    std::vector<CrossTabPiece> continuations; // a cross-tab's pieces for the following pages
};

struct ReportRun::BandRow {
    const ReportBand* band = nullptr;
    int index = 0; // the next column of the row being filled (across then down)
    double top = 0;
    double height = 0;
    std::vector<RenderedBand> buffered; // down then across: laid out once all are there
};

} // namespace report
