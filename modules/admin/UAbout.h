#pragma once
// "A propos...": the product, the program's version with its build number,
// the database version and the terms of use.

#include "core/framework/URuoForm.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TFAbout : public TRUOForm {
    Q_OBJECT
public:
    explicit TFAbout(QWidget* parent = nullptr);

    QLabel* lbProduct;
    QLabel* lbNotice;
    QLabel* lbVersion;
    QLabel* lbVersionBase;
    QPlainTextEdit* Memo;
    QPushButton* btOk;

    static inline const QString MissingVersionText = QStringLiteral("Les informations de version de sont pas inclues");

protected:
    void FormShow() override;
};
