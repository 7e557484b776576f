#pragma once
// The commune box of an address: lists the communes of the address's postal
// code by name and stores the chosen one's INSEE number. Asks its owner
// before it drops down, so that a list of one commune or none can be built
// again for the postal code typed meanwhile.

#include "platform/ui/db_lookup_combo_box.h"

#include <functional>

class TCommuneBox : public ui::DBLookupComboBox {
    Q_OBJECT
public:
    explicit TCommuneBox(QWidget* parent = nullptr);

    std::function<void(TCommuneBox&)> beforeDropDown;
    void showPopup() override;
};
