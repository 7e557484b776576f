#pragma once
// "AM021-C:InterCommunalités": the intercommunalities with their type, each
// opened in its record (TFAM021D).

#include "core/framework/UMainLstData.h"

class QToolButton;

class TFAM021C : public TFMainLstData {
    Q_OBJECT
public:
    explicit TFAM021C(QWidget* parent = nullptr);

    void ApplyModules() override;
    void btAddClick() override;
    void btDetailClick() override;
    void btDelClick() override;

    // "Importation rapide ": the quick import (TFAM021E), modal; offered
    // only when the outside-data layer gave the import its source access.
    QToolButton* btImport;
    void btImportClick();

    static inline const QString DeleteQuestion = QStringLiteral("Supprimer l'enregistrement ?");
    static constexpr int kImage = 49;
};
