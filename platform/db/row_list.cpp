#include "platform/db/row_list.h"

namespace db {

void RowList::push_back(DataRow&& row)
{
    if (m_size == m_segments.size() * kSegmentRows)
        m_segments.push_back(std::make_unique<DataRow[]>(kSegmentRows));
    (*this)[m_size] = std::move(row);
    ++m_size;
}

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
    (*this)[m_size - 1] = DataRow();
    --m_size;
}

void RowList::clear()
{
    m_segments.clear();
    m_segments.shrink_to_fit();
    m_size = 0;
}

} // namespace db
