#pragma once
// The single-line editor a cell grid shows over its current cell. Navigation
// keys go back to the grid; keys that change the text first ask the grid
// whether the cell may be modified. A subclass may reserve room for a button
// at the right edge.

#include <QLineEdit>

namespace ui {

class CellGrid;

class InplaceEditor : public QLineEdit {
    Q_OBJECT
public:
    explicit InplaceEditor(CellGrid* grid);

    CellGrid* grid() const { return m_grid; }
    int buttonWidth() const { return m_buttonWidth; }
    // Room kept free at the right edge for a subclass's button (0 for none).
    void setButtonWidth(int width);
    QRect buttonRect() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    // Keys that belong to the grid rather than to the text.
    virtual bool isGridKey(const QKeyEvent* event) const;

private:
    CellGrid* m_grid;
    int m_buttonWidth = 0;
};

} // namespace ui
