#pragma once
// A contact list over one view with the follow-up type selector: choosing a
// type keeps the contacts having a follow-up of it. Never opened itself; the
// archives (TFAM019A) are this list over the archive view.

#include "core/framework/UMainLstData.h"

class TFAM018A : public TFMainLstData {
    Q_OBJECT
public:
    explicit TFAM018A(QWidget* parent = nullptr);

    void btDetailClick() override;
    // After the base has taken the chosen type: the statement rebuilt, searched at once.
    void cbActiviteChangeEx();

    // 7 for a company, 3 for anything else (groups included).
    static int kindImage(int kind) { return kind == 1 ? 7 : 3; }

protected:
    void setView(const QString& view);
    QString m_view;
};
