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

  int RowColored() const { return rowColored_; }
  void SetRowColored(int period);
  QColor RowColor1() const { return rowColor1_; }
  void SetRowColor1(const QColor& color);
  QColor RowColor2() const { return rowColor2_; }
  void SetRowColor2(const QColor& color);
  bool RowColorForce() const { return rowColorForce_; }
  void SetRowColorForce(bool on);
  bool AutoPickList() const { return autoPickList_; }
  void SetAutoPickList(bool on) { autoPickList_ = on; }
  bool AutoPickListKey() const { return autoPickListKey_; }
  void SetAutoPickListKey(bool on) { autoPickListKey_ = on; }
  bool CheckOnKeyPress() const { return checkOnKeyPress_; }
  void SetCheckOnKeyPress(bool on) { checkOnKeyPress_ = on; }
  bool AutoReassignFocus() const { return autoReassignFocus_; }
  void SetAutoReassignFocus(bool on) { autoReassignFocus_ = on; }
  bool AllTitlesButton() const { return allTitlesButton_; }
  void SetAllTitlesButton(bool on) { allTitlesButton_ = on; }

  // Opens the editor and the list of a pick-list or lookup column.
  void ShowPickList(TDBGColumn* column);
  void GetCellParams(TDBGColumn* Column, TCellFont& AFont, QColor& Background, DrawState State) override;

  static QColor DefaultRowColor1() { return QColor(0xFF, 0xFB, 0xF0); }  // $F0FBFF, blue-green-red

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

  int rowColored_ = 0;
  QColor rowColor1_ = DefaultRowColor1();
  QColor rowColor2_ = QColor(Qt::white);
  bool rowColorForce_ = false;
  bool autoPickList_ = true;
  bool autoPickListKey_ = true;
  bool checkOnKeyPress_ = true;
  bool autoReassignFocus_ = true;
  bool allTitlesButton_ = true;
  TDBGridOptions rememberedOptions_;
  bool editingSwitchedOff_ = false;
  bool doubleClicked_ = false;
  int wheelRemainder_ = 0;
};
