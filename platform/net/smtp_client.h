#pragma once
// Sends one message by SMTP: plain on the server's port (25 by default), or
// with STARTTLS required and the certificate verified when asked. Addresses,
// the subject and attachment names holding a line break are refused before
// anything is sent, so no header can be added through them; the password is
// never part of an error.

#include "platform/net/transfer_options.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <vector>

namespace net {

struct MailAttachment {
    QString fileName;
    QString mimeType = QStringLiteral("application/octet-stream");
    QByteArray data;
};

struct MailMessage {
    QString from;
    QStringList to;
    QString subject;
    QString text;
    std::vector<MailAttachment> attachments;
};

struct SmtpSettings {
    QString host;
    int port = 25;
    QString user; // empty: no log-in
    QString password; // never logged
    bool requireTls = false; // STARTTLS, the certificate verified
};

class SmtpClient {
public:
    // A whole send gets 60 seconds unless the options give a limit.
    explicit SmtpClient(SmtpSettings settings, TransferOptions options = {});

    // Raises NetError naming the server and its answer.
    void send(const MailMessage& message);
    // From any thread: the running send stops with a Cancelled error.
    void cancel() { m_cancelled = true; }

    // The message as it goes on the wire (RFC 5322 with MIME parts).
    static QByteArray compose(const MailMessage& message, const QDateTime& date);
    // Addresses written "a@b; c@d" (or with commas), trimmed, empties left out.
    static QStringList splitAddresses(const QString& text);
    // Raises NetError for a text that would end a header line.
    static void checkHeaderText(const QString& text, const QString& what);

private:
    SmtpSettings m_settings;
    TransferOptions m_options;
    std::atomic_bool m_cancelled{false};
};

} // namespace net
