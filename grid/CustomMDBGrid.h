/*
 * Puts a database grid on top of a generic cell grid that thinks in raw column and row numbers.
 * Raw numbers become data columns and rows by taking off the indicator column and the title row,
 * and both offsets are read from the current options. The columns, the data link, the selected-row
 * list and the title tree are separate objects owned by the grid; the link and the columns report
 * back through public notification methods, and update and layout locks let callers group changes.
 * Painting and input arrive through overridden cell-grid hooks and Qt events, and owners join in
 * through assignable function members.
 */
#pragma once
// The data grid: shows the records of one dataset in rows and its fields in
// columns, with multi-level titles, title buttons and sort markers, a footer
// band, check-box cells, frozen columns, automatic column widths, an in-place
// editor with pick and lookup lists, and multiple selection. It asks its data
// link only for the rows it shows. The grid never sorts and never computes
// footers: owners do, through the events below.

#include "grid/GridTypes.h"
#include "grid/HeadTreeNode.h"
#include "platform/db/bookmark.h"
#include "platform/db/dataset.h"
#include "platform/ui/cell_grid.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>

class QPainter;
class QTimer;
class TDBGColumn;
class TDBGGridColumns;
class TDBGridInplaceEdit;
class TGridDataLink;
class TRecordmarkList;
namespace db {
class DataSet;
class DataSource;
class Field;
} // namespace db

// A font with the colour the text is written in, as the cell events hand it
// to owners.
struct TCellFont : QFont {
    // Leaves Color an invalid QColor, which isValid() tells apart from black. Copying a TCellFont
    // into a plain QFont keeps the font and drops the colour, so the colour has to be passed on
    // separately.
    TCellFont() = default;
    TCellFont(const QFont& font, const QColor& color) : QFont(font), Color(color) {}
    QColor Color;
};

// Two numberings meet in this class: raw cells, counted from the grid's top left corner, and data
// columns and rows, counted from the first field cell. Check which one a parameter means before
// passing an index on. With the indicator shown they differ by one column, and with titles shown
// by one row.
class TCustomMDBGrid : public ui::CellGrid {
    Q_OBJECT
public:
    using DrawState = ui::CellGrid::DrawState;

    // Event types; the sender is the grid.
    using TDrawDBGColumnCellEvent = std::function<void(TCustomMDBGrid* Sender, QPainter& Canvas, const QRect& Rect,
                                                       int DataCol, TDBGColumn* Column, DrawState State)>;
    using TDrawDataCellEvent = std::function<void(TCustomMDBGrid* Sender, QPainter& Canvas, const QRect& Rect,
                                                  db::Field* Field, DrawState State)>;
    using TMDBGridClickEvent = std::function<void(TDBGColumn* Column)>;
    using TTitleClickEvent = std::function<void(TCustomMDBGrid* Sender, int ACol, TDBGColumn* Column)>;
    using TCheckTitleBtnEvent =
        std::function<void(TCustomMDBGrid* Sender, int ACol, TDBGColumn* Column, bool& Enabled)>;
    using TGetBtnParamsEvent = std::function<void(TCustomMDBGrid* Sender, TDBGColumn* Column, TCellFont& AFont,
                                                  QColor& Background, TSortMarker& SortMarker, bool IsDown)>;
    using TGetCellParamsEvent = std::function<void(TCustomMDBGrid* Sender, TDBGColumn* Column, TCellFont& AFont,
                                                   QColor& Background, DrawState State)>;
    using TNotifyEvent = std::function<void(TCustomMDBGrid* Sender)>;
    using TMovedEvent = std::function<void(TCustomMDBGrid* Sender, int FromIndex, int ToIndex)>;
    using TKeyEvent = std::function<void(TCustomMDBGrid* Sender, QKeyEvent* Key)>;
    using TMouseEvent = std::function<void(TCustomMDBGrid* Sender, QMouseEvent* Event)>;

    static constexpr int kIndicatorWidth = 11;
    static constexpr int kSortMarkerRoom = 16;
    static constexpr int kMaxBufferRows = 1000;

