/*
 * Prepares and sends one mail inside the function handed to the thread job. The header texts are
 * checked first, then the pages are exported to a temporary folder, read back into memory and
 * sent. Each step that fails throws, so nothing after it runs. The two static helpers give the
 * attachment its name and its MIME type from the title and the suffix.
 */
#include "platform/report/mail_job.h"

#include "platform/report/prepared_report.h"
#include "platform/report/report_error.h"
#include "platform/report/report_export.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace report {

// Replaces characters that file names may not hold, so "Ventes 01/02" with "pdf" gives "Ventes
// 01_02.pdf". A title that is empty or only spaces becomes "Etat".
QString MailJob::attachmentName(const QString& title, const QString& suffix)
{
    QString base = title;
    base.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\r\\n\\t]")), QStringLiteral("_"));
    base = base.trimmed();
    if (base.isEmpty())
        base = QStringLiteral("Etat");
    // The cut to 80 characters comes before the suffix is added, so a long title cannot lose its
    // extension.
    return base.left(80) + QLatin1Char('.') + suffix;
}

// Letter case is ignored, and an unknown suffix gets the general binary type.
QString MailJob::mimeTypeOf(const QString& suffix)
{
    const QString lower = suffix.toLower();
    if (lower == QLatin1String("pdf"))
        return QStringLiteral("application/pdf");
    if (lower == QLatin1String("xlsx"))
        return QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    if (lower == QLatin1String("rtf"))
        return QStringLiteral("application/rtf");
    if (lower == QLatin1String("html") || lower == QLatin1String("htm"))
        return QStringLiteral("text/html");
    if (lower == QLatin1String("png") || lower == QLatin1String("bmp"))
        return QStringLiteral("image/") + lower;
    // Unlike png and bmp, the suffix "jpg" is not the name of its MIME subtype, hence a case of
    // its own.
    if (lower == QLatin1String("jpg") || lower == QLatin1String("jpeg"))
        return QStringLiteral("image/jpeg");
    if (lower == QLatin1String("tif") || lower == QLatin1String("tiff"))
        return QStringLiteral("image/tiff");
    return QStringLiteral("application/octet-stream");
}

// The work captures its data by value because it runs on another thread and may outlive the
// arguments. The pages are copied once into a shared pointer, so copying the function does not
// copy them again.
MailJob::MailJob(const PreparedReport& pages, MailRequest request, MailAccount account, const QString& title,
                 QObject* parent)
    : job::ThreadJob(
        [pages = std::make_shared<PreparedReport>(pages), request = std::move(request), account = std::move(account),
         title](job::Progress& progress) {
            net::MailMessage message;
            message.from = account.sender;
            message.to = request.to;
            message.subject = request.subject;
            message.text = request.text;
            // Refused before anything is written: an address or a subject that would add a header.
            for (const QString& address : message.to)
                net::SmtpClient::checkHeaderText(address, QStringLiteral("L'adresse \"%1\"").arg(address.simplified()));
            net::SmtpClient::checkHeaderText(message.subject, QStringLiteral("L'objet"));
            progress.setText(QStringLiteral("Préparation de la pièce jointe"));
            // Declared inside the work, so its destructor removes the folder on a normal end and
            // on an exception alike.
            const QTemporaryDir folder; // private to the user, removed with what it holds
            if (!folder.isValid())
                throw ReportError(QStringLiteral("Dossier temporaire impossible à créer pour la pièce jointe"));
            const QString name = attachmentName(title, request.suffix);
            const QString path = QDir(folder.path()).filePath(name);
            ReportExport::toFile(*pages, path, title);
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                throw ReportError(QStringLiteral("Pièce jointe illisible : %1").arg(file.errorString()));
            // The whole file is read into the message, so sending no longer needs the file on
            // disk.
            message.attachments.push_back({name, mimeTypeOf(request.suffix), file.readAll()});
            file.close();
            progress.setText(QStringLiteral("Envoi du courrier à %1").arg(account.smtp.host));
            net::TransferOptions options;
            options.timeoutSeconds = 60;
            // Called during the transfer: it reports the progress and returns false once a cancel
            // is requested.
            options.onProgress = [&progress](qint64 done, qint64 total) {
                progress.setProgress(done, total);
                return !progress.cancelRequested();
            };
            net::SmtpClient(account.smtp, options).send(message);
        },
        parent)
{}

} // namespace report
