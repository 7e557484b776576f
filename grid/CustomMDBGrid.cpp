/*
 * Shows a dataset as a grid: the data link holds a window of records, each data row shows one of
 * them, and the columns say which field goes where. Changes of columns, options or fonts end in
 * InternalLayout, guarded by an update lock and a layout lock, while data events adjust rows,
 * scroll bar and editor. Keys and clicks move the dataset rather than the grid row, and
 * UpdateActive then brings the row after the link's active record. Painting points the link at the
 * drawn row for a moment and puts it back. Raw columns and rows count the indicator and the title;
 * data columns and rows do not.
 */
#include "grid/CustomMDBGrid.h"

#include "grid/AutoFitWidths.h"
#include "grid/ColumnCheckbox.h"
#include "grid/ColumnEditStyle.h"
#include "grid/ColumnFooter.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "grid/DBGridInplaceEdit.h"
#include "grid/FetchToEnd.h"
#include "grid/GridDataLink.h"
#include "grid/RecordmarkList.h"
#include "platform/db/datasource.h"
#include "platform/ui/message_service.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <stdexcept>

namespace {

const QString kDeleteRecordQuestion = QStringLiteral("Supprimer l'enregistrement ?");
const QString kDeleteSelectedQuestion = QStringLiteral("Supprimer tous les enregistrements sélectionnés ?");

// The values index the picture cache in IndicatorImage, which has five places; a new value needs a
// larger array and its own case there.
enum IndicatorImage { kArrow, kEdit, kInsert, kMultiDot, kMultiArrow };

bool bothLines(TDBGridOptions options)
{
    return options.contains(dgRowLines) && options.contains(dgColLines);
}

} // namespace

// Columns, data link, selection and title tree must exist before LayoutChanged at the end, because
// the layout uses them. The first counts of two leave room for an indicator column and a title row
// beside one data cell.
TCustomMDBGrid::TCustomMDBGrid(QWidget* parent) : ui::CellGrid(parent)
{
    setVirtualView(true);
    m_color = palette().color(QPalette::Base);
    m_fixedColor = palette().color(QPalette::Button);
    m_titleFont = font();
    m_buttonWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    m_columns = CreateColumns();
    m_dataLink = std::make_unique<TGridDataLink>(this);
    m_selectedRows = std::make_unique<TRecordmarkList>(this);
    m_headTree = std::make_unique<THeadTreeNode>(QStringLiteral("root"), 10, 0);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scrollTimer = new QTimer(this);
    m_scrollTimer->setInterval(60);
    connect(m_scrollTimer, &QTimer::timeout, this, &TCustomMDBGrid::TimedScroll);
    setColCount(2);
    setRowCount(2);
    applyCellGridOptions();
    LayoutChanged();
}

// The source is detached while the grid's members are still alive. The leaves are pointers to
// nodes of the title tree, so they are dropped before the tree goes.
TCustomMDBGrid::~TCustomMDBGrid()
{
    m_dataLink->setDataSource(nullptr);
    m_leaves.clear();
}

std::unique_ptr<TDBGGridColumns> TCustomMDBGrid::CreateColumns()
{
    return std::make_unique<TDBGGridColumns>(
        this, [](TDBGGridColumns* owner) { return std::make_unique<TDBGColumn>(owner); });
}

// ---------------------------------------------------------------- properties

void TCustomMDBGrid::applyCellGridOptions()
{
    // Built from nothing on each call, so a cell-grid option not derived from m_options here is
    // lost at the next change.
    ui::CellGrid::Options cell;
    if (m_options.contains(dgColLines))
        cell |= FixedVertLine | VertLine;
    if (m_options.contains(dgRowLines))
        cell |= FixedHorzLine | HorzLine;
    if (m_options.contains(dgColumnResize))
        cell |= ColSizing | ColMoving;
    if (m_options.contains(dgTabs))
        cell |= Tabs;
    if (m_options.contains(dgRowSelect))
        cell |= RowSelect;
    if (m_options.contains(dgEditing))
        cell |= Editing;
    if (m_options.contains(dgAlwaysShowEditor))
        cell |= AlwaysShowEditor;
    // Has to follow the line options above, since it takes the fixed lines away again; the lines
    // between data cells stay.
    if (m_options.contains(dgFlat))
        cell &= ~ui::CellGrid::Options(FixedVertLine | FixedHorzLine);
    if (m_options.contains(dgRowSizing))
        cell |= RowSizing;
    setOptions(cell);
    setFrameShape(m_options.contains(dgFlat) ? QFrame::Box : QFrame::StyledPanel);
}

void TCustomMDBGrid::SetOptions(TDBGridOptions value)
{
    // Row selection rules out editing. This is settled before the comparison below, so asking for
    // both again counts as no change.
    if (value.contains(dgRowSelect)) {
        value -= dgEditing;
        value -= dgAlwaysShowEditor;
    }
    if (value == m_options)
        return;
    const TDBGridOptions changed = value ^ m_options;
    const TDBGridOptions old = m_options;
    m_options = value;
    applyCellGridOptions();
    // The widths at the moment auto-fit starts become the reference widths from which ApplyAutoFit
    // shares out the space. While loading they may not be final, so SetLoading does this step at
    // the end instead.
    if (value.contains(dgAutoFitColumns) && !old.contains(dgAutoFitColumns) && !m_loading) {
        for (int i = 0; i < m_columns->Count(); ++i)
            m_columns->Items(i)->setReferenceWidth(m_columns->Items(i)->Width());
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    if (old.contains(dgMultiSelect) && !value.contains(dgMultiSelect))
        m_selectedRows->Clear();
    // Only a change in one of these options costs a full layout. Others, such as dgTabs or
    // dgConfirmDelete, have taken effect already. An option that alters sizes, columns or titles
    // has to be added here.
    const TDBGridOptions layoutOptions{dgEditing,        dgAlwaysShowEditor,
                                       dgTitles,         dgIndicator,
                                       dgColLines,       dgRowLines,
                                       dgRowSelect,      dgAlwaysShowSelection,
                                       dgMultilineTitle, dgDrawMemoText,
                                       dgDrawGraphic,    dgFooters,
                                       dgAutoFitColumns, dgFlat};
    if (TDBGridOptions::fromBits(changed.bits() & layoutOptions.bits()).empty())
        return;
    LayoutChanged();
}

void TCustomMDBGrid::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    invalidateEditor();
}

void TCustomMDBGrid::SetColor(const QColor& color)
{
    m_color = color;
    invalidateGrid();
}

void TCustomMDBGrid::SetFixedColor(const QColor& color)
{
    m_fixedColor = color;
    invalidateGrid();
}

void TCustomMDBGrid::SetTitleFont(const QFont& font)
{
    m_titleFont = font;
    if (m_options.contains(dgTitles))
        LayoutChanged();
}

void TCustomMDBGrid::SetRowsHeight(int height)
{
    // Negative heights become 0, and 0 means automatic: MeasureRows then uses the height derived
    // from the font.
    height = qMax(0, height);
    if (height == m_rowsHeight)
        return;
    m_rowsHeight = height;
    LayoutChanged();
}

void TCustomMDBGrid::SetFrozenCols(int count)
{
    if (count < 0 && count == m_frozenCols)
        return;
    // Checked here rather than at the next layout: the cell grid would refuse
    // it then, from inside a paint or resize handler.
    // The columns are known once customised or bound; until then the layout
    // keeps the count within them.
    const int dataColumns = qMax(1, m_columns->Count());
    const bool columnsKnown = !m_loading && (m_columns->State() == csCustomized || LinkIsActive());
    // With three known columns 2 is accepted and 3 throws. While the columns are unknown 3 is
    // stored, and InternalLayout later cuts it to one less than the column count.
    if (count < 0 || (columnsKnown && count >= dataColumns))
        throw std::invalid_argument("FrozenCols must leave at least one data column to scroll");
    m_frozenCols = count;
    LayoutChanged();
}

void TCustomMDBGrid::SetColumns(const TDBGGridColumns& columns)
{
    m_columns->Assign(columns);
}

db::DataSource* TCustomMDBGrid::DataSource() const
{
    return m_dataLink->dataSource();
}

void TCustomMDBGrid::SetDataSource(db::DataSource* source)
{
    if (source == m_dataLink->dataSource())
        return;
    // The marks belong to records of the old dataset, so they go before the link changes over.
    m_selectedRows->Clear();
    m_dataLink->setDataSource(source);
    // Without this the old source's destruction would later switch off a grid that already shows
    // another source.
    disconnect(m_sourceDestroyed);
    if (source)
        m_sourceDestroyed = connect(source, &QObject::destroyed, this, [this] { LinkActive(false); });
    LinkActive(m_dataLink->active());
}

void TCustomMDBGrid::WriteVTitleMargin(int margin)
{
    m_vTitleMargin = margin;
    LayoutChanged();
}

void TCustomMDBGrid::WriteHTitleMargin(int margin)
{
    m_hTitleMargin = margin;
    LayoutChanged();
}

void TCustomMDBGrid::WriteMarginText(bool on)
{
    m_marginText = on;
    LayoutChanged();
}

// Layouts return at once while loading is on. Turning it off catches up: first the reference
// widths that SetOptions left out, then one layout for all that was set meanwhile.
void TCustomMDBGrid::SetLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    if (loading)
        return;
    if (m_options.contains(dgAutoFitColumns)) {
        for (int i = 0; i < m_columns->Count(); ++i)
            m_columns->Items(i)->setReferenceWidth(m_columns->Items(i)->Width());
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    LayoutChanged();
}

db::DataSet* TCustomMDBGrid::DataSet() const
{
    return m_dataLink->dataSet();
}

bool TCustomMDBGrid::LinkIsActive() const
{
    return m_dataLink->active();
}

int TCustomMDBGrid::FieldCount() const
{
    return m_dataLink->FieldCount();
}

// Goes from the grid's mapping to the dataset's field index and gives null when the mapping is
// negative or lies outside the dataset's fields.
db::Field* TCustomMDBGrid::Fields(int index) const
{
    const int fieldIndex = m_dataLink->MappedIndex(index);
    db::DataSet* set = DataSet();
    if (fieldIndex < 0 || !set || fieldIndex >= set->fieldCount())
        return nullptr;
    return set->field(fieldIndex);
}

bool TCustomMDBGrid::ValidFieldIndex(int fieldIndex) const
{
    return m_dataLink->MappedIndex(fieldIndex) >= 0;
}

int TCustomMDBGrid::SelectedIndex() const
{
    return RawToDataColumn(col());
}

void TCustomMDBGrid::SetSelectedIndex(int index)
{
    MoveCol(DataToRawColumn(index));
}

TDBGColumn* TCustomMDBGrid::CurrentColumn() const
{
    return m_columns->Items(SelectedIndex());
}

db::Field* TCustomMDBGrid::SelectedField() const
{
    const int index = SelectedIndex();
    return index < 0 ? nullptr : GetColField(index);
}

void TCustomMDBGrid::SetSelectedField(db::Field* field)
{
    if (!field)
        return;
    for (int i = 0; i < m_columns->Count(); ++i)
        if (m_columns->Items(i)->Field() == field)
            MoveCol(DataToRawColumn(i));
}

// Null also when the link is inactive, even if the column could name a field, so callers need no
// separate test for a closed dataset.
db::Field* TCustomMDBGrid::GetColField(int dataCol) const
{
    if (dataCol < 0 || dataCol >= m_columns->Count() || !LinkIsActive())
        return nullptr;
    return m_columns->Items(dataCol)->Field();
}

QString TCustomMDBGrid::GetFieldValue(int dataCol) const
{
    db::Field* field = GetColField(dataCol);
    return field ? field->displayText() : QString();
}

TDBGridInplaceEdit* TCustomMDBGrid::InplaceEditor() const
{
    return static_cast<TDBGridInplaceEdit*>(inplaceEditor());
}