    explicit TCustomMDBGrid(QWidget* parent = nullptr);
    // Several members are unique_ptrs to classes that are only forward-declared here, so the
    // destructor has to be defined where those classes are complete.
    ~TCustomMDBGrid() override;

    // Published properties.
    TDBGridOptions Options() const { return m_options; }
    void SetOptions(TDBGridOptions options);
    bool ReadOnly() const { return m_readOnly; }
    // TDBGColumn::ReadOnly looks at this setting only while the column has no value of its own. A
    // column that was assigned false therefore still reports false after the grid is made
    // read-only.
    void SetReadOnly(bool readOnly);
    bool DefaultDrawing() const { return m_defaultDrawing; }
    // Stores the flag and asks for no repaint, so cells already on screen stay as they are until
    // something else repaints them.
    void SetDefaultDrawing(bool on) { m_defaultDrawing = on; }
    QColor Color() const { return m_color; }
    // Columns without an assigned colour read the grid's colour each time they are asked, so a new
    // value reaches them without any column being touched.
    void SetColor(const QColor& color);
    QColor FixedColor() const { return m_fixedColor; }
    void SetFixedColor(const QColor& color);
    QFont TitleFont() const { return m_titleFont; }
    void SetTitleFont(const QFont& font);
    int RowsHeight() const { return m_rowsHeight; }
    void SetRowsHeight(int height);
    int FrozenCols() const { return m_frozenCols; }
    // Refuses a count that leaves no data column to scroll (std::invalid_argument).
    void SetFrozenCols(int count);
    // Hands out the live collection even from a const grid, because constness does not pass
    // through the unique_ptr. Edits made through the reference change this grid's own columns;
    // nothing is copied.
    TDBGGridColumns& Columns() const { return *m_columns; }
    void SetColumns(const TDBGGridColumns& columns);
    db::DataSource* DataSource() const;
    void SetDataSource(db::DataSource* source);
    int VTitleMargin() const { return m_vTitleMargin; }
    void WriteVTitleMargin(int margin);
    int HTitleMargin() const { return m_hTitleMargin; }
    void WriteHTitleMargin(int margin);
    bool MarginText() const { return m_marginText; }
    void WriteMarginText(bool on);

    // Public properties.
    db::DataSet* DataSet() const;
    TGridDataLink& DataLink() const { return *m_dataLink; }
    bool LinkIsActive() const;
    int FieldCount() const;
    db::Field* Fields(int index) const;
    bool ValidFieldIndex(int fieldIndex) const;
    db::Field* SelectedField() const;
    void SetSelectedField(db::Field* field);
    int SelectedIndex() const;
    void SetSelectedIndex(int index);
    TRecordmarkList& SelectedRows() const { return *m_selectedRows; }
    // The three offsets are worked out from m_options on each call. Switching dgIndicator or
    // dgTitles shifts the meaning of raw indexes at once, so a raw index saved before the switch
    // must not be used after it.
    int IndicatorOffset() const { return m_options.contains(dgIndicator) ? 1 : 0; }
    int TitleOffset() const { return m_options.contains(dgTitles) ? 1 : 0; }
    int FooterRowCount() const { return m_options.contains(dgFooters) ? 1 : 0; }
    bool EditorMode() const { return editorMode(); }
    void SetEditorMode(bool on) { setEditorMode(on); }
    TDBGridInplaceEdit* InplaceEditor() const;
    QPainter* Canvas() const { return m_canvas; }
    // With the indicator shown, raw column 3 is data column 2 and raw column 0, the indicator
    // itself, gives -1. Callers have to rule out negative results before indexing columns. Without
    // the indicator both numbers are equal.
    int RawToDataColumn(int column) const { return column - IndicatorOffset(); }
    int DataToRawColumn(int column) const { return column + IndicatorOffset(); }
    // Expects a data column, not a raw one. Mixing them up goes unnoticed while the indicator is
    // hidden and is off by one as soon as it is shown, so convert with RawToDataColumn first.
    db::Field* GetColField(int dataCol) const;
    QString GetFieldValue(int dataCol) const;
    // The width of a column that has no field to measure. TDBGColumn::DefaultWidth uses the same
    // 64 for a column without a grid, so change both together.
    int DefaultColWidth() const { return 64; }
    int InplaceButtonWidth() const { return m_buttonWidth; }
    bool IsLoading() const { return m_loading; }
    // Columns behave differently while this is set: SetWordWrap stores a value even when it equals
    // the inherited one, and setAutoFit does not resize the column.
    void SetLoading(bool loading);
    bool DesignMode() const { return false; }
    // DesignMode is constant here and not virtual, so the answer depends on the dgAutoFitColumns
    // option alone. TDBGColumn::setAutoFit uses it to decide whether to put a column back to its
    // reference width.
    bool AutoFitting() const { return m_options.contains(dgAutoFitColumns) && !DesignMode(); }
    bool LayoutFromDataSet() const { return m_layoutFromDataSet; }
    void SetLayoutFromDataSet(bool on) { m_layoutFromDataSet = on; }
    bool TitlesAreFlat() const { return m_flatTitles; }
    // The vector holds plain pointers and frees nothing. Do not keep one across a layout, since
    // the title tree may have been rebuilt by then.
    const QVector<THeadTreeNode*>& TitleLeaves() const { return m_leaves; }
    THeadTreeNode& TitleTree() const { return *m_headTree; }
    TDBGColumn* CurrentColumn() const;
    int StandardRowHeight() const { return m_standardRowHeight; }

