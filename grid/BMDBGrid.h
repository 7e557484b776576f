#pragma once
// The grid the application's windows place: striped rows, check-box cells that
// toggle on a click, Enter or Space, drop-down lists that open on a click or on
// Enter, wheel scrolling by record, a focus rule for clicks and title buttons
// on every column.

#include "grid/MDBGrid.h"

class TBMDBGrid : public TMDBGrid {
    Q_OBJECT
public:
    explicit TBMDBGrid(QWidget* parent = nullptr);

    int RowColored() const { return m_rowColored; }
    void SetRowColored(int period);
    QColor RowColor1() const { return m_rowColor1; }
    void SetRowColor1(const QColor& color);
    QColor RowColor2() const { return m_rowColor2; }
    void SetRowColor2(const QColor& color);
    bool RowColorForce() const { return m_rowColorForce; }
    void SetRowColorForce(bool on);
    bool AutoPickList() const { return m_autoPickList; }
    void SetAutoPickList(bool on) { m_autoPickList = on; }
    bool AutoPickListKey() const { return m_autoPickListKey; }
    void SetAutoPickListKey(bool on) { m_autoPickListKey = on; }
    bool CheckOnKeyPress() const { return m_checkOnKeyPress; }
    void SetCheckOnKeyPress(bool on) { m_checkOnKeyPress = on; }
    bool AutoReassignFocus() const { return m_autoReassignFocus; }
    void SetAutoReassignFocus(bool on) { m_autoReassignFocus = on; }
    bool AllTitlesButton() const { return m_allTitlesButton; }
    void SetAllTitlesButton(bool on) { m_allTitlesButton = on; }

    // Opens the editor and the list of a pick-list or lookup column.
    void ShowPickList(TDBGColumn* column);
    void GetCellParams(TDBGColumn* Column, TCellFont& AFont, QColor& Background, DrawState State) override;

    static QColor DefaultRowColor1() { return QColor(0xFF, 0xFB, 0xF0); } // $F0FBFF, blue-green-red

protected:
    void CellClick(TDBGColumn* Column) override;
    void KeyDown(QKeyEvent* event) override;
    void ColEnter() override;
    void ColExit() override;
    void DblClick() override;
    void DrawColumnCell(const QRect& Rect, int DataCol, TDBGColumn* Column, DrawState State) override;
    void focusInEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool IsCheckboxColumn(TDBGColumn* column) const;
    void ToggleCurrentField();

    int m_rowColored = 0;
    QColor m_rowColor1 = DefaultRowColor1();
    QColor m_rowColor2 = QColor(Qt::white);
    bool m_rowColorForce = false;
    bool m_autoPickList = true;
    bool m_autoPickListKey = true;
    bool m_checkOnKeyPress = true;
    bool m_autoReassignFocus = true;
    bool m_allTitlesButton = true;
    TDBGridOptions m_rememberedOptions;
    bool m_editingSwitchedOff = false;
    bool m_doubleClicked = false;
    int m_wheelRemainder = 0;
};
