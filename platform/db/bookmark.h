#pragma once
// A remembered row of a dataset. It finds its row again while the dataset stays
// open, and after the dataset was closed and reopened it finds the row again by
// the values of the dataset's key fields (all data fields when none are named).

#include <QStringList>
#include <QVariantList>

namespace db {

class Bookmark {
public:
    bool isNull() const { return m_serial == 0 && m_keyValues.isEmpty(); }
    bool operator==(const Bookmark& other) const
    {
        return m_generation == other.m_generation && m_serial == other.m_serial && m_keyValues == other.m_keyValues;
    }

private:
    friend class DataSet;
    quint64 m_generation = 0; // which opening of the dataset
    quint32 m_serial = 0; // row identity within that opening
    int m_position = -1; // row index when taken (search hint)
    QStringList m_keyFields;
    QVariantList m_keyValues;
};

} // namespace db
