#pragma once
// The record set every form and grid works on: fields, the browse/edit/insert
// states, navigation over 1-based record numbers, bookmarks, locate, cached
// updates and the data events that data sources pass to their links. Subclasses
// say where rows come from (fetchRows) and how a change is written (writeRow).
//
// Handlers run at the documented points. One that raises db::Abort stops the
// operation and leaves the dataset as it was (the application's handler ignores
// Abort); any other error propagates the same way, so a refused post leaves the
// row in its edit state with the user's values.

#include "platform/db/bookmark.h"
#include "platform/db/dataset_row.h"
#include "platform/db/field.h"
#include "platform/db/row_list.h"

#include <QObject>
#include <QVariant>

#include <deque>
#include <functional>
#include <vector>

namespace db {

class DataSource;

enum class DataSetState { Inactive, Browse, Edit, Insert, CalcFields };

// What data sources pass on to their links.
enum class DataEvent {
    StateChanged, // opened, closed, edit/insert began or ended
    DataSetChanged, // rows or their values changed, or a jump
    DataSetScrolled, // the current row moved
    RecordChanged, // a field (or, with no field, the whole row) of the current row changed
    LayoutChanged, // fields were added, removed or reordered
    UpdateRecord, // links write the values they are editing into the fields
    CheckBrowseMode,
    FocusControl
};

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false; // text values match when the row's text starts with them
};

