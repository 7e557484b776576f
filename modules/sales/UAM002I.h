#pragma once
// "AM002-I : Inventaires": the stock inventories, newest first, each opened
// in its record (TFAM002J) by its number. Deleting an inventory leaves the
// movements it made in the journal.

#include "core/framework/UMainLstData.h"

class TFAM002I : public TFMainLstData {
    Q_OBJECT
public:
    explicit TFAM002I(QWidget* parent = nullptr);

    void ApplyModules() override;
    void btAddClick() override;
    void btDetailClick() override;
    void btDelClick() override;

    static inline const QString DeleteQuestion = QStringLiteral("Supprimer l'enregistrement ?");
    static constexpr int kImage = 147;
};
