/*
 * Makes a backup of the database and the resource folders and sends it enciphered to an FTP
 * server. BackupData runs the steps in order inside a temporary folder: copy the database, pack
 * it, encipher the archive, upload it and note the date. A step works on the file the one before
 * it made. Expected failures are kept in m_outcome and m_failureCause, from which failureText
 * makes a sentence, while a stop request between steps leaves as an exception. The number given to
 * remote files lives in the database and rises after a finished upload.
 */
#include "core/framework/UOnlineBackup.h"

#include "core/framework/Session.h"
#include "core/framework/UBackupRules.h"
#include "core/framework/UGlobalFunction.h"

#include "platform/crypto/crypto_error.h"
#include "platform/crypto/file_cipher.h"
#include "platform/crypto/zip_archive.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/services.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/net/net_error.h"
#include "platform/os/computer_info.h"
#include "platform/os/os_error.h"
#include "platform/text/code_page.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

const QString kSequenceParam = QStringLiteral("BACKUP_SEQUENCE");
const QString kDateParam = QStringLiteral("BACKUP_DATE");

const char* const ParamValueSql = "select VALUE_PARAM from APP_PARAM where ID_PARAM = :ID_PARAM";
const char* const ParamWriteSql = "update or insert into APP_PARAM (ID_PARAM, VALUE_PARAM) values (:ID_PARAM, "
                                  ":VALUE_PARAM) matching (ID_PARAM)";

// Cuts a line at its first equals sign: user_name=a=b gives a=b, as section takes the rest of the
// line. The name is compared without case or outer blanks, the first match wins, and a missing
// name gives an empty string.
QString paramValue(const QStringList& params, const QString& name)
{
    for (const QString& line : params)
        if (line.section(QLatin1Char('='), 0, 0).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.section(QLatin1Char('='), 1);
    return {};
}

// The services manager takes the account's lines only.
QStringList serviceParams(const QStringList& params)
{
    QStringList lines;
    for (const QString& name : {QStringLiteral("user_name"), QStringLiteral("password")})
        if (const QString value = paramValue(params, name); !value.isEmpty())
            lines << name + QLatin1Char('=') + value;
    return lines;
}

} // namespace

const QStringList TOnlineBackup::ArchivedFolders{QStringLiteral("Etats"), QStringLiteral("Files"),
                                                 QStringLiteral("Scripts"), QStringLiteral("Tableaux de bord")};

TOnlineBackup::Settings TOnlineBackup::Settings::ofSession()
{
    const Session& session = Session::current();
    const InstallationSettings& installation = session.installation;
    Settings settings;
    settings.databaseName = GlobalFunction->DBBrelac->databaseName();
    settings.adminParams = TGlobalFunction::administratorParams(false);
    settings.serverName = GlobalFunction->GetServerName();
    settings.computerName = os::ComputerInfo::computerName();
    settings.resourcesFolder = session.resourcesFolder;
    settings.installationId = installation.backupInstallationId;
    settings.backupHost = installation.backupHost;
    settings.backupUser = installation.backupUser;
    settings.backupPassword = installation.backupPassword;
    // The cipher is keyed with the phrase's Windows-1252 bytes, so deciphering must convert the
    // phrase the same way.
    settings.filePassPhrase =
        text::CodePage::toWindows1252(installation.filePassPhrase, text::CodePage::Unrepresentable::Replace);
    settings.transferOptions = GlobalFunction->transferOptions();
    // The main window's transfer handler belongs to the main thread.
    settings.transferOptions.onProgress = {};
    settings.transferOptions.ftpTls = installation.backupFtpTls;
    settings.transferOptions.verifyCertificates = true;
    settings.temporaryFolder = QDir::tempPath();
    return settings;
}

TOnlineBackup::TOnlineBackup(Settings settings, job::Progress& progress)
    : m_settings(std::move(settings)),
      m_progress(progress)
{}

TOnlineBackup::~TOnlineBackup() = default;

QString TOnlineBackup::sendingPercentText(int percent)
{
    return QStringLiteral("Sauvegarde en ligne des données ") + QString::number(percent) + QStringLiteral("% ...");
}

QString TOnlineBackup::zipFailureText(const QString& fileName, const QString& error)
{
    return QStringLiteral("Erreur de compression sur le fichier : ") + fileName + QStringLiteral(", Error ") + error;
}

