#pragma once
// The records a grid has multiply selected, as bookmarks kept in the
// dataset's row order so that a lookup is a bisection.

#include "platform/db/bookmark.h"

#include <QVector>

class TCustomMDBGrid;

class TRecordmarkList {
public:
    explicit TRecordmarkList(TCustomMDBGrid* grid);

    int Count() const { return m_list.size(); }
    const db::Bookmark& Items(int index) const { return m_list[index]; }
    bool CurrentRowSelected() const;
    void SetCurrentRowSelected(bool selected);
    // Where the item is, or would go; answered from the cache for a repeated search.
    bool Find(const db::Bookmark& item, int& index) const;
    int IndexOf(const db::Bookmark& item) const;
    void Clear();
    // Deletes every selected record, the last first.
    void Delete();
    // Drops the bookmarks of rows that no longer exist; true when any was dropped.
    bool Refresh();
    void LinkActive(bool active);
    // Whether the record the grid is reading (the row being drawn) is selected.
    bool RowSelected(const db::Bookmark& bookmark) const;

private:
    db::Bookmark CurrentRow() const;
    void Changed() { m_cacheIndex = -1; }

    TCustomMDBGrid* m_grid;
    QVector<db::Bookmark> m_list;
    mutable db::Bookmark m_cacheItem;
    mutable int m_cacheIndex = -1;
    mutable bool m_cacheFound = false;
    bool m_linkActive = false;
};
