#pragma once
// The grid's cell editor: a single-line edit with a button at its right edge
// for the ellipsis, pick-list and lookup-list styles, and the drop-down lists.

#include "grid/GridTypes.h"
#include "grid/PickListSearch.h"
#include "platform/ui/inplace_editor.h"

#include <memory>

class TCustomMDBGrid;
class TPopupListbox;

class TDBGridInplaceEdit : public ui::InplaceEditor {
    Q_OBJECT
public:
    explicit TDBGridInplaceEdit(TCustomMDBGrid* grid);
    ~TDBGridInplaceEdit() override;

    TEditStyle EditStyle() const { return m_editStyle; }
    void SetEditStyle(TEditStyle style);
    // Takes the style, font and colours of the current column.
    void UpdateContents();
    bool ListVisible() const { return m_listVisible; }
    // The mouse holds the button (the grid hands it the release).
    bool Tracking() const { return m_tracking; }
    TPopupListbox* ActiveList() const { return m_activeList; }
    TPopupListbox* PickList() const { return m_pickList.get(); }
    TPopupListbox* DataList() const { return m_dataList.get(); }
    void DropDown();
    void CloseUp(bool accept);
    // The type-ahead clock of the lists (tests inject their own).
    void SetListClock(TPickListSearch::Clock clock);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool isGridKey(const QKeyEvent* event) const override;

private:
    bool HandleDropDownKey(QKeyEvent* event);
    void FillPickList();
    void FillDataList();
    void PlaceList();
    void AcceptDataList(const QVariant& key);
    void ClearLookup();

    TCustomMDBGrid* m_dbGrid;
    TEditStyle m_editStyle = esSimple;
    // Top-level windows, so no parent owns them: the editor does.
    std::unique_ptr<TPopupListbox> m_pickList;
    std::unique_ptr<TPopupListbox> m_dataList;
    TPopupListbox* m_activeList = nullptr;
    bool m_listVisible = false;
    bool m_tracking = false;
    bool m_pressed = false;
    TPickListSearch::Clock m_listClock;
};
