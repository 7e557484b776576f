/*
 * Turns the unrotated, non-blank texts of a prepared report into rows of cells. The constructor
 * does all the work in two passes: the first gathers left edges over the whole report, so that a
 * column means the same on every page; the second sorts each page's texts and cuts them into rows.
 * The second pass looks columns up through columnOf, so the edges must be complete before it
 * starts.
 */
#include "platform/report/text_grid.h"

#include <algorithm>
#include <cmath>

namespace report {

namespace {

constexpr double sameRowTolerance = 4; // template units
constexpr double sameColumnTolerance = 6;

// Both passes use this same test, so a text placed in a row has had its left edge counted among
// the columns.
bool isGridText(const PreparedItem& item)
{
    return item.kind == PreparedItem::Kind::Text && item.rotation == 0 && !item.text.trimmed().isEmpty();
}

} // namespace

TextGrid::TextGrid(const PreparedReport& report)
{
    std::vector<double> lefts;
    for (const PreparedPage& page : report.pages())
        for (const PreparedItem& item : page.items)
            if (isGridText(item))
                lefts.push_back(item.rect.left());
    // Ascending order lets each edge be compared with the last one kept: 10, 14 and 17 give
    // columns at 10 and 17, as 14 is within 6 of 10 and 17 is not.
    std::sort(lefts.begin(), lefts.end());
    for (double left : lefts)
        if (m_columnLefts.empty() || left - m_columnLefts.back() > sameColumnTolerance)
            m_columnLefts.push_back(left);

    for (int pageIndex = 0; pageIndex < report.pageCount(); ++pageIndex) {
        std::vector<const PreparedItem*> texts;
        for (const PreparedItem& item : report.pages()[size_t(pageIndex)].items)
            if (isGridText(item))
                texts.push_back(&item);
        std::stable_sort(texts.begin(), texts.end(), [](auto* a, auto* b) {
            if (std::fabs(a->rect.top() - b->rect.top()) > sameRowTolerance)
                return a->rect.top() < b->rect.top();
            return a->rect.left() < b->rect.left();
        });
        double rowTop = -1e9;
        for (const PreparedItem* item : texts) {
            // The distance is taken from the text that opened the row, so small steps cannot add
            // up: a row opened at 100 accepts 104 but not 105. A new page opens a row whatever the
            // heights.
            if (m_rows.empty() || m_rows.back().page != pageIndex || item->rect.top() - rowTop > sameRowTolerance) {
                m_rows.push_back(Row{pageIndex, {}});
                rowTop = item->rect.top();
            }
            auto& cells = m_rows.back().cells;
            const int column = columnOf(item->rect.left());
            // Keeps the columns of a row strictly increasing.
            if (!cells.empty() && cells.back().column >= column)
                cells.back().text += QLatin1Char(' ') + item->text; // overlapping texts share the cell
            else
                cells.push_back(Cell{column, item->text});
        }
    }
}

// The edges ascend, so the last match is the rightmost. With columns 10 and 30, a left of 14 gives
// 0, since 30 exceeds 14 + 6.
int TextGrid::columnOf(double left) const
{
    int best = 0;
    for (int index = 0; index < int(m_columnLefts.size()); ++index)
        if (m_columnLefts[size_t(index)] <= left + sameColumnTolerance)
            best = index;
    return best;
}

} // namespace report
