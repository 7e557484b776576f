#pragma once
// "AM012-D:Journal des connexions": every row of the session journal, newest
// first. Read-only: no add, delete or detail button.

#include "core/framework/UMainLstData.h"

class TFAM012D : public TFMainLstData {
    Q_OBJECT
public:
    explicit TFAM012D(QWidget* parent = nullptr);
};
