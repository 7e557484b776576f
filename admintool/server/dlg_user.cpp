/*
 * Edits one user record in a modal dialog and gives it back only on OK. Each change of a box goes
 * through updateOK, which decides whether OK can be clicked; okClicked then compares the passwords
 * and copies the boxes to m_result before accepting. The copy has to come first, because closing
 * goes through done(), which empties the boxes. ShowUserDialog reads m_result afterwards.
 */
#include "admintool/server/dlg_user.h"

#include "admintool/common/message_boxes.h"
#include "admintool/common/message_table.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace wyn {

namespace {

QLineEdit* makeBox(const QString& name, const QString& text, QWidget* parent)
{
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(name);
    return box;
}

} // namespace

TdlgUser::TdlgUser(const TUserRec& user, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgUser"));
    // The caption is the same for a user being changed.
    setWindowTitle(QStringLiteral("Add User"));
    edName = makeBox(QStringLiteral("edName"), user.Name, this);
    // An existing user cannot be renamed, but the disabled box still supplies the name for the
    // result.
    edName->setEnabled(user.Name.isEmpty());
    // Not filled from the record, so changing an existing user also takes typing the password
    // twice.
    edPassword = makeBox(QStringLiteral("edPassword"), QString(), this);
    edConfirm = makeBox(QStringLiteral("edConfirm"), QString(), this);
    for (QLineEdit* box : {edPassword, edConfirm})
        box->setEchoMode(QLineEdit::Password);
    edFirst = makeBox(QStringLiteral("edFirst"), user.First, this);
    edMiddle = makeBox(QStringLiteral("edMiddle"), user.Middle, this);
    edLast = makeBox(QStringLiteral("edLast"), user.Last, this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Name:"), edName);
    form->addRow(QStringLiteral("&Password:"), edPassword);
    form->addRow(QStringLiteral("&Confirm password:"), edConfirm);
    form->addRow(QStringLiteral("&First name:"), edFirst);
    form->addRow(QStringLiteral("&Middle name:"), edMiddle);
    form->addRow(QStringLiteral("&Last name:"), edLast);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, &TdlgUser::okClicked);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    for (QLineEdit* box : {edName, edPassword, edConfirm, edFirst, edMiddle, edLast})
        connect(box, &QLineEdit::textChanged, this, &TdlgUser::updateOK);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The boxes were filled before their signals were connected, so the button's first state has
    // to be set here.
    updateOK();
}

TdlgUser::~TdlgUser()
{
    // Covers a dialog destroyed without going through done().
    clearBoxes();
}

void TdlgUser::updateOK()
{
    btnOK->setEnabled(!edName->text().isEmpty() && !edPassword->text().isEmpty() && !edConfirm->text().isEmpty());
}

void TdlgUser::okClicked()
{
    if (edPassword->text() != edConfirm->text()) {
        WarningDlg(lc("lc_WrongPwd"));
        // Clearing this box also disables OK through updateOK, until the confirmation is typed
        // again. The first password stays.
        edConfirm->clear();
        edConfirm->setFocus();
        return;
    }
    m_result = {edName->text(), edPassword->text(), edFirst->text(), edMiddle->text(), edLast->text()};
    accept();
}

void TdlgUser::clearBoxes()
{
    for (QLineEdit* box : {edName, edPassword, edConfirm, edFirst, edMiddle, edLast})
        box->clear();
}

void TdlgUser::done(int result)
{
    // OK, Cancel and closing by Escape all end here. m_result is not touched, so user() still
    // works afterwards.
    clearBoxes();
    QDialog::done(result);
}

bool ShowUserDialog(TUserRec& user, QWidget* parent, const std::function<void(TdlgUser&)>& beforeShow)
{
    TdlgUser dialog(user, parent);
    if (beforeShow)
        beforeShow(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Replaces the whole record; on Cancel the caller's record stays as it was.
    user = dialog.user();
    return true;
}

} // namespace wyn
