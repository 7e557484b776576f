#pragma once
// A reference-list drop-down that reads its list again each time it drops
// down, so that values another user added meanwhile are offered.

#include "platform/ui/db_lookup_combo_box.h"

#include <functional>

class TAM009CReloadingLookup : public ui::DBLookupComboBox {
    Q_OBJECT
public:
    explicit TAM009CReloadingLookup(QWidget* parent = nullptr) : ui::DBLookupComboBox(parent) {}

    std::function<void()> onDropDown;

    void showPopup() override
    {
        if (onDropDown)
            onDropDown();
        ui::DBLookupComboBox::showPopup();
    }
};
