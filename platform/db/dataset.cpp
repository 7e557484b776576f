/*
 * Keeps the rows of an open cursor in memory and runs browsing, editing, searching and deferred
 * writing on top of them. Rows are fetched in blocks as the cursor or a search runs past those
 * held, and a row's changes sit in an overlay above its raw data: posted but unapplied values over
 * values already written. The edit in progress lives apart, in m_edits, until post() merges it
 * into the overlay. Field reads go through m_readIndex, which can leave m_current for a while to
 * serve a search, a bookmark or another row of a grid. Moves first settle a pending edit through
 * checkBrowseMode(), then change m_current, then notify the data sources and run the program's
 * handlers.
 */
#include "platform/db/dataset.h"

#include "platform/db/database_error.h"
#include "platform/db/datasource.h"
#include "platform/db/decimal.h"

#include <algorithm>

namespace db {

namespace {

// Rows fetched at a time when the cursor runs past what is held.
constexpr int kFetchBlock = 64;

// Decimal is a user type whose id is assigned at run time, so it can't be a case label and is
// tested in the default branch.
bool isNumberVariant(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return value.typeId() == qMetaTypeId<Decimal>();
    }
}

// Callers test isNumberVariant() first, since whatever is neither Decimal nor floating point is
// read as a whole number with no decimals.
Decimal toDecimal(const QVariant& value)
{
    if (value.typeId() == qMetaTypeId<Decimal>())
        return value.value<Decimal>();
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return Decimal::fromDouble(value.toDouble(), 9);
    return Decimal(value.toLongLong(), 0);
}

// Comparison used by findRow(). The order of the tests matters: null first, then numbers, then
// text, so partialKey and caseInsensitive have no effect when both sides are numbers.
bool valuesMatch(const QVariant& stored, const QVariant& wanted, LocateOptions options)
{
    // A null matches only another null, never an empty text or a zero.
    if (stored.isNull() || wanted.isNull())
        return stored.isNull() && wanted.isNull();
    if (isNumberVariant(stored) && isNumberVariant(wanted)) {
        // Two values that differ as doubles through binary rounding can still match once both are
        // converted to Decimal, hence the second test.
        if (stored.typeId() == QMetaType::Double || wanted.typeId() == QMetaType::Double)
            return stored.toDouble() == wanted.toDouble() || toDecimal(stored) == toDecimal(wanted);
        return toDecimal(stored) == toDecimal(wanted);
    }
    // One text side is enough for a text comparison: a stored number 12 matches the wanted text
    // "12".
    if (stored.typeId() == QMetaType::QString || wanted.typeId() == QMetaType::QString) {
        const QString text = stored.toString();
        const QString pattern = wanted.toString();
        const Qt::CaseSensitivity sensitivity = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        // The stored text must begin with the wanted one: "Dupont" matches "Du", but "Du" doesn't
        // match "Dupont".
        if (options.partialKey)
            return text.startsWith(pattern, sensitivity);
        return text.compare(pattern, sensitivity) == 0;
    }
    // A plain date counts as midnight of that day, so it matches a date-time at 00:00 and not one
    // at 08:30.
    if (stored.typeId() == QMetaType::QDate && wanted.typeId() == QMetaType::QDateTime)
        return QDateTime(stored.toDate(), QTime(0, 0)) == wanted.toDateTime();
    if (stored.typeId() == QMetaType::QDateTime && wanted.typeId() == QMetaType::QDate)
        return stored.toDateTime() == QDateTime(wanted.toDate(), QTime(0, 0));
    return stored == wanted;
}

} // namespace

// Creates the overlay on first need, so untouched rows carry none. The vectors only grow and keep
// what they hold; calculated isn't sized here, so readers must check its length.
RowOverlay& DataRow::ensureOverlay(size_t fieldCount)
{
    if (!overlay)
        overlay = std::make_unique<RowOverlay>();
    if (overlay->written.size() < fieldCount)
        overlay->written.resize(fieldCount);
    if (overlay->pending.size() < fieldCount)
        overlay->pending.resize(fieldCount);
    return *overlay;
}

DataSet::DataSet(QObject* parent) : QObject(parent) {}

DataSet::~DataSet()
{
    // Iterates over a copy, because a source that lets go of this dataset can take itself out of
    // m_sources through removeDataSource().
    for (DataSource* source : std::vector<DataSource*>(m_sources))
        source->setDataSet(nullptr);
}

void DataSet::raise(const QString& message)
{
    throw DatabaseError(message);
}

// ---------------------------------------------------------------- opening

void DataSet::open()
{
    if (active())
        return;
    // Runs before anything is changed, so a handler that throws leaves the dataset closed.
    run(events.beforeOpen);
    m_rows.clear();
    m_deletedRows.clear();
    m_edits.clear();
    // Nothing is left to fetch until openCursor() says otherwise, so ensureRows() asks for no rows
    // unless the cursor cleared this flag.
    m_allFetched = true;
    try {
        openCursor();
        // Must come before ensureRows(), which does nothing on a dataset that isn't active.
        m_state = DataSetState::Browse;
        // Serials are only comparable within one opening. A new generation makes bookmarks taken
        // earlier fall back to their key values.
        ++m_generation;
        ensureRows(1);
    } catch (...) {
        m_state = DataSetState::Inactive;
        // The first error is the one to report, so a second one from closing the half-opened
        // cursor is swallowed.
        try {
            closeCursor();
        } catch (...) {}
        clearRows();
        destroyDynamicFields();
        throw;
    }
    m_current = m_rows.empty() ? -1 : 0;
    m_readIndex = m_current;
    m_bof = true;
    m_eof = m_rows.empty();
    m_modified = false;
    notify(DataEvent::StateChanged);
    run(events.afterOpen);
    run(events.afterScroll);
}

void DataSet::close()
{
    if (!active())
        return;
    // The handler still sees the edit in progress, but after it the edit is dropped, not posted. A
    // caller that wants to keep it must post first.
    run(events.beforeClose);
    m_edits.clear();
    m_modified = false;
    m_state = DataSetState::Inactive;
    // Links let go of the rows and fields before the dynamic fields go away.
    auto finish = [this] {
        clearRows();
        notify(DataEvent::StateChanged);
        destroyDynamicFields();
    };
    // The dataset ends up closed even if closing the cursor fails; the error is passed on
    // afterwards and afterClose is then not run.
    try {
        closeCursor();
    } catch (...) {
        finish();
        throw;
    }
    finish();
    run(events.afterClose);
}

// Closes and reopens, then looks for the same row again. The reopening starts a new generation, so
// the row is found by the key values in the bookmark; if it is gone, the cursor stays on the first
// row.
void DataSet::refresh()
{
    requireBrowsable();
    // Closing throws away cached changes, so they must be applied or cancelled beforehand.
    if (updatesPending())
        raise(QStringLiteral("%1 : des mises à jour sont en attente").arg(objectName()));
    const Bookmark mark = bookmark();
    // Controls don't see the short closed state: on success the state is the same before and
    // after, and enableControls() sends a single DataSetChanged.
    disableControls();
    try {
        close();
        open();
        if (!mark.isNull())
            gotoBookmark(mark);
    } catch (...) {
        enableControls();
        throw;
    }
    enableControls();
}

