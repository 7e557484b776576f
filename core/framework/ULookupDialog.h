#pragma once
// A small modal dialog that lets the user pick one row of any statement from a
// drop-down and gives back the row's key as text ("-1" when nothing was chosen
// or the dialog was cancelled). Enter anywhere in it means OK.

#include "core/framework/URuoForm.h"

class QPushButton;

namespace db {
class DataSource;
class Query;
class Transaction;
} // namespace db

namespace ui {
class DBLookupComboBox;
}

class TFLookupDialog : public TRUOForm {
    Q_OBJECT
public:
    explicit TFLookupDialog(QWidget* parent = nullptr);
    ~TFLookupDialog() override;

    void SetDialog(const QString& mSQL, const QString& mListField, const QString& mKeyField, const QString& mCaption);
    QString result() const { return m_result; }

    void btOKClick();
    void btAnnulerClick();

    ui::DBLookupComboBox* lkData;
    QPushButton* btOK;
    QPushButton* btAnnuler;
    db::Transaction* trData;
    db::Query* QData;
    db::DataSource* dsData;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_result = QStringLiteral("-1");
};
