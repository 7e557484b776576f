/*
 * Carries one year's dossiers from the database to the collection's server. Dossiers::read turns
 * the query's rows into plain strings, and ExportRun::run then needs no database: it fetches
 * hilda.xml, reads it into a Config, writes the CSV, packs it and hands the archive to an
 * Uploader, which compares the size on the server with the local one. ExportRun and Uploader each
 * keep a mutex-guarded pointer to the object doing the transfer, next to an atomic flag, so that
 * cancel() can be called from another thread while a transfer is blocking.
 */
#include "modules/analysis/HildaExport.h"

#include "platform/crypto/zip_archive.h"
#include "platform/db/statement.h"
#include "platform/net/ftp_client.h"
#include "platform/net/net_error.h"
#include "platform/text/csv_writer.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>

namespace hilda {

namespace {

// Neither column goes into the CSV. Dossiers::read compares them with upper-cased column names, so
// they have to stand in capitals here.
const QString versionColumn = QStringLiteral("VERSION_EXPORT");
const QString dossierColumn = QStringLiteral("NUM_DOSSIER_JA");

// The failures that mean the server could not be reached or refused us.
bool isConnectionFailure(const net::NetError& error)
{
    using Kind = net::NetError::Kind;
    return error.kind() == Kind::Connection || error.kind() == Kind::Login || error.kind() == Kind::Timeout
        || error.kind() == Kind::Certificate;
}

} // namespace

QString temporaryFolder(const QString& resourcesFolder)
{
    return QDir(resourcesFolder).filePath(QStringLiteral("TMP"));
}

// The name becomes part of a path in ExportRun::run, so separators, the drive colon, wildcards,
// control characters and two dots in a row are refused: A/B and A..B fail, A.B passes.
bool Config::acceptableBaseName(const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1String("..")))
        return false;
    for (const QChar character : name)
        if (character.unicode() < 0x20 || character.unicode() == 0x7f
            || QStringLiteral("/\\<>:\"|?*").contains(character))
            return false;
    return true;
}

// Nothing enters the Config until the whole document is parsed, so an XML error after the last
// wanted element still discards them all. The fields then go in one by one: with a port such as
// 21a, ip stays, port is 0, and dossier and extlogftp remain empty.
Config Config::read(const QString& path, QStringList* paneLines)
{
    Config config;
    QFile file(path);
    bool readable = file.open(QIODevice::ReadOnly);
    if (readable) {
        // Each path's first element, as the collection's file gives it.
        struct Wanted {
            QStringList path;
            bool found = false;
            QString value;
        };
        // The order is a contract: the values are picked by position further down, the loop counts
        // to 8, and position 7 is the one read from an attribute instead of the element's text.
        Wanted wanted[] = {
            {{"param", "ftp", "ip"}},         {{"param", "ftp", "port"}},        {{"param", "ftp", "dossier"}},
            {{"param", "ftp", "separateur"}}, {{"param", "ftp", "enclose"}},     {{"param", "ftp", "extension"}},
            {{"param", "ftp", "extlogftp"}},  {{"tablelist", "theme", "table"}},
        };
        QXmlStreamReader xml(&file);
        QStringList stack;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                stack << xml.name().toString();
                // Drops the root element, whose name is therefore not checked: root, param, ftp,
                // ip is compared as param, ftp, ip.
                const QStringList underRoot = stack.mid(1);
                for (int index = 0; index < 8; ++index) {
                    Wanted& entry = wanted[index];
                    // An entry once found is closed, so a second table element cannot replace the
                    // first, even when the first had no name.
                    if (entry.found || underRoot != entry.path)
                        continue;
                    entry.found = true;
                    if (index == 7) {
                        entry.value = xml.attributes().value(QStringLiteral("name")).toString();
                    } else {
                        // This reads through the matching end tag, which the outer loop then does
                        // not see, so the name is taken off the stack here. Left on, it would turn
                        // the next path into param, ftp, ip, port and nothing after it would
                        // match.
                        entry.value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                        stack.removeLast();
                    }
                }
            } else if (token == QXmlStreamReader::EndElement) {
                if (!stack.isEmpty())
                    stack.removeLast();
            }
        }
        if (xml.hasError())
            readable = false;
        // The fields in the file's order; the port's failure stops the reading.
        if (readable) {
            // Only the address and the port are trimmed; the other values are kept as written, so
            // a blank or a tab can serve as separator.
            config.ip = wanted[0].value.trimmed();
            bool number = false;
            // An absent port element leaves an empty text, which is no number either and ends the
            // reading the same way.
            config.port = wanted[1].value.trimmed().toInt(&number);
            if (!number) {
                config.port = 0;
                readable = false;
            }
        }
        if (readable) {
            config.dossier = wanted[2].value;
            // The test is on presence, not content: an empty enclose element does replace the
            // default quote, whereas an absent one keeps it.
            if (wanted[3].found)
                config.separateur = wanted[3].value;
            if (wanted[4].found)
                config.enclose = wanted[4].value;
            if (wanted[5].found)
                config.extension = wanted[5].value;
            config.extlogftp = wanted[6].value;
            // An absent or empty name keeps the default silently; only a name that was given and
            // refused is reported.
            if (wanted[7].found && !wanted[7].value.isEmpty()) {
                if (acceptableBaseName(wanted[7].value)) {
                    config.nomFic = wanted[7].value;
                } else if (paneLines) {
                    *paneLines << QStringLiteral("Nom de fichier refusé dans hilda.xml : ") + wanted[7].value;
                }
            }
        }
    }
    if (!readable) {
        // The address is left as read; only the four fields that have a default are reset.
        const Config defaults;
        config.separateur = defaults.separateur;
        config.enclose = defaults.enclose;
        config.extension = defaults.extension;
        config.nomFic = defaults.nomFic;
    }
    return config;
}