// Closes without asking anyone: no handlers are run, nothing is posted and an error from the
// cursor is ignored. The sources are still told, before the dynamic fields are deleted.
void DataSet::abandon()
{
    if (!active())
        return;
    m_edits.clear();
    m_modified = false;
    m_state = DataSetState::Inactive;
    try {
        closeCursor();
    } catch (...) {}
    clearRows();
    notify(DataEvent::StateChanged);
    destroyDynamicFields();
}

// With no rows the position is -1 and both bof and eof are true. m_allFetched is set so that
// nothing tries to fetch from a cursor that is gone.
void DataSet::clearRows()
{
    m_rows.clear();
    m_deletedRows.clear();
    m_current = -1;
    m_readIndex = -1;
    m_bof = m_eof = true;
    m_allFetched = true;
}

// Persistent fields outlive a close; the ones bindFields() created don't. The list is cut down and
// renumbered before the deletions, so it never holds a dead pointer.
void DataSet::destroyDynamicFields()
{
    std::vector<Field*> kept;
    std::vector<Field*> dropped;
    for (Field* field : m_fields)
        (field->isPersistent() ? kept : dropped).push_back(field);
    if (dropped.empty())
        return;
    m_fields = kept;
    renumberFields();
    for (Field* field : dropped)
        delete field;
    notify(DataEvent::LayoutChanged);
}

// Ties the fields to the columns of the cursor. One existing data field is enough to stop the
// creation of dynamic fields; columns without a field are then simply not reachable by name.
void DataSet::bindFields(const std::vector<ColumnDescription>& columns)
{
    bool hasDataFields = false;
    for (Field* field : m_fields)
        if (field->kind() == FieldKind::Data)
            hasDataFields = true;
    if (!hasDataFields) {
        // Dynamic fields come first, in column order, before the program's
        // calculated and lookup fields.
        std::vector<Field*> created;
        for (const ColumnDescription& column : columns) {
            auto* field = new Field(this, column.name, column.type, column.size);
            field->setPrecision(column.precision, column.scale);
            field->setRequired(column.required);
            created.push_back(field);
        }
        m_fields.insert(m_fields.begin(), created.begin(), created.end());
        renumberFields();
    }
    for (Field* field : m_fields) {
        if (field->kind() != FieldKind::Data)
            continue;
        // Matched by name without regard to case, and the first column wins when a name occurs
        // twice.
        int found = -1;
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i].name.compare(field->fieldName(), Qt::CaseInsensitive) == 0) {
                found = int(i);
                break;
            }
        // A data field without a column makes the binding fail, instead of reading as null later.
        if (found < 0)
            raise(QStringLiteral("%1 : champ '%2' introuvable").arg(objectName(), field->fieldName()));
        field->setColumnIndex(found);
        // A size given by the program is kept; only 0 is filled in from the column.
        if (field->size() == 0)
            field->setSize(columns[size_t(found)].size);
        // Dynamic fields got their precision when they were created. A persistent decimal with
        // scale 0 counts as not configured and takes the column's values.
        if (field->isPersistent() && field->dataType() == FieldType::Decimal && field->scale() == 0)
            field->setPrecision(columns[size_t(found)].precision, columns[size_t(found)].scale);
    }
    notify(DataEvent::LayoutChanged);
}

// Makes at least rowCount rows available if the cursor has that many; callers must still check the
// size afterwards.
void DataSet::ensureRows(int rowCount)
{
    if (!active())
        return;
    while (!m_allFetched && int(m_rows.size()) < rowCount) {
        // Fetches at least a block: with 64 rows held and 65 needed, 64 more are asked for, not 1.
        // With none held and 200 needed, 200 are asked for.
        const int wanted = std::max(kFetchBlock, rowCount - int(m_rows.size()));
        // Fewer rows than asked for means the cursor is at its end.
        if (fetchRows(wanted) < wanted)
            m_allFetched = true;
    }
}

// Loads the rest without moving the current row or touching an edit in progress, so only the data
// notification is sent and no scroll handler is run.
void DataSet::fetchAll()
{
    requireActive();
    while (!m_allFetched)
        if (fetchRows(4096) < 4096)
            m_allFetched = true;
    notify(DataEvent::DataSetChanged);
}

// ---------------------------------------------------------------- helpers

void DataSet::requireActive() const
{
    if (!active())
        raise(QStringLiteral("%1 : opération impossible sur un jeu de données fermé").arg(objectName()));
}

void DataSet::requireModifiable() const
{
    if (!canModify())
        raise(QStringLiteral("%1 : impossible de modifier un jeu de données en lecture seule").arg(objectName()));
}

// Gate for moves and insertions. It can post the pending edit, so it may run handlers, write to
// the server or throw; the caller must not have changed the position yet.
void DataSet::requireBrowsable()
{
    requireActive();
    checkBrowseMode();
}

bool DataSet::canModify() const
{
    return active();
}

// Exceptions aren't caught here, so a "before" handler can stop the operation by throwing.
void DataSet::run(const Handler& handler)
{
    if (handler)
        handler(*this);
}

DataRow* DataSet::currentRow()
{
    return m_current >= 0 && m_current < int(m_rows.size()) ? &m_rows[size_t(m_current)] : nullptr;
}

// Chooses the row that field reads use without moving the dataset or notifying anyone. An index
// outside the held rows, such as -1, returns to the current row.
void DataSet::setReadIndex(int rowIndex)
{
    if (rowIndex < 0 || rowIndex >= int(m_rows.size()))
        rowIndex = m_current;
    m_readIndex = rowIndex;
}

// ---------------------------------------------------------------- navigation

void DataSet::afterMove(bool scrolled)
{
    // Done before the notification, so that controls and handlers read the fields of the new row.
    m_readIndex = m_current;
    notify(scrolled ? DataEvent::DataSetScrolled : DataEvent::DataSetChanged);
    run(events.afterScroll);
}

void DataSet::first()
{
    // Also settles the pending edit when the cursor is already on the first row.
    requireBrowsable();
    run(events.beforeScroll);
    m_current = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    afterMove(false);
}

void DataSet::last()
{
    requireBrowsable();
    run(events.beforeScroll);
    // The last row is only known once the cursor is exhausted, so this loads the whole result.
    while (!m_allFetched)
        if (fetchRows(4096) < 4096)
            m_allFetched = true;
    m_current = int(m_rows.size()) - 1;
    m_eof = true;
    m_bof = m_rows.empty();
    afterMove(false);
}

void DataSet::next()
{
    moveBy(1);
}

void DataSet::prior()
{
    moveBy(-1);
}

