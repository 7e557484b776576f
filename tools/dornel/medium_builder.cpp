/*
 * Builds a client medium in a staging folder inside the target, then swaps it in by renames.
 * CreateMedium drives the steps: installers, optional autorun.inf, Serveur.ini, then
 * ReplaceMedium, which moves the earlier medium's files out and the new ones in. A failed step
 * throws TMediumError with a French reason, and the staging folder is removed when CreateMedium is
 * left, on success or failure. The installer copies share one running byte count, so progress
 * covers them as a single job.
 */
#include "tools/dornel/medium_builder.h"

#include "platform/os/computer_info.h"
#include "platform/os/ini_file.h"
#include "platform/os/os_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QSaveFile>
#include <QTemporaryDir>

namespace {

// 1 MiB per read, which is also the step between two progress calls: a 3 MiB installer reports
// three times.
constexpr qint64 kCopyBlock = 1 << 20;

QString failure(const QString& what, const QString& reason)
{
    return QStringLiteral("La création du support a échoué : %1 (%2)").arg(what, reason);
}

// Copies through a temporary file renamed at the end, so an interrupted copy
// never leaves a truncated installer under its real name.
void copyFile(const QString& source, const QString& target, qint64& done, qint64 total,
              const TMediumBuilder::Progress& progress)
{
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        throw TMediumError(failure(source, input.errorString()));
    // Without a commit QSaveFile drops its temporary file, so the throws below, or one from the
    // progress callback, leave no file under the target name.
    QSaveFile output(target);
    if (!output.open(QIODevice::WriteOnly))
        throw TMediumError(failure(target, output.errorString()));
    while (!input.atEnd()) {
        const QByteArray block = input.read(kCopyBlock);
        if (block.isEmpty() && input.error() != QFile::NoError)
            throw TMediumError(failure(source, input.errorString()));
        if (output.write(block) != block.size())
            throw TMediumError(failure(target, output.errorString()));
        // The count carries on from the previous file, because the caller owns it and passes it by
        // reference.
        done += block.size();
        if (progress)
            progress(done, total);
    }
    if (!output.commit())
        throw TMediumError(failure(target, output.errorString()));
}

} // namespace

// The doubled backslashes give shell\menu1 in the file: one line sets the text of the drive's
// context menu entry, the next the command it runs.
const QStringList TMediumBuilder::AutorunLines{
    QStringLiteral("[AutoRun]"),
    QStringLiteral("open=ClientSetup.exe"),
    QStringLiteral("icon=clientSetup.exe,0"),
    QStringLiteral("label=Installation de Tamro Client"),
    QStringLiteral("shell\\menu1=Installer Tamro Client"),
    QStringLiteral("shell\\menu1\\command=ClientSetup.exe"),
};

TServerIdentity TServerIdentity::OfThisMachine()
{
    TServerIdentity identity{os::ComputerInfo::computerName(), {}};
    // The first match in the system's order wins, so on a machine with several network cards the
    // address depends on that order.
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) {
            identity.address = address.toString();
            break;
        }
    }
    // With no network address, loopback keeps the IP key filled, though it then reaches the server
    // from this machine alone.
    if (identity.address.isEmpty())
        identity.address = QStringLiteral("127.0.0.1");
    return identity;
}

TMediumBuilder::TMediumBuilder(QString installerFolder, TServerIdentity server)
    : mInstallerFolder(std::move(installerFolder)),
      mServer(std::move(server))
{}

void TMediumBuilder::CreateMedium(const QString& targetFolder, bool withAutorun, const Progress& progress) const
{
    const QDir target(targetFolder);
    if (!target.exists() && !QDir().mkpath(targetFolder))
        throw TMediumError(failure(targetFolder, QStringLiteral("dossier impossible à créer")));
    // Built aside in the target's own file system, then moved in by renames:
    // a failure while building leaves the target as it was, an earlier
    // medium included.
    QTemporaryDir staging(target.filePath(QStringLiteral(".support-XXXXXX")));
    // The destructor deletes this folder with its contents, including the earlier medium once
    // ReplaceMedium has set it aside there. It must therefore outlive the ReplaceMedium call.
    if (!staging.isValid())
        throw TMediumError(failure(targetFolder, staging.errorString()));
    QStringList written;
    CopyInstallers(staging.path(), written, progress);
    if (withAutorun) {
        // The path is appended first because the next call takes it back with last(); the same
        // holds for Serveur.ini below.
        written << QDir(staging.path()).filePath(QStringLiteral("autorun.inf"));
        WriteAutorunFile(written.last());
    }
    // Moved in last: the client installer only starts from a medium that has it.
    written << QDir(staging.path()).filePath(QStringLiteral("Serveur.ini"));
    WriteServerIni(written.last());
    ReplaceMedium(staging.path(), targetFolder);
}

