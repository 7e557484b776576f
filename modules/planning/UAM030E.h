#pragma once
// The planning as a list: "Liste de mon planning" (the current user's own
// elements that are not private) or "Liste du planning" (everybody's, without
// the colleagues' private elements). One window serves both; "Editer" or a
// double click shows the element on the planning window.

#include "core/framework/UMainLstData.h"

class TFAM030E : public TFMainLstData {
    Q_OBJECT
public:
    explicit TFAM030E(QWidget* parent = nullptr);

    void btDetailClick() override;

    // The whole planning instead of the user's own: the statement the main
    // window's "Liste du planning" puts in place, whatever the caption.
    Q_INVOKABLE void showWholePlanning();

    static inline const QStringList OwnPlanning{QStringLiteral("select *"),
                                                QStringLiteral("from V_GEN_PLANNING_PUBLIC"),
                                                QStringLiteral("order by DATE_TIME_DEB_PLAN DESC")};
    static inline const QStringList WholePlanning{QStringLiteral("select *"),
                                                  QStringLiteral("from V_GEN_PLANNING_PUBLIC_ALL"),
                                                  QStringLiteral("order by DATE_TIME_DEB_PLAN DESC")};
    static constexpr int kListImage = 15;

protected:
    void FormShow() override;
};