// Returns how far the cursor really moved. With 10 rows and the cursor on index 8, moveBy(5) aims
// at 13, stops at 9, sets eof and returns 1.
int DataSet::moveBy(int distance)
{
    requireBrowsable();
    // At an end already, a further move that way is refused without running any scroll handler.
    if (distance == 0 || (distance > 0 && m_eof) || (distance < 0 && m_bof))
        return 0;
    run(events.beforeScroll);
    int target = m_current + distance;
    // Fetches up to the target first, so that the end of the held rows isn't taken for the end of
    // the data.
    if (distance > 0)
        ensureRows(target + 1);
    const int count = int(m_rows.size());
    // Landing exactly on the last row doesn't set eof; the next step does, and returns 0. A loop
    // that runs next() until eof relies on this to visit the last row.
    m_bof = m_eof = false;
    if (target >= count) {
        target = count - 1;
        m_eof = true;
    }
    if (target < 0) {
        target = count > 0 ? 0 : -1;
        m_bof = true;
    }
    const int moved = target - m_current;
    m_current = target;
    afterMove(true);
    return moved;
}

// Takes a 1-based number and clamps it to the rows that exist: 0 goes to the first row, 500 in a
// set of 20 to the 20th.
void DataSet::setRecNo(int recordNumber)
{
    requireBrowsable();
    ensureRows(recordNumber);
    const int target = std::clamp(recordNumber, 1, std::max(1, int(m_rows.size())));
    if (m_rows.empty() || target == recNo())
        return;
    moveBy(target - recNo());
}

// ---------------------------------------------------------------- editing

void DataSet::edit()
{
    requireActive();
    if (isEditing())
        return;
    // There is no row to change in an empty dataset, so editing it starts a new one.
    if (m_rows.empty()) {
        insert();
        return;
    }
    requireModifiable();
    if (currentRow()->status == UpdateStatus::Deleted)
        raise(QStringLiteral("%1 : cette ligne est supprimée").arg(objectName()));
    run(events.beforeEdit);
    // A grid may have left the read index on another row; the edit concerns the current one.
    m_readIndex = m_current;
    // An empty optional means the field is untouched, while an optional holding a null value means
    // it was set to null.
    m_edits.assign(m_fields.size(), std::nullopt);
    m_state = DataSetState::Edit;
    m_modified = false;
    notify(DataEvent::StateChanged);
    notify(DataEvent::RecordChanged);
    run(events.afterEdit);
}

void DataSet::insert()
{
    requireBrowsable();
    requireModifiable();
    // The new row takes the place of the current one, which moves down by one.
    startNewRow(m_rows.empty() ? 0 : std::max(m_current, 0));
}

void DataSet::append()
{
    requireBrowsable();
    requireModifiable();
    // Goes behind the rows held so far; the rest of the cursor isn't fetched for it.
    startNewRow(int(m_rows.size()));
}

// Puts a real row in the list before anything is posted, so controls can show it while it is
// filled in. cancel() takes it out again.
void DataSet::startNewRow(int position)
{
    run(events.beforeInsert);
    const int previous = m_current;
    const bool previousBof = m_bof;
    const bool previousEof = m_eof;
    DataRow row;
    row.serial = nextSerial();
    row.status = UpdateStatus::Inserted;
    m_rows.insert(m_rows.begin() + position, std::move(row));
    m_current = m_readIndex = position;
    m_edits.assign(m_fields.size(), std::nullopt);
    m_state = DataSetState::Insert;
    m_bof = m_eof = false;
    // If the defaults or the handler fail, the row is removed and position, bof and eof return to
    // their earlier values. The old index is valid again because the erase undoes the shift.
    try {
        initNewRow();
        run(events.onNewRecord);
        if (m_state != DataSetState::Insert)
            return; // the handler closed the dataset
    } catch (...) {
        m_rows.erase(m_rows.begin() + position);
        m_edits.clear();
        m_state = DataSetState::Browse;
        m_current = m_readIndex = previous;
        m_bof = previousBof;
        m_eof = previousEof;
        throw;
    }
    // What OnNewRecord filled in are defaults, not the user's changes.
    m_modified = false;
    // Sources hear of the row only now, with its defaults in place.
    notify(DataEvent::StateChanged);
    notify(DataEvent::DataSetChanged);
    run(events.afterInsert);
    run(events.afterScroll);
}

// Asks the controls to write what they still hold into the fields. Those writes come back through
// setFieldValue(), so m_modified may change during this call.
void DataSet::updateRecord()
{
    if (!isEditing())
        raise(QStringLiteral("%1 : le jeu de données n'est pas en mode édition ou insertion").arg(objectName()));
    notify(DataEvent::UpdateRecord);
}

void DataSet::checkRequiredFields()
{
    // Read-only data fields are exempt, since setFieldValue() refuses to fill them.
    for (Field* field : m_fields) {
        if (field->kind() == FieldKind::Data && field->required() && !field->readOnly() && field->isNull())
            raise(QStringLiteral("Le champ '%1' doit avoir une valeur").arg(field->displayName()));
    }
}

// Copies only the fields that were set and leaves the others of the target alone. The values are
// moved out but their optionals stay engaged, so the caller must clear changes afterwards.
void DataSet::mergeChanges(DataRow& row, FieldValues& target, FieldValues& changes)
{
    (void)row;
    target.resize(std::max(target.size(), changes.size()));
    for (size_t i = 0; i < changes.size(); ++i)
        if (changes[i])
            target[i] = std::move(changes[i]);
}

// Takes the edit to the server, or into the row's pending values when updates are cached. State
// and edits are kept until the write has succeeded, so after an error the dataset is still editing
// and the values can be corrected.
void DataSet::post()
{
    requireActive();
    if (!isEditing())
        return;
    // Comes before beforePost and the required-field check, so both see what was typed last.
    updateRecord();
    run(events.beforePost);
    if (!isEditing() || !currentRow())
        return; // the handler closed or cancelled
    DataRow& row = *currentRow();
    const bool inserting = m_state == DataSetState::Insert;
    {
        RowImage image(this, &row, &m_edits);
        // Values that completeRow() sets through the image land in m_edits, so they are checked,
        // written and merged like typed ones.
        completeRow(inserting ? WriteKind::Insert : WriteKind::Modify, image);
    }
    checkRequiredFields();
    if (m_cachedUpdates) {
        RowOverlay& overlay = row.ensureOverlay(m_fields.size());
        mergeChanges(row, overlay.pending, m_edits);
        // An inserted row keeps that status however often it is edited, so that it is later sent
        // as one insertion.
        if (!inserting && row.status == UpdateStatus::Unmodified)
            row.status = UpdateStatus::Modified;
    } else {
        RowImage image(this, &row, &m_edits);
        // Written before the merge: if this throws, the overlay still shows what was there before.
        writeRow(inserting ? WriteKind::Insert : WriteKind::Modify, image);
        RowOverlay& overlay = row.ensureOverlay(m_fields.size());
        mergeChanges(row, overlay.written, m_edits);
        row.status = UpdateStatus::Unmodified;
    }
    // Must precede applyPosted(): applying calls checkBrowseMode(), which would post again if the
    // dataset were still editing.
    endEdit();
    if (m_cachedUpdates && m_applyEachPost)
        applyPosted();
    run(events.afterPost);
}

// Common end of post() and cancel(). m_current may be -1 here after a cancelled insertion in an
// empty dataset; invalidateCalculated() accepts that.
void DataSet::endEdit()
{
    m_edits.clear();
    m_modified = false;
    m_state = DataSetState::Browse;
    invalidateCalculated(m_current);
    m_readIndex = m_current;
    notify(DataEvent::StateChanged);
    notify(DataEvent::DataSetChanged);
}