// Record number for display, counted from 1: an index of 4 gives 5, and 0 means no record. The
// read index goes first if it is not negative, so a draw handler gets the number of the drawn row
// and not of the current one.
int TCustomMDBGrid::DrawingRecNo() const
{
    db::DataSet* set = DataSet();
    if (!set || !LinkIsActive() || set->isEmpty())
        return 0;
    return (set->readIndex() >= 0 ? set->readIndex() : set->currentIndex()) + 1;
}

// ---------------------------------------------------------------- locks and layout

void TCustomMDBGrid::BeginUpdate()
{
    // While the count is above zero LayoutChanged does nothing, resizing skips the layout and the
    // cell highlight is held back. The count stops at 255 and at 0.
    if (m_updateLock < 255)
        ++m_updateLock;
}

void TCustomMDBGrid::EndUpdate()
{
    if (m_updateLock > 0)
        --m_updateLock;
}

// Takes both locks. Just the outermost call opens the columns' own update, so each BeginLayout
// must be matched by one EndLayout, CancelLayout or DeferLayout.
void TCustomMDBGrid::BeginLayout()
{
    BeginUpdate();
    if (m_layoutLock == 0)
        m_columns->BeginUpdate();
    ++m_layoutLock;
}

void TCustomMDBGrid::EndLayout()
{
    if (m_layoutLock <= 0)
        return;
    // The outermost call lays out while both locks are still held, so a LayoutChanged set off by
    // the layout itself returns at once instead of recursing.
    try {
        if (m_layoutLock == 1)
            InternalLayout();
    } catch (...) {
        // The same release as on success, so an error in the layout does not leave the grid locked
        // for good. The caller still gets the exception.
        if (m_layoutLock == 1)
            m_columns->EndUpdate();
        --m_layoutLock;
        EndUpdate();
        throw;
    }
    if (m_layoutLock == 1)
        m_columns->EndUpdate();
    --m_layoutLock;
    EndUpdate();
}

// Closes a BeginLayout without laying out. An extra call with no layout open does nothing.
void TCustomMDBGrid::CancelLayout()
{
    if (m_layoutLock <= 0)
        return;
    if (m_layoutLock == 1)
        m_columns->EndUpdate();
    --m_layoutLock;
    EndUpdate();
}

// True means a layout was opened and the caller has to close it. False means some update or layout
// is running and nothing was taken.
bool TCustomMDBGrid::AcquireLayoutLock()
{
    if (m_updateLock != 0 || m_layoutLock != 0)
        return false;
    BeginLayout();
    return true;
}

// A call under a lock is dropped, not remembered. Inside BeginLayout the outer EndLayout makes up
// for it; after a plain BeginUpdate the caller has to ask again.
void TCustomMDBGrid::LayoutChanged()
{
    if (AcquireLayoutLock())
        EndLayout();
}

// Puts the layout off to the event loop and closes the caller's BeginLayout with CancelLayout, so
// it stands in for EndLayout. The flag keeps it to one waiting timer however often it is called.
void TCustomMDBGrid::DeferLayout()
{
    if (!m_deferredLayoutQueued) {
        m_deferredLayoutQueued = true;
        QTimer::singleShot(0, this, [this] {
            // InternalLayout clears the flag, so if a layout has run in the meantime the timer has
            // nothing left to do.
            if (!m_deferredLayoutQueued)
                return;
            m_deferredLayoutQueued = false;
            if (AcquireLayoutLock())
                EndLayout();
            else
                DeferLayout();
        });
    }
    CancelLayout();
}

// The order matters. Columns are settled first because all counts depend on them. Row heights and
// fitted widths come before the title tree, which measures wrapped captions by width. The tree
// sets the title height, and only then can UpdateRowCount tell how many records fit.
void TCustomMDBGrid::InternalLayout()
{
    if (m_loading)
        return;
    m_deferredLayoutQueued = false;
    ReconcileColumns();
    const int dataColumns = qMax(1, m_columns->Count());
    // With five columns, an indicator and two frozen columns there are 6 raw columns, 3 of them
    // fixed. The frozen count is cut first so that at least one column still scrolls.
    setColCount(dataColumns + IndicatorOffset());
    if (m_frozenCols >= dataColumns)
        m_frozenCols = dataColumns - 1;
    // Raised before the title row is declared fixed, so that a row remains below it.
    if (rowCount() < TitleOffset() + 1)
        setRowCount(TitleOffset() + 1);
    setFixedRows(TitleOffset());
    setFixedCols(IndicatorOffset() + m_frozenCols);
    MeasureRows();
    ApplyAutoFit();
    BuildTitleTree();
    UpdateRowCount();
    SetColumnAttributes();
    UpdateActive();
    UpdateScrollBar();
    invalidateGrid();
}

// Brings the columns in line with the dataset. Customised columns stay and just look up their
// fields again. In the default state the set is made to match the field map: columns without a
// mapped field go, missing ones are added, and the order follows the map.
void TCustomMDBGrid::ReconcileColumns()
{
    // A column of its own standing after a passthrough one means the set is mixed, and all the
    // passthrough columns are then dropped. Deleting from the end keeps the indexes still to be
    // visited valid.
    for (int i = 1; i < m_columns->Count(); ++i) {
        if (!m_columns->Items(i)->IsPassthrough() && m_columns->Items(i - 1)->IsPassthrough()) {
            for (int j = m_columns->Count() - 1; j >= 0; --j)
                if (m_columns->Items(j)->IsPassthrough())
                    m_columns->Delete(j);
            break;
        }
    }
    m_dataLink->ClearMapping();
    if (LinkIsActive())
        DefineFieldMap();
    if (m_columns->State() == csCustomized) {
        for (int i = 0; i < m_columns->Count(); ++i)
            m_columns->Items(i)->ForgetField();
        return;
    }
    db::DataSet* set = DataSet();
    if (LinkIsActive() || (set && set->hasPersistentFields())) {
        // A column whose field is null finds no mapping either and is deleted. Walking backwards
        // keeps the remaining indexes right.
        for (int i = m_columns->Count() - 1; i >= 0; --i) {
            db::Field* field = m_columns->Items(i)->Field();
            bool mapped = false;
            for (int m = 0; field && m < m_dataLink->FieldCount() && !mapped; ++m)
                mapped = m_dataLink->MappedIndex(m) == field->index();
            if (!mapped)
                m_columns->Delete(i);
        }
    } else {
        m_columns->Clear();
    }
    int count = m_dataLink->FieldCount();
    // With no fields and no columns one empty column is made, so the grid has something to show.
    if (count == 0 && m_columns->Count() == 0)
        count = 1;
    // Positions before i are already in order, so the search starts at i. With fields Name, City,
    // Phone and columns Name, Phone, City is not found at 1, is appended at 2 and moved to 1,
    // which pushes Phone back to 2.
    for (int i = 0; i < count; ++i) {
        db::Field* field = Fields(i);
        int found = -1;
        if (field)
            for (int j = i; j < m_columns->Count() && found < 0; ++j)
                if (m_columns->Items(j)->Field() == field)
                    found = j;
        if (found < 0) {
            TDBGColumn* column = m_columns->AddPassthrough();
            if (field)
                column->SetField(field);
            found = m_columns->Count() - 1;
        }
        m_columns->Move(found, i);
    }
}

// Customised columns are mapped by their own field names in column order. Otherwise the map takes
// the dataset's visible fields in the dataset's order, and ReconcileColumns builds the columns
// from it.
void TCustomMDBGrid::DefineFieldMap()
{
    if (m_columns->State() == csCustomized) {
        m_dataLink->SetSparseMap(true);
        for (int i = 0; i < m_columns->Count(); ++i)
            m_dataLink->AddMapping(m_columns->Items(i)->FieldName());
        return;
    }
    m_dataLink->SetSparseMap(false);
    if (db::DataSet* set = DataSet())
        for (db::Field* field : set->fields())
            if (field->visible())
                m_dataLink->AddMapping(field->fieldName());
}

void TCustomMDBGrid::WatchField(db::Field* field)
{
    if (m_watchedFields.contains(field))
        return;
    // One connection per field, however many columns show it; a second one would run the handler
    // below twice.
    m_watchedFields.insert(field);
    connect(field, &QObject::destroyed, this, [this, field](QObject*) {
        // The signal comes from QObject's destructor, when the field's own part is already gone.
        // The pointer may serve as a key here but must not be followed.
        m_watchedFields.remove(field);
        // The field's columns lost it; lay out now unless the dataset is busy.
        BeginLayout();
        db::DataSet* set = DataSet();
        if (set && set->controlsDisabled())
            DeferLayout();
        else
            EndLayout();
    });
}

void TCustomMDBGrid::MoveFieldToColumn(db::Field* field, int columnIndex)
{
    Q_UNUSED(field);
    Q_UNUSED(columnIndex);
    // Field order belongs to the dataset; the column order alone is kept here.
}

void TCustomMDBGrid::MeasureRows()
{
    const QFontMetrics metrics(font());
    // A font 16 pixels high with a 1-pixel row line gives 16 + 3 + 1 = 20. Footer rows keep this
    // height even when RowsHeight makes the data rows taller.
    m_standardRowHeight = metrics.height() + 3 + (m_options.contains(dgRowLines) ? gridLineWidth() : 0);
    const int defaultHeight = m_rowsHeight >= 1 ? m_rowsHeight : m_standardRowHeight;
    // Saved and put back around setDefaultRowHeight, so the new default for data rows does not
    // carry over to the title.
    const int titleHeight = TitleOffset() ? rowHeight(0) : 0;
    setDefaultRowHeight(defaultHeight);
    if (TitleOffset())
        setRowHeight(0, titleHeight);
    // Wrapping needs a row higher than one line of text. With a height of 16 and no leading, a row
    // of 20 does not wrap and a row of 21 does.
    m_allowWordWrap = metrics.height() + metrics.leading() + 4 < defaultHeight;
    if (m_options.contains(dgTitles)) {
        // The tallest title font sets the row. With multi-line titles this is just the starting
        // height, which BuildTitleTree replaces.
        int height = QFontMetrics(m_titleFont).height() + 4;
        for (int i = 0; i < m_columns->Count(); ++i)
            height = qMax(height, QFontMetrics(m_columns->Items(i)->Title()->Font()).height() + 4);
        setRowHeight(0, height);
    }
}

void TCustomMDBGrid::ApplyAutoFit()
{
    // Columns with AutoFit off go into the sharing too, because their widths use up space, but the
    // result is written back only to those that have it on.
    if (!AutoFitting() || m_columns->Count() == 0)
        return;
    QVector<TAutoFitWidths::Column> input;
    for (int i = 0; i < m_columns->Count(); ++i) {
        TDBGColumn* column = m_columns->Items(i);
        input.push_back({column->Width(), column->ReferenceWidth(), column->AutoFit()});
    }
    const QVector<int> widths =
        TAutoFitWidths::share(input, viewport()->width(), IndicatorOffset() ? kIndicatorWidth : 0, colCount(),
                              m_options.contains(dgColLines) ? gridLineWidth() : 0);
    for (int i = 0; i < m_columns->Count(); ++i)
        if (m_columns->Items(i)->AutoFit())
            m_columns->Items(i)->SetWidth(widths[i]);
}

void TCustomMDBGrid::BuildTitleTree()
{
    if (!m_options.contains(dgTitles) || !m_options.contains(dgMultilineTitle))
        return;
    // One leaf for each column, in column order, so m_leaves[dataCol] is the leaf of that column.
    // Drawing and hit testing count on this.
    QVector<THeadTreeNode::LeafSpec> specs;
    for (int i = 0; i < m_columns->Count(); ++i) {
        TDBGColumn* column = m_columns->Items(i);
        specs.push_back({column->Title()->Caption(), column->Width(), column->Title()->SortMarker() != smNone});
    }
    try {
        m_leaves = m_headTree->CreateFieldTree(specs, rowHeight(0));
        const QFontMetrics metrics(m_titleFont);
        // The large height leaves the text free to wrap to as many lines as the width needs. An
        // empty caption takes no height at all.
        const auto measure = [&metrics](const QString& text, int width) {
            return text.isEmpty() ? 0
                                  : metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text).height();
        };
        const int height = THeadTreeNode::SetChildTreeHeight(m_headTree.get(), measure, m_vTitleMargin);
        setRowHeight(0, qMax(1, height - 1));
        m_flatTitles = false;
    } catch (const EHeadTreeError&) {
        // Captions the tree refuses show as plain one-level titles instead.
        m_headTree->FreeAllChild();
        m_leaves.clear();
        m_flatTitles = true;
    }
}

