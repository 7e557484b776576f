/*
 * Builds a MIME message in memory and hands it to an SMTP server through libcurl. send() checks
 * header texts, the recipient list and the host before it opens a session, then has compose()
 * produce the complete mail, which libcurl pulls piece by piece through Payload. Meanwhile
 * ServerReplies listens to the exchange, so that a failure can be reported with the server's own
 * words. The payload, the replies and the recipient list are used during the transfer and have to
 * outlive perform().
 */
#include "platform/net/smtp_client.h"

#include "platform/net/curl_session.h"
#include "platform/net/net_error.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <curl/curl.h>

namespace net {

namespace {

// Non-ASCII header text as RFC 2047 encoded words: each at most 75 characters
// long and holding whole characters (45 bytes of UTF-8 make 60 of base64,
// with the 12 of the word's frame 72), one word a line, folded.
QByteArray headerText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    bool ascii = true;
    for (char c : utf8)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii)
        return utf8;
    constexpr qsizetype bytesPerWord = 45;
    QList<QByteArray> words;
    QByteArray chunk;
    // Walks the UTF-16 units and takes a surrogate pair as one step, so that no character is split
    // between two words.
    for (qsizetype index = 0; index < text.size();) {
        const qsizetype length =
            text[index].isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate() ? 2 : 1;
        const QByteArray character = text.mid(index, length).toUtf8();
        index += length;
        // The word is closed before the character that would not fit. Sixty times "é" is 120
        // bytes: 22 letters fill 44 bytes and a 23rd would make 46, so the words hold 22, 22 and
        // 16 letters.
        if (chunk.size() + character.size() > bytesPerWord) {
            words << "=?UTF-8?B?" + chunk.toBase64() + "?=";
            chunk.clear();
        }
        chunk += character;
    }
    if (!chunk.isEmpty())
        words << "=?UTF-8?B?" + chunk.toBase64() + "?=";
    return words.join("\r\n ");
}

// RFC 5322 wants the zone as a number ("+0100"), not as a name.
QByteArray mailDate(const QDateTime& date)
{
    const int minutes = date.offsetFromUtc() / 60;
    // The sign is written apart, so the digits are taken from the magnitude: an offset of -12600
    // seconds is -210 minutes and gives "-0330".
    const int magnitude = qAbs(minutes);
    return QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")).toLatin1()
        + (minutes < 0 ? '-' : '+') + QByteArray::number(magnitude / 60).rightJustified(2, '0')
        + QByteArray::number(magnitude % 60).rightJustified(2, '0');
}

// Cuts the base64 text at 76 characters, the longest line MIME allows for it, and ends each line
// with CR LF. 100 bytes encode to 136 characters, hence lines of 76 and 60; empty data gives no
// line at all.
QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray lines;
    lines.reserve(encoded.size() + encoded.size() / 76 * 2 + 2);
    for (qsizetype start = 0; start < encoded.size(); start += 76)
        lines += encoded.mid(start, 76) + "\r\n";
    return lines;
}

QByteArray angle(const QString& address)
{
    return "<" + address.trimmed().toUtf8() + ">";
}

// What the server answered last, for the error: its reply lines only, never
// what the client sent (the log-in).
struct ServerReplies {
    QByteArray last;

    // Called by libcurl for each piece of the exchange. A non-blank line received replaces the one
    // before, so the final line of a reply remains, cut to 300 bytes. The data is not
    // NUL-terminated, hence the explicit size.
    static int collect(CURL*, curl_infotype type, char* data, size_t size, void* state)
    {
        if (type == CURLINFO_HEADER_IN) {
            const QByteArray line = QByteArray(data, qsizetype(size)).trimmed();
            if (!line.isEmpty())
                static_cast<ServerReplies*>(state)->last = line.left(300);
        }
        return 0;
    }
};

struct Payload {
    QByteArray bytes;
    qsizetype position = 0;

    static size_t read(char* buffer, size_t size, size_t count, void* state)
    {
        auto* payload = static_cast<Payload*>(state);
        const qsizetype room = qsizetype(size * count);
        const qsizetype left = payload->bytes.size() - payload->position;
        // Once everything is sent, left is 0, and returning 0 tells libcurl that the message is
        // complete.
        const qsizetype taken = qMin(room, left);
        memcpy(buffer, payload->bytes.constData() + payload->position, size_t(taken));
        payload->position += taken;
        return size_t(taken);
    }
};

} // namespace

SmtpClient::SmtpClient(SmtpSettings settings, TransferOptions options)
    : m_settings(std::move(settings)),
      m_options(std::move(options))
{
    if (m_options.timeoutSeconds <= 0)
        m_options.timeoutSeconds = 60;
}

void SmtpClient::checkHeaderText(const QString& text, const QString& what)
{
    // NUL is refused too: the addresses are passed to libcurl as C strings, which would end there.
    if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.contains(QChar(0)))
        throw NetError(NetError::Kind::Protocol,
                       QStringLiteral("%1 contient un saut de ligne : le message n'est pas envoyé").arg(what));
}