void DataSet::cancel()
{
    if (!isEditing())
        return;
    run(events.beforeCancel);
    if (m_state == DataSetState::Insert) {
        m_rows.erase(m_rows.begin() + m_current);
        // Removing a row inserted at index 3 brings the former row 3 back under the cursor. After
        // an append to 10 rows the index 10 is cut to 9, the last row.
        m_current = std::min(m_current, int(m_rows.size()) - 1);
        m_eof = m_rows.empty();
        m_bof = m_rows.empty();
    }
    endEdit();
    run(events.afterCancel);
}

// Deletes the current row, at once or in the cache. On a row still being inserted it amounts to
// cancel(), and no delete handlers are run.
void DataSet::remove()
{
    requireActive();
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (m_rows.empty())
        raise(QStringLiteral("%1 : opération impossible sur un jeu de données vide").arg(objectName()));
    requireModifiable();
    if (currentRow()->status == UpdateStatus::Deleted)
        raise(QStringLiteral("%1 : cette ligne est déjà supprimée").arg(objectName()));
    if (m_state == DataSetState::Edit) {
        // The changes of a row about to go are discarded, not posted.
        m_edits.clear();
        m_state = DataSetState::Browse;
        m_modified = false;
        notify(DataEvent::StateChanged);
    }
    run(events.beforeDelete);
    run(events.beforeScroll);
    if (!active() || !currentRow())
        return; // the handler closed the dataset
    // Taken only after the handlers, which may have changed the list of rows.
    DataRow& row = *currentRow();
    if (m_cachedUpdates) {
        // The server never saw this row, so there is nothing to delete there and no record is
        // kept.
        if (row.status == UpdateStatus::Inserted) {
            m_rows.erase(m_rows.begin() + m_current);
        } else {
            row.status = UpdateStatus::Deleted;
            if (!m_showDeleted) {
                // Keeps the row with the index it had, so that showDeletedRows() or
                // cancelUpdates() can put it back.
                m_deletedRows.push_back(HiddenRow{std::move(row), m_current});
                m_rows.erase(m_rows.begin() + m_current);
            }
        }
    } else {
        FieldValues noChanges;
        RowImage image(this, &row, &noChanges);
        // If the server refuses, this throws and the row stays in the list.
        writeRow(WriteKind::Delete, image);
        m_rows.erase(m_rows.begin() + m_current);
    }
    // With 64 rows held, deleting index 63 leaves the cursor past the end although the server may
    // have more. Fetching first lets the cursor land on the following row rather than step back.
    if (m_current >= int(m_rows.size()))
        ensureRows(m_current + 1);
    m_current = std::min(m_current, int(m_rows.size()) - 1);
    m_bof = m_eof = m_rows.empty();
    m_readIndex = m_current;
    notify(DataEvent::DataSetChanged);
    if (m_cachedUpdates && m_applyEachDelete)
        applyOrDrop();
    run(events.afterDelete);
    run(events.afterScroll);
}

// Brings the dataset back to browsing: a changed record is posted, an unchanged one cancelled. An
// insertion where nothing was entered therefore disappears when the user moves away.
void DataSet::checkBrowseMode()
{
    requireActive();
    // Details post their own pending edits before their master moves.
    notify(DataEvent::CheckBrowseMode);
    if (!isEditing())
        return;
    // Text typed in a control isn't in the fields yet. Without this step m_modified could still be
    // false and the input would be lost to cancel().
    updateRecord();
    if (m_modified)
        post();
    else
        cancel();
}

// ---------------------------------------------------------------- values

QVariant DataSet::storedValue(const DataRow& row, int fieldIndex, bool withPending) const
{
    if (row.overlay) {
        const RowOverlay& overlay = *row.overlay;
        if (withPending && size_t(fieldIndex) < overlay.pending.size() && overlay.pending[size_t(fieldIndex)])
            return *overlay.pending[size_t(fieldIndex)];
        if (size_t(fieldIndex) < overlay.written.size() && overlay.written[size_t(fieldIndex)])
            return *overlay.written[size_t(fieldIndex)];
    }
    const Field& field = *m_fields[size_t(fieldIndex)];
    const int column = field.columnIndex();
    if (!row.raw || column < 0)
        return {};
    QVariant value = rawValue(row.raw, column);
    if (field.dataType() == FieldType::Memo || field.dataType() == FieldType::Blob) {
        // A BLOB is read from the server once per row, not at every repaint.
        auto& mutableRow = const_cast<DataRow&>(row);
        // Kept as a written value, so later reads stop at the overlay. A null is kept too, since
        // the optional is then engaged.
        mutableRow.ensureOverlay(m_fields.size()).written[size_t(fieldIndex)] = value;
    }
    return value;
}

// The edit in progress belongs to the current row only; other rows must not pick up its values.
QVariant DataSet::storedValue(int rowIndex, int fieldIndex) const
{
    if (rowIndex == m_current && size_t(fieldIndex) < m_edits.size() && m_edits[size_t(fieldIndex)])
        return *m_edits[size_t(fieldIndex)];
    return storedValue(m_rows[size_t(rowIndex)], fieldIndex, true);
}

// What Field reads end up in. Without a readable row, or for a field outside the list, it gives an
// empty value and doesn't raise.
QVariant DataSet::fieldValue(const Field& field) const
{
    if (!active() || m_readIndex < 0 || m_readIndex >= int(m_rows.size()))
        return {};
    const int fieldIndex = field.index();
    if (fieldIndex < 0)
        return {};
    switch (field.kind()) {
    case FieldKind::Calculated: return calculatedValue(m_readIndex, field);
    case FieldKind::Lookup:
        // While the calculation runs, a lookup field returns what the handler has just assigned to
        // it; otherwise it is looked up afresh.
        if (m_state == DataSetState::CalcFields) {
            const RowOverlay* overlay = m_rows[size_t(m_readIndex)].overlay.get();
            if (overlay && size_t(fieldIndex) < overlay->calculated.size()
                && !overlay->calculated[size_t(fieldIndex)].isNull())
                return overlay->calculated[size_t(fieldIndex)];
        }
        return lookupFieldValue(field);
    case FieldKind::Data: break;
    }
    return storedValue(m_readIndex, fieldIndex);
}

// If 10 was read, 12 posted to the cache and 15 is now being typed, the field's value is 15 and
// its old value 10.
QVariant DataSet::oldFieldValue(const Field& field) const
{
    if (!active() || m_readIndex < 0 || m_readIndex >= int(m_rows.size()) || field.kind() != FieldKind::Data)
        return {};
    return storedValue(m_rows[size_t(m_readIndex)], field.index(), false);
}

QVariant DataSet::lookupFieldValue(const Field& field) const
{
    DataSet* lookupSet = field.lookupDataSet();
    if (!lookupSet || !lookupSet->active())
        return {};
    QVariantList keys;
    // The key fields are read through the read index, so the result belongs to the same row as the
    // lookup field being read.
    for (Field* key : fieldList(field.keyFields()))
        keys << key->value();
    // One null key is enough to give an empty result without a search.
    for (const QVariant& key : keys)
        if (key.isNull())
            return {};
    return lookupSet->lookup(field.lookupKeyFields(), keys, field.lookupResultField());
}

