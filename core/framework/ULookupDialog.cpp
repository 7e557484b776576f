/*
 * Runs a one-question dialog over a statement given by the caller. The constructor builds the
 * query, its source and the drop-down without any SQL; SetDialog then supplies the statement and
 * the fields and opens the query, so it must come before the dialog is shown. OK, Cancel and the
 * key filter all end by setting m_result, which the caller reads afterwards.
 */
#include "core/framework/ULookupDialog.h"

#include "core/framework/UFormKit.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/db_lookup_combo_box.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

TFLookupDialog::TFLookupDialog(QWidget* parent) : TRUOForm(parent)
{
    setWindowTitle(QStringLiteral("Choix"));
    const TFormKit kit(this);
    trData = kit.transaction(QStringLiteral("trData"));
    QData = kit.query(QStringLiteral("QData"), trData);
    dsData = kit.dataSource(QStringLiteral("dsData"), QData);

    auto* layout = new QVBoxLayout(this);
    lkData = own(new ui::DBLookupComboBox(this));
    lkData->setObjectName(QStringLiteral("lkData"));
    layout->addWidget(lkData);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btOK = kit.button(this, QStringLiteral("btOK"), QStringLiteral("OK"), 120);
    // Enter is handled by eventFilter, so neither button should claim it.
    btOK->setAutoDefault(false);
    btAnnuler = kit.button(this, QStringLiteral("btAnnuler"), QStringLiteral("Annuler"), 121);
    btAnnuler->setAutoDefault(false);
    buttons->addWidget(btOK);
    buttons->addWidget(btAnnuler);
    layout->addLayout(buttons);
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btAnnuler, &QPushButton::clicked, this, [this] { btAnnulerClick(); });
    // The dialog sees the keys typed in it before its controls.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    // The loop above reaches the children built so far; a control added later needs its own
    // filter.
    installEventFilter(this);
}

TFLookupDialog::~TFLookupDialog() = default;

void TFLookupDialog::SetDialog(const QString& mSQL, const QString& mListField, const QString& mKeyField,
                               const QString& mCaption)
{
    QData->close();
    QData->setSql(mSQL);
    lkData->setListSource(dsData);
    lkData->setKeyField(mKeyField);
    lkData->setListField(mListField);
    setWindowTitle(mCaption);
    // Opened last, once the drop-down knows its source, key field and list field.
    QData->open();
}

void TFLookupDialog::btOKClick()
{
    // The visible text decides: an emptied box gives "-1" whatever key the control still reports.
    m_result = lkData->text().isEmpty() ? QStringLiteral("-1") : lkData->keyValue().toString();
    accept();
}

void TFLookupDialog::btAnnulerClick()
{
    // Set again because a reused dialog may hold the key of an earlier OK.
    m_result = QStringLiteral("-1");
    reject();
}

bool TFLookupDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Return and keypad Enter accept even with the focus on btAnnuler; returning true
            // stops the key there.
            btOKClick();
            return true;
        }
    }
    return TRUOForm::eventFilter(watched, event);
}
