/*
 * Edits a FastConnectSettings record in a modal form: the constructor copies the record into the
 * widgets, result() builds a new record from them, and EditFastConnectSettings joins the two so
 * that the caller's record changes only on OK.
 */
#include "admintool/shell/dlg_fcc.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

namespace wyn {

TdlgFCC::TdlgFCC(const FastConnectSettings& settings, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgFCC"));
    setWindowTitle(QStringLiteral("Fast Connect Configuration"));
    auto* form = new QFormLayout(this);
    m_user = new QLineEdit(settings.FCC_Username, this);
    m_user->setObjectName(QStringLiteral("edUsername"));
    m_password = new QLineEdit(settings.FCC_Password, this);
    m_password->setObjectName(QStringLiteral("edPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    // The "*" of every character, as the dialog always showed it.
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    m_charset = new QComboBox(this);
    m_charset->setObjectName(QStringLiteral("cbCharset"));
    m_charset->addItems(FastConnectSettings::characterSets());
    // A charset that the list does not hold gives -1, which leaves the box without a selection and
    // makes result() return an empty charset.
    m_charset->setCurrentIndex(m_charset->findText(settings.FCC_Charset, Qt::MatchExactly));
    m_dialect = new QComboBox(this);
    m_dialect->setObjectName(QStringLiteral("cbDialect"));
    m_dialect->addItems(FastConnectSettings::dialects());
    const int dialect = m_dialect->findText(QString::number(settings.FCC_Dialect), Qt::MatchExactly);
    // A stored dialect without an entry of its own gives -1 and falls back to the entry "3", so
    // that toInt() in result() has a number to read.
    m_dialect->setCurrentIndex(dialect >= 0 ? dialect : m_dialect->findText(QStringLiteral("3")));
    form->addRow(QStringLiteral("&Username:"), m_user);
    form->addRow(QStringLiteral("&Password:"), m_password);
    form->addRow(QStringLiteral("&Charset:"), m_charset);
    form->addRow(QStringLiteral("SQL &Dialect:"), m_dialect);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

FastConnectSettings TdlgFCC::result() const
{
    // Starts from a default record, not from the one given to the constructor, so whatever the
    // four fields do not cover is not carried over.
    FastConnectSettings settings;
    settings.FCC_Username = m_user->text();
    settings.FCC_Password = m_password->text();
    settings.FCC_Charset = m_charset->currentText();
    settings.FCC_Dialect = m_dialect->currentText().toInt();
    return settings;
}

bool EditFastConnectSettings(FastConnectSettings& settings, QWidget* parent)
{
    TdlgFCC dialog(settings, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    settings = dialog.result();
    return true;
}

} // namespace wyn