void TCustomMDBGrid::PlaceRowHeights()
{
    for (int r = TitleOffset(); r < rowCount(); ++r)
        setRowHeight(r, IsFooterRow(r) ? m_standardRowHeight : defaultRowHeight());
}

void TCustomMDBGrid::UpdateRowCount()
{
    const int footers = FooterRowCount();
    const int lines = horizontalLineWidth();
    int records = 0;
    if (LinkIsActive() && DataSet() && !DataSet()->isEmpty()) {
        const int titleHeight = TitleOffset() ? rowHeight(0) + lines : 0;
        const int footerHeight = footers * (m_standardRowHeight + lines);
        const int step = qMax(1, defaultRowHeight() + lines);
        // Counts whole rows in the space left. With a viewport of 300, a title of 20, one footer
        // of 20, rows of 20 and 1-pixel lines, it is (300 - 21 - 21) / 21 = 12. At least one row
        // is kept however small the window.
        const int rows = qBound(1, (viewport()->height() - titleHeight - footerHeight) / step, kMaxBufferRows);
        m_dataLink->setBufferCount(rows);
        // The link may hold fewer records than the buffer asked for, so the grid takes its rows
        // from this count. With no records one blank data row remains.
        records = m_dataLink->recordCount();
    }
    // Footers are taken off while the row count changes and put back after it, so the new count is
    // not set with the old footers still reserved.
    setFooterRows(0);
    setRowCount(TitleOffset() + qMax(1, records) + footers);
    setFooterRows(footers);
    setFixedRows(TitleOffset());
    PlaceRowHeights();
}

// The link leads and the grid follows: record 4 of the window with a title row belongs on grid row
// 5. The editor is hidden before the move unless it is to stay open.
void TCustomMDBGrid::UpdateActive()
{
    if (!LinkIsActive() || m_loading)
        return;
    const int target = m_dataLink->activeRecord() + TitleOffset();
    if (target != row()) {
        if (!m_options.contains(dgAlwaysShowEditor))
            hideEditor();
        moveCurrent(col(), target, false);
        invalidateEditor();
    }
    // m_editText is the text last given to the editor or typed in it. A difference from the field
    // means the value changed elsewhere and the editor is out of date.
    if (db::Field* field = SelectedField(); field && field->editText() != m_editText)
        invalidateEditor();
}

// The range runs from 1 to the record count, so the bar's value is a record number. It is left
// alone during an insert, and while the user holds the slider, which would otherwise jump away
// under the mouse.
void TCustomMDBGrid::UpdateScrollBar()
{
    QScrollBar* bar = verticalScrollBar();
    db::DataSet* set = DataSet();
    if (!LinkIsActive() || !set) {
        bar->setRange(0, 0);
        return;
    }
    const int page = qMax(1, m_dataLink->bufferCount());
    const int count = qMax(1, set->recordCount());
    if (bar->minimum() != 1 || bar->maximum() != count)
        bar->setRange(1, count);
    if (bar->pageStep() != page)
        bar->setPageStep(page);
    if (set->state() != db::DataSetState::Insert && bar->value() != set->recNo() && !bar->isSliderDown())
        bar->setValue(set->recNo());
}

// Callers must have made sure there is a dataset. Rows not yet fetched are read in first, as the
// last record is not known before that.
void TCustomMDBGrid::JumpToLast()
{
    db::DataSet* set = DataSet();
    // A refused post stops the jump before the long fetch, not after it.
    set->checkBrowseMode();
    if (!set->allRowsFetched() && !TFetchToEnd(set).Run()) {
        // Stopped by Esc: the jump ends on the last row fetched so far.
        if (set->active() && set->recordCount() > 0)
            set->setRecNo(set->recordCount());
        return;
    }
    set->last();
}

void TCustomMDBGrid::verticalScrollAction(int action)
{
    db::DataSet* set = DataSet();
    if (!LinkIsActive() || !set)
        return;
    setFocus();
    const int page = qMax(1, m_dataLink->bufferCount());
    switch (action) {
    // Single steps start from the edge of the window, not from the current record. With active
    // record 3 of 10 shown, a step up moves by -4, to the record just above the window; a step
    // down moves by 10 - 3 = 7, to the one just below.
    case QAbstractSlider::SliderSingleStepSub: set->moveBy(-m_dataLink->activeRecord() - 1); break;
    case QAbstractSlider::SliderSingleStepAdd:
        set->moveBy(m_dataLink->recordCount() - m_dataLink->activeRecord());
        break;
    case QAbstractSlider::SliderPageStepSub: set->moveBy(-page); break;
    case QAbstractSlider::SliderPageStepAdd: set->moveBy(page); break;
    case QAbstractSlider::SliderToMinimum: set->first(); break;
    case QAbstractSlider::SliderToMaximum: JumpToLast(); break;
    case QAbstractSlider::SliderMove: {
        const int position = verticalScrollBar()->sliderPosition();
        // Both ends are handled apart. The upper one goes through JumpToLast because the record
        // count may cover just the rows fetched so far.
        if (position <= 1)
            set->first();
        else if (position >= set->recordCount())
            JumpToLast();
        else
            set->setRecNo(position);
        break;
    }
    default: break;
    }
    // The bar shows the record number, not where the slider was pushed.
    QTimer::singleShot(0, this, [this] { UpdateScrollBar(); });
}

// Marks the columns that Tab may stop on, which are those the user can change, and hands the
// column widths to the cell grid.
void TCustomMDBGrid::SetColumnAttributes()
{
    for (int i = 0; i < m_columns->Count(); ++i) {
        TDBGColumn* column = m_columns->Items(i);
        db::Field* field = column->Field();
        bool stop = !column->ReadOnly() && LinkIsActive() && field && !field->isCalculated() && !field->readOnly();
        // A lookup field shows another table's value, so what counts is whether its key field can
        // be written. With several key fields the first one decides.
        if (stop && field->isLookup()) {
            db::Field* key =
                DataSet() ? DataSet()->findField(db::splitFieldNames(field->keyFields()).value(0)) : nullptr;
            stop = key && !key->readOnly();
        }
        setTabStop(DataToRawColumn(i), stop);
        setColWidth(DataToRawColumn(i), column->Width());
    }
    if (IndicatorOffset())
        setColWidth(0, kIndicatorWidth);
}

void TCustomMDBGrid::ColumnChanged(TDBGColumn* column)
{
    const int raw = DataToRawColumn(column->Index());
    invalidateCol(raw);
    // Under auto-fit a single width may not be set by itself, since the layout shares out the
    // whole space.
    if (!AutoFitting())
        setColWidth(raw, column->Width());
    // Caption and width both shape the title tree, so it has to be built again. A call made during
    // a layout ends at the layout lock.
    if (m_options.contains(dgMultilineTitle))
        LayoutChanged();
}

// ---------------------------------------------------------------- data events

void TCustomMDBGrid::LinkActive(bool active)
{
    // The editor goes first when the data closes, before the layout drops the fields it was
    // showing. The selection anchor is given up too, as m_selecting turns false.
    if (!active)
        hideEditor();
    m_selectedRows->LinkActive(active);
    m_selecting = false;
    LayoutChanged();
    UpdateScrollBar();
    if (active && m_options.contains(dgAlwaysShowEditor))
        showEditor();
}

void TCustomMDBGrid::DataChanged()
{
    // Row count comes first: the active record's row must exist before UpdateActive moves to it.
    UpdateRowCount();
    UpdateScrollBar();
    UpdateActive();
    invalidateEditor();
    invalidateGrid();
}

void TCustomMDBGrid::Scroll(int distance)
{
    // Rows are recounted only when the active record has reached the last data row or the link's
    // count no longer fits. With 12 rows, a title and a footer, that is from record 9 on, the
    // tenth data row.
    if (m_dataLink->activeRecord() >= rowCount() - TitleOffset() - FooterRowCount() - 1
        || m_dataLink->recordCount() + TitleOffset() + FooterRowCount() != rowCount())
        UpdateRowCount();
    UpdateScrollBar();
    UpdateActive();
    // A distance means the window itself moved, so the editor would stand over another record.
    // With 0 just the current row changed within the window and a repaint is enough.
    if (distance != 0) {
        if (!m_options.contains(dgAlwaysShowEditor))
            hideEditor();
        invalidateGrid();
        if (m_options.contains(dgAlwaysShowEditor))
            showEditor();
    } else {
        invalidateGrid();
    }
}

// A null field stands for the whole record. The editor is refreshed only if the selected field is
// concerned and its text really differs, so that a user typing is not disturbed by the echo of his
// own text.
void TCustomMDBGrid::RecordChanged(db::Field* field)
{
    if (!field) {
        invalidateGrid();
    } else {
        for (int i = 0; i < m_columns->Count(); ++i)
            if (m_columns->Items(i)->Field() == field)
                invalidateCol(DataToRawColumn(i));
    }
    db::Field* selected = SelectedField();
    if ((!field || field == selected) && selected && selected->editText() != m_editText) {
        invalidateEditor();
        if (InplaceEditor())
            InplaceEditor()->deselect();
    }
}

// Repaints one indicator cell, where the picture changes between arrow, edit and insert.
void TCustomMDBGrid::EditingChanged()
{
    if (IndicatorOffset())
        invalidateCell(0, row());
}

// Writes the text kept by setEditText, not the editor's contents, so it works even if the editor
// is no longer visible.
void TCustomMDBGrid::UpdateData()
{
    if (db::Field* field = SelectedField())
        field->setEditText(m_editText);
}

void TCustomMDBGrid::FocusField(db::Field*& field)
{
    if (!field)
        return;
    SetSelectedField(field);
    // Setting the caller's pointer to null reports that the grid has taken the field. If no column
    // shows it, the pointer stays as it was.
    if (SelectedField() == field && AcquireFocus()) {
        field = nullptr;
        showEditor();
    }
}

void TCustomMDBGrid::InvalidateCurrentRow()
{
    invalidateRow(row());
}

// ---------------------------------------------------------------- editor

ui::InplaceEditor* TCustomMDBGrid::createEditor()
{
    auto* editor = new TDBGridInplaceEdit(this);
    return editor;
}

bool TCustomMDBGrid::canEditShow() const
{
    // During a layout columns and cells are still changing, so no editor may open.
    if (m_layoutLock != 0 || !LinkIsActive())
        return false;
    TDBGColumn* column = CurrentColumn();
    // A list that cannot take a change opens no editor, where what the user typed would be
    // thrown away; an ellipsis button still opens, as its click is the column's own action.
    const db::DataSet* data = m_dataLink->dataSet();
    const bool gridReadOnly = m_readOnly || m_dataLink->readOnly() || !data || !data->canModify();
    if (gridReadOnly && !(column && column->ButtonStyle() == cbsEllipsis))
        return false;
    // A check-box cell shows its value as a mark, and a text editor would cover it.
    if (column && column->Checkbox()->Active())
        return false;
    return ui::CellGrid::canEditShow();
}

// Asked before the first change in the editor. Beyond the read-only tests it tries to bring the
// dataset into edit state, so calling it is more than a question.
bool TCustomMDBGrid::canEditModify()
{
    TDBGColumn* column = CurrentColumn();
    db::Field* field = SelectedField();
    if (m_readOnly || !LinkIsActive() || m_dataLink->readOnly() || !column || column->ReadOnly() || !field
        || !field->canModify())
        return false;
    // Large text and binary fields are closed to typing unless the field has a handler that turns
    // text into its value.
    if ((field->dataType() == db::FieldType::Blob || field->dataType() == db::FieldType::Memo)
        && !field->hasSetTextHandler())
        return false;
    // The dataset may decline to start editing, so the state is read back instead of being
    // assumed. Modified then tells the link that there is text to write.
    m_dataLink->edit();
    const bool editing = m_dataLink->editing();
    if (editing)
        m_dataLink->Modified();
    return editing;
}