    // Locks.
    void BeginUpdate();
    // Has to be matched with BeginUpdate on every path, including when an exception passes
    // through, or the lock count stays raised. TDBGColumn::Assign shows the pattern on the
    // collection's own pair: end the update in the catch block, then rethrow.
    void EndUpdate();
    int UpdateLock() const { return m_updateLock; }
    void BeginLayout();
    void EndLayout();
    void CancelLayout();
    void DeferLayout();
    bool AcquireLayoutLock();
    virtual void LayoutChanged();

    // Called by the data link and the columns.
    virtual void LinkActive(bool active);
    virtual void Scroll(int distance);
    void DataChanged();
    void RecordChanged(db::Field* field);
    void EditingChanged();
    void UpdateData();
    // Makes the field's column current; clears the request when the grid took it.
    void FocusField(db::Field*& field);
    void ColumnChanged(TDBGColumn* column);
    void WatchField(db::Field* field);
    void MoveFieldToColumn(db::Field* field, int columnIndex);
    void InvalidateCurrentRow();

    // Drawing helpers shared with owners.
    void DefaultDrawColumnCell(const QRect& Rect, int DataCol, TDBGColumn* Column, DrawState State);
    void DefaultDrawDataCell(const QRect& Rect, db::Field* Field, DrawState State);
    // Being static, it sees no grid state: fonts, colours and margins must come from the painter
    // and the arguments. The rectangle is taken by value, so adjusting it inside does not affect
    // the caller.
    static void WriteTextEx(QPainter& painter, QRect rect, bool fill, int dx, int dy, const QString& text,
                            Qt::Alignment alignment, Qt::Alignment layout, bool wordWrap, bool endEllipsis,
                            int leftMargin, int rightMargin);
    // The edit style of a column under the grid's current state.
    TEditStyle ColumnEditStyle(TDBGColumn* column) const;
    // Puts the editor on the current cell and drops its list down.
    void ShowEditorList();

    // Events.
    TDrawDBGColumnCellEvent OnDrawColumnCell;
    // Each event holds one handler, and assigning another replaces it. An empty std::function
    // throws std::bad_function_call when called, so test an event before raising it.
    TDrawDataCellEvent OnDrawDataCell;
    TMDBGridClickEvent OnCellClick;
    TNotifyEvent OnColEnter;
    TNotifyEvent OnColExit;
    TMovedEvent OnColumnMoved;
    TNotifyEvent OnEditButtonClick;
    TMDBGridClickEvent OnTitleClick;
    TCheckTitleBtnEvent OnCheckButton;
    // The font, background and sort marker are passed by reference and act as both input and
    // output: the handler finds the proposed values there and overwrites the ones it wants
    // changed.
    TGetBtnParamsEvent OnGetBtnParams;
    TTitleClickEvent OnTitleBtnClick;
    TGetCellParamsEvent OnGetCellParams;
    TKeyEvent OnKeyDown;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;

