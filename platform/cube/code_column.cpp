/*
 * Copies the codes into one of three vectors, chosen by member count, and empties the others;
 * m_width tells at which one to read.
 */
#include "platform/cube/code_column.h"

#include <limits>

namespace cube {

namespace {

template <typename Code>
void copyCodes(const std::vector<quint32>& codes, std::vector<Code>& target)
{
    target.assign(codes.begin(), codes.end());
    target.shrink_to_fit();
}

} // namespace

void CodeColumn::assign(const std::vector<quint32>& codes, size_t memberCount)
{
    m_narrow = {};
    m_middle = {};
    m_wide = {};
    m_size = codes.size();
    // The + 1 is there because codes start at 0: 256 members use codes 0 to 255, which still fit a
    // byte.
    if (memberCount <= size_t(std::numeric_limits<quint8>::max()) + 1) {
        m_width = 1;
        copyCodes(codes, m_narrow);
    } else if (memberCount <= size_t(std::numeric_limits<quint16>::max()) + 1) {
        m_width = 2;
        copyCodes(codes, m_middle);
    } else {
        m_width = 4;
        copyCodes(codes, m_wide);
    }
}

qint64 CodeColumn::memoryBytes() const
{
    return qint64(m_narrow.capacity() + m_middle.capacity() * sizeof(quint16) + m_wide.capacity() * sizeof(quint32));
}

} // namespace cube
