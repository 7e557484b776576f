#pragma once
// Connects one dataset to the data-aware controls and grids that show it: each
// of them holds a DataLink on the source, and the source passes the dataset's
// data events to every link. Also the master of detail queries.

#include "platform/db/dataset.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

namespace db {

class DataLink;

class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr);
    explicit DataSource(DataSet* dataSet, QObject* parent = nullptr);
    ~DataSource() override;

    void setDataSet(DataSet* dataSet);
    DataSet* dataSet() const { return m_dataSet; }
    // A disabled source looks inactive to its links.
    void setEnabled(bool enabled);
    bool enabled() const { return m_enabled; }
    // Links may put the dataset in edit mode when the user types.
    void setAutoEdit(bool autoEdit) { m_autoEdit = autoEdit; }
    bool autoEdit() const { return m_autoEdit; }
    DataSetState state() const;
    // Puts the dataset in edit mode when auto-edit allows it.
    void edit();

    std::function<void(DataSource& source)> onStateChange;
    std::function<void(DataSource& source, Field* field)> onDataChange; // field null = whole row
    std::function<void(DataSource& source)> onUpdateData;

    // For DataSet and DataLink.
    void dataEvent(DataEvent event, Field* field);
    void addLink(DataLink* link);
    void removeLink(DataLink* link);
    const std::vector<DataLink*>& links() const { return m_links; }

private:
    void updateLinkStates();

    QPointer<DataSet> m_dataSet;
    std::vector<DataLink*> m_links;
    bool m_enabled = true;
    bool m_autoEdit = true;
    DataSetState m_lastState = DataSetState::Inactive;
};

} // namespace db
