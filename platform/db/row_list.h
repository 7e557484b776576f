#pragma once
// The rows of a dataset, in order, in segments of a fixed number of rows: a
// fetch that appends a million rows writes each once, constructed in place in
// its segment's reserved room, and never moves them (a vector would copy them
// some twenty times as it grows, into memory fresh from the system each
// time), and a row is found by its index with a shift and a mask. Every
// segment but the last is full. Inserting or removing in the middle moves the
// rows after it, as in a vector.

#include "platform/db/dataset_row.h"

#include <cstddef>
#include <iterator>
#include <vector>

namespace db {

class RowList {
    template <typename List, typename Row>
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = DataRow;
        using difference_type = std::ptrdiff_t;
        using pointer = Row*;
        using reference = Row&;

        Iterator(List* list, size_t index) : m_list(list), m_index(index) {}
        Row& operator*() const { return (*m_list)[m_index]; }
        Row* operator->() const { return &(*m_list)[m_index]; }
        Iterator& operator++()
        {
            ++m_index;
            return *this;
        }
        Iterator operator+(difference_type distance) const
        {
            return {m_list, size_t(difference_type(m_index) + distance)};
        }
        bool operator==(const Iterator& other) const { return m_index == other.m_index; }
        bool operator!=(const Iterator& other) const { return m_index != other.m_index; }
        size_t index() const { return m_index; }

    private:
        List* m_list;
        size_t m_index;
    };

public:
    using iterator = Iterator<RowList, DataRow>;
    using const_iterator = Iterator<const RowList, const DataRow>;

    RowList() = default;
    RowList(RowList&&) noexcept = default;
    RowList& operator=(RowList&&) noexcept = default;

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    DataRow& operator[](size_t index) { return m_segments[index >> kSegmentShift][index & kSegmentMask]; }
    const DataRow& operator[](size_t index) const { return m_segments[index >> kSegmentShift][index & kSegmentMask]; }
    DataRow& back() { return m_segments.back().back(); }

    iterator begin() { return {this, 0}; }
    iterator end() { return {this, m_size}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_size}; }

    // Inline: a fetch appends every row it reads through here.
    void push_back(DataRow&& row)
    {
        if (m_segments.empty() || m_segments.back().size() == kSegmentRows)
            addSegment();
        m_segments.back().push_back(std::move(row));
        ++m_size;
    }
    void insert(const iterator& position, DataRow&& row);
    void erase(const iterator& position);
    void clear();

private:
    static constexpr size_t kSegmentShift = 12;
    static constexpr size_t kSegmentRows = size_t(1) << kSegmentShift;
    static constexpr size_t kSegmentMask = kSegmentRows - 1;

    void addSegment();

    std::vector<std::vector<DataRow>> m_segments;
    size_t m_size = 0;
};

} // namespace db