// Gives an empty string before a run and after a successful one. Being on another machine and
// having no database share one sentence, and the cause tells them apart.
QString TOnlineBackup::failureText() const
{
    switch (m_outcome) {
    case Outcome::NotOnServer:
    case Outcome::NoDatabase: return withCause(NoBackupFileText, m_failureCause);
    case Outcome::EncipheringFailed: return withCause(EncipheringFailedText, m_failureCause);
    case Outcome::UploadFailed: return withCause(SendingFailedText, m_failureCause);
    case Outcome::NotRun:
    case Outcome::Saved: break;
    }
    return {};
}

// The closing full stop gives way to the cause: "Envoi impossible." with "disque plein" becomes
// "Envoi impossible : disque plein". Without a cause the text is returned unchanged.
QString TOnlineBackup::withCause(const QString& text, const QString& cause)
{
    if (cause.isEmpty())
        return text;
    QString sentence = text;
    if (sentence.endsWith(QLatin1Char('.')))
        sentence.chop(1);
    return sentence + QStringLiteral(" : ") + cause;
}

void TOnlineBackup::status(const QString& text)
{
    m_progress.setText(text);
}

// Meant for the gaps between steps. BackupData does not catch the exception, so m_outcome keeps
// its former value and the temporary folder is removed as the stack unwinds.
void TOnlineBackup::stopIfAsked() const
{
    if (stopRequested())
        throw job::Cancelled();
}

// Joins the application's closing flag with the user's cancel. The stream, zip and transfer
// callbacks ask it too, so closing must point to a live flag for the whole run.
bool TOnlineBackup::stopRequested() const
{
    return m_settings.closing->load() || m_progress.cancelRequested();
}

// On an expected failure a step's outcome is set, its text shown and the run ended, so the lines
// after a step can count on its file being there.
void TOnlineBackup::BackupData()
{
    status(CompressingText);
    const QString databasePath = TBackupRules::databasePathOnServer(m_settings.databaseName, m_settings.serverName);
    // Nothing is asked of the server on another machine than its own.
    if (!TBackupRules::sameMachine(m_settings.computerName, m_settings.serverName)) {
        m_outcome = Outcome::NotOnServer;
        m_failureCause = QStringLiteral("ce poste n'est pas le serveur de la base de données");
        status(NoBackupFileText);
        return;
    }
    // Nothing of the run outlives it but what went to the service: the
    // folder goes, with the copy and the plain archive, whatever happens.
    QTemporaryDir work(QDir(m_settings.temporaryFolder).filePath(QStringLiteral("tamro-backup-XXXXXX")));
    if (!work.isValid())
        throw os::OsError(
            QStringLiteral("Impossible de créer le dossier de travail de la sauvegarde : %1").arg(work.errorString()));
    const QString copyPath = work.filePath(TBackupRules::databaseCopyName(databasePath));
    if (!copyDatabase(databasePath, copyPath)) {
        m_outcome = Outcome::NoDatabase;
        status(NoBackupFileText);
        return;
    }
    stopIfAsked();

    const QString archivePath = work.filePath(TBackupRules::archiveName(m_settings.installationId));
    zipArchive(archivePath, copyPath);
    stopIfAsked();

    status(EncipheringText);
    const QString cipheredPath = archivePath + QStringLiteral(".crypt");
    if (!encipher(archivePath, cipheredPath)) {
        m_outcome = Outcome::EncipheringFailed;
        status(EncipheringFailedText);
        return;
    }
    QFile::remove(archivePath);
    stopIfAsked();

    status(SendingText);
    bool sent = false;
    try {
        sent = UploadFtpBackup(cipheredPath, m_settings.backupHost, BaseFolder, m_settings.backupUser,
                               m_settings.backupPassword);
    } catch (const db::DatabaseError& error) {
        sent = false; // BACKUP_SEQUENCE could not be read or written
        m_failureCause = error.message();
    }
    if (!sent) {
        m_outcome = Outcome::UploadFailed;
        status(SendingFailedText);
        return;
    }
    // Written after a successful send, so a failed run leaves the date of the last good backup in
    // place.
    writeParam(kDateParam, TBackupRules::storedDate(QDate::currentDate()));
    m_outcome = Outcome::Saved;
    status(SentText);
}

// The server reads its own file and streams a backup of the live database
// (one snapshot, whatever other attachments write meanwhile); the embedded
// engine restores it into a database file of this user's. False when the
// server has no database at that path.
bool TOnlineBackup::copyDatabase(const QString& databasePath, const QString& copyPath)
{
    const QString backupFile = copyPath + QStringLiteral(".fbk");
    try {
        // A database error becomes false with its message as the cause; a write failure or a
        // cancellation is another exception type and passes through.
        streamServerBackup(databasePath, backupFile);
    } catch (const db::DatabaseError& error) {
        QFile::remove(backupFile);
        m_failureCause = error.message();
        return false;
    }
    stopIfAsked();
    db::Services local;
    local.setServer(QString());
    // The user name is enough here: the embedded engine checks no password.
    local.setParams({QStringLiteral("user_name=") + paramValue(m_settings.adminParams, QStringLiteral("user_name"))});
    local.attach();
    local.restore(backupFile, copyPath, true);
    local.detach();
    QFile::remove(backupFile);
    return QFileInfo::exists(copyPath);
}

