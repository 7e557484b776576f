#pragma once
// Gives each distinct 64-bit key a number in the order it is first met: an
// open-addressing table probed in place, since a load asks it once per row of
// every field and most answers are keys seen already.

#include <QtGlobal>

#include <vector>

namespace cube {

class KeyDictionary {
public:
    KeyDictionary() { m_slots.resize(kInitialSlots); }

    // The number of the key, a new one when the key is new.
    quint32 idOf(quint64 key)
    {
        size_t slot = slotOf(key);
        while (true) {
            Slot& entry = m_slots[slot];
            if (entry.id == kEmpty) {
                entry = {key, m_count};
                if (++m_count * 2 > m_slots.size())
                    grow();
                return m_count - 1;
            }
            if (entry.key == key)
                return entry.id;
            slot = (slot + 1) & (m_slots.size() - 1);
        }
    }
    size_t size() const { return m_count; }

private:
    static constexpr quint32 kEmpty = 0xffffffffu;
    static constexpr size_t kInitialSlots = 64;
    struct Slot {
        quint64 key = 0;
        quint32 id = kEmpty;
    };

    size_t slotOf(quint64 key) const
    {
        // Fibonacci hashing spreads the consecutive keys that numbers and dates are.
        return size_t((key * 0x9E3779B97F4A7C15ull) >> m_shift) & (m_slots.size() - 1);
    }
    void grow()
    {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        --m_shift;
        for (const Slot& entry : old) {
            if (entry.id == kEmpty)
                continue;
            size_t slot = slotOf(entry.key);
            while (m_slots[slot].id != kEmpty)
                slot = (slot + 1) & (m_slots.size() - 1);
            m_slots[slot] = entry;
        }
    }

    std::vector<Slot> m_slots;
    quint32 m_count = 0;
    int m_shift = 64 - 6; // log2 of the slot count
};

} // namespace cube