// Computed on first read and kept until invalidateCalculated() or a change to the row clears the
// flag.
QVariant DataSet::calculatedValue(int rowIndex, const Field& field) const
{
    const DataRow& row = m_rows[size_t(rowIndex)];
    if (!events.onCalcFields)
        return {};
    if (!row.overlay || !row.overlay->calculatedValid)
        const_cast<DataSet*>(this)->calculate(rowIndex);
    const RowOverlay& overlay = *row.overlay;
    const size_t index = size_t(field.index());
    return index < overlay.calculated.size() ? overlay.calculated[index] : QVariant();
}

// Runs the handler once for a row and stores what it assigns. State and read index are switched
// for the duration, so that the handler reads this row and its assignments go to the calculated
// values.
void DataSet::calculate(int rowIndex)
{
    if (m_state == DataSetState::CalcFields)
        return; // a handler reading another calculated field of the same row
    DataRow& row = m_rows[size_t(rowIndex)];
    RowOverlay& overlay = row.ensureOverlay(m_fields.size());
    overlay.calculated.assign(m_fields.size(), QVariant());
    // Set before the handler runs, so reading another calculated field inside it returns what is
    // there so far instead of starting over.
    overlay.calculatedValid = true;
    const DataSetState savedState = m_state;
    const int savedReadIndex = m_readIndex;
    m_state = DataSetState::CalcFields;
    m_readIndex = rowIndex;
    try {
        events.onCalcFields(*this);
    } catch (...) {
        m_state = savedState;
        m_readIndex = savedReadIndex;
        // After an error the values are incomplete; the next read tries again.
        overlay.calculatedValid = false;
        throw;
    }
    m_state = savedState;
    m_readIndex = savedReadIndex;
}

void DataSet::invalidateCalculated(int rowIndex)
{
    if (rowIndex >= 0 && rowIndex < int(m_rows.size()) && m_rows[size_t(rowIndex)].overlay)
        m_rows[size_t(rowIndex)].overlay->calculatedValid = false;
}

// Entry point for field writes. Depending on state and kind, the value goes to the calculated
// values, to the key fields of a lookup, or to m_edits.
void DataSet::setFieldValue(Field& field, const QVariant& value)
{
    requireActive();
    const int fieldIndex = field.index();
    if (m_state == DataSetState::CalcFields) {
        if (field.kind() == FieldKind::Data)
            raise(QStringLiteral("Le champ '%1' ne peut pas être modifié pendant le calcul").arg(field.displayName()));
        RowOverlay& overlay = m_rows[size_t(m_readIndex)].ensureOverlay(m_fields.size());
        overlay.calculated.resize(m_fields.size());
        overlay.calculated[size_t(fieldIndex)] = field.coerce(value);
        return;
    }
    if (field.kind() == FieldKind::Calculated)
        raise(QStringLiteral("Le champ calculé '%1' ne peut pas être modifié").arg(field.displayName()));
    if (!isEditing())
        raise(QStringLiteral("%1 : le jeu de données n'est pas en mode édition ou insertion").arg(objectName()));
    if (field.readOnly())
        raise(QStringLiteral("Le champ '%1' ne peut pas être modifié").arg(field.displayName()));
    if (field.kind() == FieldKind::Lookup) {
        // Choosing a lookup value sets this dataset's key fields from the lookup row.
        DataSet* lookupSet = field.lookupDataSet();
        if (!lookupSet)
            raise(QStringLiteral("Le champ '%1' n'a pas de jeu de référence").arg(field.displayName()));
        const QList<Field*> keys = fieldList(field.keyFields());
        QVariant found;
        // Searches the reference set backwards, from displayed value to key. If a customer name
        // leads to key 7, the key field of this dataset is set to 7; an unknown or null name sets
        // the keys to null.
        if (!value.isNull())
            found = lookupSet->lookup(field.lookupResultField(), QVariantList{value}, field.lookupKeyFields());
        // fieldValues() gives a bare value for one field and a list for several, so the two cases
        // are made alike here.
        const QVariantList keyValues = keys.size() == 1 ? QVariantList{found} : found.toList();
        for (int i = 0; i < keys.size(); ++i)
            keys[i]->setValue(keyValues.value(i));
        return;
    }
    // Writes go to the current row even if a grid is reading another one, and the handlers below
    // must read that same row.
    m_readIndex = m_current;
    if (m_edits.size() < m_fields.size())
        m_edits.resize(m_fields.size());
    const QVariant coerced = field.coerce(value);
    std::optional<QVariant> previous = m_edits[size_t(fieldIndex)];
    // Stored before validation, so that onValidate reads the new value through the field.
    m_edits[size_t(fieldIndex)] = coerced;
    if (field.onValidate) {
        try {
            field.onValidate(field);
        } catch (...) {
            // Restores the earlier edit, or the untouched state if there was none. m_modified
            // hasn't been set by this assignment yet.
            m_edits[size_t(fieldIndex)] = previous;
            throw;
        }
    }
    m_modified = true;
    // Must come before the notification, since controls then read the calculated fields again.
    invalidateCalculated(m_current);
    notify(DataEvent::RecordChanged, &field);
    if (field.onChange)
        field.onChange(field);
}

// The new value as it would be written: the change if there is one, otherwise what the row holds,
// cached changes included.
QVariant DataSet::RowImage::value(const Field& field) const
{
    const size_t index = size_t(field.index());
    if (m_changes && index < m_changes->size() && (*m_changes)[index])
        return *(*m_changes)[index];
    return m_dataSet->storedValue(*m_row, int(index), true);
}

QVariant DataSet::RowImage::oldValue(const Field& field) const
{
    return m_dataSet->storedValue(*m_row, field.index(), false);
}

// Needs an image built with a change list. The value goes into that list, so it is merged into the
// row together with the others.
void DataSet::RowImage::setValue(const Field& field, const QVariant& value)
{
    const size_t index = size_t(field.index());
    if (m_changes->size() <= index)
        m_changes->resize(size_t(m_dataSet->fieldCount()));
    (*m_changes)[index] = field.coerce(value);
}

// True when the field was assigned, even if the new value equals the old one.
bool DataSet::RowImage::changed(const Field& field) const
{
    const size_t index = size_t(field.index());
    return m_changes && index < m_changes->size() && (*m_changes)[index];
}

// ---------------------------------------------------------------- fields

