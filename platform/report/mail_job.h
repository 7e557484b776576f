#pragma once
// Sends prepared pages by e-mail as a job on a thread of its own: the pages
// (a copy) are exported in the chosen format to a file of a private
// temporary folder, attached to the message, sent by SMTP, and the file
// removed whatever happens. Cancel stops the send.

#include "platform/job/thread_job.h"
#include "platform/net/smtp_client.h"

#include <QString>
#include <QStringList>

namespace report {

class PreparedReport;

// The server and the sender the host knows.
struct MailAccount {
    net::SmtpSettings smtp;
    QString sender;
};

// What the user asked to send.
struct MailRequest {
    QStringList to;
    QString subject;
    QString text;
    QString suffix = QStringLiteral("pdf"); // the attachment's format, as an export's file suffix
};

class MailJob : public job::ThreadJob {
    Q_OBJECT
public:
    MailJob(const PreparedReport& pages, MailRequest request, MailAccount account, const QString& title = {},
            QObject* parent = nullptr);

    // The attachment's name: the title made safe as a file name, with the suffix.
    static QString attachmentName(const QString& title, const QString& suffix);
    static QString mimeTypeOf(const QString& suffix);
};

} // namespace report
