#pragma once
// "AM021-A:Communes": one row per commune and postal code, for the
// organisation's department ("Région") or for all of France, each commune
// opened in its record (TFAM021B) by its INSEE number kept as text, so that
// the communes of Corsica open too.

#include "core/framework/UMainLstData.h"

class QTabBar;

class TFAM021A : public TFMainLstData {
    Q_OBJECT
public:
    explicit TFAM021A(QWidget* parent = nullptr);

    void ApplyModules() override;
    void btAddClick() override;
    void btDetailClick() override;
    void btDelClick() override;

    QTabBar* tabCommune;
    // Reads the list again from the view of the tab chosen.
    void tabCommuneChange();

    static inline const QString DeleteQuestion = QStringLiteral("Supprimer l'enregistrement ?");
    static constexpr int kImage = 49;
};