    // Reached by the editor.
    virtual void EditButtonClick();
    virtual void GetCellParams(TDBGColumn* Column, TCellFont& AFont, QColor& Background, DrawState State);
    // Record number of the row being drawn (1-based), 0 when none.
    int DrawingRecNo() const;
    // Opens the protected canEditModify hook to the editor. The hook is not const, so treat the
    // call as one that may change state and not as a plain query.
    bool CanEditModifyField() { return canEditModify(); }
    QString EditText() const { return m_editText; }
    // Replaces only the stored text; neither the editor control nor the field is touched here.
    // EditText returns the new value from then on.
    void setEditTextFromList(const QString& text) { m_editText = text; }

protected:
    // Cell-grid hooks.
    void drawCell(QPainter& painter, int col, int row, const QRect& rect, DrawState state) override;
    void paintFinished(QPainter& painter) override;
    ui::InplaceEditor* createEditor() override;
    bool canEditShow() const override;
    bool canEditModify() override;
    QString getEditText(int col, int row) override;
    void setEditText(int col, int row, const QString& text) override;
    void updateEditor(ui::InplaceEditor* editor) override;
    bool selectCell(int col, int row) override;
    void colWidthsChanged() override;
    void rowHeightsChanged() override;
    void columnMoved(int from, int to) override;
    void verticalScrollAction(int action) override;

    // Qt events.
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

    // The grid's own virtual and dynamic operations.
    virtual void DefineFieldMap();
    virtual bool HighlightCell(int DataCol, int DataRow, const QString& Value, DrawState State);
    virtual void SetColumnAttributes();
    virtual void DoTitleClick(int ACol, TDBGColumn* Column);
    virtual void CheckTitleButton(int ACol, bool& Enabled);
    virtual void CellClick(TDBGColumn* Column);
    virtual void ColEnter();
    virtual void ColExit();
    virtual void DrawDataCell(const QRect& Rect, db::Field* Field, DrawState State);
    virtual void DrawColumnCell(const QRect& Rect, int DataCol, TDBGColumn* Column, DrawState State);
    virtual void TitleClick(TDBGColumn* Column);
    virtual void KeyDown(QKeyEvent* event);
    virtual void DblClick();
    // Differs from the columnMoved override above only in the case of its first letter, yet it is
    // a separate virtual. A subclass that picks the wrong spelling overrides another function,
    // without a compile error.
    virtual void ColumnMoved(int FromIndex, int ToIndex);
    // A subclass can supply its own collection by overriding this, but not for a call made inside
    // this class's constructor, where virtual calls do not reach derived classes yet.
    virtual std::unique_ptr<TDBGGridColumns> CreateColumns();
    void MoveCol(int rawCol);
    void DrawFooterCell(int ACol, int ARow, const QString& AText, Qt::Alignment AAlignment, const QFont& AFont);
    void DrawCheckBox(const QRect& Rect, db::Field* Field, const QColor& Color, TCheckType CheckType, DrawState State,
                      const QVariant& TrueValue);
    void DrawBitmap(const QRect& Rect, db::Field* Field, const QPixmap& Bitmap, bool Stretch, bool DrawText);
    // Moves one record with the multiple-selection rules of the Shift key.
    void StepWithSelection(bool select, int distance, bool shift);
    void ClearSelection();
    void NextRow(bool select, bool shift);
    void PriorRow(bool select, bool shift);
    void Tab(bool goForward);
    void DeleteRecords();
    bool CanModifyDataSet() const;
    bool InsertUnchanged() const;

private:
    void applyCellGridOptions();
    void InternalLayout();
    void ReconcileColumns();
    void MeasureRows();
    void ApplyAutoFit();
    void BuildTitleTree();
    void UpdateRowCount();
    void UpdateActive();
    void UpdateScrollBar();
    // Ctrl+End and the thumb at the bottom: every row fetched, then the last.
    void JumpToLast();
    void PlaceRowHeights();
    // The title row gives -1 when titles are shown. Footer rows are not filtered out: with titles
    // on and 12 rows, footer row 11 gives 10, which looks like a data row, so ask IsFooterRow
    // first.
    int DataRowOf(int row) const { return row - TitleOffset(); }
    // With 12 rows and a footer, only row 11 and above match. The first test keeps the answer
    // false when there is no footer, even for a row number at or past rowCount().
    bool IsFooterRow(int row) const { return FooterRowCount() > 0 && row >= rowCount() - FooterRowCount(); }
    void DrawCellContent(QPainter& painter, int col, int row, const QRect& rect, DrawState state);
    void DrawIndicatorCell(QPainter& painter, int row, const QRect& rect);
    void DrawTitleCell(QPainter& painter, int col, const QRect& rect, DrawState state);
    void DrawFooterRowCell(QPainter& painter, int col, int row, const QRect& rect);
    void DrawDataCellContent(QPainter& painter, int col, int row, const QRect& rect, DrawState state);
    void DrawParentCaptions(QPainter& painter, THeadTreeNode* leaf, const QRect& leafBand, TDBGColumn* column,
                            int frameOffset);
    void DrawEditButton(QPainter& painter, const QRect& rect, TEditStyle style);
    void DrawRaisedEdges(QPainter& painter, const QRect& rect, bool sunken);
    QPixmap IndicatorImage(int index) const;
    QPixmap SortMarkerImage(TSortMarker marker) const;
    bool PointInLeafBand(int col, const QPoint& pos) const;
    void UpdateTitlePressed(const QPoint& pos);
    void StopTracking();
    // Moves a record at a time while the mouse is held beyond the top or bottom edge.
    void TimedScroll();
    bool AcquireFocus();

