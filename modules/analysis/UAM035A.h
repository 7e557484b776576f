#pragma once
// "AM035-A: Base de connaissance": every question of the knowledge base with
// its theme, keywords and answer, each opened in its record (TFAM035B). The
// right FIC_BCN decides what the user may do: see (1), add (2), delete (3).

#include "core/framework/UMainLstData.h"

class TFAM035A : public TFMainLstData {
    Q_OBJECT
public:
    explicit TFAM035A(QWidget* parent = nullptr);

    void ApplyModules() override;
    void btAddClick() override;
    void btDetailClick() override;
    void btDelClick() override;

    static inline const QString DeleteQuestion = QStringLiteral("Supprimer l'enregistrement ?");
    static constexpr int kImage = 4;

protected:
    void FormShow() override;
};
