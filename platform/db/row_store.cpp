#include "platform/db/row_store.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace db {

namespace {

constexpr size_t kFirstBlock = 64 * 1024;
constexpr size_t kLargestBlock = 2 * 1024 * 1024;

#ifdef __linux__
// Large blocks a closed query gave back, for the next query to fill. Fresh
// memory costs a fetch the kernel's clearing of every page, about as much as
// the fetch of the rows themselves; a reused block is only written. The pool
// is bounded, and the kernel may take its pages back when it needs them
// (they then come back cleared, as fresh ones).
constexpr size_t kPooledBlocks = 64;

std::mutex& poolMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<char*>& pooledBlocks()
{
    static std::vector<char*> blocks;
    return blocks;
}

char* takePooledBlock()
{
    const std::lock_guard lock(poolMutex());
    std::vector<char*>& blocks = pooledBlocks();
    if (blocks.empty())
        return nullptr;
    char* block = blocks.back();
    blocks.pop_back();
    return block;
}

bool poolBlock(char* block)
{
    madvise(block, kLargestBlock, MADV_FREE);
    const std::lock_guard lock(poolMutex());
    std::vector<char*>& blocks = pooledBlocks();
    if (blocks.size() >= kPooledBlocks)
        return false;
    blocks.push_back(block);
    return true;
}

// Mapped on a 2 MB boundary, where the kernel can back it with one huge page
// (one page fault per block instead of one per 4 KB): the mapping is made
// twice as large and its ends cut off.
char* mapLargeBlock()
{
    void* mapped = mmap(nullptr, kLargestBlock * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    char* start = static_cast<char*>(mapped);
    char* aligned =
        reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(start) + kLargestBlock - 1) & ~(kLargestBlock - 1));
    if (aligned > start)
        munmap(start, size_t(aligned - start));
    if (char* end = aligned + kLargestBlock; end < start + kLargestBlock * 2)
        munmap(end, size_t(start + kLargestBlock * 2 - end));
    madvise(aligned, kLargestBlock, MADV_HUGEPAGE);
    return aligned;
}
#endif

} // namespace

RowStore::~RowStore()
{
    clear();
}

void RowStore::reset(size_t rowSize)
{
    clear();
    m_rowSize = std::max<size_t>(rowSize, 1);
}

void RowStore::addBlock()
{
    // Each block doubles the last one up to the largest, and always holds at
    // least one row, however wide.
    const size_t grown = m_blocks.empty() ? kFirstBlock : std::min(m_blocks.back().size * 2, kLargestBlock);
    m_blocks.push_back(allocateBlock(std::max(grown, m_rowSize)));
    m_bytesHeld += m_blocks.back().size;
    m_used = 0;
}

void RowStore::releaseLast()
{
    if (m_used >= m_rowSize)
        m_used -= m_rowSize;
}

void RowStore::clear()
{
    for (const Block& block : m_blocks)
        freeBlock(block);
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_used = 0;
    m_bytesHeld = 0;
}

RowStore::Block RowStore::allocateBlock(size_t size)
{
#ifdef __linux__
    if (size == kLargestBlock) {
        char* block = takePooledBlock();
        return {block ? block : mapLargeBlock(), size};
    }
#endif
    return {new char[size], size};
}

void RowStore::freeBlock(const Block& block)
{
#ifdef __linux__
    if (block.size == kLargestBlock) {
        if (!poolBlock(block.data))
            munmap(block.data, block.size);
        return;
    }
#endif
    delete[] block.data;
}

} // namespace db