Field* DataSet::findField(const QString& name) const
{
    for (Field* field : m_fields)
        if (field->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return field;
    return nullptr;
}

Field* DataSet::fieldByName(const QString& name) const
{
    Field* field = findField(name);
    if (!field)
        raise(QStringLiteral("%1 : champ '%2' introuvable").arg(objectName(), name));
    return field;
}

// Keeps the order of the names, which callers rely on to pair fields with values. One unknown name
// raises for the whole list.
QList<Field*> DataSet::fieldList(const QString& names) const
{
    QList<Field*> result;
    for (const QString& name : splitFieldNames(names))
        result << fieldByName(name);
    return result;
}

bool DataSet::hasPersistentFields() const
{
    return std::any_of(m_fields.begin(), m_fields.end(), [](Field* field) { return field->isPersistent(); });
}

Field* DataSet::addField(const QString& name, FieldType type, int size, FieldKind kind)
{
    // Edits and overlays are indexed by field position, so the list may not grow while rows are
    // held.
    if (active())
        raise(QStringLiteral("%1 : les champs ne s'ajoutent qu'à un jeu de données fermé").arg(objectName()));
    if (findField(name))
        raise(QStringLiteral("%1 : le champ '%2' existe déjà").arg(objectName(), name));
    auto* field = new Field(this, name, type, size, kind);
    field->setPersistent(true);
    m_fields.push_back(field);
    renumberFields();
    return field;
}

void DataSet::removeField(Field* field)
{
    if (active())
        raise(QStringLiteral("%1 : les champs ne se retirent que d'un jeu de données fermé").arg(objectName()));
    auto found = std::find(m_fields.begin(), m_fields.end(), field);
    if (found == m_fields.end())
        return;
    m_fields.erase(found);
    renumberFields();
    // The field is out of the list, and -1 makes fieldValue() answer with an empty value if it is
    // read before it is gone.
    field->setIndex(-1);
    delete field;
    notify(DataEvent::LayoutChanged);
}

namespace {

// The values kept per field move with their field: the same rotation as the field list's.
template <class Values>
void moveValue(Values& values, size_t from, size_t to)
{
    // The vectors are filled on demand and may be empty, such as the calculated values of a row
    // not yet read.
    if (from >= values.size() || to >= values.size())
        return;
    if (from < to)
        std::rotate(values.begin() + qsizetype(from), values.begin() + qsizetype(from) + 1,
                    values.begin() + qsizetype(to) + 1);
    else
        std::rotate(values.begin() + qsizetype(to), values.begin() + qsizetype(from),
                    values.begin() + qsizetype(from) + 1);
}

void moveOverlay(DataRow& row, size_t from, size_t to)
{
    if (!row.overlay)
        return;
    moveValue(row.overlay->written, from, to);
    moveValue(row.overlay->pending, from, to);
    moveValue(row.overlay->calculated, from, to);
}

} // namespace

// Allowed on an open dataset, because the per-row values are rotated along with the fields. Column
// indexes belong to the fields and need no change.
void DataSet::moveField(Field* field, int position)
{
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        raise(QStringLiteral("%1 : les champs ne se déplacent pas pendant une modification").arg(objectName()));
    auto found = std::find(m_fields.begin(), m_fields.end(), field);
    if (found == m_fields.end())
        return;
    const size_t from = size_t(found - m_fields.begin());
    // A position out of range is clamped, so -1 means first and a large number last.
    const size_t to = size_t(std::clamp(position, 0, int(m_fields.size()) - 1));
    if (from == to)
        return;
    moveValue(m_fields, from, to);
    moveValue(m_edits, from, to);
    for (DataRow& row : m_rows)
        moveOverlay(row, from, to);
    // Hidden deleted rows can come back, so their values must follow the new order as well.
    for (HiddenRow& hidden : m_deletedRows)
        moveOverlay(hidden.row, from, to);
    renumberFields();
    notify(DataEvent::LayoutChanged);
}

// One name gives the value itself, several give a list in the order of the names.
QVariant DataSet::fieldValues(const QString& names)
{
    const QList<Field*> list = fieldList(names);
    if (list.size() == 1)
        return list.front()->value();
    QVariantList values;
    for (Field* field : list)
        values << field->value();
    return values;
}

// A field's index is its place in m_edits and the overlays. This must follow each change to the
// order of m_fields.
void DataSet::renumberFields()
{
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i]->setIndex(int(i));
}

void DataSet::fieldLayoutChanged()
{
    notify(DataEvent::LayoutChanged);
}

// ---------------------------------------------------------------- locate

int DataSet::findRow(const QList<Field*>& fields, const QVariantList& values, LocateOptions options)
{
    if (fields.size() != values.size())
        raise(QStringLiteral("%1 : autant de valeurs que de champs sont attendues").arg(objectName()));
    const int savedReadIndex = m_readIndex;
    auto matches = [&](int rowIndex) {
        // Values are read through the fields, so calculated and lookup fields can be searched too.
        m_readIndex = rowIndex;
        for (int i = 0; i < fields.size(); ++i)
            if (!valuesMatch(fields[i]->value(), values[i], options))
                return false;
        return true;
    };
    int found = -1;
    for (int rowIndex = 0;; ++rowIndex) {
        if (rowIndex >= int(m_rows.size())) {
            // Fetches only when the held rows are exhausted, so a match near the top costs no
            // further trip.
            ensureRows(rowIndex + 1);
            if (rowIndex >= int(m_rows.size()))
                break;
        }
        if (matches(rowIndex)) {
            found = rowIndex;
            break;
        }
    }
    m_readIndex = savedReadIndex;
    return found;
}

// When nothing matches, the cursor stays and no scroll handler is run, though a pending edit has
// already been settled.
bool DataSet::locate(const QString& fieldNames, const QVariantList& values, LocateOptions options)
{
    requireBrowsable();
    const int found = findRow(fieldList(fieldNames), values, options);
    if (found < 0)
        return false;
    run(events.beforeScroll);
    m_current = found;
    m_bof = m_eof = false;
    afterMove(false);
    return true;
}

// Reads fields of a matching row without moving the cursor or sending events, and works while an
// edit is in progress. An empty result means no match or a null field; the caller can't tell
// which.
QVariant DataSet::lookup(const QString& keyFields, const QVariantList& values, const QString& resultFields)
{
    requireActive();
    const int found = findRow(fieldList(keyFields), values, {});
    if (found < 0)
        return {};
    const int savedReadIndex = m_readIndex;
    m_readIndex = found;
    QVariant result;
    try {
        result = fieldValues(resultFields);
    } catch (...) {
        m_readIndex = savedReadIndex;
        throw;
    }
    m_readIndex = savedReadIndex;
    return result;
}

// ---------------------------------------------------------------- bookmarks

Bookmark DataSet::bookmark() const
{
    Bookmark mark;
    const int row = m_readIndex >= 0 ? m_readIndex : m_current;
    if (!active() || row < 0 || row >= int(m_rows.size()))
        return mark;
    mark.m_generation = m_generation;
    mark.m_serial = m_rows[size_t(row)].serial;
    mark.m_position = row;
    QList<Field*> keys;
    if (!m_keyFields.isEmpty()) {
        keys = fieldList(m_keyFields);
    } else {
        // Without declared keys the other data fields together identify the row. Blobs and memos
        // are left out, since reading them would load their contents.
        for (Field* field : m_fields)
            if (field->kind() == FieldKind::Data && field->dataType() != FieldType::Blob
                && field->dataType() != FieldType::Memo)
                keys << field;
    }
    auto* self = const_cast<DataSet*>(this);
    const int savedReadIndex = m_readIndex;
    self->m_readIndex = row;
    for (Field* key : keys) {
        mark.m_keyFields << key->fieldName();
        mark.m_keyValues << key->value();
    }
    self->m_readIndex = savedReadIndex;
    return mark;
}