QString TCustomMDBGrid::getEditText(int col, int row)
{
    db::Field* field = GetColField(RawToDataColumn(col));
    // Remembered as the text the editor started from; UpdateActive and RecordChanged compare the
    // field with it to see whether the editor is stale.
    m_editText = field && LinkIsActive() ? field->editText() : QString();
    return m_editText;
}

// Typed text stays here until UpdateData writes it to the field. Marking the link as modified also
// keeps InsertUnchanged from treating the new record as untouched.
void TCustomMDBGrid::setEditText(int col, int row, const QString& text)
{
    m_editText = text;
    m_dataLink->Modified();
}

void TCustomMDBGrid::updateEditor(ui::InplaceEditor* editor)
{
    static_cast<TDBGridInplaceEdit*>(editor)->UpdateContents();
}

bool TCustomMDBGrid::selectCell(int col, int row)
{
    return true;
}

// Collects the facts and leaves the decision to TColumnEditStyle, so drawing the button and
// handling a click on it agree on the same answer.
TEditStyle TCustomMDBGrid::ColumnEditStyle(TDBGColumn* column) const
{
    TColumnEditStyleInput input;
    if (!column)
        return esSimple;
    db::Field* field = column->Field();
    input.buttonStyle = column->ButtonStyle();
    input.hasField = field != nullptr;
    input.lookupField = field && field->isLookup();
    if (input.lookupField && DataSet()) {
        db::Field* key = DataSet()->findField(db::splitFieldNames(field->keyFields()).value(0));
        input.keyFieldCanModify = key && key->canModify();
    }
    input.designMode = DesignMode();
    input.columnExplicitlyReadOnly = column->IsAssigned(cvReadOnly) && column->ReadOnly();
    input.columnReadOnly = column->ReadOnly();
    input.gridReadOnly = m_readOnly;
    input.linkActive = LinkIsActive();
    input.linkReadOnly = m_dataLink->readOnly();
    input.pickListCount = column->PickListCount();
    return TColumnEditStyle::of(input);
}

void TCustomMDBGrid::ShowEditorList()
{
    // Opening can be refused by canEditShow, so visibility is tested before the list is dropped.
    showEditor();
    if (TDBGridInplaceEdit* editor = InplaceEditor(); editor && editor->isVisible())
        editor->DropDown();
}

void TCustomMDBGrid::EditButtonClick()
{
    if (OnEditButtonClick)
        OnEditButtonClick(this);
}

// ---------------------------------------------------------------- events for owners

void TCustomMDBGrid::GetCellParams(TDBGColumn* Column, TCellFont& AFont, QColor& Background, DrawState State)
{
    // The handler gets font and background by reference. DrawDataCellContent calls this after the
    // highlight colours are set and before painting, so a handler may replace both.
    if (OnGetCellParams)
        OnGetCellParams(this, Column, AFont, Background, State);
}

void TCustomMDBGrid::DrawDataCell(const QRect& Rect, db::Field* Field, DrawState State)
{
    if (OnDrawDataCell && m_canvas)
        OnDrawDataCell(this, *m_canvas, Rect, Field, State);
}

void TCustomMDBGrid::DrawColumnCell(const QRect& Rect, int DataCol, TDBGColumn* Column, DrawState State)
{
    // m_canvas is set only while a cell is being painted; outside of that there is nothing to draw
    // on and the handler is not called.
    if (OnDrawColumnCell && m_canvas)
        OnDrawColumnCell(this, *m_canvas, Rect, DataCol, Column, State);
}

void TCustomMDBGrid::DoTitleClick(int ACol, TDBGColumn* Column)
{
    if (OnTitleBtnClick)
        OnTitleBtnClick(this, ACol, Column);
}

// Enabled comes in with the column's own TitleButton setting and the handler may overrule it
// either way. A position outside the columns is no button.
void TCustomMDBGrid::CheckTitleButton(int ACol, bool& Enabled)
{
    if (ACol < 0 || ACol >= m_columns->Count()) {
        Enabled = false;
        return;
    }
    if (OnCheckButton)
        OnCheckButton(this, ACol, m_columns->Items(ACol), Enabled);
}

void TCustomMDBGrid::TitleClick(TDBGColumn* Column)
{
    if (OnTitleClick)
        OnTitleClick(Column);
}

void TCustomMDBGrid::CellClick(TDBGColumn* Column)
{
    if (OnCellClick)
        OnCellClick(Column);
}

void TCustomMDBGrid::ColEnter()
{
    if (OnColEnter)
        OnColEnter(this);
}

void TCustomMDBGrid::ColExit()
{
    if (OnColExit)
        OnColExit(this);
}

void TCustomMDBGrid::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TCustomMDBGrid::ColumnMoved(int FromIndex, int ToIndex)
{
    TDBGColumn* column = m_columns->Items(FromIndex);
    if (column)
        column->SetIndex(ToIndex);
    if (OnColumnMoved)
        OnColumnMoved(this, FromIndex, ToIndex);
}

void TCustomMDBGrid::columnMoved(int from, int to)
{
    // The cell grid speaks in raw columns. With an indicator, raw 1 is data column 0.
    ColumnMoved(RawToDataColumn(from), RawToDataColumn(to));
}

void TCustomMDBGrid::colWidthsChanged()
{
    // The layout sets column widths itself; it then holds the lock and this handler steps back.
    // Past this point the width was changed from outside, as when a border is dragged.
    if (!(LinkIsActive() || m_columns->State() == csCustomized) || !AcquireLayoutLock())
        return;
    try {
        for (int i = 0; i < m_columns->Count(); ++i) {
            TDBGColumn* column = m_columns->Items(i);
            const int cellWidth = colWidth(DataToRawColumn(i));
            if (!AutoFitting()) {
                column->SetWidth(cellWidth);
                continue;
            }
            const int oldWidth = column->Width();
            if (cellWidth == oldWidth)
                continue;
            if (column->AutoFit()) {
                const int oldReference = column->ReferenceWidth();
                // Rescales the reference in step with the drag. Going from 100 to 120 with a
                // reference of 200 gives 240, and the next column gives up those 40, but not below
                // 0, so the total stays the same for the sharing in EndLayout.
                const int newReference =
                    oldWidth > 0 ? TAutoFitWidths::mulDiv(cellWidth, oldReference, oldWidth) : cellWidth;
                column->setReferenceWidth(newReference);
                if (TDBGColumn* next = m_columns->Items(i + 1))
                    next->setReferenceWidth(qMax(0, next->ReferenceWidth() - (newReference - oldReference)));
            } else {
                column->SetWidth(cellWidth);
            }
        }
    } catch (...) {
        EndLayout();
        throw;
    }
    EndLayout();
}

// All data rows share one height. The first that differs from the default is the one just resized,
// and its height is given to the rest.
void TCustomMDBGrid::rowHeightsChanged()
{
    for (int r = TitleOffset(); r < rowCount() - FooterRowCount(); ++r)
        if (rowHeight(r) != defaultRowHeight()) {
            SetRowsHeight(rowHeight(r));
            return;
        }
}

// ---------------------------------------------------------------- keyboard

bool TCustomMDBGrid::CanModifyDataSet() const
{
    db::DataSet* set = DataSet();
    return set && set->canModify() && !m_readOnly && !m_dataLink->readOnly();
}

// A new record in which nothing was entered, neither in the dataset nor in text still waiting in
// the link. Such a record can be cancelled without losing anything.
bool TCustomMDBGrid::InsertUnchanged() const
{
    db::DataSet* set = DataSet();
    return set && set->state() == db::DataSetState::Insert && !set->modified() && !m_dataLink->IsModified();
}

void TCustomMDBGrid::ClearSelection()
{
    if (m_options.contains(dgMultiSelect)) {
        m_selectedRows->Clear();
        m_selecting = false;
    }
}

void TCustomMDBGrid::StepWithSelection(bool select, int distance, bool shift)
{
    db::DataSet* set = DataSet();
    if (!set)
        return;
    // Under the lock the highlight of the current cell is held back while record and marks change,
    // unless whole rows are selected.
    BeginUpdate();
    try {
        bool selectAfter = false;
        if (m_options.contains(dgMultiSelect) && LinkIsActive()) {
            if (select && shift) {
                // The first step with Shift fixes the anchor on the present record and marks it;
                // the record reached is marked after the move.
                if (!m_selecting) {
                    m_anchor = set->bookmark();
                    m_selectedRows->SetCurrentRowSelected(true);
                    m_selecting = true;
                    selectAfter = true;
                } else {
                    const int order = set->compareBookmarks(set->bookmark(), m_anchor);
                    // Tells a step back towards the anchor from one away from it. With the anchor
                    // on record 5 and the cursor on 4, a step down compares as -1, which equals
                    // -distance, so 4 loses its mark. A further step up to 3 marks 3 instead.
                    if (order == -distance)
                        m_selectedRows->SetCurrentRowSelected(false);
                    else
                        selectAfter = true;
                }
            } else {
                ClearSelection();
            }
        }
        set->moveBy(distance);
        if (selectAfter)
            m_selectedRows->SetCurrentRowSelected(true);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TCustomMDBGrid::NextRow(bool select, bool shift)
{
    db::DataSet* set = DataSet();
    if (!set)
        return;
    // An untouched new record is thrown away instead of being posted by the move; at the end of
    // the data it simply stays.
    if (InsertUnchanged()) {
        if (set->eof())
            return;
        set->cancel();
    } else {
        StepWithSelection(select, 1, shift);
    }
    // Going past the last record opens a new one, provided the grid may edit.
    if (set->eof() && CanModifyDataSet() && m_options.contains(dgEditing))
        set->append();
}

void TCustomMDBGrid::PriorRow(bool select, bool shift)
{
    db::DataSet* set = DataSet();
    if (!set)
        return;
    // Leaving an untouched new record at the end by going up just cancels it, with no further
    // step.
    if (InsertUnchanged() && set->recNo() == set->recordCount())
        set->cancel();
    else
        StepWithSelection(select, -1, shift);
}

void TCustomMDBGrid::Tab(bool goForward)
{
    BeginUpdate();
    try {
        const int firstColumn = IndicatorOffset() + m_frozenCols;
        const int start = col();
        int column = start;
        // Looks for the next tab stop and changes the row whenever it runs over the edge. With raw
        // columns 1 to 3, going on from 3 steps to the next record and starts again at 1. Coming
        // back to the starting column ends the search, so it stops even if no column is a tab
        // stop.
        for (;;) {
            if (goForward) {
                ++column;
                if (column >= colCount()) {
                    NextRow(false, false);
                    column = firstColumn;
                }
            } else {
                --column;
                if (column < firstColumn) {
                    PriorRow(false, false);
                    column = colCount() - 1;
                }
            }
            if (column == start || tabStop(column))
                break;
        }
        EndUpdate();
        MoveCol(column);
    } catch (...) {
        EndUpdate();
        throw;
    }
}

void TCustomMDBGrid::DeleteRecords()
{
    db::DataSet* set = DataSet();
    if (m_readOnly || !set || set->isEmpty() || !CanModifyDataSet())
        return;
    if (m_options.contains(dgConfirmDelete)) {
        // With one marked row the singular question is used, though it is the marked row that
        // goes. Without marks the current record is deleted.
        const QString question = m_selectedRows->Count() < 2 ? kDeleteRecordQuestion : kDeleteSelectedQuestion;
        if (ui::messages().show(ui::MessageKind::Confirmation, question, ui::MessageButtons::OkCancel)
            != ui::MessageAnswer::Ok)
            return;
    }
    if (m_selectedRows->Count() == 0)
        set->remove();
    else
        m_selectedRows->Delete();
}

void TCustomMDBGrid::MoveCol(int rawCol)
{
    // Waiting text is written before the column changes. If the write throws, the cursor stays
    // with the refused value.
    m_dataLink->updateRecord();
    // Keeps the target out of the indicator and the frozen columns, so callers may pass col() - 1
    // or col() + 1 without a test.
    rawCol = qBound(IndicatorOffset() + m_frozenCols, rawCol, colCount() - 1);
    if (rawCol == col())
        return;
    // The guard lets a ColExit handler call MoveCol without setting off ColExit again. It is
    // cleared on an exception too, or later exits would go unreported.
    if (!m_inColExit) {
        const int before = col();
        m_inColExit = true;
        try {
            ColExit();
        } catch (...) {
            m_inColExit = false;
            throw;
        }
        m_inColExit = false;
        // The handler has moved the cursor itself, and that move stands.
        if (col() != before)
            return;
    }
    if (!m_options.contains(dgAlwaysShowEditor))
        hideEditor();
    moveCurrent(rawCol, row(), true);
    ColEnter();
}

bool TCustomMDBGrid::event(QEvent* event)
{
    // Qt would use Tab to move the focus to the next widget, so with dgTabs on the key is handed
    // to the grid before the base class sees it.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            if (m_options.contains(dgTabs)) {
                keyPressEvent(key);
                return true;
            }
        }
    }
    return ui::CellGrid::event(event);
}

