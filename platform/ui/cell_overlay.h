#pragma once
// Lays an editor of the owner's over the focused cell of a grid (a date
// picker, a lookup combo): placed one pixel right of and below the cell's
// corner, two pixels wider and higher than the cell, as the application's
// grids always placed them; kept on the cell while the grid scrolls or a
// column is sized; hidden as soon as the focused cell is not one the owner
// wants it on. A key typed in the grid (other than Tab) while the editor is
// shown goes to the editor, which takes the focus.

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>

class QWidget;

namespace ui {

class CellGrid;

class CellOverlay : public QObject {
    Q_OBJECT
public:
    // Whether the editor belongs on the cell (col, row) of the grid.
    using Wanted = std::function<bool(int col, int row)>;

    // The editor becomes a child of the grid, hidden until wanted.
    CellOverlay(CellGrid* grid, QWidget* editor, Wanted wanted);
    ~CellOverlay() override;

    // Places or hides the editor for the grid's focused cell now.
    void refresh();
    QWidget* editor() const { return m_editor; }

    // Where the editor goes for a cell, in the grid's own coordinates.
    static QRect editorRect(const QRect& cellInGrid);
    // An editor larger than its cell (a memo over a one-line cell) says where
    // it goes instead, from the cell in the grid's coordinates; it still
    // follows the cell and hides with it.
    using Placement = std::function<QRect(const QRect& cellInGrid)>;
    void setPlacement(Placement placement) { m_placement = std::move(placement); }

signals:
    // The editor came onto a cell (shown, or moved to another cell): the owner gives it the cell's value.
    void placedOnCell(int col, int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool passKey(QEvent* event);

    CellGrid* m_grid;
    QPointer<QWidget> m_editor;
    Wanted m_wanted;
    Placement m_placement;
    bool m_refreshing = false;
    int m_col = -1;
    int m_row = -1;
};

} // namespace ui
