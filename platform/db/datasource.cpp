/*
 * Stands between one dataset and the links that show it. dataEvent turns a state change into
 * updateLinkStates and hands other events to the links first, then to the callbacks; a disabled
 * source passes on state changes only. Loops that notify links walk a copy of m_links and check
 * membership before each call, because a link may detach meanwhile. m_lastState holds the state
 * last announced, so onStateChange fires on real changes only.
 */
#include "platform/db/datasource.h"

#include "platform/db/datalink.h"

#include <algorithm>

namespace db {

DataSource::DataSource(QObject* parent) : QObject(parent) {}

DataSource::DataSource(DataSet* dataSet, QObject* parent) : QObject(parent)
{
    setDataSet(dataSet);
}

DataSource::~DataSource()
{
    if (m_dataSet)
        m_dataSet->removeDataSource(this);
    m_dataSet = nullptr;
    // Ends only if setDataSource(nullptr) makes the link leave through removeLink. The last link
    // is taken afresh each time, so a link that takes others away with it does no harm.
    while (!m_links.empty())
        m_links.back()->setDataSource(nullptr);
}

void DataSource::setDataSet(DataSet* dataSet)
{
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet)
        m_dataSet->removeDataSource(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->addDataSource(this);
    updateLinkStates();
}

void DataSource::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    updateLinkStates();
}

DataSetState DataSource::state() const
{
    return m_dataSet && m_enabled ? m_dataSet->state() : DataSetState::Inactive;
}

void DataSource::edit()
{
    if (m_autoEdit && m_dataSet && m_dataSet->state() == DataSetState::Browse)
        m_dataSet->edit();
}

void DataSource::addLink(DataLink* link)
{
    if (std::find(m_links.begin(), m_links.end(), link) == m_links.end())
        m_links.push_back(link);
}

void DataSource::removeLink(DataLink* link)
{
    m_links.erase(std::remove(m_links.begin(), m_links.end(), link), m_links.end());
}

void DataSource::updateLinkStates()
{
    // Links are told even when the state is the same, for instance after a swap between two
    // browsing datasets; only onStateChange needs a difference. m_lastState is stored before the
    // calls, so a nested call compares with the new state.
    const DataSetState now = state();
    const bool changed = now != m_lastState;
    m_lastState = now;
    for (DataLink* link : std::vector<DataLink*>(m_links))
        if (std::find(m_links.begin(), m_links.end(), link) != m_links.end())
            link->updateState();
    if (changed && onStateChange)
        onStateChange(*this);
}

void DataSource::dataEvent(DataEvent event, Field* field)
{
    // Comes before the m_enabled test: state() already reports Inactive for a disabled source.
    if (event == DataEvent::StateChanged) {
        updateLinkStates();
        return;
    }
    if (!m_enabled)
        return;
    // A link may leave the source while it is told (a detail closing, a
    // control being destroyed): tell only those still attached.
    const std::vector<DataLink*> links = m_links;
    if (event == DataEvent::FocusControl) {
        // A null field asks nothing of the links, and the round ends as soon as request is null.
        Field* request = field;
        for (DataLink* link : links)
            if (request && std::find(m_links.begin(), m_links.end(), link) != m_links.end())
                link->focusRequest(request);
        return;
    }
    for (DataLink* link : links)
        if (std::find(m_links.begin(), m_links.end(), link) != m_links.end())
            link->dataEvent(event, field);
    switch (event) {
    case DataEvent::RecordChanged:
        if (onDataChange)
            onDataChange(*this, field);
        break;
    case DataEvent::DataSetChanged:
    case DataEvent::DataSetScrolled:
    case DataEvent::LayoutChanged:
        if (onDataChange)
            onDataChange(*this, nullptr);
        break;
    case DataEvent::UpdateRecord:
        if (onUpdateData)
            onUpdateData(*this);
        break;
    default: break;
    }
}

} // namespace db