void TCustomMDBGrid::keyPressEvent(QKeyEvent* event)
{
    KeyDown(event);
}

// The owner's handler runs first, even without data. The base class gets the keys not dealt with
// here, plus Enter after the pending text is written.
void TCustomMDBGrid::KeyDown(QKeyEvent* event)
{
    if (OnKeyDown)
        OnKeyDown(this, event);
    db::DataSet* set = DataSet();
    if (!LinkIsActive() || !set)
        return;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool alt = event->modifiers() & Qt::AltModifier;
    const int visibleRows = qMax(1, m_dataLink->bufferCount());
    const int firstDataColumn = IndicatorOffset() + m_frozenCols;
    event->accept();
    // Ctrl+Tab and Ctrl+Shift+Tab are left out so that they reach the Tab handling below.
    if (ctrl && event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab) {
        switch (event->key()) {
        case Qt::Key_PageUp:
        case Qt::Key_Up:
            ClearSelection();
            // Ctrl with Up or Down stays inside the window. With active record 3 of 10 the first
            // is -3 away, and the last 10 - 3 - 1 = 6.
            set->moveBy(-m_dataLink->activeRecord());
            return;
        case Qt::Key_PageDown:
        case Qt::Key_Down:
            ClearSelection();
            set->moveBy(m_dataLink->recordCount() - m_dataLink->activeRecord() - 1);
            return;
        case Qt::Key_Home:
            ClearSelection();
            set->first();
            return;
        case Qt::Key_End:
            ClearSelection();
            JumpToLast();
            return;
        case Qt::Key_Left: MoveCol(firstDataColumn); return;
        case Qt::Key_Right: MoveCol(colCount() - 1); return;
        case Qt::Key_Delete: DeleteRecords(); return;
        default: ui::CellGrid::keyPressEvent(event); return;
        }
    }
    const bool moreThanOneColumn = colCount() - IndicatorOffset() > 1;
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Backtab, or Tab with Shift, goes backwards. With Alt held nothing moves.
        if (!alt)
            Tab(event->key() == Qt::Key_Tab && !shift);
        return;
    case Qt::Key_Escape:
        // Gives up the waiting change before the editor closes, so the closing has nothing to
        // write.
        m_dataLink->Reset();
        ClearSelection();
        if (!m_options.contains(dgAlwaysShowEditor))
            hideEditor();
        return;
    case Qt::Key_PageUp:
        ClearSelection();
        set->moveBy(-visibleRows);
        return;
    case Qt::Key_PageDown:
        ClearSelection();
        set->moveBy(visibleRows);
        return;
    case Qt::Key_Home:
        if (moreThanOneColumn && !m_options.contains(dgRowSelect)) {
            // MoveCol raises the target to the first column after the frozen ones.
            MoveCol(IndicatorOffset());
        } else {
            ClearSelection();
            set->first();
        }
        return;
    case Qt::Key_End:
        if (moreThanOneColumn && !m_options.contains(dgRowSelect)) {
            MoveCol(colCount() - 1);
        } else {
            ClearSelection();
            JumpToLast();
        }
        return;
    case Qt::Key_Left:
        // With whole rows selected there is no current cell to move, so Left and Right scroll the
        // columns until the edge is reached.
        if (m_options.contains(dgRowSelect)) {
            if (leftCol() > firstDataColumn)
                setLeftCol(leftCol() - 1);
        } else {
            MoveCol(col() - 1);
        }
        return;
    case Qt::Key_Right:
        if (m_options.contains(dgRowSelect)) {
            if (leftCol() + visibleColCount() < colCount())
                setLeftCol(leftCol() + 1);
        } else {
            MoveCol(col() + 1);
        }
        return;
    case Qt::Key_Up: PriorRow(true, shift); return;
    case Qt::Key_Down: NextRow(true, shift); return;
    case Qt::Key_Insert:
        if (CanModifyDataSet() && m_options.contains(dgEditing)) {
            ClearSelection();
            set->insert();
        }
        return;
    case Qt::Key_F2: setEditorMode(true); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The typed text is written before the base class acts on Enter.
        if (!m_options.contains(dgAlwaysShowEditor) && editorMode())
            m_dataLink->updateRecord();
        ui::CellGrid::keyPressEvent(event);
        return;
    default: ui::CellGrid::keyPressEvent(event); return;
    }
}

void TCustomMDBGrid::focusOutEvent(QFocusEvent* event)
{
    QWidget* next = QApplication::focusWidget();
    // The in-place editor belongs to the grid. Moving into it is not leaving, so nothing may be
    // posted or cancelled.
    const bool toEditor = next && inplaceEditor() && next == inplaceEditor();
    if (!toEditor && LinkIsActive() && DataSet()) {
        try {
            // An untouched new record vanishes when the user leaves, if the option asks for it;
            // otherwise waiting text is written.
            if (m_options.contains(dgCancelOnExit) && InsertUnchanged())
                DataSet()->cancel();
            else
                m_dataLink->updateRecord();
        } catch (...) {
            // The value the user typed is refused: keep him in the grid.
            QTimer::singleShot(0, this, [this] { setFocus(); });
        }
    }
    ui::CellGrid::focusOutEvent(event);
}

// ---------------------------------------------------------------- mouse

bool TCustomMDBGrid::AcquireFocus()
{
    if (!hasFocus() && isEnabled() && focusPolicy() != Qt::NoFocus)
        setFocus(Qt::MouseFocusReason);
    return true;
}

// In a multi-line title only the lowest band belongs to the column; the captions above it are
// shared and do not act as its button. With a cell bottom at 59 and a leaf height of 22, points
// from 59 - 22 + 3 = 40 down count. DrawTitleCell and paintFinished use the same formula, so all
// three must change together.
bool TCustomMDBGrid::PointInLeafBand(int col, const QPoint& pos) const
{
    if (m_flatTitles || !m_options.contains(dgMultilineTitle))
        return true;
    const int dataCol = RawToDataColumn(col);
    if (dataCol < 0 || dataCol >= m_leaves.size())
        return true;
    const QRect cell = cellRect(col, 0);
    return pos.y() >= cell.bottom() - m_leaves[dataCol]->Height + 3;
}

// The button looks pressed only while the pointer is over the title where the press began. The row
// is repainted just when that changes, not at each mouse move.
void TCustomMDBGrid::UpdateTitlePressed(const QPoint& pos)
{
    const Coord hit = cellAt(pos);
    const bool now =
        viewport()->rect().contains(pos) && hit.row >= 0 && hit.row < TitleOffset() && hit.col == m_pressedCol;
    if (now != m_pressed) {
        m_pressed = now;
        invalidateRow(0);
    }
}

void TCustomMDBGrid::StopTracking()
{
    if (!m_tracking)
        return;
    m_tracking = false;
    m_pressed = false;
    m_pressedCol = -1;
    invalidateRow(0);
}

void TCustomMDBGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        DblClick();
        return;
    }
    ui::CellGrid::mouseDoubleClickEvent(event);
}

void TCustomMDBGrid::mousePressEvent(QMouseEvent* event)
{
    if (!AcquireFocus())
        return;
    const QPoint pos = event->position().toPoint();
    const Coord hit = cellAt(pos);
    // Borders come before titles and cells, so that a drag on the edge of a title button resizes
    // the column. Pending text is written first.
    if (event->button() == Qt::LeftButton && inSizingZone(pos)) {
        m_dataLink->updateRecord();
        ui::CellGrid::mousePressEvent(event);
        return;
    }
    const bool onTitle = hit.row >= 0 && hit.row < TitleOffset() && hit.col >= IndicatorOffset();
    if (onTitle && LinkIsActive() && !DesignMode() && PointInLeafBand(hit.col, pos)) {
        // A drag with the right button moves a column even where a left press works as a title
        // button. The base class understands the left button, so it gets a made-up left press, and
        // m_swappedButtons has the release translated likewise.
        if (m_options.contains(dgColumnResize) && event->button() == Qt::RightButton) {
            m_swappedButtons = true;
            QMouseEvent left(QEvent::MouseButtonPress, event->position(), event->globalPosition(), Qt::LeftButton,
                             Qt::LeftButton, event->modifiers());
            m_dataLink->updateRecord();
            ui::CellGrid::mousePressEvent(&left);
            return;
        }
        if (event->button() == Qt::LeftButton) {
            TDBGColumn* column = m_columns->Items(RawToDataColumn(hit.col));
            bool enabled = column && column->Title()->TitleButton();
            // The column's setting goes in and the owner may change it. A press on an enabled
            // button is followed here and does not reach the base class, so it starts no column
            // move.
            CheckTitleButton(RawToDataColumn(hit.col), enabled);
            if (enabled) {
                m_tracking = true;
                m_pressedCol = hit.col;
                UpdateTitlePressed(pos);
                return;
            }
        }
    }
    if (onTitle && m_options.contains(dgColumnResize)) {
        m_dataLink->updateRecord();
        ui::CellGrid::mousePressEvent(event);
        return;
    }
    db::DataSet* set = DataSet();
    if (LinkIsActive() && set) {
        BeginUpdate();
        try {
            hideEditor();
            // Kept to tell whether the click hit the cell that was already current; such a second
            // click opens the editor.
            const Coord before{col(), row()};
            // True for a row that holds a record. The indicator gives -1 and counts, so a click
            // there selects the row; titles, footers and blank rows do not.
            const bool dataRow = hit.row >= TitleOffset() && !IsFooterRow(hit.row) && RawToDataColumn(hit.col) >= -1
                && DataRowOf(hit.row) < m_dataLink->recordCount();
            if (dataRow && hit.row != row())
                set->moveBy(hit.row - row());
            if (hit.col >= IndicatorOffset())
                MoveCol(hit.col);
            if (m_options.contains(dgMultiSelect) && dataRow) {
                // A click ends a Shift selection. Ctrl turns the row's mark over. A right click on
                // a marked row keeps all marks, so a menu can work on them; other clicks leave
                // this row as the only marked one.
                m_selecting = false;
                if (event->modifiers() & Qt::ControlModifier)
                    m_selectedRows->SetCurrentRowSelected(!m_selectedRows->CurrentRowSelected());
                else if (!(event->button() == Qt::RightButton && m_selectedRows->CurrentRowSelected())) {
                    m_selectedRows->Clear();
                    m_selectedRows->SetCurrentRowSelected(true);
                }
            }
            // Released before the editor part, so the editor opens on a grid that is no longer
            // locked.
            EndUpdate();
            if (event->button() == Qt::LeftButton && dataRow && hit.col >= IndicatorOffset()) {
                TDBGColumn* column = CurrentColumn();
                const QRect cell = cellRect(hit.col, hit.row);
                const bool inButton = pos.x() >= cell.right() - m_buttonWidth;
                const bool alwaysButton =
                    column && column->AlwaysShowEditButton() && ColumnEditStyle(column) != esSimple && inButton;
                // Three ways to an editor: the option keeps it open, the click hit a visible edit
                // button, or the cell was current before.
                if (m_options.contains(dgAlwaysShowEditor) || alwaysButton || before == Coord{hit.col, hit.row})
                    showEditor();
                TDBGridInplaceEdit* editor = InplaceEditor();
                // The editor has just appeared under a press that the grid received, so its button
                // would miss it. The press is passed on in the editor's own coordinates, and one
                // click both opens the editor and works the button.
                if (editor && editor->isVisible() && inButton && editor->EditStyle() != esSimple) {
                    const QPoint local = editor->mapFrom(viewport(), pos);
                    QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), event->globalPosition(), Qt::LeftButton,
                                      Qt::LeftButton, Qt::NoModifier);
                    QApplication::sendEvent(editor, &press);
                }
            } else {
                invalidateEditor();
            }
        } catch (...) {
            if (m_updateLock > 0)
                EndUpdate();
            throw;
        }
    }
    if (OnMouseDown)
        OnMouseDown(this, event);
}

void TCustomMDBGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (m_tracking) {
        UpdateTitlePressed(pos);
        return;
    }
    if ((event->buttons() & Qt::LeftButton) && gridState() == GridState::Normal && LinkIsActive()) {
        const int top = fixedRowsHeight();
        const int bottom = top + dataAreaHeight();
        // Dragging above the data rows scrolls up and below them scrolls down, on a timer, so it
        // goes on while the mouse is held still.
        m_timedScrollDirection = pos.y() < top ? -1 : pos.y() >= bottom ? 1 : 0;
        if (m_timedScrollDirection != 0 && !m_scrollTimer->isActive())
            m_scrollTimer->start();
        else if (m_timedScrollDirection == 0)
            m_scrollTimer->stop();
    }
    ui::CellGrid::mouseMoveEvent(event);
}

void TCustomMDBGrid::TimedScroll()
{
    db::DataSet* set = DataSet();
    // The real button state is asked each time, because the release may have gone to another
    // window. Each tick moves by a single scroll step.
    if (!set || !LinkIsActive() || !(QApplication::mouseButtons() & Qt::LeftButton) || m_timedScrollDirection == 0) {
        m_scrollTimer->stop();
        return;
    }
    if (m_timedScrollDirection < 0)
        verticalScrollAction(QAbstractSlider::SliderSingleStepSub);
    else
        verticalScrollAction(QAbstractSlider::SliderSingleStepAdd);
}

void TCustomMDBGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    m_scrollTimer->stop();
    m_timedScrollDirection = 0;
    if (m_tracking && m_pressedCol >= 0) {
        const Coord hit = cellAt(pos);
        // Letting go elsewhere cancels the click, as with an ordinary button.
        const bool counts =
            viewport()->rect().contains(pos) && hit.row >= 0 && hit.row < TitleOffset() && hit.col == m_pressedCol;
        // Read before StopTracking, which sets m_pressedCol to -1. Tracking ends before the
        // handler runs, so the button is already up if the handler opens a window.
        const int dataCol = RawToDataColumn(m_pressedCol);
        StopTracking();
        if (counts && LinkIsActive() && dataCol >= 0 && dataCol < m_columns->Count())
            DoTitleClick(dataCol, m_columns->Items(dataCol));
    }
    // The other half of the swap in mousePressEvent: the base class saw a left press and needs a
    // left release to finish its column move.
    if (m_swappedButtons) {
        m_swappedButtons = false;
        if (event->button() == Qt::RightButton) {
            QMouseEvent left(QEvent::MouseButtonRelease, event->position(), event->globalPosition(), Qt::LeftButton,
                             Qt::NoButton, event->modifiers());
            ui::CellGrid::mouseReleaseEvent(&left);
            return;
        }
    }
    if (TDBGridInplaceEdit* editor = InplaceEditor(); editor && editor->isVisible() && editor->Tracking()) {
        // The press that reached the editor's button came through the grid.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(editor->mapFrom(viewport(), pos)),
                            event->globalPosition(), event->button(), event->buttons(), event->modifiers());
        QApplication::sendEvent(editor, &release);
        return;
    }
    // Taken before the base class handles the release, which ends the state. The end of a drag
    // must not count as a click on a title or cell.
    const bool wasSizing = gridState() == GridState::ColSizing || gridState() == GridState::RowSizing
        || gridState() == GridState::ColMoving;
    ui::CellGrid::mouseReleaseEvent(event);
    if (wasSizing)
        return;
    // A release over the open editor belongs to the editor and is no cell click.
    if (inplaceEditor() && inplaceEditor()->isVisible() && inplaceEditor()->geometry().contains(pos))
        return;
    const Coord hit = cellAt(pos);
    if (event->button() == Qt::RightButton && hit.col >= IndicatorOffset() && hit.row >= TitleOffset()
        && !IsFooterRow(hit.row)) {
        TDBGColumn* column = m_columns->Items(RawToDataColumn(hit.col));
        if (column && column->PopupMenu()) {
            // The menu carries a pointer to this grid, so that actions shared by several grids can
            // find the one they were called from.
            column->PopupMenu()->setProperty("popupComponent", QVariant::fromValue<QObject*>(this));
            column->PopupMenu()->popup(event->globalPosition().toPoint());
            event->accept();
            return;
        }
    }
    if (event->button() != Qt::LeftButton || hit.col < IndicatorOffset() || hit.row < 0)
        return;
    if (hit.row < TitleOffset())
        TitleClick(m_columns->Items(RawToDataColumn(hit.col)));
    else if (!IsFooterRow(hit.row))
        CellClick(CurrentColumn());
}

void TCustomMDBGrid::wheelEvent(QWheelEvent* event)
{
    ui::CellGrid::wheelEvent(event);
}

void TCustomMDBGrid::resizeEvent(QResizeEvent* event)
{
    ui::CellGrid::resizeEvent(event);
    if (m_updateLock != 0)
        return;
    // An error must not leave a resize handler; the grid keeps its last layout.
    try {
        // Only auto-fitted widths depend on the window's width. Otherwise it is enough to recount
        // the rows that fit.
        if (m_options.contains(dgAutoFitColumns))
            LayoutChanged();
        else
            UpdateRowCount();
        UpdateScrollBar();
        UpdateActive();
    } catch (const std::exception& error) {
        qWarning("Grid layout after resize failed: %s", error.what());
    }
    invalidateGrid();
}

void TCustomMDBGrid::changeEvent(QEvent* event)
{
    ui::CellGrid::changeEvent(event);
    // m_columns is empty until the constructor has made it, and a font change can come earlier.
    // Unlike LayoutChanged, this pair lays out even under a plain BeginUpdate.
    if (event->type() == QEvent::FontChange && m_columns) {
        BeginLayout();
        EndLayout();
    }
}

// ---------------------------------------------------------------- drawing

void TCustomMDBGrid::WriteTextEx(QPainter& painter, QRect rect, bool fill, int dx, int dy, const QString& text,
                                 Qt::Alignment alignment, Qt::Alignment layout, bool wordWrap, bool endEllipsis,
                                 int leftMargin, int rightMargin)
{
    if (fill)
        painter.fillRect(rect, painter.brush());
    const QFontMetrics metrics(painter.font());
    const Qt::Alignment horizontal =
        alignment & Qt::AlignHorizontal_Mask ? alignment & Qt::AlignHorizontal_Mask : Qt::AlignLeft;
    // Plain text is placed by hand. In a rectangle 100 wide starting at 0, a text 40 wide begins
    // at 57 when right-aligned, which leaves a 3-pixel margin, and at 30 when centred. dx applies
    // to left alignment alone.
    if (!wordWrap && !endEllipsis) {
        const int width = metrics.horizontalAdvance(text);
        int x = rect.left() + dx;
        if (horizontal & Qt::AlignRight)
            x = rect.right() + 1 - width - 3;
        else if (horizontal & Qt::AlignHCenter)
            x = rect.left() + rect.width() / 2 - width / 2;
        painter.save();
        // Intersecting keeps any clip the caller has set; replacing it would let text spill over
        // neighbouring areas.
        painter.setClipRect(rect, Qt::IntersectClip);
        painter.drawText(QPoint(x, rect.top() + dy + metrics.ascent()), text);
        painter.restore();
        return;
    }
    QRect area = rect.adjusted(dx + leftMargin, dy, -dx - rightMargin, -dy);
    int flags = int(horizontal) | Qt::TextExpandTabs;
    if (wordWrap)
        flags |= Qt::TextWordWrap;
    QString shown = text;
    // Shortened to one line with dots. Wrapped text is not shortened; what does not fit is cut by
    // the clip.
    if (endEllipsis && !wordWrap)
        shown = metrics.elidedText(text, Qt::ElideRight, area.width());
    if (wordWrap && layout != Qt::AlignTop) {
        // Wrapped text is measured and the top moved. In an area 40 high, text of 30 starts 5
        // lower; text of 60 starts 10 higher, so the clip takes the same from both ends.
        const int height = metrics.boundingRect(area, flags, shown).height();
        if (layout & Qt::AlignVCenter)
            area.setTop(area.top() + area.height() / 2 - height / 2);
        else if (layout & Qt::AlignBottom)
            area.setTop(area.bottom() - height);
        flags |= Qt::AlignTop;
    } else {
        flags |= layout & Qt::AlignVertical_Mask ? int(layout & Qt::AlignVertical_Mask) : int(Qt::AlignTop);
    }
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.drawText(area, flags, shown);
    painter.restore();
}

// For use inside a draw handler. The fill uses the painter's brush, which DrawDataCellContent has
// set to the cell's background, so colours changed by the handler are kept.
void TCustomMDBGrid::DefaultDrawColumnCell(const QRect& Rect, int DataCol, TDBGColumn* Column, DrawState State)
{
    if (!m_canvas)
        return;
    db::Field* field = GetColField(DataCol);
    const QString text = field ? field->displayText() : QString();
    WriteTextEx(*m_canvas, Rect, true, 2, 2, text, Column ? Column->Alignment() : Qt::AlignLeft, Qt::AlignTop, false,
                false, 0, 0);
}

void TCustomMDBGrid::DefaultDrawDataCell(const QRect& Rect, db::Field* Field, DrawState State)
{
    if (!m_canvas)
        return;
    WriteTextEx(*m_canvas, Rect, true, 2, 2, Field ? Field->displayText() : QString(),
                Field ? Field->alignment() : Qt::AlignLeft, Qt::AlignTop, false, false, 0, 0);
}

bool TCustomMDBGrid::HighlightCell(int DataCol, int DataRow, const QString& Value, DrawState State)
{
    // The link reads the drawn row here, so the bookmark is that row's.
    if (m_options.contains(dgMultiSelect) && LinkIsActive() && DataSet() && m_selectedRows->Count() > 0
        && m_selectedRows->RowSelected(DataSet()->bookmark()))
        return true;
    // The current cell is highlighted only while the grid or its editor has the focus, or the
    // option asks for it. During an update it is left plain, except with row selection.
    return (State & Selected)
        && (hasFocus() || (inplaceEditor() && inplaceEditor()->hasFocus()) || m_options.contains(dgAlwaysShowSelection))
        && (m_updateLock == 0 || m_options.contains(dgRowSelect));
}

