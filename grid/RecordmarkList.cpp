/*
 * Keeps the bookmarks of selected records sorted by the dataset's own comparison. Find bisects
 * that order, and the position it returns is also where SetCurrentRowSelected inserts, which is
 * what keeps the list sorted. The last answer is cached, so each edit of the list has to be
 * followed by Changed.
 */
#include "grid/RecordmarkList.h"

#include "grid/CustomMDBGrid.h"
#include "grid/InvalidGridOperation.h"
#include "platform/db/dataset.h"

TRecordmarkList::TRecordmarkList(TCustomMDBGrid* grid) : m_grid(grid) {}

db::Bookmark TRecordmarkList::CurrentRow() const
{
    if (!m_linkActive || !m_grid->DataSet())
        throw EInvalidGridOperation(EInvalidGridOperation::DataSetClosedMessage());
    return m_grid->DataSet()->bookmark();
}

bool TRecordmarkList::Find(const db::Bookmark& item, int& index) const
{
    if (m_cacheIndex >= 0 && item == m_cacheItem) {
        index = m_cacheIndex;
        return m_cacheFound;
    }
    db::DataSet* set = m_grid->DataSet();
    int low = 0;
    int high = m_list.size() - 1;
    bool found = false;
    while (low <= high && set) {
        const int middle = (low + high) / 2;
        const int order = set->compareBookmarks(m_list[middle], item);
        if (order < 0) {
            low = middle + 1;
        } else {
            high = middle - 1;
            if (order == 0) {
                // Setting low to the match while high drops below it ends the loop. For marks on
                // rows 2, 4 and 6, row 4 gives index 1, while row 5 is not found and gives index
                // 2, its insertion point.
                found = true;
                low = middle;
            }
        }
    }
    index = low;
    m_cacheItem = item;
    m_cacheIndex = index;
    m_cacheFound = found;
    return found;
}

int TRecordmarkList::IndexOf(const db::Bookmark& item) const
{
    int index = -1;
    return Find(item, index) ? index : -1;
}

bool TRecordmarkList::RowSelected(const db::Bookmark& bookmark) const
{
    if (m_list.isEmpty() || bookmark.isNull())
        return false;
    int index = -1;
    return Find(bookmark, index);
}

bool TRecordmarkList::CurrentRowSelected() const
{
    // Checked first because CurrentRow throws when the link is inactive.
    if (!m_linkActive || m_list.isEmpty())
        return false;
    return RowSelected(CurrentRow());
}

void TRecordmarkList::SetCurrentRowSelected(bool selected)
{
    const db::Bookmark current = CurrentRow();
    if (current.isNull())
        return;
    int index = -1;
    if (Find(current, index) == selected)
        return;
    if (selected)
        m_list.insert(index, current);
    else
        m_list.removeAt(index);
    Changed();
    m_grid->InvalidateCurrentRow();
}

void TRecordmarkList::Clear()
{
    if (m_list.isEmpty())
        return;
    m_list.clear();
    Changed();
    m_grid->invalidateGrid();
}

void TRecordmarkList::Delete()
{
    db::DataSet* set = m_grid->DataSet();
    if (!set)
        return;
    set->disableControls();
    try {
        // Going backwards keeps the remaining indexes valid. A mark whose record cannot be reached
        // is dropped too; if remove throws, that mark and the earlier ones stay selected.
        for (int i = m_list.size() - 1; i >= 0; --i) {
            if (set->gotoBookmark(m_list[i]))
                set->remove();
            m_list.removeAt(i);
            Changed();
        }
    } catch (...) {
        // Matches disableControls on the failing path too, before the error goes on to the caller.
        set->enableControls();
        throw;
    }
    set->enableControls();
}

bool TRecordmarkList::Refresh()
{
    db::DataSet* set = m_grid->DataSet();
    if (!set)
        return false;
    bool dropped = false;
    set->checkBrowseMode();
    const db::Bookmark current = set->bookmark();
    set->disableControls();
    try {
        for (int i = m_list.size() - 1; i >= 0; --i)
            if (!set->bookmarkValid(m_list[i])) {
                m_list.removeAt(i);
                dropped = true;
            }
        // Puts the dataset back on the record that was current before the check.
        if (!current.isNull())
            set->gotoBookmark(current);
    } catch (...) {
        set->enableControls();
        throw;
    }
    set->enableControls();
    Changed();
    if (dropped)
        m_grid->invalidateGrid();
    return dropped;
}

void TRecordmarkList::LinkActive(bool active)
{
    // The selection is dropped on every call, whether the link opens or closes.
    Clear();
    m_linkActive = active;
}
