#pragma once
// A scrollable matrix of cells: fixed rows and columns at the top and left,
// optional footer rows held against the bottom edge, per-column widths and
// per-row heights, a current cell, tab stops, an in-place editor and column
// moving and sizing by mouse. Subclasses paint every cell in drawCell() and
// may take over the vertical scroll bar (virtual view) when their rows are a
// window onto a larger data set.

#include <QAbstractScrollArea>
#include <QFlags>
#include <QVector>

class QLineEdit;

namespace ui {

class InplaceEditor;

class CellGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum Option {
        FixedVertLine = 0x1,
        FixedHorzLine = 0x2,
        VertLine = 0x4,
        HorzLine = 0x8,
        RowSizing = 0x10,
        ColSizing = 0x20,
        ColMoving = 0x40,
        Editing = 0x80,
        Tabs = 0x100,
        RowSelect = 0x200,
        AlwaysShowEditor = 0x400,
    };
    Q_DECLARE_FLAGS(Options, Option)

    enum DrawStateFlag { Selected = 0x1, Focused = 0x2, Fixed = 0x4 };
    Q_DECLARE_FLAGS(DrawState, DrawStateFlag)

    enum class GridState { Normal, RowSizing, ColSizing, ColMoving };

    struct Coord {
        int col = -1;
        int row = -1;
        bool operator==(const Coord&) const = default;
    };

    explicit CellGrid(QWidget* parent = nullptr);
    ~CellGrid() override;

    // Shape.
    int colCount() const { return m_colWidths.size(); }
    void setColCount(int count);
    int rowCount() const { return m_rowHeights.size(); }
    void setRowCount(int count);
    int fixedCols() const { return m_fixedCols; }
    void setFixedCols(int count); // throws std::invalid_argument when no column is left to scroll
    int fixedRows() const { return m_fixedRows; }
    void setFixedRows(int count);
    int footerRows() const { return m_footerRows; }
    void setFooterRows(int count);

    int colWidth(int col) const;
    void setColWidth(int col, int width);
    int rowHeight(int row) const;
    void setRowHeight(int row, int height);
    int defaultRowHeight() const { return m_defaultRowHeight; }
    // Gives every row the new height, as the old toolkit did.
    void setDefaultRowHeight(int height);
    int defaultColWidth() const { return m_defaultColWidth; }
    void setDefaultColWidth(int width);
    int gridLineWidth() const { return 1; }
    int horizontalLineWidth() const;
    int verticalLineWidth() const;

    Options options() const { return m_options; }
    void setOptions(Options options);

    // Current cell and scrolling.
    int col() const { return m_current.col; }
    int row() const { return m_current.row; }
    void setCol(int col) { moveCurrent(col, m_current.row, true); }
    void setRow(int row) { moveCurrent(m_current.col, row, true); }
    // Moves the current cell when selectCell() agrees; returns whether it moved.
    bool moveCurrent(int col, int row, bool scrollIntoView);
    int leftCol() const { return m_leftCol; }
    void setLeftCol(int col);
    int topRow() const { return m_topRow; }
    void setTopRow(int row);
    int visibleColCount() const;
    int visibleRowCount() const;
    // How many data rows of the given height fit between the fixed and the footer rows.
    int rowsThatFit(int rowHeight) const;
    // Height of the area given to data rows (between fixed rows and footer band).
    int dataAreaHeight() const;
    int fixedRowsHeight() const;
    int footerBandHeight() const;

    bool tabStop(int col) const;
    void setTabStop(int col, bool stop);

    // Geometry and hit tests, in viewport coordinates.
    QRect cellRect(int col, int row) const; // empty when not visible
    QRect boxRect(int col1, int row1, int col2, int row2) const;
    Coord cellAt(const QPoint& pos) const;
    // True when the point lies on a border that sizes a column or a row.
    bool inSizingZone(const QPoint& pos) const;
    GridState gridState() const { return m_state; }

    void invalidateCell(int col, int row);
    void invalidateRow(int row);
    void invalidateCol(int col);
    void invalidateGrid();
    void invalidateEditor();

    // Editor.
    bool editorMode() const;
    void setEditorMode(bool on);
    void showEditor();
    void hideEditor();
    InplaceEditor* inplaceEditor() const { return m_editor; }

    // The owner drives the vertical scroll bar itself while this is on.
    bool virtualView() const { return m_virtualView; }
    void setVirtualView(bool on);

    // Called by the in-place editor for keys it does not keep for itself.
    void editorKeyPress(QKeyEvent* event);
    bool canEditModifyNow() { return canEditModify(); }
    void editorTextEdited(const QString& text);

protected:
    virtual void drawCell(QPainter& painter, int col, int row, const QRect& rect, DrawState state);
    virtual void paintFinished(QPainter& painter) {}
    virtual InplaceEditor* createEditor();
    virtual bool canEditShow() const;
    virtual bool canEditModify() { return true; }
    virtual QString getEditText(int col, int row) { return {}; }
    virtual void setEditText(int col, int row, const QString& text) {}
    // Before the editor is placed on a cell: style, colours.
    virtual void updateEditor(InplaceEditor* editor) {}
    virtual bool selectCell(int col, int row) { return true; }
    virtual void colWidthsChanged() {}
    virtual void rowHeightsChanged() {}
    virtual void columnMoved(int from, int to) {}
    virtual void topLeftChanged() {}
    virtual void verticalScrollAction(int action) {}

    // Shape changes that must not wait for a paint.
    void updateScrollBars();
    void updateEditorGeometry();
    void moveColumnData(int from, int to);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int colLeft(int col) const; // -1 when scrolled away
    int rowTop(int row) const; // -1 when not visible
    bool isFooterRow(int row) const { return row >= rowCount() - m_footerRows; }
    int lastVisibleDataRowBottom() const;
    void clampCurrent();
    void moveEditorOnto();
    void onVerticalAction(int action);
    void onHorizontalValue(int value);
    void drawGridLines(QPainter& painter, int col, int row, const QRect& rect);

    QVector<int> m_colWidths;
    QVector<int> m_rowHeights;
    QVector<bool> m_tabStops;
    int m_fixedCols = 0;
    int m_fixedRows = 0;
    int m_footerRows = 0;
    int m_defaultRowHeight = 24;
    int m_defaultColWidth = 64;
    Options m_options;
    Coord m_current{0, 0};
    int m_leftCol = 0;
    int m_topRow = 0;
    bool m_virtualView = false;
    bool m_updatingScrollBars = false;

    InplaceEditor* m_editor = nullptr;
    bool m_editorMode = false;

    GridState m_state = GridState::Normal;
    int m_sizingIndex = -1;
    int m_sizingOrigin = 0;
    int m_sizingStartSize = 0;
    int m_moveFrom = -1;
    int m_moveTo = -1;
    QPoint m_pressPos;
    bool m_movePending = false;
};

} // namespace ui

Q_DECLARE_OPERATORS_FOR_FLAGS(ui::CellGrid::Options)
Q_DECLARE_OPERATORS_FOR_FLAGS(ui::CellGrid::DrawState)
