#pragma once
// "AM002-A : Liste des factures", first form: every sales document, newest
// first, opening its document window or a new one. The tabs, year and type
// filters, footer sums, deletion and printing of the documents list come
// with the list's own work; until then the documents are reached here.

#include "core/framework/UMainLstData.h"

class TFAM002A : public TFMainLstData {
    Q_OBJECT
public:
    explicit TFAM002A(QWidget* parent = nullptr);

    void btAddClick() override;
    void btDetailClick() override;

    static constexpr int kSalesImage = 146;
};
