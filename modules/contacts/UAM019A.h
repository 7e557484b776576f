#pragma once
// "AM019-A: Archives interlocuteurs": the archived contacts, with the
// follow-up type selector of the contact lists.

#include "modules/contacts/UAM018A.h"

class TFAM019A : public TFAM018A {
    Q_OBJECT
public:
    explicit TFAM019A(QWidget* parent = nullptr);
};
