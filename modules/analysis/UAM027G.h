#pragma once
// "AM027-G:Prestation N°<part>": one service of the RMA copy, read only, on
// two pages with their tabs on the left, always opening on "Prestation":
// the service with its first part, and its individual with the address and
// contact groups.

#include "core/framework/UMainDetData.h"

#include <QList>

class QTabWidget;

namespace ui {
class DBEdit;
}

class TFAM027G : public TFMainDetData {
    Q_OBJECT
public:
    explicit TFAM027G(QWidget* parent = nullptr);

    void LockData(bool GrantCause) override;

    QTabWidget* pcPrestation;
    QWidget* tsPrestation;
    QWidget* tsIndividu;
    QList<ui::DBEdit*> edits;

protected:
    void showEvent(QShowEvent* event) override;
};
