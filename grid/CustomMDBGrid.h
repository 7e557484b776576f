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
}  // namespace db

// A font with the colour the text is written in, as the cell events hand it
// to owners.
struct TCellFont : QFont {
  TCellFont() = default;
  TCellFont(const QFont& font, const QColor& color) : QFont(font), Color(color) {}
  QColor Color;
};

class TCustomMDBGrid : public ui::CellGrid {
  Q_OBJECT
public:
  using DrawState = ui::CellGrid::DrawState;

  // Event types; the sender is the grid.
  using TDrawDBGColumnCellEvent =
      std::function<void(TCustomMDBGrid* Sender, QPainter& Canvas, const QRect& Rect, int DataCol, TDBGColumn* Column, DrawState State)>;
  using TDrawDataCellEvent = std::function<void(TCustomMDBGrid* Sender, QPainter& Canvas, const QRect& Rect, db::Field* Field, DrawState State)>;
  using TMDBGridClickEvent = std::function<void(TDBGColumn* Column)>;
  using TTitleClickEvent = std::function<void(TCustomMDBGrid* Sender, int ACol, TDBGColumn* Column)>;
  using TCheckTitleBtnEvent = std::function<void(TCustomMDBGrid* Sender, int ACol, TDBGColumn* Column, bool& Enabled)>;
  using TGetBtnParamsEvent =
      std::function<void(TCustomMDBGrid* Sender, TDBGColumn* Column, TCellFont& AFont, QColor& Background, TSortMarker& SortMarker, bool IsDown)>;
  using TGetCellParamsEvent = std::function<void(TCustomMDBGrid* Sender, TDBGColumn* Column, TCellFont& AFont, QColor& Background, DrawState State)>;
  using TNotifyEvent = std::function<void(TCustomMDBGrid* Sender)>;
  using TMovedEvent = std::function<void(TCustomMDBGrid* Sender, int FromIndex, int ToIndex)>;
  using TKeyEvent = std::function<void(TCustomMDBGrid* Sender, QKeyEvent* Key)>;
  using TMouseEvent = std::function<void(TCustomMDBGrid* Sender, QMouseEvent* Event)>;

  static constexpr int kIndicatorWidth = 11;
  static constexpr int kSortMarkerRoom = 16;
  static constexpr int kMaxBufferRows = 1000;

  explicit TCustomMDBGrid(QWidget* parent = nullptr);
  ~TCustomMDBGrid() override;