class DataSet : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(DataSet& dataSet)>;
    struct Events {
        Handler beforeOpen, afterOpen, beforeClose, afterClose;
        Handler beforeScroll, afterScroll;
        Handler beforeInsert, onNewRecord, afterInsert;
        Handler beforeEdit, afterEdit;
        Handler beforePost, afterPost;
        Handler beforeCancel, afterCancel;
        Handler beforeDelete, afterDelete;
        Handler onCalcFields;
    };
    Events events;

    explicit DataSet(QObject* parent = nullptr);
    ~DataSet() override;

    // Opening and closing
    void open();
    void close();
    void setActive(bool active) { active ? open() : close(); }
    // Reads the rows again and comes back to the current row (found by its key
    // fields); refused while cached updates are pending, which it would lose.
    void refresh();
    bool active() const { return m_state != DataSetState::Inactive; }
    DataSetState state() const { return m_state; }
    bool isEditing() const { return m_state == DataSetState::Edit || m_state == DataSetState::Insert; }
    bool modified() const { return m_modified; }
    virtual bool canModify() const;
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Editing
    void edit();
    void insert();
    void append();
    void post();
    void cancel();
    void remove();
    // Posts a pending edit that changed something, cancels one that did not.
    void checkBrowseMode();
    // Asks the links to write what they are editing into the fields.
    void updateRecord();

    // Navigation (each move posts a pending edit first)
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance);
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    bool isEmpty() const { return m_rows.empty(); }
    int recNo() const { return m_current + 1; } // 1-based; 0 when empty
    void setRecNo(int recordNumber);
    // Rows held so far (fetched rows for a query that fetches on demand).
    int recordCount() const { return int(m_rows.size()); }
    bool isSequenced() const { return true; }
    void fetchAll();

    // Finds the first row whose fields ("A" or "A;B") hold the values; moves there.
    bool locate(const QString& fieldNames, const QVariantList& values, LocateOptions options = {});
    bool locate(const QString& fieldName, const QVariant& value, LocateOptions options = {})
    {
        return locate(fieldName, QVariantList{value}, options);
    }
    // The resultFields of the first matching row, without moving (a list for several).
    QVariant lookup(const QString& keyFields, const QVariantList& values, const QString& resultFields);

    // Bookmarks
    Bookmark bookmark() const;
    bool gotoBookmark(const Bookmark& bookmark);
    bool bookmarkValid(const Bookmark& bookmark);
    // -1, 0, 1 by row order; an invalid bookmark sorts by where its row was.
    int compareBookmarks(const Bookmark& left, const Bookmark& right);
    // Fields that identify a row across a reopen ("NUM_INDIV" or "A;B").
    void setKeyFields(const QString& names) { m_keyFields = names; }
    QString keyFields() const { return m_keyFields; }

    // Links are not told while controls are disabled; enabling the last time
    // tells them once that everything changed.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }
    int disableCount() const { return m_disableCount; }

    // Fields
    int fieldCount() const { return int(m_fields.size()); }
    Field* field(int index) const { return m_fields.at(size_t(index)); }
    const std::vector<Field*>& fields() const { return m_fields; }
    Field* findField(const QString& name) const; // without case; nullptr when missing
    Field* fieldByName(const QString& name) const; // raises when missing
    QList<Field*> fieldList(const QString& names) const;
    bool hasPersistentFields() const;
    // A field made by the program; only while the dataset is closed. Data
    // fields of a query bind by name to the result columns when it opens.
    Field* addField(const QString& name, FieldType type, int size = 0, FieldKind kind = FieldKind::Data);
    void removeField(Field* field);
    // Moves a field to a place of the field order (the order grids and
    // exports show); the rows' values follow their fields. Open or closed,
    // but not while a row is being edited.
    void moveField(Field* field, int position);
    QVariant fieldValues(const QString& names); // one value, or a list for several

    // Cached updates: posts and deletes are kept until applyUpdates.
    void setCachedUpdates(bool cached);
    bool cachedUpdates() const { return m_cachedUpdates; }
    bool updatesPending() const;
    void applyUpdates();
    void cancelUpdates();
    // With cached updates, every post and delete is applied at once (before
    // afterPost and afterDelete run): the grids whose window undoes them all
    // by rolling its transaction back. A change the server refuses is dropped
    // and its error raised, so that it is neither sent again, and refused
    // again, by every later post, nor left for an "Ok" to leave unstored.
    void setApplyEachChange(bool apply) { m_applyEachPost = m_applyEachDelete = apply; }
    bool applyEachChange() const { return m_applyEachPost && m_applyEachDelete; }
    // Posts only, deletions waiting for an applyUpdates: a refused post then
    // drops the posted row's change alone and leaves the deletions pending.
    void setApplyEachPost(bool apply) { m_applyEachPost = apply; }
    bool applyEachPost() const { return m_applyEachPost; }
    // Applies the pending updates; when the server refuses them, drops them
    // all and raises the refusal.
    void applyOrDrop();
    // What a window's "Ok" runs before it commits: posts an edit in progress
    // and applies what is pending (dropping it when each change is applied at
    // once); raises when anything was not stored, so the window stays open.
    void storeChanges();
    // Undoes the cached change of the current row: an inserted row disappears,
    // a deleted one (shown with setShowDeleted) comes back.
    void revertRecord();
    UpdateStatus updateStatus() const;
    // Deleted rows waiting for applyUpdates take their places again, so that
    // revertRecord can bring one back.
    void setShowDeleted(bool show);
    bool showDeleted() const { return m_showDeleted; }

    // For data links: the row fields read (the current row, or a row of a
    // link's window while it reads it), 0-based over the rows held.
    int currentIndex() const { return m_current; }
    int readIndex() const { return m_readIndex; }
    void setReadIndex(int rowIndex);
    // Makes at least rowCount rows available when the source has them.
    void ensureRows(int rowCount);
    bool allRowsFetched() const { return m_allFetched; }

    // For fields
    QVariant fieldValue(const Field& field) const;
    QVariant oldFieldValue(const Field& field) const;
    void setFieldValue(Field& field, const QVariant& value);
    void fieldLayoutChanged();

    void addDataSource(DataSource* source);
    void removeDataSource(DataSource* source);
    // Tells every data source (and through it every link).
    void notify(DataEvent event, Field* field = nullptr);