// Each picture is drawn at first use and then shared by all grids. The index must be one of the
// five IndicatorImage values, as it is not checked.
QPixmap TCustomMDBGrid::IndicatorImage(int index) const
{
    static QPixmap images[5];
    if (images[index].isNull()) {
        QPixmap image(6, 11);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setPen(Qt::black);
        painter.setBrush(Qt::black);
        switch (index) {
        case kArrow: painter.drawPolygon(QPolygon({QPoint(1, 1), QPoint(5, 5), QPoint(1, 9)})); break;
        case kEdit:
            painter.drawLine(3, 1, 3, 9);
            painter.drawLine(1, 1, 5, 1);
            painter.drawLine(1, 9, 5, 9);
            break;
        case kInsert:
            painter.drawLine(3, 2, 3, 8);
            painter.drawLine(0, 5, 5, 5);
            painter.drawLine(1, 3, 5, 7);
            painter.drawLine(1, 7, 5, 3);
            break;
        case kMultiDot: painter.drawEllipse(QRect(1, 4, 3, 3)); break;
        case kMultiArrow:
            painter.drawPolygon(QPolygon({QPoint(0, 1), QPoint(3, 5), QPoint(0, 9)}));
            painter.drawPolygon(QPolygon({QPoint(3, 1), QPoint(5, 5), QPoint(3, 9)}));
            break;
        }
        images[index] = image;
    }
    return images[index];
}

QPixmap TCustomMDBGrid::SortMarkerImage(TSortMarker marker) const
{
    static QPixmap images[2];
    // Anything but smUp gives the downward marker, so callers test for smNone beforehand.
    const int index = marker == smUp ? 1 : 0;
    if (images[index].isNull()) {
        QPixmap image(10, 9);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        const QPolygon down({QPoint(0, 1), QPoint(9, 1), QPoint(5, 8), QPoint(4, 8)});
        const QPolygon up({QPoint(4, 0), QPoint(5, 0), QPoint(9, 7), QPoint(0, 7)});
        painter.setBrush(QColor(160, 160, 160));
        painter.setPen(QColor(128, 128, 128));
        painter.drawPolygon(index == 0 ? down : up);
        painter.setPen(Qt::white);
        if (index == 0)
            painter.drawLine(9, 1, 5, 8);
        else
            painter.drawLine(0, 7, 9, 7);
        images[index] = image;
    }
    return images[index];
}

void TCustomMDBGrid::DrawRaisedEdges(QPainter& painter, const QRect& rect, bool sunken)
{
    const QColor light = Qt::white;
    const QColor dark = palette().color(QPalette::Dark);
    painter.save();
    // Light falls from the top left; swapping the two colours turns a raised edge into a sunken
    // one.
    painter.setPen(sunken ? dark : light);
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(sunken ? light : dark);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
    painter.restore();
}

void TCustomMDBGrid::drawCell(QPainter& painter, int col, int row, const QRect& rect, DrawState state)
{
    if (m_loading) {
        painter.fillRect(rect, m_color);
        return;
    }
    // An error must not leave a paint handler: the cell stays empty instead.
    try {
        DrawCellContent(painter, col, row, rect, state);
    } catch (const std::exception& error) {
        m_canvas = nullptr;
        painter.fillRect(rect, m_color);
        qWarning("Grid cell %d,%d not drawn: %s", col, row, error.what());
    } catch (...) {
        m_canvas = nullptr;
        painter.fillRect(rect, m_color);
        qWarning("Grid cell %d,%d not drawn", col, row);
    }
}

void TCustomMDBGrid::DrawCellContent(QPainter& painter, int col, int row, const QRect& rect, DrawState state)
{
    // Opens the canvas for the draw events and the Default drawing methods, and closes it at the
    // end. If a cell throws, drawCell resets it.
    m_canvas = &painter;
    const int dataRow = DataRowOf(row);
    const int dataCol = RawToDataColumn(col);
    const bool edged =
        (state & Fixed) && (bothLines(m_options) || m_options.contains(dgFlat)) && (dataCol < 0 || dataRow < 0);
    QRect cell = rect;
    if (edged && !IsFooterRow(row))
        cell.adjust(1, 1, -1, -1);
    // The indicator is tested first, so its cells in the title and footer rows are also drawn as
    // indicator cells.
    if (dataCol < 0)
        DrawIndicatorCell(painter, row, rect);
    else if (IsFooterRow(row))
        DrawFooterRowCell(painter, col, row, rect);
    else if (dataRow < 0)
        DrawTitleCell(painter, col, rect, state);
    else
        DrawDataCellContent(painter, col, row, rect, state);
    // Multi-line titles draw their edges themselves, around the leaf band and not the whole cell.
    if (edged && !IsFooterRow(row)
        && !(dataRow < 0 && dataCol >= 0 && m_options.contains(dgMultilineTitle) && !m_flatTitles))
        DrawRaisedEdges(painter, rect, dataRow < 0 && m_pressed && col == m_pressedCol);
    m_canvas = nullptr;
}

void TCustomMDBGrid::DrawIndicatorCell(QPainter& painter, int row, const QRect& rect)
{
    painter.fillRect(rect, m_fixedColor);
    const int dataRow = DataRowOf(row);
    if (!LinkIsActive() || dataRow < 0 || IsFooterRow(row) || dataRow >= m_dataLink->recordCount())
        return;
    db::DataSet* set = DataSet();
    const int active = m_dataLink->activeRecord();
    bool multiSelected = false;
    if (m_options.contains(dgMultiSelect) && m_selectedRows->Count() > 0) {
        // A bookmark is taken from the row the link reads, so read the drawn row.
        m_dataLink->setActiveRecord(dataRow);
        multiSelected = m_selectedRows->RowSelected(set->bookmark());
        // Put back at once, since the test below and the rest of the grid rely on the true active
        // record.
        m_dataLink->setActiveRecord(active);
    }
    if (dataRow != active && !multiSelected)
        return;
    int image = kArrow;
    // The active row shows the dataset's state, and editing or inserting hides the mark. Other
    // marked rows get a dot, and unmarked ones have already returned.
    if (dataRow == active) {
        m_selectedRow = row;
        if (set->state() == db::DataSetState::Edit)
            image = kEdit;
        else if (set->state() == db::DataSetState::Insert)
            image = kInsert;
        else
            image = multiSelected ? kMultiArrow : kArrow;
    } else {
        image = kMultiDot;
    }
    const QPixmap pixmap = IndicatorImage(image);
    // With both kinds of lines on, the frame is 1 pixel wide. A picture 6 wide in a cell whose
    // right edge is 23 then starts at 24 - 6 - 1 = 17.
    const int frame = bothLines(m_options) ? 1 : 2;
    painter.drawPixmap(rect.right() + 1 - pixmap.width() - frame,
                       (rect.top() + rect.bottom() + 1 - pixmap.height()) / 2, pixmap);
}

void TCustomMDBGrid::DrawTitleCell(QPainter& painter, int col, const QRect& rect, DrawState state)
{
    const int dataCol = RawToDataColumn(col);
    TDBGColumn* column = m_columns->Items(dataCol);
    if (!column) {
        painter.fillRect(rect, m_fixedColor);
        return;
    }
    // The size test covers columns that have no leaf yet; they are drawn as one-level titles.
    const bool multiline = m_options.contains(dgMultilineTitle) && !m_flatTitles && dataCol < m_leaves.size();
    TCellFont font(multiline ? m_titleFont : column->Title()->Font(), palette().color(QPalette::ButtonText));
    QColor background = column->Title()->Color();
    TSortMarker marker = column->Title()->SortMarker();
    const bool isDown = m_pressed && col == m_pressedCol;
    // Runs before anything is painted, so the owner can change font, colour and sort marker for
    // this drawing without touching the column.
    if (OnGetBtnParams && column->Field())
        OnGetBtnParams(this, column, font, background, marker, isDown);
    const int frame = bothLines(m_options) || m_options.contains(dgFlat) ? 1 : 2;
    const int pressOffset = isDown ? (multiline ? 2 : 1) : 0;
    // The leaf fills just the lower part of the cell. The captions above are left to
    // paintFinished, since one of them may span several columns.
    QRect band = rect;
    if (multiline)
        band.setTop(qMax(rect.top(), rect.bottom() - m_leaves[dataCol]->Height + 3));
    painter.fillRect(multiline ? band : rect, background);
    QRect captionRect = band.adjusted(frame, frame + pressOffset, -frame, -frame);
    if (!multiline)
        captionRect.translate(pressOffset, 0);
    // The caption gives up room at the right, so that text and marker do not overlap.
    if (marker != smNone)
        captionRect.setRight(captionRect.right() - kSortMarkerRoom);
    painter.setFont(font);
    painter.setPen(font.Color);
    painter.setBrush(background);
    const QString caption = multiline ? m_leaves[dataCol]->Text : column->Title()->Caption();
    if (multiline)
        WriteTextEx(painter, captionRect, false, 0, 0, caption, column->Title()->Alignment(), Qt::AlignVCenter, true,
                    column->Title()->EndEllipsis(), pressOffset, -pressOffset);
    else
        WriteTextEx(painter, captionRect, false, 0, 0, caption, column->Title()->Alignment(), Qt::AlignVCenter, false,
                    true, pressOffset, -pressOffset);
    if (marker != smNone) {
        const QPixmap image = SortMarkerImage(marker);
        painter.drawPixmap(rect.right() + 1 - image.width() - 4 + pressOffset,
                           (band.top() + band.bottom() + 1 - image.height()) / 2 + pressOffset, image);
    }
    if (multiline && (state & Fixed) && bothLines(m_options))
        DrawRaisedEdges(painter, band, isDown);
}

void TCustomMDBGrid::DrawFooterRowCell(QPainter& painter, int col, int row, const QRect& rect)
{
    const int dataCol = RawToDataColumn(col);
    TDBGColumn* column = m_columns->Items(dataCol);
    if (!column) {
        painter.fillRect(rect, m_fixedColor);
        return;
    }
    // Footers borrow the title's colour and pass through the same owner event, so a title coloured
    // by the owner has a footer to match.
    QColor background = column->Title()->Color();
    TCellFont font(column->Footer()->Font(), palette().color(QPalette::ButtonText));
    TSortMarker marker = column->Title()->SortMarker();
    if (OnGetBtnParams && column->Field())
        OnGetBtnParams(this, column, font, background, marker, false);
    painter.fillRect(rect, background);
    DrawRaisedEdges(painter, rect, false);
    painter.setBrush(background);
    painter.setPen(font.Color);
    painter.setFont(font);
    DrawFooterCell(dataCol, row - (rowCount() - FooterRowCount()), column->Footer()->Text(),
                   column->Footer()->Alignment(), font);
}

void TCustomMDBGrid::DrawFooterCell(int ACol, int ARow, const QString& AText, Qt::Alignment AAlignment,
                                    const QFont& AFont)
{
    if (!m_canvas)
        return;
    // Used for the horizontal place and to skip columns scrolled out of sight. The height comes
    // from the bottom of the viewport: at 300 high, with one footer of 19 and a 1-pixel line, the
    // top is 280.
    const QRect cell = cellRect(DataToRawColumn(ACol), rowCount() - FooterRowCount() + ARow);
    if (cell.isEmpty())
        return;
    const int top = viewport()->height() - (FooterRowCount() - ARow) * (m_standardRowHeight + horizontalLineWidth());
    const QRect area(cell.left() + 3, top, cell.width() - 5, m_standardRowHeight - 4 + 2);
    m_canvas->save();
    m_canvas->setFont(AFont);
    WriteTextEx(*m_canvas, area, false, 0, 0, AText, AAlignment, Qt::AlignVCenter, false, true, 0, 0);
    m_canvas->restore();
}

