/*
 * Passes dataset events to the grid and maps each column to a dataset field index. It also tracks
 * whether the editor holds text not yet written: Modified sets the mark, updateData has the grid
 * write the text, and a reload or a successful write clears it.
 */
#include "grid/GridDataLink.h"

#include "grid/CustomMDBGrid.h"
#include "grid/InvalidGridOperation.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"

TGridDataLink::TGridDataLink(TCustomMDBGrid* grid) : m_grid(grid) {}

TGridDataLink::~TGridDataLink()
{
    // Cleared first, so events raised by detaching find no grid to call.
    m_grid = nullptr;
    setDataSource(nullptr);
}

bool TGridDataLink::AddMapping(const QString& fieldName)
{
    if (m_map.size() >= kMaxMapSize)
        throw EInvalidGridOperation(EInvalidGridOperation::TooManyColumnsMessage());
    db::DataSet* set = dataSet();
    db::Field* field = nullptr;
    if (set)
        field = m_sparseMap ? set->findField(fieldName) : set->fieldByName(fieldName);
    // Room doubles from 8: the ninth entry raises it to 16, up to kMaxMapSize.
    if (m_map.size() == m_capacity) {
        int grown = m_capacity == 0 ? 8 : m_capacity * 2;
        grown = qMin(kMaxMapSize, qMax(grown, int(m_map.size()) + 1));
        m_map.reserve(grown);
        m_capacity = grown;
    }
    m_map << (field ? field->index() : -1);
    if (field && m_grid)
        m_grid->WatchField(field);
    return true;
}

void TGridDataLink::ClearMapping()
{
    m_map.clear();
    m_map.squeeze();
    m_capacity = 0;
}

void TGridDataLink::Reset()
{
    // Unwritten text is dropped first. That clears the mark, so a second Reset reaches the
    // dataset's cancel.
    if (m_modified)
        recordChanged(nullptr);
    else if (db::DataSet* set = dataSet(); set && set->isEditing())
        set->cancel();
}

bool TGridDataLink::DefaultFields() const
{
    db::DataSet* set = dataSet();
    if (set && set->hasPersistentFields())
        return false;
    if (m_sparseMap)
        for (int index : m_map)
            if (index < 0)
                return false;
    return true;
}

void TGridDataLink::activeChanged()
{
    if (m_grid)
        m_grid->LinkActive(active());
}

void TGridDataLink::editingChanged()
{
    if (m_grid)
        m_grid->EditingChanged();
}

void TGridDataLink::dataSetChanged()
{
    if (m_grid)
        m_grid->DataChanged();
    m_modified = false;
}

void TGridDataLink::dataSetScrolled(int distance)
{
    if (m_grid)
        m_grid->Scroll(distance);
}

void TGridDataLink::layoutChanged()
{
    if (!m_grid)
        return;
    // The flag tells the grid that the dataset caused this layout, and must be lowered on an error
    // too.
    m_grid->SetLayoutFromDataSet(true);
    try {
        m_grid->LayoutChanged();
    } catch (...) {
        m_grid->SetLayoutFromDataSet(false);
        throw;
    }
    m_grid->SetLayoutFromDataSet(false);
    db::DataLink::layoutChanged();
}

void TGridDataLink::recordChanged(db::Field* field)
{
    if (m_grid)
        m_grid->RecordChanged(field);
    m_modified = false;
}

void TGridDataLink::updateData()
{
    m_inUpdateData = true;
    try {
        if (m_modified && m_grid)
            m_grid->UpdateData();
    } catch (...) {
        // The modified mark stays set after a failure, so the text still counts as unwritten and
        // the next updateData tries again.
        m_inUpdateData = false;
        throw;
    }
    m_modified = false;
    m_inUpdateData = false;
}

void TGridDataLink::focusControl(db::Field*& field)
{
    if (m_grid)
        m_grid->FocusField(field);
}