  // Published properties.
  TDBGridOptions Options() const { return options_; }
  void SetOptions(TDBGridOptions options);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);
  bool DefaultDrawing() const { return defaultDrawing_; }
  void SetDefaultDrawing(bool on) { defaultDrawing_ = on; }
  QColor Color() const { return color_; }
  void SetColor(const QColor& color);
  QColor FixedColor() const { return fixedColor_; }
  void SetFixedColor(const QColor& color);
  QFont TitleFont() const { return titleFont_; }
  void SetTitleFont(const QFont& font);
  int RowsHeight() const { return rowsHeight_; }
  void SetRowsHeight(int height);
  int FrozenCols() const { return frozenCols_; }
  // Refuses a count that leaves no data column to scroll (std::invalid_argument).
  void SetFrozenCols(int count);
  TDBGGridColumns& Columns() const { return *columns_; }
  void SetColumns(const TDBGGridColumns& columns);
  db::DataSource* DataSource() const;
  void SetDataSource(db::DataSource* source);
  int VTitleMargin() const { return vTitleMargin_; }
  void WriteVTitleMargin(int margin);
  int HTitleMargin() const { return hTitleMargin_; }
  void WriteHTitleMargin(int margin);
  bool MarginText() const { return marginText_; }
  void WriteMarginText(bool on);

  // Public properties.
  db::DataSet* DataSet() const;
  TGridDataLink& DataLink() const { return *dataLink_; }
  bool LinkIsActive() const;
  int FieldCount() const;
  db::Field* Fields(int index) const;
  bool ValidFieldIndex(int fieldIndex) const;
  db::Field* SelectedField() const;
  void SetSelectedField(db::Field* field);
  int SelectedIndex() const;
  void SetSelectedIndex(int index);
  TRecordmarkList& SelectedRows() const { return *selectedRows_; }
  int IndicatorOffset() const { return options_.contains(dgIndicator) ? 1 : 0; }
  int TitleOffset() const { return options_.contains(dgTitles) ? 1 : 0; }
  int FooterRowCount() const { return options_.contains(dgFooters) ? 1 : 0; }
  bool EditorMode() const { return editorMode(); }
  void SetEditorMode(bool on) { setEditorMode(on); }
  TDBGridInplaceEdit* InplaceEditor() const;
  QPainter* Canvas() const { return canvas_; }
  int RawToDataColumn(int column) const { return column - IndicatorOffset(); }
  int DataToRawColumn(int column) const { return column + IndicatorOffset(); }
  db::Field* GetColField(int dataCol) const;
  QString GetFieldValue(int dataCol) const;
  int DefaultColWidth() const { return 64; }
  int InplaceButtonWidth() const { return buttonWidth_; }
  bool IsLoading() const { return loading_; }
  void SetLoading(bool loading);
  bool DesignMode() const { return false; }
  bool AutoFitting() const { return options_.contains(dgAutoFitColumns) && !DesignMode(); }
  bool LayoutFromDataSet() const { return layoutFromDataSet_; }
  void SetLayoutFromDataSet(bool on) { layoutFromDataSet_ = on; }
  bool TitlesAreFlat() const { return flatTitles_; }
  const QVector<THeadTreeNode*>& TitleLeaves() const { return leaves_; }
  THeadTreeNode& TitleTree() const { return *headTree_; }
  TDBGColumn* CurrentColumn() const;
  int StandardRowHeight() const { return standardRowHeight_; }

  // Locks.
  void BeginUpdate();
  void EndUpdate();
  int UpdateLock() const { return updateLock_; }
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
  static void WriteTextEx(QPainter& painter, QRect rect, bool fill, int dx, int dy, const QString& text, Qt::Alignment alignment,
                          Qt::Alignment layout, bool wordWrap, bool endEllipsis, int leftMargin, int rightMargin);
  // The edit style of a column under the grid's current state.
  TEditStyle ColumnEditStyle(TDBGColumn* column) const;
  // Puts the editor on the current cell and drops its list down.
  void ShowEditorList();

  // Events.
  TDrawDBGColumnCellEvent OnDrawColumnCell;
  TDrawDataCellEvent OnDrawDataCell;
  TMDBGridClickEvent OnCellClick;
  TNotifyEvent OnColEnter;
  TNotifyEvent OnColExit;
  TMovedEvent OnColumnMoved;
  TNotifyEvent OnEditButtonClick;
  TMDBGridClickEvent OnTitleClick;
  TCheckTitleBtnEvent OnCheckButton;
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
  bool CanEditModifyField() { return canEditModify(); }
  QString EditText() const { return editText_; }
  void setEditTextFromList(const QString& text) { editText_ = text; }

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
  virtual void ColumnMoved(int FromIndex, int ToIndex);
  virtual std::unique_ptr<TDBGGridColumns> CreateColumns();
  void MoveCol(int rawCol);
  void DrawFooterCell(int ACol, int ARow, const QString& AText, Qt::Alignment AAlignment, const QFont& AFont);
  void DrawCheckBox(const QRect& Rect, db::Field* Field, const QColor& Color, TCheckType CheckType, DrawState State, const QVariant& TrueValue);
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
  void PlaceRowHeights();
  int DataRowOf(int row) const { return row - TitleOffset(); }
  bool IsFooterRow(int row) const { return FooterRowCount() > 0 && row >= rowCount() - FooterRowCount(); }
  void DrawCellContent(QPainter& painter, int col, int row, const QRect& rect, DrawState state);
  void DrawIndicatorCell(QPainter& painter, int row, const QRect& rect);
  void DrawTitleCell(QPainter& painter, int col, const QRect& rect, DrawState state);
  void DrawFooterRowCell(QPainter& painter, int col, int row, const QRect& rect);
  void DrawDataCellContent(QPainter& painter, int col, int row, const QRect& rect, DrawState state);
  void DrawParentCaptions(QPainter& painter, THeadTreeNode* leaf, const QRect& leafBand, TDBGColumn* column, int frameOffset);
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

  TDBGridOptions options_ = kDefaultGridOptions;
  bool readOnly_ = false;
  bool defaultDrawing_ = true;
  QColor color_;
  QColor fixedColor_;
  QFont titleFont_;
  int rowsHeight_ = 0;
  int frozenCols_ = 0;
  int vTitleMargin_ = 10;
  int hTitleMargin_ = 0;
  bool marginText_ = false;
  std::unique_ptr<TDBGGridColumns> columns_;
  std::unique_ptr<TGridDataLink> dataLink_;
  std::unique_ptr<TRecordmarkList> selectedRows_;
  std::unique_ptr<THeadTreeNode> headTree_;
  QVector<THeadTreeNode*> leaves_;
  bool flatTitles_ = false;
  int updateLock_ = 0;
  int layoutLock_ = 0;
  bool layoutPending_ = false;
  bool deferredLayoutQueued_ = false;
  bool layoutFromDataSet_ = false;
  bool loading_ = false;
  QString editText_;
  int standardRowHeight_ = 17;
  bool allowWordWrap_ = false;
  int buttonWidth_ = 16;
  int selectedRow_ = -1;
  QPainter* canvas_ = nullptr;
  // Title-button tracking.
  int pressedCol_ = -1;
  bool pressed_ = false;
  bool tracking_ = false;
  bool swappedButtons_ = false;
  bool rowSized_ = false;
  // Multiple selection with Shift.
  db::Bookmark anchor_;
  bool selecting_ = false;
  bool inColExit_ = false;
  QTimer* scrollTimer_ = nullptr;
  int timedScrollDirection_ = 0;
  QMetaObject::Connection sourceDestroyed_;
  QSet<const void*> watchedFields_;
};