void TMediumBuilder::ReplaceMedium(const QString& stagingFolder, const QString& targetFolder)
{
    const QDir staging(stagingFolder);
    const QDir target(targetFolder);
    const QString previous = staging.filePath(QStringLiteral("previous"));
    // This order is also the order of the moves, which puts Serveur.ini at the end. Files in the
    // target under other names are not touched.
    QStringList mediumFiles = InstallerFiles;
    mediumFiles << QStringLiteral("autorun.inf") << QStringLiteral("Serveur.ini");
    QStringList setAside;
    QStringList movedIn;
    // The new files go first, because QFile::rename refuses to overwrite an existing name. If
    // Serveur.ini cannot be moved in, for example, the installers already moved are removed, then
    // the earlier files return to their names.
    auto undo = [&] {
        for (const QString& name : movedIn)
            QFile::remove(target.filePath(name));
        for (const QString& name : setAside)
            QFile::rename(QDir(previous).filePath(name), target.filePath(name));
    };
    // The earlier medium goes aside whole, so no file of it stays beside the
    // new one (an earlier autorun.inf under a medium built without).
    if (!QDir().mkpath(previous))
        throw TMediumError(failure(previous, QStringLiteral("dossier impossible à créer")));
    for (const QString& name : mediumFiles) {
        if (!QFileInfo::exists(target.filePath(name)))
            continue;
        if (!QFile::rename(target.filePath(name), QDir(previous).filePath(name))) {
            undo();
            throw TMediumError(failure(target.filePath(name), QStringLiteral("fichier impossible à remplacer")));
        }
        // Noted after the rename succeeded, so undo handles just the files that really moved.
        setAside << name;
    }
    for (const QString& name : mediumFiles) {
        // A medium built without autorun has no autorun.inf in staging, so a missing name is
        // skipped here and is no error.
        if (!QFileInfo::exists(staging.filePath(name)))
            continue;
        if (!QFile::rename(staging.filePath(name), target.filePath(name))) {
            undo();
            throw TMediumError(failure(target.filePath(name), QStringLiteral("fichier impossible à écrire")));
        }
        movedIn << name;
    }
}

void TMediumBuilder::CopyInstallers(const QString& targetFolder, QStringList& written, const Progress& progress) const
{
    // The sizes are added up before any copy: progress needs the full total from its first call,
    // and a missing installer is found before time is spent copying the other.
    qint64 total = 0;
    for (const QString& name : InstallerFiles) {
        const QFileInfo source(QDir(mInstallerFolder).filePath(name));
        if (!source.isFile())
            throw TMediumError(failure(source.filePath(), QStringLiteral("fichier introuvable")));
        total += source.size();
    }
    qint64 done = 0;
    for (const QString& name : InstallerFiles) {
        const QString target = QDir(targetFolder).filePath(name);
        written << target;
        copyFile(QDir(mInstallerFolder).filePath(name), target, done, total, progress);
    }
}

void TMediumBuilder::WriteServerIni(const QString& path) const
{
    QFile::remove(path);
    try {
        os::IniFile ini(path);
        ini.writeString(QStringLiteral("SERVEUR"), QStringLiteral("NAME"), mServer.name);
        ini.writeString(QStringLiteral("SERVEUR"), QStringLiteral("IP"), mServer.address);
    } catch (const os::OsError& error) {
        throw TMediumError(failure(path, error.message()));
    }
}

void TMediumBuilder::WriteAutorunFile(const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw TMediumError(failure(path, file.errorString()));
    // join puts line ends between the lines; the last one is added by hand so the final line is
    // ended too. The result of write is not needed here, since QSaveFile remembers a write error
    // and commit then fails.
    file.write(AutorunLines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
    if (!file.commit())
        throw TMediumError(failure(path, file.errorString()));
}