void TOnlineBackup::streamServerBackup(const QString& databasePath, const QString& backupFile)
{
    QFile output(backupFile);
    if (!output.open(QIODevice::WriteOnly))
        throw os::OsError(
            QStringLiteral("Impossible de créer le fichier %1 : %2").arg(backupFile, output.errorString()));
    db::Services server;
    server.setServer(m_settings.databaseName);
    server.setParams(serviceParams(m_settings.adminParams));
    // A refused account is no missing database: that failure goes on as it is.
    server.attach();
    // The callback ends the stream by throwing, either on a stop request or when fewer bytes were
    // written than received, as on a full disk.
    server.backupToCaller(databasePath, [&](const QByteArray& chunk) {
        if (stopRequested())
            throw job::Cancelled();
        if (output.write(chunk) != chunk.size())
            throw os::OsError(
                QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(backupFile, output.errorString()));
    });
    // QFile buffers its writes, so a failure on the last bytes may show up here and not in the
    // callback.
    if (!output.flush())
        throw os::OsError(
            QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(backupFile, output.errorString()));
}

void TOnlineBackup::zipArchive(const QString& archivePath, const QString& copyPath)
{
    QFile::remove(archivePath);
    QStringList paths{copyPath};
    const QDir resources(m_settings.resourcesFolder);
    // Folders that do not exist are passed over. The empty test matters because a QDir on an empty
    // path means the current directory, whose folders of the same names would be packed instead.
    for (const QString& folder : ArchivedFolders)
        if (!m_settings.resourcesFolder.isEmpty() && QFileInfo(resources.filePath(folder)).isDir())
            paths << resources.filePath(folder);
    crypto::ZipArchive::Options options;
    options.compressionLevel = 9;
    options.onItemFailure = [this](const QString& path, const QString& error) {
        status(zipFailureText(QFileInfo(path).fileName(), error));
    };
    // The application's closing stops the archive where it is.
    options.shouldCancel = [this] { return stopRequested(); };
    // An interrupted archive surfaces as a CryptoError as well. The partial file is removed, then
    // the stop request decides whether the caller sees Cancelled or the original error.
    try {
        crypto::ZipArchive::create(archivePath, paths, options);
    } catch (const crypto::CryptoError&) {
        QFile::remove(archivePath);
        if (stopRequested())
            throw job::Cancelled();
        throw;
    }
    // The copy is in the archive now; the disk need not hold both.
    QFile::remove(copyPath);
}

bool TOnlineBackup::encipher(const QString& archivePath, const QString& cipheredPath)
{
    // Refuses before a file is created; BackupData then stops, so the archive is not sent in plain
    // form for lack of a phrase.
    if (m_settings.filePassPhrase.isEmpty()) {
        m_failureCause = NoPassPhraseText;
        return false;
    }
    try {
        if (crypto::FileCipher(m_settings.filePassPhrase).encryptFile(archivePath, cipheredPath))
            return true;
        m_failureCause = QStringLiteral("l'archive à chiffrer est introuvable ou vide");
    } catch (const crypto::CryptoError& error) {
        // A full disk, most often: the system's words say so.
        m_failureCause = error.message();
    }
    QFile::remove(cipheredPath);
    return false;
}

