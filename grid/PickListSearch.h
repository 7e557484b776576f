#pragma once
// Type-ahead of a drop-down pick list: characters typed in quick succession
// build a search text that selects the first item beginning with it; a pause
// of more than two seconds starts a new search. The clock is injected so the
// pause can be tested without waiting.

#include <QString>
#include <QStringList>
#include <functional>

class TPickListSearch {
public:
    using Clock = std::function<qint64()>; // milliseconds
    static constexpr qint64 kResetMs = 2000;
    static constexpr int kMaxLength = 32;

    explicit TPickListSearch(Clock clock = {});

    // Appends a printable character; returns the index of the first item that
    // begins with the search text, or -1.
    int type(QChar character, const QStringList& items);
    void clear() { m_text.clear(); }
    QString text() const { return m_text; }

    // Rows a list shows: all items when fewer than dropDownRows, else dropDownRows.
    static int listHeight(int itemHeight, int itemCount, int dropDownRows);

private:
    Clock m_clock;
    QString m_text;
    qint64 m_lastKey = 0;
};