protected:
    enum class WriteKind { Modify, Insert, Delete };

    // The values a write sends: the row's current values (with the edits
    // being posted) and its old ones. A write may store values back (a key from
    // a generator, columns a refresh statement read).
    class RowImage {
    public:
        RowImage(DataSet* dataSet, DataRow* row, FieldValues* changes)
            : m_dataSet(dataSet),
              m_row(row),
              m_changes(changes)
        {}
        QVariant value(const Field& field) const;
        QVariant oldValue(const Field& field) const;
        void setValue(const Field& field, const QVariant& value);
        bool changed(const Field& field) const;
        DataRow& row() const { return *m_row; }

    private:
        DataSet* m_dataSet;
        DataRow* m_row;
        FieldValues* m_changes;
    };

    // Subclass hooks. openCursor binds the fields (bindFields) and readies rows;
    // fetchRows appends up to count rows with appendRow and returns how many.
    virtual void openCursor() = 0;
    virtual void closeCursor() = 0;
    virtual int fetchRows(int count) { return 0; }
    virtual void writeRow(WriteKind kind, RowImage& image) {}
    // Around applyUpdates, so that a failure leaves nothing half written.
    virtual void beginApplyUpdates() {}
    virtual void endApplyUpdates(bool succeeded) {}
    // Value of a result column in a raw row.
    virtual QVariant rawValue(const char* raw, int column) const { return {}; }
    // Called after a new row is made and before OnNewRecord.
    virtual void initNewRow() {}
    // Called when a row is posted, after BeforePost and before the required
    // fields are checked (a key from a generator is filled here).
    virtual void completeRow(WriteKind kind, RowImage& image) {}
    // Closes without running handlers, for when the connection or the
    // transaction goes away under the dataset.
    void abandon();

    // Makes one dynamic field per result column when no data field was made
    // by the program, and binds data fields to their columns by name.
    struct ColumnDescription {
        QString name;
        FieldType type;
        int size = 0;
        int precision = 0;
        int scale = 0;
        bool required = false;
    };
    void bindFields(const std::vector<ColumnDescription>& columns);
    // Inline: a fetch appends every row through here.
    DataRow& appendRow(const char* raw)
    {
        m_rows.push_back(DataRow{raw, nullptr, nextSerial(), UpdateStatus::Unmodified});
        return m_rows.back();
    }
    void setAllFetched(bool all) { m_allFetched = all; }
    DataRow* currentRow();
    quint32 nextSerial() { return ++m_lastSerial; }
    static void raise(const QString& message);

private:
    struct HiddenRow {
        DataRow row;
        int position;
    };

    void requireActive() const;
    void requireBrowsable();
    void requireModifiable() const;
    void run(const Handler& handler);
    void checkRequiredFields();
    void startNewRow(int position);
    void endEdit();
    void mergeChanges(DataRow& row, FieldValues& target, FieldValues& changes);
    void afterMove(bool scrolled);
    QVariant storedValue(int rowIndex, int fieldIndex) const;
    QVariant storedValue(const DataRow& row, int fieldIndex, bool withPending) const;
    QVariant calculatedValue(int rowIndex, const Field& field) const;
    QVariant lookupFieldValue(const Field& field) const;
    void calculate(int rowIndex);
    void invalidateCalculated(int rowIndex);
    int findRow(const QList<Field*>& fields, const QVariantList& values, LocateOptions options);
    int rowOfSerial(quint32 serial, int hint) const;
    void destroyDynamicFields();
    void renumberFields();
    void clearRows();
    void showDeletedRows();
    void hideDeletedRows();
    void applyPosted();

    DataSetState m_state = DataSetState::Inactive;
    std::vector<Field*> m_fields;
    std::vector<DataSource*> m_sources;
    RowList m_rows;
    std::deque<HiddenRow> m_deletedRows; // cached deletes, in the order made
    FieldValues m_edits; // edit buffer of the current row
    int m_current = -1;
    int m_readIndex = -1;
    bool m_bof = true;
    bool m_eof = true;
    bool m_modified = false;
    bool m_allFetched = true;
    bool m_cachedUpdates = false;
    bool m_applyEachPost = false;
    bool m_applyEachDelete = false;
    bool m_showDeleted = false;
    int m_tag = 0;
    int m_disableCount = 0;
    bool m_changedWhileDisabled = false;
    DataSetState m_stateWhenDisabled = DataSetState::Inactive;
    quint64 m_generation = 0;
    quint32 m_lastSerial = 0;
    QString m_keyFields;
};

} // namespace db