// Gives an empty text for null, and a timestamp to the second on the 24-hour clock, such as
// 2024-03-05 14:07:09.
QString Dossiers::text(const QVariant& value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return value.toString();
}

// lines and numbers grow together, one entry per row, so that writeCsv can name a dossier by the
// index of its line.
Dossiers Dossiers::read(db::Database& database, db::Transaction& transaction, int year)
{
    Dossiers dossiers;
    db::Statement statement(&database, &transaction);
    statement.prepare(YearSql);
    statement.setParam(QStringLiteral("pANNEE"), year);
    statement.execute();
    std::vector<int> written;
    int numberColumn = -1;
    int versionIndex = -1;
    for (int index = 0; index < statement.columnCount(); ++index) {
        const QString name = statement.column(index).displayName().toUpper();
        // NUM_DJA is remembered here and still written like an ordinary column; only the two names
        // tested below are left out.
        if (name == QLatin1String("NUM_DJA"))
            numberColumn = index;
        if (name == versionColumn)
            versionIndex = index;
        if (name == versionColumn || name == dossierColumn)
            continue;
        written.push_back(index);
        dossiers.columns << name;
    }
    while (statement.fetch()) {
        QStringList line;
        line.reserve(static_cast<qsizetype>(written.size()));
        for (const int index : written)
            line << text(statement.value(index));
        dossiers.lines << line;
        // Without a NUM_DJA column an empty text is added all the same, to keep both lists the
        // same length.
        dossiers.numbers << (numberColumn >= 0 ? text(statement.value(numberColumn)) : QString());
        // The line has just been added, so a size of 1 means the first row.
        if (dossiers.lines.size() == 1 && versionIndex >= 0)
            dossiers.version = text(statement.value(versionIndex));
    }
    return dossiers;
}

// QSaveFile writes beside the target and puts the new file in place on commit, so a failure before
// that leaves an earlier CSV of the same name as it was.
QStringList writeCsv(const QString& path, const Dossiers& dossiers, const Config& config)
{
    QStringList warnings;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw net::NetError(net::NetError::Kind::LocalFile,
                            QStringLiteral("Impossible de créer le fichier %1 : %2").arg(path, file.errorString()));
    text::CsvWriter::Options options;
    options.quoting = text::CsvWriter::Quoting::Enclosed;
    options.encoding = text::CsvWriter::Encoding::Windows1252;
    options.lineEnd = text::CsvWriter::LineEnd::CrLf;
    options.enclose = config.enclose;
    options.separatorText = config.separateur;
    text::CsvWriter writer(file, options);
    for (qsizetype index = 0; index < dossiers.lines.size(); ++index) {
        const QStringList& line = dossiers.lines.at(index);
        // An empty text counts as contained in a string, so without this test an empty enclose
        // would raise a warning for dossiers that have nothing wrong.
        if (!config.enclose.isEmpty())
            for (const QString& value : line)
                if (value.contains(config.enclose)) {
                    warnings << QStringLiteral("Attention : le dossier %1 contient le caractère d'encadrement dans "
                                               "une valeur.")
                                    .arg(dossiers.numbers.value(index));
                    // One warning per dossier is enough, however many of its values are concerned;
                    // the row is written anyway.
                    break;
                }
        writer.writeRow(line);
    }
    // The rows must have reached the file before commit(), which closes it.
    writer.flush();
    if (!file.commit())
        throw net::NetError(net::NetError::Kind::LocalFile,
                            QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(path, file.errorString()));
    return warnings;
}