// Tries the remembered position first, which is right as long as no rows were added or removed
// above it; otherwise the rows are searched one by one.
int DataSet::rowOfSerial(quint32 serial, int hint) const
{
    if (hint >= 0 && hint < int(m_rows.size()) && m_rows[size_t(hint)].serial == serial)
        return hint;
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].serial == serial)
            return int(i);
    return -1;
}

// Doesn't move the cursor, but for a bookmark from an earlier opening it may fetch rows during the
// search.
bool DataSet::bookmarkValid(const Bookmark& bookmark)
{
    if (!active() || bookmark.isNull())
        return false;
    if (bookmark.m_generation == m_generation)
        return rowOfSerial(bookmark.m_serial, bookmark.m_position) >= 0;
    QList<Field*> keys;
    for (const QString& name : bookmark.m_keyFields) {
        Field* field = findField(name);
        if (!field)
            return false;
        keys << field;
    }
    // The empty case is tested because findRow() with no fields would accept the first row.
    return !keys.isEmpty() && findRow(keys, bookmark.m_keyValues, {}) >= 0;
}

bool DataSet::gotoBookmark(const Bookmark& bookmark)
{
    requireBrowsable();
    // A null bookmark isn't an error: nothing moves, though a pending edit has been settled.
    if (bookmark.isNull())
        return false;
    int found = -1;
    if (bookmark.m_generation == m_generation) {
        found = rowOfSerial(bookmark.m_serial, bookmark.m_position);
    } else {
        QList<Field*> keys;
        for (const QString& name : bookmark.m_keyFields) {
            Field* field = findField(name);
            if (!field)
                return false;
            keys << field;
        }
        if (!keys.isEmpty())
            found = findRow(keys, bookmark.m_keyValues, {});
    }
    if (found < 0)
        return false;
    run(events.beforeScroll);
    m_current = found;
    m_bof = m_eof = false;
    afterMove(false);
    return true;
}

// Gives -1, 0 or 1 in row order. Null sorts before a real bookmark, and two nulls are equal.
int DataSet::compareBookmarks(const Bookmark& left, const Bookmark& right)
{
    if (left.isNull() || right.isNull())
        return left.isNull() == right.isNull() ? 0 : (left.isNull() ? -1 : 1);
    int leftRow = left.m_generation == m_generation ? rowOfSerial(left.m_serial, left.m_position) : -1;
    int rightRow = right.m_generation == m_generation ? rowOfSerial(right.m_serial, right.m_position) : -1;
    // A row that can't be found by serial is placed where it was when marked.
    if (leftRow < 0)
        leftRow = left.m_position;
    if (rightRow < 0)
        rightRow = right.m_position;
    // Two different rows can share a position if one of them is gone. Within the same opening the
    // serial then decides, so they don't compare as equal.
    if (leftRow == rightRow)
        return left.m_serial == right.m_serial || left.m_generation != right.m_generation
            ? 0
            : (left.m_serial < right.m_serial ? -1 : 1);
    return leftRow < rightRow ? -1 : 1;
}

// ---------------------------------------------------------------- controls

void DataSet::disableControls()
{
    if (m_disableCount++ == 0) {
        m_stateWhenDisabled = m_state;
        m_changedWhileDisabled = false;
    }
}

void DataSet::enableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount > 0)
        return;
    // Compares states instead of replaying events: going from browsing to editing and back while
    // disabled sends no StateChanged.
    if (m_stateWhenDisabled != m_state)
        notify(DataEvent::StateChanged);
    if (m_changedWhileDisabled && active())
        notify(DataEvent::DataSetChanged);
    m_changedWhileDisabled = false;
}

void DataSet::addDataSource(DataSource* source)
{
    if (std::find(m_sources.begin(), m_sources.end(), source) == m_sources.end())
        m_sources.push_back(source);
}

void DataSet::removeDataSource(DataSource* source)
{
    m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), source), m_sources.end());
}

void DataSet::notify(DataEvent event, Field* field)
{
    if (m_disableCount > 0) {
        // These three are requests to the controls, not changes in the data, so they don't cause a
        // repaint later.
        if (event != DataEvent::CheckBrowseMode && event != DataEvent::UpdateRecord && event != DataEvent::FocusControl)
            m_changedWhileDisabled = true;
        return;
    }
    // A handler may detach sources while the loop runs. The copy keeps the iteration valid, and
    // the lookup skips a source that has been removed and may no longer exist.
    const std::vector<DataSource*> sources = m_sources;
    for (DataSource* source : sources)
        if (std::find(m_sources.begin(), m_sources.end(), source) != m_sources.end())
            source->dataEvent(event, field);
}

// ---------------------------------------------------------------- cached updates

void DataSet::setCachedUpdates(bool cached)
{
    if (cached == m_cachedUpdates)
        return;
    // Switching off the cache with changes in it would leave them without a way to the server.
    if (active() && updatesPending())
        raise(QStringLiteral("%1 : des mises à jour sont en attente").arg(objectName()));
    m_cachedUpdates = cached;
}

// A row being inserted but not yet posted has the Inserted status already; it doesn't count until
// post() has accepted it.
bool DataSet::updatesPending() const
{
    if (!m_cachedUpdates)
        return false;
    if (!m_deletedRows.empty())
        return true;
    return std::any_of(m_rows.begin(), m_rows.end(), [this](const DataRow& row) {
        return row.status != UpdateStatus::Unmodified
            && !(row.status == UpdateStatus::Inserted && m_state == DataSetState::Insert
                 && &row == &m_rows[size_t(m_current)]);
    });
}

// Sends the cached changes between beginApplyUpdates() and endApplyUpdates(). Statuses and
// overlays change only after the successful end, so after an error the changes are still pending
// and can be applied again.
void DataSet::applyUpdates()
{
    requireActive();
    if (!m_cachedUpdates)
        return;
    checkBrowseMode();
    beginApplyUpdates();
    try {
        // Hidden deletions go first, then the held rows in their order, with deletions still on
        // display among them.
        for (HiddenRow& hidden : m_deletedRows) {
            FieldValues noChanges;
            RowImage image(this, &hidden.row, &noChanges);
            writeRow(WriteKind::Delete, image);
        }
        for (DataRow& row : m_rows) {
            if (row.status == UpdateStatus::Unmodified)
                continue;
            FieldValues noChanges;
            // The pending values serve as the change list, so changed() is true just for the
            // fields that were posted.
            RowImage image(this, &row, row.overlay ? &row.overlay->pending : &noChanges);
            if (row.status == UpdateStatus::Deleted)
                writeRow(WriteKind::Delete, image);
            else
                writeRow(row.status == UpdateStatus::Inserted ? WriteKind::Insert : WriteKind::Modify, image);
        }
    } catch (...) {
        endApplyUpdates(false);
        throw;
    }
    endApplyUpdates(true);
    m_deletedRows.clear();
    RowList kept;
    int current = m_current;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        DataRow& row = m_rows[i];
        if (row.status == UpdateStatus::Deleted) {
            // With the cursor on index 3 and a deleted row at index 1, the cursor becomes 2 and
            // stays on the same row. If the current row itself was deleted, the next one kept
            // takes its place.
            if (int(i) < m_current)
                --current;
            continue;
        }
        if (row.overlay) {
            mergeChanges(row, row.overlay->written, row.overlay->pending);
            // The merge leaves emptied values behind in engaged optionals, which would hide the
            // written ones if they weren't reset.
            row.overlay->pending.assign(row.overlay->pending.size(), std::nullopt);
            row.overlay->calculatedValid = false;
        }
        row.status = UpdateStatus::Unmodified;
        kept.push_back(std::move(row));
    }
    m_rows = std::move(kept);
    m_current = std::min(current, int(m_rows.size()) - 1);
    m_readIndex = m_current;
    m_bof = m_eof = m_rows.empty();
    notify(DataEvent::DataSetChanged);
}

