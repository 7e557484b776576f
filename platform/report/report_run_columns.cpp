// The run's columns: a page's columns, which data bands and their headers
// and footers fill one after the other before a new page, and a data band's
// own columns, its rows side by side (labels).

#include "platform/report/prepared_page.h"
#include "platform/report/report_run.h"
#include "platform/report/report_run_parts.h"

#include <cmath>

namespace report {

namespace {

constexpr double unitsPerMillimetre = PreparedPage::unitsPerMillimetre;

} // namespace

bool ReportRun::spansPage(const ReportBand& band)
{
    switch (band.kind) {
    case BandKind::ReportTitle:
    case BandKind::ReportSummary:
    case BandKind::PageHeader:
    case BandKind::PageFooter:
    case BandKind::Overlay: return true;
    default: return false;
    }
}

int ReportRun::pageColumnCount() const
{
    return qMax(1, m_page->columns);
}

double ReportRun::pageColumnLeft(int column) const
{
    if (pageColumnCount() <= 1 || column <= 0)
        return 0;
    if (size_t(column) < m_page->columnPositions.size())
        return m_page->columnPositions[size_t(column)] * unitsPerMillimetre;
    return column * columnAreaWidth();
}

// The width a column band has: the page column's, else the printable width.
double ReportRun::columnAreaWidth() const
{
    if (pageColumnCount() <= 1)
        return printableWidth();
    if (m_page->columnWidth > 0)
        return m_page->columnWidth * unitsPerMillimetre;
    return printableWidth() / pageColumnCount();
}

double ReportRun::contentBottom() const
{
    return printableHeight() - bandHeightOf(m_pageFooter) - bandHeightOf(m_columnFooter);
}

// Where a band that no longer fits goes on: the page's next column, else a new page.
void ReportRun::advance(const ReportBand& band)
{
    if (!spansPage(band) && m_column + 1 < pageColumnCount())
        nextColumn();
    else
        newPage();
}

void ReportRun::nextColumn()
{
    flushBandColumns();
    if (m_columnFooter && m_columnFooter->visible) {
        const RenderedBand rendered = render(*m_columnFooter);
        placeBand(rendered, printableHeight() - bandHeightOf(m_pageFooter) - rendered.height);
        resetAccumulators(*m_columnFooter);
    }
    ++m_column;
    m_y = m_columnTop;
    printColumnHeaders();
}

void ReportRun::printInBandColumns(const ReportBand& band, RenderedBand rendered)
{
    if (band.columnsDownThenAcross) {
        if (!m_bandRow || m_bandRow->band != &band) {
            m_bandRow = std::make_unique<BandRow>();
            m_bandRow->band = &band;
        }
        m_bandRow->buffered.push_back(std::move(rendered));
        return;
    }
    const double width = band.columnWidth > 0 ? band.columnWidth : columnAreaWidth() / band.columns;
    if (!m_bandRow || m_bandRow->band != &band || m_bandRow->index == 0) {
        // A new row of columns: on this page if it fits.
        m_bandRow.reset();
        if (m_y + rendered.height > contentBottom() && m_y > m_contentTop) {
            advance(band);
            rendered = render(band);
        }
        m_bandRow = std::make_unique<BandRow>();
        m_bandRow->band = &band;
        m_bandRow->top = m_y;
    }
    BandRow& row = *m_bandRow;
    rendered.left = row.index * (width + band.columnGap);
    placeBand(rendered, row.top);
    row.height = qMax(row.height, rendered.height);
    m_columnsBottom = qMax(m_columnsBottom, row.top + row.height);
    if (++row.index == band.columns) {
        m_y = row.top + row.height;
        row.index = 0;
        row.height = 0;
    }
}

// Ends a band's columns before anything else prints below them.
void ReportRun::flushBandColumns()
{
    if (!m_bandRow)
        return;
    const std::unique_ptr<BandRow> row = std::move(m_bandRow); // printing below may start new pages
    if (!row->buffered.empty())
        layOutDownThenAcross(*row->band, std::move(row->buffered));
    else if (row->index > 0)
        m_y = row->top + row->height;
    m_columnsBottom = qMax(m_columnsBottom, m_y);
}

// Rows of a band fill its first column down, then the next, sharing the
// rows out evenly over the columns on each page.
void ReportRun::layOutDownThenAcross(const ReportBand& band, std::vector<RenderedBand> rows)
{
    const int columns = band.columns;
    const double width = band.columnWidth > 0 ? band.columnWidth : columnAreaWidth() / columns;
    double rowHeight = 0;
    for (const RenderedBand& row : rows)
        rowHeight = qMax(rowHeight, row.height);
    if (rowHeight <= 0)
        rowHeight = 1;
    size_t next = 0;
    while (next < rows.size()) {
        const int fitting = int(std::floor((contentBottom() - m_y) / rowHeight));
        if (fitting < 1 && m_y > m_contentTop) {
            advance(band);
            continue;
        }
        const size_t remaining = rows.size() - next;
        const size_t perColumn =
            qMin<size_t>((remaining + size_t(columns) - 1) / size_t(columns), size_t(qMax(1, fitting)));
        for (int column = 0; column < columns; ++column)
            for (size_t line = 0; line < perColumn; ++line) {
                const size_t index = next + size_t(column) * perColumn + line;
                if (index >= rows.size())
                    break;
                rows[index].left = column * (width + band.columnGap);
                placeBand(rows[index], m_y + double(line) * rowHeight);
            }
        next += perColumn * size_t(columns);
        m_y += double(perColumn) * rowHeight;
        m_columnsBottom = qMax(m_columnsBottom, m_y);
        if (next < rows.size())
            advance(band);
    }
}

} // namespace report
