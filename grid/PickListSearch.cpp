/*
 * Matches typed characters against list items, using a clock to tell a continued search from a new
 * one.
 */
#include "grid/PickListSearch.h"

#include <QElapsedTimer>

namespace {
qint64 monotonicMs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return timer.elapsed();
}
} // namespace

TPickListSearch::TPickListSearch(Clock clock) : m_clock(clock ? std::move(clock) : Clock(monotonicMs)) {}

int TPickListSearch::type(QChar character, const QStringList& items)
{
    const qint64 now = m_clock();
    // The gap runs from the previous key, matched or not; exactly 2000 ms still continues the
    // search.
    if (now - m_lastKey > kResetMs)
        m_text.clear();
    m_lastKey = now;
    if (m_text.size() < kMaxLength)
        m_text += character;
    for (int i = 0; i < items.size(); ++i)
        if (items[i].startsWith(m_text, Qt::CaseInsensitive))
            return i;
    // The unmatched character stays in the text until a pause or clear().
    return -1;
}

int TPickListSearch::listHeight(int itemHeight, int itemCount, int dropDownRows)
{
    const int rows = itemCount < dropDownRows ? itemCount : dropDownRows;
    return itemHeight * rows + 4;
}