void writeArchive(const QString& archivePath, const QString& csvPath)
{
    crypto::ZipArchive::Options options;
    options.compressionLevel = 9;
    crypto::ZipArchive::create(archivePath, {csvPath}, options);
}

// A port of 0, as Config gives when none could be read, leaves the host alone and the choice of
// port to the client; host h with port 2121 becomes h:2121.
Uploader::Uploader(QString host, int port, QString user, QString password, net::TransferOptions options)
    : m_host(port > 0 ? QStringLiteral("%1:%2").arg(host).arg(port) : host),
      m_user(std::move(user)),
      m_password(std::move(password)),
      m_options(std::move(options))
{}

// The flag is raised before the pointer is looked at. If upload() has not registered its client
// yet, it meets the flag before its first attempt; if it has, the client itself is told to stop.
void Uploader::cancel()
{
    m_cancelled = true;
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_client)
        m_client->cancel();
}

// A negative result means the size is unknown, which upload() accepts as done. A failure of SIZE
// leads on to the listing, but a failure of the listing goes up to upload().
qint64 Uploader::remoteSize(net::FtpClient& client, const QString& folder, const QString& name)
{
    const QString remote = folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
    try {
        return client.fileInfo(remote).size;
    } catch (const net::NetError& error) {
        if (error.kind() == net::NetError::Kind::Cancelled)
            throw;
    }
    // SIZE refused: the listing's entry; a server that lists nothing is not checked.
    for (const net::FtpClient::Entry& entry : client.listDetailed(folder))
        if (entry.name == name)
            return entry.size;
    return -1;
}

// Deposits the archive at most twice. For 1000 bytes, a listed size of 800 causes a second
// deposit; 1000 then gives Done with uploads at 2, and 800 again gives SizeMismatch. The
// comparison relies on the local archive not changing meanwhile, since its size is taken once.
Uploader::Outcome Uploader::upload(const QString& archivePath, const QString& folder)
{
    Outcome outcome;
    const QString name = QFileInfo(archivePath).fileName();
    const QString remote = folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
    const qint64 size = QFileInfo(archivePath).size();
    net::FtpClient client(m_host, m_user, m_password, m_options);
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_client = &client;
    }
    // The client is a local of upload(), so the pointer is cleared under the lock before the
    // client goes; a later cancel() then finds null.
    const auto release = [this] {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_client = nullptr;
    };
    try {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (m_cancelled) {
                outcome.result = Result::Cancelled;
                break;
            }
            client.upload(archivePath, remote);
            ++outcome.uploads;
            const qint64 listed = remoteSize(client, folder, name);
            if (listed < 0 || listed == size) {
                outcome.result = Result::Done;
                break;
            }
            // A truncated deposit: once more in binary (never ASCII, which spoils a zip).
            outcome.result = Result::SizeMismatch;
        }
    } catch (const net::NetError& error) {
        release();
        // The flag is tested as well as the kind, because an interrupted transfer may surface as
        // some other network error.
        if (error.kind() == net::NetError::Kind::Cancelled || m_cancelled) {
            outcome.result = Result::Cancelled;
            return outcome;
        }
        // Once a deposit has gone through, the server was evidently reached and the login
        // accepted, so a later connection error is thrown on instead of being reported as a failed
        // connection.
        if (isConnectionFailure(error) && outcome.uploads == 0) {
            outcome.result = Result::ConnectionFailed;
            outcome.serverMessage = error.message();
            return outcome;
        }
        throw;
    }
    release();
    return outcome;
}

// Takes the run's mutex and then, inside Uploader::cancel, the uploader's own; code holding the
// uploader's mutex must not ask for this one.
void ExportRun::cancel()
{
    m_cancelled = true;
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_uploader)
        m_uploader->cancel();
    if (m_configClient)
        m_configClient->cancel();
}

