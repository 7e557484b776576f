#pragma once
// What a data-aware control or grid holds on a DataSource. Subclasses receive
// the data events through the virtual handlers. A link also keeps a window of
// rows (its buffer count, for a grid the visible rows): first row of the window,
// rows in it, and the active record within it; setting the active record lets
// the control read the fields of another row of the window without moving the
// dataset's current row (it puts it back when it is done).

#include "platform/db/dataset.h"

#include <QPointer>

namespace db {

class DataSource;

class DataLink {
public:
    DataLink();
    virtual ~DataLink();
    DataLink(const DataLink&) = delete;
    DataLink& operator=(const DataLink&) = delete;

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return m_source; }
    DataSet* dataSet() const;
    bool active() const { return m_active; }
    bool editing() const { return m_editing; }
    void setReadOnly(bool readOnly);
    bool readOnly() const { return m_readOnly; }
    // Puts the dataset in edit mode when allowed; true when it is editing.
    bool edit();
    // Tells the link to write its pending value into the fields (UpdateRecord).
    void updateRecord();

    // Window of rows
    void setBufferCount(int count);
    int bufferCount() const { return m_bufferCount; }
    int firstRow() const { return m_firstRow; } // 0-based row of the dataset
    int recordCount() const; // rows in the window
    int activeRecord() const; // row fields read, within the window
    void setActiveRecord(int record);
    bool bof() const;
    bool eof() const;
    int moveBy(int distance);

    // For DataSource.
    void dataEvent(DataEvent event, Field* field);
    void focusRequest(Field*& field);
    void updateState();

protected:
    virtual void activeChanged() {}
    virtual void editingChanged() {}
    virtual void dataSetChanged() { recordChanged(nullptr); }
    virtual void dataSetScrolled(int distance) { dataSetChanged(); }
    virtual void layoutChanged() { dataSetChanged(); }
    virtual void recordChanged(Field* field) {}
    virtual void updateData() {}
    // A control that takes the focus for the field sets it to nullptr, so that
    // the other links leave the request alone.
    virtual void focusControl(Field*& field) {}
    virtual void checkBrowseMode() {}

private:
    // Keeps the dataset's current row inside the window; returns how far the
    // window moved.
    int followCurrentRow();

    QPointer<DataSource> m_source;
    int m_bufferCount = 1;
    int m_firstRow = 0;
    bool m_active = false;
    bool m_editing = false;
    bool m_readOnly = false;
    bool m_updating = false;
};

} // namespace db