// Everything or nothing: if applying fails, the whole cache is cancelled and the error passed on.
void DataSet::applyOrDrop()
{
    if (!updatesPending())
        return;
    try {
        applyUpdates();
    } catch (...) {
        // The failure may have closed the dataset, and cancelUpdates() raises on a closed one.
        if (active())
            cancelUpdates();
        throw;
    }
}

// Used by post() when each post is applied at once. If deletions are applied at once too, a
// failure drops the whole cache; otherwise only the posted row is reverted.
void DataSet::applyPosted()
{
    if (m_applyEachDelete) {
        applyOrDrop();
        return;
    }
    try {
        applyUpdates();
    } catch (...) {
        // The posted row is the current one; the deletions wait for their apply.
        if (active())
            revertRecord();
        throw;
    }
}

// Posting may already have applied the changes, in which case nothing is pending below and the
// call ends there.
void DataSet::storeChanges()
{
    if (!active())
        return;
    if (isEditing())
        post();
    if (!m_cachedUpdates || !updatesPending())
        return;
    if (m_applyEachPost && m_applyEachDelete)
        applyOrDrop();
    else
        applyUpdates();
}

// Returns to the rows as last written: deleted rows come back, inserted ones go, and pending
// values are cleared.
void DataSet::cancelUpdates()
{
    requireActive();
    if (isEditing())
        cancel();
    // Deletions still on display are taken out too, so that one loop restores them with the hidden
    // ones, last first.
    hideDeletedRows();
    while (!m_deletedRows.empty()) {
        HiddenRow hidden = std::move(m_deletedRows.back());
        m_deletedRows.pop_back();
        hidden.row.status = UpdateStatus::Unmodified;
        const int position = std::min(hidden.position, int(m_rows.size()));
        m_rows.insert(m_rows.begin() + position, std::move(hidden.row));
    }
    RowList kept;
    for (DataRow& row : m_rows) {
        // Dropped only after the deleted rows are back, because their recorded positions counted
        // the inserted rows.
        if (row.status == UpdateStatus::Inserted)
            continue;
        if (row.overlay) {
            row.overlay->pending.assign(row.overlay->pending.size(), std::nullopt);
            row.overlay->calculatedValid = false;
        }
        row.status = UpdateStatus::Unmodified;
        kept.push_back(std::move(row));
    }
    m_rows = std::move(kept);
    m_current = std::min(std::max(m_current, 0), int(m_rows.size()) - 1);
    m_readIndex = m_current;
    m_bof = m_eof = m_rows.empty();
    if (m_showDeleted)
        showDeletedRows();
    notify(DataEvent::DataSetChanged);
}

// Undoes the cached change of the current row alone. A deletion can be undone here only while
// deleted rows are shown, since a hidden one can't be current.
void DataSet::revertRecord()
{
    requireActive();
    if (isEditing())
        cancel();
    DataRow* row = currentRow();
    if (!row || row->status == UpdateStatus::Unmodified)
        return;
    switch (row->status) {
    case UpdateStatus::Inserted:
        m_rows.erase(m_rows.begin() + m_current);
        m_current = std::min(m_current, int(m_rows.size()) - 1);
        m_bof = m_eof = m_rows.empty();
        break;
    case UpdateStatus::Modified:
    case UpdateStatus::Deleted:
        if (row->overlay) {
            row->overlay->pending.assign(row->overlay->pending.size(), std::nullopt);
            row->overlay->calculatedValid = false;
        }
        row->status = UpdateStatus::Unmodified;
        break;
    case UpdateStatus::Unmodified: break;
    }
    m_readIndex = m_current;
    notify(DataEvent::DataSetChanged);
}

// Describes the row being read, so a grid can ask for it row by row.
UpdateStatus DataSet::updateStatus() const
{
    if (m_readIndex < 0 || m_readIndex >= int(m_rows.size()))
        return UpdateStatus::Unmodified;
    return m_rows[size_t(m_readIndex)].status;
}

void DataSet::setShowDeleted(bool show)
{
    if (show == m_showDeleted)
        return;
    m_showDeleted = show;
    if (!active())
        return;
    // An edit must be finished before rows are moved, since m_edits belongs to the row at
    // m_current.
    checkBrowseMode();
    show ? showDeletedRows() : hideDeletedRows();
    m_readIndex = m_current;
    notify(DataEvent::DataSetChanged);
}

void DataSet::showDeletedRows()
{
    // Put back in the reverse order they were taken out, so each finds its place.
    while (!m_deletedRows.empty()) {
        HiddenRow hidden = std::move(m_deletedRows.back());
        m_deletedRows.pop_back();
        const int position = std::min(hidden.position, int(m_rows.size()));
        // A row put back at or above the cursor pushes the current row down by one.
        if (position <= m_current)
            ++m_current;
        m_rows.insert(m_rows.begin() + position, std::move(hidden.row));
    }
    if (m_current < 0 && !m_rows.empty())
        m_current = 0;
    m_bof = m_eof = m_rows.empty();
}

// Moves the deleted rows out of the list and keeps the cursor on its row. If that row is itself
// hidden, the next remaining one becomes current, or the last.
void DataSet::hideDeletedRows()
{
    RowList kept;
    int current = m_current;
    int hiddenSoFar = 0;
    // In A B C D with B and C deleted, B is recorded at 1 and C at 2 - 1 = 1. Putting back C and
    // then B at 1 restores the order.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].status == UpdateStatus::Deleted) {
            // Recorded as if taken out one after the other, like remove() does,
            // so that putting them back last-first restores every place.
            m_deletedRows.push_back(HiddenRow{std::move(m_rows[i]), int(i) - hiddenSoFar});
            ++hiddenSoFar;
            if (int(i) < m_current)
                --current;
        } else {
            kept.push_back(std::move(m_rows[i]));
        }
    }
    m_rows = std::move(kept);
    // The lower bound is -1 only when no row is left, which is the position used for an empty
    // dataset.
    m_current = std::min(std::max(current, m_rows.empty() ? -1 : 0), int(m_rows.size()) - 1);
    m_bof = m_eof = m_rows.empty();
}

} // namespace db
