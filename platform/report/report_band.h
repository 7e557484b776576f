#pragma once
// A band of a template page: its kind decides when it prints (once, per page,
// per row of its dataset, when its group condition changes...). Objects are
// placed relative to the band's top.

#include "platform/report/report_object.h"

#include <QString>

#include <vector>

namespace report {

enum class BandKind {
    ReportTitle,
    PageHeader,
    Header, // column header of the data band that follows it
    MasterData,
    DetailData,
    SubDetailData,
    GroupHeader,
    GroupFooter,
    Footer, // after the rows of the data band before it
    PageFooter,
    ReportSummary,
    Child,
    ColumnHeader,
    ColumnFooter,
    Overlay
};

struct ReportBand {
    BandKind kind = BandKind::MasterData;
    QString name;
    double top = 0; // design position; orders the bands of a page
    double height = 0;
    QString dataSetName; // data bands
    int rowCount = 0; // a data band without dataset prints this many rows
    QString condition; // group header: the expression whose change starts a group
    bool stretch = false;
    bool keepTogether = false;
    bool startNewPage = false;
    bool reprintOnNewPage = false;
    bool printIfDetailEmpty = false; // a master row without detail rows is left out otherwise
    bool printOnFirstPage = true; // page header and footer
    bool printOnLastPage = true;
    QString childName; // the child band printed right after this one
    bool visible = true;
    QString onBeforePrint; // script procedure run before the band prints
    // A data band's own columns: its rows side by side, across then down
    // (labels) or down then across.
    int columns = 1;
    double columnWidth = 0; // template units; 0: the band's width shared out
    double columnGap = 0;
    bool columnsDownThenAcross = false;
    std::vector<ReportObject> objects;
    OpaqueParts opaque; // among them the objects of kinds the engine does not know

    bool isData() const
    {
        return kind == BandKind::MasterData || kind == BandKind::DetailData || kind == BandKind::SubDetailData;
    }
    bool operator==(const ReportBand&) const = default;
};

} // namespace report
