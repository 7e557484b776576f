/*
 * Builds the mail form and lets it close with success only once its content passes a check. The
 * widgets hold the only state: request() reads them afresh at each call, and problem() judges what
 * request() returns. The send button leads to accept(), which shows the reason for a refusal or
 * closes the dialog. The caller can then take the same values through request().
 */
#include "platform/report/mail_export_dialog.h"

#include "platform/net/smtp_client.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace report {

MailExportDialog::MailExportDialog(const QString& subject, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgMailExport"));
    setWindowTitle(QStringLiteral("Envoyer l'état par courrier électronique"));
    resize(480, 360);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_addresses = new QLineEdit(this);
    m_addresses->setObjectName(QStringLiteral("edAddresses"));
    m_addresses->setPlaceholderText(QStringLiteral("adresse@exemple.fr; autre@exemple.fr"));
    form->addRow(QStringLiteral("Destinataires :"), m_addresses);
    m_subject = new QLineEdit(subject, this);
    m_subject->setObjectName(QStringLiteral("edSubject"));
    form->addRow(QStringLiteral("Objet :"), m_subject);
    m_format = new QComboBox(this);
    m_format->setObjectName(QStringLiteral("cbFormat"));
    // The caption is what the user sees; the suffix is stored as the item's data and is what
    // request() returns. The first entry, PDF, is selected at the start.
    const std::pair<const char*, const char*> formats[] = {
        {"PDF", "pdf"},        {"Excel (xlsx)", "xlsx"}, {"RTF", "rtf"},        {"HTML", "html"},
        {"Images PNG", "png"}, {"Images JPEG", "jpg"},   {"Images BMP", "bmp"}, {"Images TIFF", "tif"}};
    for (const auto& [caption, suffix] : formats)
        m_format->addItem(QString::fromUtf8(caption), QString::fromLatin1(suffix));
    form->addRow(QStringLiteral("Format de la pièce jointe :"), m_format);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Message :"), this));
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("meText"));
    // The stretch of 1 gives the message box the extra height when the dialog grows.
    layout->addWidget(m_text, 1);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("lbError"));
    m_error->setStyleSheet(QStringLiteral("color: #b00020"));
    m_error->setWordWrap(true);
    layout->addWidget(m_error);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Envoyer"));
    // Connected to this class's accept(), so a click goes through the check before the dialog can
    // close.
    connect(buttons, &QDialogButtonBox::accepted, this, &MailExportDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

MailRequest MailExportDialog::request() const
{
    MailRequest result;
    result.to = net::SmtpClient::splitAddresses(m_addresses->text());
    result.subject = m_subject->text();
    result.text = m_text->toPlainText();
    result.suffix = m_format->currentData().toString();
    return result;
}

// Stops at the first problem found: no recipient at all, then the first address of the wrong form.
QString MailExportDialog::problem() const
{
    const MailRequest chosen = request();
    if (chosen.to.isEmpty())
        return QStringLiteral("Indiquez au moins un destinataire.");
    static const QRegularExpression address(QStringLiteral("^[^@\\s;,<>]+@[^@\\s;,<>]+\\.[^@\\s;,<>]+$"));
    for (const QString& to : chosen.to)
        if (!address.match(to).hasMatch())
            return QStringLiteral("L'adresse \"%1\" n'est pas une adresse de courrier.").arg(to);
    return {};
}

void MailExportDialog::accept()
{
    const QString reason = problem();
    // Set even when the reason is empty, which clears the message of an earlier attempt.
    m_error->setText(reason);
    if (reason.isEmpty())
        QDialog::accept();
}

} // namespace report