// The caller has to look at failure as well as result: when writing, packing or uploading throws,
// failure holds the message while result still reads Done.
ExportOutcome ExportRun::run(const ExportRequest& request, const std::function<void(const QString&)>& pane)
{
    ExportOutcome outcome;
    const QString folder = temporaryFolder(request.resourcesFolder);
    QDir().mkpath(folder);
    const QString xmlPath = QDir(folder).filePath(QStringLiteral("hilda.xml"));
    const QString connectionFailed = QStringLiteral("Echec de connexion au serveur FTP !");
    try {
        // A blank host is turned into the same error as a refused connection, so that the handler
        // below deals with both.
        if (request.configHost.trimmed().isEmpty())
            throw net::NetError(net::NetError::Kind::Connection, connectionFailed);
        net::TransferOptions options;
        options.ftpTls = request.configFtpTls;
        net::FtpClient client(QStringLiteral("%1:%2").arg(request.configHost.trimmed()).arg(request.configPort),
                              request.configUser, request.configPassword, options);
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_configClient = &client;
        }
        try {
            client.download(QStringLiteral("hilda.xml"), xmlPath);
        } catch (...) {
            // Cleared before the exception leaves this block, because unwinding then destroys the
            // client the pointer refers to.
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_configClient = nullptr;
            throw;
        }
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_configClient = nullptr;
    } catch (const net::NetError& error) {
        if (m_cancelled) {
            outcome.result = Uploader::Result::Cancelled;
            return outcome;
        }
        // The run goes on without a fresh configuration: Config::read takes whatever stands at
        // xmlPath, or the defaults when nothing readable does.
        pane(connectionFailed);
        // The blank-host error carries this very text, which would otherwise appear twice.
        if (error.message() != connectionFailed)
            pane(error.message());
    }
    if (m_cancelled) {
        outcome.result = Uploader::Result::Cancelled;
        return outcome;
    }
    pane(QStringLiteral("Exportation des données..."));
    QStringList configLines;
    const Config config = Config::read(xmlPath, &configLines);
    for (const QString& line : configLines)
        pane(line);
    // With the default name and the year 2024 the files are PELMOR_DJA_PREV_2024.csv and
    // PELMOR_DJA_PREV_2024.bz2; the second is a zip in spite of its ending.
    const QString baseName = config.nomFic + QLatin1Char('_') + request.year;
    const QString csvPath = QDir(folder).filePath(baseName + QStringLiteral(".csv"));
    outcome.archiveName = baseName + QStringLiteral(".bz2");
    outcome.archivePath = QDir(folder).filePath(outcome.archiveName);
    try {
        for (const QString& line : writeCsv(csvPath, request.dossiers, config))
            pane(line);
        pane(QStringLiteral("Compression des données..."));
        writeArchive(outcome.archivePath, csvPath);
    } catch (const std::exception& error) {
        outcome.failure = QString::fromUtf8(error.what());
        return outcome;
    }
    if (m_cancelled) {
        outcome.result = Uploader::Result::Cancelled;
        return outcome;
    }
    pane(QStringLiteral("Connexion au site FTP..."));
    net::TransferOptions uploadOptions;
    uploadOptions.ftpTls = request.uploadFtpTls;
    // Both credentials are derived: prefix AB and department 35 give the user AB35, and an
    // extlogftp of x gives the password AB35x.
    const QString user = request.uploadPrefix + request.departmentCode;
    Uploader uploader(config.ip, config.port, user, user + config.extlogftp, uploadOptions);
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_uploader = &uploader;
    }
    try {
        const Uploader::Outcome uploaded = uploader.upload(outcome.archivePath, config.dossier);
        outcome.result = uploaded.result;
        if (uploaded.result == Uploader::Result::ConnectionFailed) {
            pane(connectionFailed);
            if (!uploaded.serverMessage.isEmpty())
                pane(uploaded.serverMessage);
        } else if (uploaded.result == Uploader::Result::SizeMismatch) {
            outcome.failure = QStringLiteral(
                "La taille du fichier déposé sur le serveur FTP ne correspond pas à celle de l'archive.");
            pane(outcome.failure);
        } else if (uploaded.result == Uploader::Result::Done) {
            pane(QStringLiteral("Export terminée avec succès !"));
        }
    } catch (const std::exception& error) {
        outcome.failure = QString::fromUtf8(error.what());
    }
    // Clears the pointer while the uploader still exists; the lock, declared later, is released
    // before the uploader is destroyed.
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_uploader = nullptr;
    return outcome;
}

} // namespace hilda
