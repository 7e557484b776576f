#pragma once
// What the preview asks before sending a report by e-mail: the addresses
// (separated by ";"), the subject, the message and the attachment's format.

#include "platform/report/mail_job.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace report {

class MailExportDialog : public QDialog {
    Q_OBJECT
public:
    explicit MailExportDialog(const QString& subject, QWidget* parent = nullptr);

    MailRequest request() const;
    // Empty when the request can be sent, else why not.
    QString problem() const;
    void accept() override;

private:
    QLineEdit* m_addresses;
    QLineEdit* m_subject;
    QPlainTextEdit* m_text;
    QComboBox* m_format;
    QLabel* m_error;
};

} // namespace report
