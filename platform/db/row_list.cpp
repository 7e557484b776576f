/*
 * Holds the operations that add or drop segments or shift rows, keeping m_size in step with the
 * segments.
 */
#include "platform/db/row_list.h"

namespace db {

void RowList::addSegment()
{
    m_segments.emplace_back();
    m_segments.back().reserve(kSegmentRows);
}

// Grows by an empty row, then shifts from the end backwards so no row is overwritten before it has
// moved.
void RowList::insert(const iterator& position, DataRow&& row)
{
    const size_t at = position.index();
    push_back(DataRow());
    for (size_t i = m_size - 1; i > at; --i)
        (*this)[i] = std::move((*this)[i - 1]);
    (*this)[at] = std::move(row);
}

void RowList::erase(const iterator& position)
{
    for (size_t i = position.index(); i + 1 < m_size; ++i)
        (*this)[i] = std::move((*this)[i + 1]);
    m_segments.back().pop_back();
    // An empty last segment is dropped so that back() still finds a row.
    if (m_segments.back().empty())
        m_segments.pop_back();
    --m_size;
}

void RowList::clear()
{
    m_segments.clear();
    m_segments.shrink_to_fit();
    m_size = 0;
}

} // namespace db