    TDBGridOptions m_options = kDefaultGridOptions;
    bool m_readOnly = false;
    bool m_defaultDrawing = true;
    QColor m_color;
    QColor m_fixedColor;
    QFont m_titleFont;
    int m_rowsHeight = 0;
    int m_frozenCols = 0;
    int m_vTitleMargin = 10;
    int m_hTitleMargin = 0;
    bool m_marginText = false;
    // Members are destroyed from the bottom up, so unless the destructor releases them earlier,
    // the title tree goes first, then the selection, the data link and last the columns.
    // Reordering these declarations changes that teardown order.
    std::unique_ptr<TDBGGridColumns> m_columns;
    std::unique_ptr<TGridDataLink> m_dataLink;
    std::unique_ptr<TRecordmarkList> m_selectedRows;
    std::unique_ptr<THeadTreeNode> m_headTree;
    QVector<THeadTreeNode*> m_leaves;
    bool m_flatTitles = false;
    // Both locks are counters and not flags, so Begin and End pairs can be nested; zero means
    // unlocked.
    int m_updateLock = 0;
    int m_layoutLock = 0;
    bool m_layoutPending = false;
    bool m_deferredLayoutQueued = false;
    bool m_layoutFromDataSet = false;
    bool m_loading = false;
    QString m_editText;
    int m_standardRowHeight = 17;
    bool m_allowWordWrap = false;
    int m_buttonWidth = 16;
    // Rows count from 0, so -1 can stand for no row. The same convention marks no pressed title in
    // m_pressedCol.
    int m_selectedRow = -1;
    QPainter* m_canvas = nullptr;
    // Title-button tracking.
    int m_pressedCol = -1;
    bool m_pressed = false;
    bool m_tracking = false;
    bool m_swappedButtons = false;
    bool m_rowSized = false;
    // Multiple selection with Shift.
    db::Bookmark m_anchor;
    bool m_selecting = false;
    bool m_inColExit = false;
    QTimer* m_scrollTimer = nullptr;
    int m_timedScrollDirection = 0;
    // Keeping the handle allows exactly this connection to be cut with QObject::disconnect. A
    // default-built handle refers to no connection.
    QMetaObject::Connection m_sourceDestroyed;
    // Stored as untyped addresses, which serve for membership tests only and cannot be
    // dereferenced by mistake once a field is gone.
    QSet<const void*> m_watchedFields;
};
