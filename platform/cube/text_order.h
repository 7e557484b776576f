#pragma once
// The order of text members and captions: French collation without case,
// then code points, so that two different texts never rank as equal.

#include <QCollator>
#include <QString>

namespace cube {

class TextOrder {
public:
    TextOrder();
    bool operator()(const QString& left, const QString& right) const;
    // Compared once per pair of members while sorting, instead of collating each time.
    QCollatorSortKey sortKey(const QString& text) const { return m_collator.sortKey(text); }

private:
    QCollator m_collator;
};

} // namespace cube