void TCustomMDBGrid::DrawEditButton(QPainter& painter, const QRect& rect, TEditStyle editStyle)
{
    QStyleOptionButton option;
    option.rect = rect;
    option.state = QStyle::State_Raised | (LinkIsActive() ? QStyle::State_Enabled : QStyle::State_None);
    if (editStyle == esEllipsis) {
        painter.fillRect(rect, palette().color(QPalette::Button));
        DrawRaisedEdges(painter, rect, false);
        // Dot size follows the button but stays at 1 or 2 pixels. A width of 17 gives dots of 2
        // with gaps of 4, together 14, starting 1 pixel from the left.
        const int dot = qBound(1, rect.width() / 8, 2);
        const int dotHeight = qBound(1, rect.height() / 8, 2);
        const int spread = dot * 2;
        const int total = dot * 3 + spread * 2;
        const int x = rect.left() + (rect.width() - total) / 2;
        const int y = rect.top() + (rect.height() - dotHeight) / 2;
        for (int i = 0; i < 3; ++i)
            painter.fillRect(QRect(x + i * (dot + spread), y, dot, dotHeight), Qt::black);
        return;
    }
    QStyleOptionComboBox combo;
    combo.rect = rect;
    combo.state = option.state;
    combo.subControls = QStyle::SC_ComboBoxArrow;
    painter.fillRect(rect, palette().color(QPalette::Button));
    DrawRaisedEdges(painter, rect, false);
    QStyleOption arrow;
    arrow.rect = rect.adjusted(3, 3, -3, -3);
    arrow.state = option.state;
    arrow.palette = palette();
    if (!LinkIsActive())
        arrow.palette.setCurrentColorGroup(QPalette::Disabled);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
}

void TCustomMDBGrid::DrawDataCellContent(QPainter& painter, int col, int row, const QRect& rect, DrawState state)
{
    const int dataCol = RawToDataColumn(col);
    const int dataRow = DataRowOf(row);
    TDBGColumn* column = m_columns->Items(dataCol);
    QColor background = column ? column->Color() : m_color;
    if (!LinkIsActive() || !column || dataRow >= m_dataLink->recordCount()) {
        painter.fillRect(rect, background);
        return;
    }
    // Fields read the record the link points at, so the link is set to the drawn row and put back
    // on both ways out. Left on the wrong row, later edits would go to another record.
    const int savedActive = m_dataLink->activeRecord();
    m_dataLink->setActiveRecord(dataRow);
    try {
        db::Field* field = column->Field();
        TCellFont font(column->Font(), palette().color(QPalette::Text));
        QRect textRect = rect;
        // The style is asked for only if the button is to be seen in each row. The text then ends
        // before the button.
        const TEditStyle buttonStyle = column->AlwaysShowEditButton() ? ColumnEditStyle(column) : esSimple;
        if (buttonStyle != esSimple)
            textRect.setRight(rect.right() - m_buttonWidth);
        QString text;
        if (field)
            text = m_options.contains(dgDrawMemoText)
                    && (field->dataType() == db::FieldType::Memo || field->dataType() == db::FieldType::Blob)
                ? field->asString()
                : field->displayText();
        // Highlight colours go in before GetCellParams, so the owner's choice has the last word.
        if (HighlightCell(dataCol, dataRow, text, state)) {
            background = palette().color(QPalette::Highlight);
            font.Color = palette().color(QPalette::HighlightedText);
        }
        GetCellParams(column, font, background, state);
        painter.setFont(font);
        painter.setPen(font.Color);
        painter.setBrush(background);
        // With default drawing off the text is left to the owner's events. Picture, check box and
        // button below are still painted.
        if (m_defaultDrawing)
            WriteTextEx(painter, textRect, true, 2, 1, text, column->Alignment(), Qt::AlignTop,
                        column->WordWrap() && m_allowWordWrap, column->EndEllipsis(), 0, 0);
        const bool graphic = m_options.contains(dgDrawGraphic) && field && field->dataType() == db::FieldType::Blob;
        // A picture or a check box covers the text drawn before it. Bytes that are no readable
        // picture leave just the background.
        if (graphic) {
            QPixmap picture;
            picture.loadFromData(field->value().toByteArray());
            painter.fillRect(rect, background);
            if (!picture.isNull())
                painter.drawPixmap(rect, picture);
        } else if (column->Checkbox()->Active()) {
            DrawCheckBox(rect, field, column->Checkbox()->Color(), column->Checkbox()->CheckType(), state,
                         column->Checkbox()->ValueTrue());
        }
        if (buttonStyle != esSimple)
            DrawEditButton(painter, QRect(textRect.right() + 1, rect.top(), m_buttonWidth, rect.height()), buttonStyle);
        // The field-based event is meant for grids without customised columns. The column event
        // follows in either case and can paint over all of the above.
        if (m_columns->State() == csDefault)
            DrawDataCell(rect, field, state);
        DrawColumnCell(rect, dataCol, column, state);
        // Drawn last, on top of whatever the owner painted. With row selection the frame around
        // the whole row in paintFinished takes its place.
        if (m_defaultDrawing && (state & Selected) && (hasFocus() || m_options.contains(dgAlwaysShowSelection))
            && !m_options.contains(dgRowSelect) && m_updateLock == 0) {
            QStyleOptionFocusRect focus;
            focus.rect = rect;
            focus.palette = palette();
            focus.backgroundColor = background;
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
        }
    } catch (...) {
        m_dataLink->setActiveRecord(savedActive);
        throw;
    }
    m_dataLink->setActiveRecord(savedActive);
}

void TCustomMDBGrid::DrawCheckBox(const QRect& Rect, db::Field* Field, const QColor& Color, TCheckType CheckType,
                                  DrawState State, const QVariant& TrueValue)
{
    if (!m_canvas)
        return;
    QPainter& painter = *m_canvas;
    painter.fillRect(Rect, painter.brush());
    // The box is 11 pixels square and centred: in a cell 31 wide it starts 10 from the left. The
    // drawn rectangle says 10 because a 1-pixel outline adds one.
    const int x = Rect.left() + (Rect.width() - 11) / 2;
    const int y = Rect.top() + (Rect.height() - 11) / 2;
    const bool selectedLook = (State & Selected) && (hasFocus() || m_options.contains(dgAlwaysShowSelection));
    const QColor pen = selectedLook ? QColor(Qt::white) : Color;
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(x, y, 10, 10));
    // Only the true value is compared, so null, the false value and any other value all show an
    // empty box.
    if (Field && TColumnCheckbox::SameValue(Field->value(), TrueValue)) {
        // The mark is built from 1-pixel columns: {2, 4, 7} fills the pixels 4, 5 and 6 in column
        // 2, as the end is not included.
        struct Stroke {
            int dx, from, to;
        };
        static const Stroke check[] = {{2, 4, 7}, {3, 5, 8}, {4, 6, 9}, {5, 5, 8}, {6, 4, 7}, {7, 3, 6}, {8, 2, 5}};
        static const Stroke cross[] = {{8, 7, 9}, {7, 6, 9}, {6, 5, 8}, {5, 4, 7}, {4, 3, 6}, {3, 2, 5},
                                       {3, 7, 9}, {4, 6, 9}, {5, 5, 8}, {6, 4, 7}, {7, 3, 6}, {8, 2, 5}};
        auto draw = [&](const Stroke* strokes, int count) {
            for (int i = 0; i < count; ++i)
                painter.fillRect(QRect(x + strokes[i].dx, y + strokes[i].from, 1, strokes[i].to - strokes[i].from),
                                 pen);
        };
        if (CheckType == ctCheck)
            draw(check, int(std::size(check)));
        else
            draw(cross, int(std::size(cross)));
    }
    painter.restore();
}

void TCustomMDBGrid::DrawBitmap(const QRect& Rect, db::Field* Field, const QPixmap& Bitmap, bool Stretch, bool DrawText)
{
    if (!m_canvas)
        return;
    QPainter& painter = *m_canvas;
    painter.fillRect(Rect, painter.brush());
    const int side = defaultRowHeight();
    // A square as high as a default row, centred in the cell; the text starts just to the right of
    // it.
    const QRect square(Rect.left(), Rect.top() + (Rect.height() - side) / 2, side, side);
    if (Stretch)
        painter.drawPixmap(square, Bitmap);
    else
        painter.drawPixmap(square.topLeft(), Bitmap);
    if (DrawText && Field)
        painter.drawText(QPoint(square.right() + 5, Rect.top() + 2 + painter.fontMetrics().ascent()),
                         Field->asString());
}

void TCustomMDBGrid::DrawParentCaptions(QPainter& painter, THeadTreeNode* leaf, const QRect& leafBand,
                                        TDBGColumn* column, int frameOffset)
{
    THeadTreeNode* node = leaf;
    QRect nodeBand = leafBand;
    const int lineExtra = m_options.contains(dgColLines) ? 1 : 0;
    int fixedRight = 0;
    // Right edge of the fixed columns. Captions of scrolled columns are clipped there, or they
    // would paint over the fixed titles.
    if (fixedCols() > 0) {
        const QRect lastFixed = cellRect(fixedCols() - 1, 0);
        fixedRight = lastFixed.right() + 1 + verticalLineWidth();
    }
    // Climbs from the leaf to the topmost caption. The root has no host and is no caption, so the
    // climb ends at its children.
    while (node->Host && node->Host->Host) {
        THeadTreeNode* host = node->Host;
        int left = nodeBand.left();
        // Finds the parent's left edge by going back over the earlier siblings. With siblings 50
        // and 60 wide, column lines on and the node at 200, the parent starts at 200 - 51 - 61 =
        // 88.
        for (THeadTreeNode* sibling = host->Child; sibling != node; sibling = sibling->Next)
            left -= sibling->Width + lineExtra;
        const QRect band(left, nodeBand.top() - host->Height, host->Width, host->Height);
        // Several leaves share a parent, and the first visible one paints it for all. The climb
        // goes on even if it is painted, to keep the band right for the next level.
        if (!host->Drawed) {
            host->Drawed = true;
            QRect visible = band;
            const bool ownColumnFixed = column && DataToRawColumn(column->Index()) < fixedCols();
            if (!ownColumnFixed && visible.left() < fixedRight && visible.right() >= fixedRight)
                visible.setLeft(fixedRight);
            painter.save();
            painter.setClipRect(visible);
            painter.fillRect(visible, column ? column->Title()->Color() : m_fixedColor);
            painter.setFont(m_titleFont);
            painter.setPen(palette().color(QPalette::ButtonText));
            // Centred on the whole band, so that a partly hidden caption stays put.
            WriteTextEx(painter, band.adjusted(frameOffset, frameOffset, -frameOffset, -frameOffset), false, 0, 0,
                        host->Text, Qt::AlignHCenter, Qt::AlignVCenter, true, column && column->Title()->EndEllipsis(),
                        0, 0);
            if (bothLines(m_options))
                DrawRaisedEdges(painter, visible.adjusted(0, 0, -1, -1), false);
            painter.setPen(Qt::black);
            painter.drawLine(visible.left(), band.bottom(), visible.right(), band.bottom());
            painter.restore();
        }
        node = host;
        nodeBand = band;
    }
}

// Parent captions span several cells, so they can be painted only after the single cells, which
// would otherwise cover them.
void TCustomMDBGrid::paintFinished(QPainter& painter)
{
    if (m_options.contains(dgTitles) && m_options.contains(dgMultilineTitle) && !m_flatTitles) {
        // The marks of an earlier paint would keep captions from being drawn, so they are cleared
        // before the round and again after it.
        m_headTree->DoForAllNode([](THeadTreeNode* node) { node->Drawed = false; });
        const int frame = bothLines(m_options) ? 1 : 2;
        for (int dataCol = 0; dataCol < m_leaves.size() && dataCol < m_columns->Count(); ++dataCol) {
            const QRect cell = cellRect(DataToRawColumn(dataCol), 0);
            // Columns scrolled out of view are passed over; their parent is then painted from the
            // first sibling that is visible.
            if (cell.isEmpty())
                continue;
            QRect band = cell;
            band.setTop(qMax(cell.top(), cell.bottom() - m_leaves[dataCol]->Height + 3));
            DrawParentCaptions(painter, m_leaves[dataCol], band, m_columns->Items(dataCol), frame);
        }
        m_headTree->DoForAllNode([](THeadTreeNode* node) { node->Drawed = false; });
    }
    // One dotted frame around the whole current row stands for the focus, from the first scrolling
    // column to the last.
    if (m_options.contains(dgRowSelect) && m_defaultDrawing && hasFocus()) {
        const QRect box = boxRect(fixedCols(), row(), colCount() - 1, row());
        painter.save();
        painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.restore();
    }
}
