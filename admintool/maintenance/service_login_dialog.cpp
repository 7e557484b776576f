/*
 * Shows a modal form for user name and password, filled with the values passed in. The caller runs
 * it and, once accepted, reads both edits while the dialog still exists.
 */
#include "admintool/maintenance/service_login_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

namespace wyn {

ServiceLoginDialog::ServiceLoginDialog(const QString& user, const QString& password, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgServiceLogin"));
    setWindowTitle(QStringLiteral("Login"));
    auto* layout = new QFormLayout(this);
    m_user = new QLineEdit(user, this);
    m_password = new QLineEdit(password, this);
    // Masks the display only; text() still returns the real password.
    m_password->setEchoMode(QLineEdit::Password);
    layout->addRow(QStringLiteral("User name:"), m_user);
    layout->addRow(QStringLiteral("Password:"), m_password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The dialog box buttons merely emit signals; these connections end exec with Accepted or
    // Rejected.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons);
}

QString ServiceLoginDialog::user() const
{
    return m_user->text();
}

QString ServiceLoginDialog::password() const
{
    return m_password->text();
}

} // namespace wyn