// Sends the file under its name plus the stored sequence number, after making the installation's
// folder if needed and pruning old backups. Network errors end in false with a cause, so a cancel
// during the transfer is reported as UploadFailed and not thrown as job::Cancelled. Database
// errors pass to BackupData.
bool TOnlineBackup::UploadFtpBackup(const QString& mFileName, const QString& mHost, const QString& mBasePath,
                                    const QString& mUser, const QString& mPassword)
{
    m_fileSize = QFileInfo(mFileName).size();
    // No real percentage equals -1, so the first progress call is shown even at 0 %.
    m_lastPercent = -1;
    bool numeric = false;
    if (mHost.trimmed().isEmpty()) {
        m_failureCause = NoBackupServerText;
        return false;
    }
    // toInt reports failure for an absent, empty or non-numeric value, so a database without
    // BACKUP_SEQUENCE stops here before the FTP connection is opened.
    const int sequence = readParam(kSequenceParam).trimmed().toInt(&numeric);
    if (!numeric) {
        m_failureCause = NoSequenceText;
        return false;
    }

    net::TransferOptions options = m_settings.transferOptions;
    options.onProgress = [this](qint64 done, qint64) { return ftpBackupWork(done); };
    const QString fileName = QFileInfo(mFileName).fileName();
    try {
        const std::unique_ptr<TBackupFtp> ftp = m_settings.openFtp(mHost, mUser, mPassword, options);
        QString folder = m_settings.installationId;
        if (!mBasePath.isEmpty()) {
            // The listing's result is not used; the call makes an unreachable base folder fail
            // here, before the code below would try to create a folder in it.
            ftp->list(mBasePath);
            folder = mBasePath + QLatin1Char('/') + folder;
        }
        QStringList listed;
        // A failed listing is taken to mean that the folder does not exist yet: it is created and
        // listed again, and a second failure ends the upload. A cancel is passed on, or it would
        // lead to a new request.
        try {
            listed = ftp->list(folder);
        } catch (const net::NetError& error) {
            if (error.kind() == net::NetError::Kind::Cancelled)
                throw;
            ftp->makeFolder(folder);
            listed = ftp->list(folder);
        }
        // The try surrounds the whole loop, so the first file that cannot be removed ends the
        // pruning, and the upload still follows.
        try {
            for (const QString& old : TBackupRules::filesToPrune(listed, fileName, sequence))
                ftp->removeFile(folder + QLatin1Char('/') + old);
        } catch (const net::NetError& error) {
            if (error.kind() == net::NetError::Kind::Cancelled)
                throw;
            // An old backup left on the server costs space, not this backup.
        }
        ftp->upload(mFileName, folder + QLatin1Char('/') + fileName + QLatin1Char('.') + QString::number(sequence));
    } catch (const net::NetError& error) {
        m_failureCause = error.kind() == net::NetError::Kind::Cancelled
            ? QStringLiteral("l'envoi a été interrompu")
            : QStringLiteral("%1 (serveur %2)").arg(error.message(), mHost);
        return false;
    }
    // Raised after the upload returns, so a failed transfer uses the same number again. With
    // sequence 12 the remote name ends in .crypt.12, and 13 is stored here.
    writeParam(kSequenceParam, QString::number(sequence + 1));
    QFile::remove(mFileName);
    return true;
}

// Returning false asks the transfer to stop. The text is refreshed when the percentage changes:
// calls at 41, 41 and 42 give two updates.
bool TOnlineBackup::ftpBackupWork(qint64 bytesSent)
{
    if (stopRequested())
        return false;
    const int percent = TBackupRules::transferPercentage(bytesSent, m_fileSize);
    if (percent != m_lastPercent) {
        m_lastPercent = percent;
        status(sendingPercentText(percent));
    }
    return true;
}

// Connects on first use and keeps the connection for later reads and writes. m_attachment is
// filled after connect succeeds, so a failed attempt leaves it empty and the next call tries
// again.
db::Database& TOnlineBackup::attachment()
{
    if (!m_attachment) {
        auto database = std::make_unique<db::Database>();
        database->setDatabaseName(m_settings.databaseName);
        database->setParams(m_settings.adminParams);
        database->connect();
        m_attachment = std::move(database);
    }
    return *m_attachment;
}

// A missing row and a null value both come back as an empty string, which UploadFtpBackup then
// rejects as no number.
QString TOnlineBackup::readParam(const QString& id)
{
    db::Database& database = attachment();
    db::Transaction transaction(&database);
    transaction.start();
    QString value;
    {
        db::Statement select(&database, &transaction);
        select.prepare(QLatin1String(ParamValueSql));
        select.setParam(QStringLiteral("ID_PARAM"), id);
        select.execute();
        if (select.fetch() && !select.isNull(0))
            value = select.value(0).toString();
    }
    transaction.commit();
    return value;
}

// Commits on its own, so the value stands whatever later steps do. If execute throws, the commit
// is not reached.
void TOnlineBackup::writeParam(const QString& id, const QString& value)
{
    db::Database& database = attachment();
    db::Transaction transaction(&database);
    transaction.start();
    {
        db::Statement write(&database, &transaction);
        write.prepare(QLatin1String(ParamWriteSql));
        write.setParam(QStringLiteral("ID_PARAM"), id);
        write.setParam(QStringLiteral("VALUE_PARAM"), value);
        write.execute();
    }
    transaction.commit();
}
