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

    // "Importation rapide ": the quick import needs the outside-data layer,
    // which this installation does not have yet; the button stays disabled.
    QToolButton* btImport;

    static inline const QString DeleteQuestion = QStringLiteral("Supprimer l'enregistrement ?");
    static constexpr int kImage = 49;
};
