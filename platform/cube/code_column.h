#pragma once
// One member code per source row, held in the narrowest width that the
// field's member count allows: most analysis fields have a few hundred
// members, so a byte or two per row instead of four.

#include <QtGlobal>

#include <vector>

namespace cube {

class CodeColumn {
public:
    // Takes codes below memberCount.
    void assign(const std::vector<quint32>& codes, size_t memberCount);

    quint32 at(size_t row) const
    {
        switch (m_width) {
        case 1: return m_narrow[row];
        case 2: return m_middle[row];
        default: return m_wide[row];
        }
    }
    size_t size() const { return m_size; }
    qint64 memoryBytes() const;

private:
    int m_width = 1;
    size_t m_size = 0;
    std::vector<quint8> m_narrow;
    std::vector<quint16> m_middle;
    std::vector<quint32> m_wide;
};

} // namespace cube
