#pragma once
// Where a query keeps the raw rows it fetched: fixed-size slots carved out of
// blocks that grow from small (a list of ten rows costs 64 KB) to 2 MB, so
// that a large fetch makes a few hundred allocations instead of one per row.
// Large blocks ask the system for huge pages: the fetch then takes one page
// fault per 2 MB instead of one per 4 KB, which costs a fetch as much as the
// copy of the rows itself.

#include <cstddef>
#include <vector>

namespace db {

class RowStore {
public:
    RowStore() = default;
    ~RowStore();
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    // Drops every row and sets the size of the rows to come.
    void reset(size_t rowSize);
    size_t rowSize() const { return m_rowSize; }
    // Room for one more row, uninitialised: the fetch writes it whole.
    // Inline: a fetch asks for every row's room.
    char* allocate()
    {
        if (m_blocks.empty() || m_used + m_rowSize > m_blocks.back().size)
            addBlock();
        char* row = m_blocks.back().data + m_used;
        m_used += m_rowSize;
        return row;
    }
    // Gives back the row allocate() returned last.
    void releaseLast();
    void clear();
    // Bytes held in blocks, used or not.
    size_t bytesHeld() const { return m_bytesHeld; }

private:
    struct Block {
        char* data;
        size_t size;
    };
    void addBlock();
    static Block allocateBlock(size_t size);
    static void freeBlock(const Block& block);

    std::vector<Block> m_blocks;
    size_t m_rowSize = 0;
    size_t m_used = 0; // bytes used in the last block
    size_t m_bytesHeld = 0;
};

} // namespace db
