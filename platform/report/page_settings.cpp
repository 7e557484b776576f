/*
 * Copies paper, orientation and margins between a report page and a plain value that can be
 * compared and edited, and lists the known paper sizes.
 */
#include "platform/report/page_settings.h"

namespace report {

// The values follow the order in which the struct declares its fields; applyTo writes the same
// seven back.
PageSettings PageSettings::of(const ReportPage& page)
{
    return {page.paperWidth, page.paperHeight, page.orientation, page.leftMargin,
            page.topMargin,  page.rightMargin, page.bottomMargin};
}

void PageSettings::applyTo(ReportPage& page) const
{
    page.paperWidth = paperWidth;
    page.paperHeight = paperHeight;
    page.orientation = orientation;
    page.leftMargin = leftMargin;
    page.topMargin = topMargin;
    page.rightMargin = rightMargin;
    page.bottomMargin = bottomMargin;
}

const std::vector<PageSettings::Paper>& PageSettings::papers()
{
    // Built on the first call and kept, so references stay valid. The shorter side comes first, as
    // the page setup's size matching expects.
    static const std::vector<Paper> list{{QStringLiteral("A4"), 210, 297},
                                         {QStringLiteral("A3"), 297, 420},
                                         {QStringLiteral("A5"), 148, 210},
                                         {QStringLiteral("Letter"), 215.9, 279.4}};
    return list;
}

} // namespace report
