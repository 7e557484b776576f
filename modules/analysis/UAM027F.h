#pragma once
// "AM027-F:Prestations RMA": the services of the organisation's copy of the
// RMA database, newest first, read only; each opened in its detail (TFAM027G).

#include "core/framework/UMainLstData.h"

class TFAM027F : public TFMainLstData {
    Q_OBJECT
public:
    explicit TFAM027F(QWidget* parent = nullptr);

    void ApplyModules() override;
    void btDetailClick() override;

    static inline const QString DetailCaption = QStringLiteral("AM027-G:Prestation N°");
};
