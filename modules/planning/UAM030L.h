#pragma once
// "FAM030L : disponibilités": a read-only time line per adviser meant for
// finding when advisers are free together. Its item source is not switched
// on, so it shows no item, and its tool bar is in place but not connected:
// the view is not completed yet.

#include "core/framework/UMainMDI.h"

class QComboBox;
class QSpinBox;
class QToolBar;
class QToolButton;

namespace db {
class Query;
class Transaction;
} // namespace db

namespace ui {
class PlannerDataSetSource;
class TimelinePlanner;
} // namespace ui

class TFAM030L : public TFMainMDI {
    Q_OBJECT
public:
    explicit TFAM030L(QWidget* parent = nullptr);
    ~TFAM030L() override;

    db::Transaction* trPlanner;
    db::Query* QPlanner;
    ui::TimelinePlanner* PlanSem;

    QToolBar* ToolBarDispo;
    QComboBox* cbGroupe;
    QComboBox* cbCons;
    QSpinBox* edNbJours;
    QToolButton* btActualiser;
    QToolButton* btFermerDispo;

    static constexpr int kImage = 80;

protected:
    void FormShow() override;
};