QStringList SmtpClient::splitAddresses(const QString& text)
{
    QStringList addresses;
    for (const QString& part : text.split(QRegularExpression(QStringLiteral("[;,]"))))
        if (!part.trimmed().isEmpty())
            addresses << part.trimmed();
    return addresses;
}

QByteArray SmtpClient::compose(const MailMessage& message, const QDateTime& date)
{
    // The text and the attachments are encoded in base64, whose alphabet has no underscore, so
    // this boundary cannot turn up inside their content.
    const QByteArray boundary = "=_tamro_" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    QByteArray mail;
    mail += "From: " + angle(message.from) + "\r\n";
    QList<QByteArray> to;
    for (const QString& address : message.to)
        to << angle(address);
    mail += "To: " + to.join(", ") + "\r\n";
    mail += "Subject: " + headerText(message.subject) + "\r\n";
    mail += "Date: " + mailDate(date) + "\r\n";
    mail += "MIME-Version: 1.0\r\n";
    mail += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    mail += "--" + boundary + "\r\n";
    mail += "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    // Base64 brings accents through servers limited to 7 bits and leaves no overlong line,
    // whatever the text holds.
    mail += base64Lines(message.text.toUtf8());
    for (const MailAttachment& attachment : message.attachments) {
        mail += "--" + boundary + "\r\n";
        mail += "Content-Type: " + attachment.mimeType.toLatin1() + "; name=\"" + headerText(attachment.fileName)
            + "\"\r\n";
        mail += "Content-Transfer-Encoding: base64\r\n";
        mail += "Content-Disposition: attachment; filename=\"" + headerText(attachment.fileName) + "\"\r\n\r\n";
        mail += base64Lines(attachment.data);
    }
    mail += "--" + boundary + "--\r\n";
    return mail;
}

void SmtpClient::send(const MailMessage& message)
{
    checkHeaderText(message.from, QStringLiteral("L'adresse de l'expéditeur"));
    checkHeaderText(message.subject, QStringLiteral("L'objet"));
    for (const QString& address : message.to)
        checkHeaderText(address, QStringLiteral("L'adresse \"%1\"").arg(address.simplified()));
    for (const MailAttachment& attachment : message.attachments)
        checkHeaderText(attachment.fileName, QStringLiteral("Le nom de la pièce jointe"));
    if (message.to.isEmpty())
        throw NetError(NetError::Kind::Protocol, QStringLiteral("Aucun destinataire : le message n'est pas envoyé"));
    if (m_settings.host.trimmed().isEmpty())
        throw NetError(NetError::Kind::Connection, QStringLiteral("Aucun serveur de messagerie n'est indiqué"));

    CurlSession session(m_options, CurlSession::Protocols::Smtp, m_cancelled);
    CURL* curl = session.handle();
    const QString server = QStringLiteral("%1:%2").arg(m_settings.host.trimmed()).arg(m_settings.port);
    session.setUrl("smtp://" + server.toUtf8());
    // CURLUSESSL_ALL makes the transfer fail when the server does not offer STARTTLS;
    // CURLUSESSL_NONE stays in clear text even when it is offered.
    curl_easy_setopt(curl, CURLOPT_USE_SSL,
                     m_settings.requireTls ? static_cast<long>(CURLUSESSL_ALL) : static_cast<long>(CURLUSESSL_NONE));
    if (!m_settings.user.isEmpty())
        session.setCredentials(m_settings.user, m_settings.password);
    const QByteArray from = angle(message.from);
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_slist* recipients = nullptr;
    // curl_slist_append copies the string, so the temporary made by angle() may go.
    // CURLOPT_MAIL_RCPT does not copy the list, which is why it is freed only after perform().
    for (const QString& address : message.to)
        recipients = curl_slist_append(recipients, angle(address).constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    Payload payload{compose(message, QDateTime::currentDateTime()), 0};
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &Payload::read);
    curl_easy_setopt(curl, CURLOPT_READDATA, &payload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(payload.bytes.size()));
    ServerReplies replies;
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &ServerReplies::collect);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &replies);
    // libcurl calls the debug function only in verbose mode; without this line replies.last would
    // stay empty and errors would lack the server's answer.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    session.setUploadDirection(true);
    try {
        session.perform(server, message.subject);
    } catch (const NetError& error) {
        curl_slist_free_all(recipients);
        // A cancellation is passed on unchanged, since the last reply did not cause it, and so is
        // a failure before any reply came. Otherwise the error is raised anew with the same kind
        // and code, the reply added to its message.
        if (error.kind() == NetError::Kind::Cancelled || replies.last.isEmpty())
            throw;
        throw NetError(
            error.kind(),
            QStringLiteral("%1 — réponse du serveur : %2").arg(error.message(), QString::fromUtf8(replies.last)),
            error.responseCode());
    }
    curl_slist_free_all(recipients);
}

} // namespace net
