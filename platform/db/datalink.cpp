/*
 * Connects a control to a data source and keeps a window of m_bufferCount rows around the data
 * set's current row. Events arrive through dataEvent, which moves the window where needed and then
 * calls the matching hook. updateState derives m_active and m_editing from the source's state and
 * reports only changes.
 */
#include "platform/db/datalink.h"

#include "platform/db/datasource.h"

#include <algorithm>

namespace db {

DataLink::DataLink() = default;

DataLink::~DataLink()
{
    if (m_source)
        m_source->removeLink(this);
}

void DataLink::setDataSource(DataSource* source)
{
    if (source == m_source)
        return;
    if (m_source)
        m_source->removeLink(this);
    // Stored before addLink, so the source finds the link already pointing to it.
    m_source = source;
    if (m_source)
        m_source->addLink(this);
    updateState();
}

DataSet* DataLink::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

void DataLink::setReadOnly(bool readOnly)
{
    if (readOnly == m_readOnly)
        return;
    m_readOnly = readOnly;
    updateState();
}

bool DataLink::edit()
{
    if (!m_readOnly && m_source)
        m_source->edit();
    // The answer is the link's own state, set by updateState, so a refused or read-only edit gives
    // false.
    return m_editing;
}

void DataLink::updateRecord()
{
    // While the flag is up, dataEvent holds back recordChanged, so a control writing its value is
    // not refreshed halfway. It is lowered on an exception too.
    m_updating = true;
    try {
        updateData();
    } catch (...) {
        m_updating = false;
        throw;
    }
    m_updating = false;
}

void DataLink::updateState()
{
    const bool active = m_source && m_source->state() != DataSetState::Inactive;
    if (active != m_active) {
        // Stored before the hook runs, so activeChanged() sees the new state and a placed window.
        m_active = active;
        if (active) {
            m_firstRow = 0;
            followCurrentRow();
        }
        activeChanged();
    }
    const DataSetState state = m_source ? m_source->state() : DataSetState::Inactive;
    const bool editing = !m_readOnly && (state == DataSetState::Edit || state == DataSetState::Insert);
    if (editing != m_editing) {
        m_editing = editing;
        editingChanged();
    }
}

void DataLink::setBufferCount(int count)
{
    m_bufferCount = std::max(1, count);
    if (m_active)
        followCurrentRow();
}

// Returns how far the window moved, positive towards the end. With 10 rows from 0 and current row
// 12, first becomes 3 and the result is 3.
int DataLink::followCurrentRow()
{
    DataSet* set = dataSet();
    if (!set || !set->active())
        return 0;
    const int previous = m_firstRow;
    const int current = std::max(set->currentIndex(), 0);
    int first = m_firstRow;
    if (current >= first + m_bufferCount)
        first = current - m_bufferCount + 1;
    if (current < first)
        first = current;
    // Keep the window full when the rows allow it, as a grid expects at the end.
    set->ensureRows(first + m_bufferCount);
    const int count = set->recordCount();
    // With 15 rows, a window of 10 starting at 8 goes back to 5.
    if (first + m_bufferCount > count)
        first = std::max(0, count - m_bufferCount);
    m_firstRow = first;
    return m_firstRow - previous;
}

int DataLink::recordCount() const
{
    DataSet* set = dataSet();
    if (!m_active || !set)
        return 0;
    return std::clamp(set->recordCount() - m_firstRow, 0, m_bufferCount);
}

int DataLink::activeRecord() const
{
    DataSet* set = dataSet();
    if (!m_active || !set || set->readIndex() < 0)
        return 0;
    return set->readIndex() - m_firstRow;
}

void DataLink::setActiveRecord(int record)
{
    DataSet* set = dataSet();
    if (!m_active || !set)
        return;
    // Moves the read index, not the current row: with m_firstRow 3, record 2 reads row 5.
    set->setReadIndex(m_firstRow + record);
}

bool DataLink::bof() const
{
    DataSet* set = dataSet();
    return !set || set->bof();
}

bool DataLink::eof() const
{
    DataSet* set = dataSet();
    return !set || set->eof();
}

int DataLink::moveBy(int distance)
{
    DataSet* set = dataSet();
    return set ? set->moveBy(distance) : 0;
}

void DataLink::focusRequest(Field*& field)
{
    if (m_active && field)
        focusControl(field);
}

void DataLink::dataEvent(DataEvent event, Field* field)
{
    if (!m_active)
        return;
    switch (event) {
    case DataEvent::RecordChanged:
        if (!m_updating)
            recordChanged(field);
        break;
    case DataEvent::DataSetChanged:
        followCurrentRow();
        dataSetChanged();
        break;
    case DataEvent::DataSetScrolled: dataSetScrolled(followCurrentRow()); break;
    case DataEvent::LayoutChanged:
        followCurrentRow();
        layoutChanged();
        break;
    case DataEvent::UpdateRecord: updateRecord(); break;
    case DataEvent::CheckBrowseMode: checkBrowseMode(); break;
    case DataEvent::FocusControl: {
        // A local copy, because focusRequest takes a reference and may change it.
        Field* request = field;
        focusRequest(request);
        break;
    }
    case DataEvent::StateChanged: updateState(); break;
    }
}

} // namespace db
