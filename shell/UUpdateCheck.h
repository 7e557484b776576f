#pragma once
// The update check of the start-up and the installer download behind
// btNewVersion. What it fetches it runs, so it reads from an https update
// site only, takes an installer name only as a bare file name, and leaves the
// start of the installer to the desktop's handler for its type.

#include "platform/os/ini_file.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QAction;

class TUpdateCheck {
public:
    struct Hooks {
        std::function<bool(const QString& function, int level)> allowAccess;
        std::function<QString(const QString& idParam)> getParam;
        // The web file download: true on success.
        std::function<bool(const QString& url, const QString& fileName)> download;
        // Opens a local file with the desktop's handler for its type.
        std::function<bool(const QUrl& url)> openWithDesktop;
        std::function<void()> closeMainWindow;
    };

    // The program's own version number, the one the database version row holds.
    static constexpr int ProgramVersion = 420;

    TUpdateCheck(QString updateSite, QString resourcesFolder, Hooks hooks);

    // Whether btNewVersion is to be shown.
    bool CheckForUpdate();
    // acGetNewVersion, whose progress is the action's Tag (its data).
    void acGetNewVersionExecute(QAction* action);

    // Only https sites are read: the certificate is then checked by the download.
    static bool isSecureSite(const QString& site);
    // A name without folder part that cannot climb out of the update folder.
    static bool isBareFileName(const QString& name);

    std::unique_ptr<os::IniFile> IniFileNewVersion;

    static inline const QString DownloadQuestion = QStringLiteral(
        "Une mise à jour est disponible pour votre logiciel, souhaitez vous la télécharger maintenant ?");
    static inline const QString InstallQuestion =
        QStringLiteral("La mise à jour va être installée et Tamro va se fermer. Continuer ?");
    static inline const QString DownloadingCaption = QStringLiteral("Téléchargement de la mise à jour en cours...");
    static inline const QString InstallCaption = QStringLiteral("Installer la mise à jour");
    static inline const QString FailedCaption = QStringLiteral("Echec de téléchargement de la mise à jour");
    static inline const QString ErrorCaption = QStringLiteral("Erreur lors de la récupération de la mise à jour.");

private:
    QString siteUrl(const QString& path) const;
    QString updateFolder() const;
    QString installerName() const;
    void downloadInstaller(QAction* action);
    void startInstaller();

    QString mUpdateSite;
    QString mResourcesFolder;
    Hooks mHooks;
};
