/*
 * Looks for a newer version on the update site, then downloads and starts its installer from a
 * menu action. CheckForUpdate fetches the version file and keeps it in IniFileNewVersion, from
 * which the installer's name is read later. The action's data carries the step between clicks: 0
 * offers the download, 1 ignores clicks, 2 offers the installation.
 */
#include "shell/UUpdateCheck.h"

#include "platform/ui/message_service.h"

#include <QAction>
#include <QDir>

#include <exception>

namespace {

const QString ProductSection = QStringLiteral("Tamro");
const QString UpdatePath = QStringLiteral("Tamro/Update/");

// An action whose data was never set gives 0, the download step.
int tagOf(const QAction* action)
{
    return action->data().toInt();
}

} // namespace

TUpdateCheck::TUpdateCheck(QString updateSite, QString resourcesFolder, Hooks hooks)
    : mUpdateSite(std::move(updateSite)),
      mResourcesFolder(std::move(resourcesFolder)),
      mHooks(std::move(hooks))
{}

bool TUpdateCheck::isSecureSite(const QString& site)
{
    const QUrl url(site.trimmed(), QUrl::StrictMode);
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
        && !url.host().isEmpty();
}

bool TUpdateCheck::isBareFileName(const QString& name)
{
    // The name is appended to a folder and to a URL, so anything that could lead elsewhere is
    // refused. "setup.exe" passes, "a/setup.exe" does not, and neither does "v1..2.exe".
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(':'));
}

QString TUpdateCheck::siteUrl(const QString& path) const
{
    QString site = mUpdateSite.trimmed();
    if (!site.endsWith(QLatin1Char('/')))
        site += QLatin1Char('/');
    return site + UpdatePath + path;
}

QString TUpdateCheck::updateFolder() const
{
    // The folder is joined as is, so mResourcesFolder must end with a slash.
    return mResourcesFolder + QStringLiteral("Update/");
}

QString TUpdateCheck::installerName() const
{
    // Empty until CheckForUpdate has read a version file.
    return IniFileNewVersion ? IniFileNewVersion->readString(ProductSection, QStringLiteral("fileversion")) : QString();
}

bool TUpdateCheck::CheckForUpdate()
{
    // Rights, option and site are tested before any folder is created or file fetched.
    if (!mHooks.allowAccess(QStringLiteral("ADMIN"), 1))
        return false;
    if (mHooks.getParam(QStringLiteral("OPT_MAJ_AUTO")).toUpper() == QLatin1String("NON"))
        return false;
    if (!isSecureSite(mUpdateSite))
        return false;
    const QString versionFile = updateFolder() + QStringLiteral("lastversion.txt");
    QDir().mkpath(updateFolder());
    if (!mHooks.download(siteUrl(QStringLiteral("lastversion.txt")), versionFile))
        return false;
    IniFileNewVersion = std::make_unique<os::IniFile>(versionFile);
    // A missing entry counts as version 1. With ProgramVersion 120, 121 is an update and 120 is
    // not.
    return IniFileNewVersion->readInteger(ProductSection, QStringLiteral("lastversion"), 1) > ProgramVersion;
}

void TUpdateCheck::acGetNewVersionExecute(QAction* action)
{
    try {
        switch (tagOf(action)) {
        case 0:
            if (ui::messages().confirm(DownloadQuestion))
                downloadInstaller(action);
            break;
        case 2:
            if (ui::messages().confirm(InstallQuestion))
                startInstaller();
            break;
        default: break; // under way, or failed for the rest of the run
        }
    } catch (const std::exception&) {
        action->setText(ErrorCaption);
        // Back to step 0, so the user can try again after an exception.
        action->setData(0);
    }
}

void TUpdateCheck::downloadInstaller(QAction* action)
{
    const QString name = installerName();
    if (name.isEmpty() || !isBareFileName(name) || !isSecureSite(mUpdateSite))
        return;
    action->setText(DownloadingCaption);
    // Set before the download starts. If the download fails it stays 1, and later clicks do
    // nothing.
    action->setData(1);
    QDir().mkpath(updateFolder());
    if (mHooks.download(siteUrl(name), updateFolder() + name)) {
        action->setText(InstallCaption);
        action->setData(2);
    } else {
        action->setText(FailedCaption);
    }
}

void TUpdateCheck::startInstaller()
{
    // Read again from the version file, so it must still be the name downloadInstaller saved
    // under.
    const QString name = installerName();
    if (!isBareFileName(name))
        return;
    mHooks.openWithDesktop(QUrl::fromLocalFile(updateFolder() + name));
    mHooks.closeMainWindow();
}
