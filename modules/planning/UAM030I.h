#pragma once
// "Exportation de mon agenda ": the period, the target calendar and whether
// works are left out, asked before the planning exports the user's agenda.
// The planning reads its results once it is closed.

#include "core/framework/URuoForm.h"

#include <QDateTime>

class QCheckBox;
class QDateEdit;
class QPushButton;
class QRadioButton;

class TFAM030I : public TRUOForm {
    Q_OBJECT
public:
    explicit TFAM030I(QWidget* parent = nullptr);

    QDateEdit* DateDEB;
    QDateEdit* DateFIN;
    QRadioButton* rbOutlook;
    QRadioButton* rbSunBird;
    QCheckBox* cbTrav;
    QPushButton* btOK;
    QPushButton* BitBtn1;

    QDateTime DEBUT;
    QDateTime FIN;
    bool OKClick = false;
    bool TRAV = true;

    void btOKClick();
    void BitBtn1Click();

protected:
    void FormShow() override;
};
