#pragma once
// Writes a client installation medium into a folder: Serveur.ini naming this
// server, copies of the two installers found beside the program, and
// optionally autorun.inf. A failed build leaves the folder as it was (an
// earlier medium included), so no half-written medium looks complete.

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

class TMediumError : public std::runtime_error {
public:
    explicit TMediumError(const QString& message) : std::runtime_error(message.toStdString()), mMessage(message) {}
    const QString& message() const { return mMessage; }

private:
    QString mMessage;
};

struct TServerIdentity {
    QString name;
    QString address;

    // This machine's name and its first IPv4 address that is not loopback.
    static TServerIdentity OfThisMachine();
};

class TMediumBuilder {
public:
    static inline const QStringList InstallerFiles{QStringLiteral("Firebird.exe"), QStringLiteral("ClientSetup.exe")};
    static const QStringList AutorunLines;

    using Progress = std::function<void(qint64 done, qint64 total)>;

    TMediumBuilder(QString installerFolder, TServerIdentity server);

    // Raises TMediumError with the reason; the target is left as it was
    // before.
    void CreateMedium(const QString& targetFolder, bool withAutorun, const Progress& progress = {}) const;

private:
    void WriteServerIni(const QString& path) const;
    static void WriteAutorunFile(const QString& path);
    // Sets the target's earlier medium aside, moves the staged one in, and
    // puts the earlier one back when a move fails.
    static void ReplaceMedium(const QString& stagingFolder, const QString& targetFolder);
    void CopyInstallers(const QString& targetFolder, QStringList& written, const Progress& progress) const;

    QString mInstallerFolder;
    TServerIdentity mServer;
};
