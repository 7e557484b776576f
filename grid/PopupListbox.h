#pragma once
// The drop-down of a pick list (and of a lookup list): a top-level list shown
// under the editor without taking the focus; the editor hands it the keys.
// Characters typed quickly one after another search for an item.

#include "grid/PickListSearch.h"

#include <QListWidget>
#include <QVariantList>

class TDBGridInplaceEdit;

class TPopupListbox : public QListWidget {
    Q_OBJECT
public:
    explicit TPopupListbox(TDBGridInplaceEdit* editor, TPickListSearch::Clock clock = {});

    static constexpr int kItemHeight = 11;
    // The height of one item in font: never less than kItemHeight, and the whole
    // line with its descenders (underscores, "g", "p") in a larger font.
    static int itemHeight(const QFont& font);

    // Keys the editor passes on while the list is dropped down.
    void HandleKey(QKeyEvent* event);
    TPickListSearch& Search() { return m_search; }
    // Key values of a lookup list, one per item.
    QVariantList Keys;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TDBGridInplaceEdit* m_editor;
    TPickListSearch m_search;
};
