/*
 * Maps registry-style addresses (a root, a key and a value name) onto settings stores and desktop
 * integration. EcritRegistre and DeleteRegistre both go through writeStore, which picks the store
 * for the root, applies the change and flushes it; LitRegistreString reads back with the same
 * storeName translation, so an entry is found under the name it was written with. AssocICO and
 * EnregLocalRUO are built on these and swallow standard exceptions raised by their writes, while
 * EcritRegistre lets them reach its caller. Writing values and registering types depend on the
 * OPT_ENREG_REG parameter; reading does not.
 */
#include "shell/UWorkstationRegistration.h"

#include "core/framework/ProductIdentity.h"
#include "platform/os/os_error.h"
#include "platform/os/qt_settings_store.h"
#include "platform/ui/message_service.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <exception>

namespace {

const QString ProductKey = QStringLiteral("SOFTWARE\\Brelac\\Tamro");

// A registry key under the product's own key becomes a group of the store;
// the product's key itself is the store's top.
QString storeName(const QString& clef, const QString& nom)
{
    // With nom "AppliPath", the key "\SOFTWARE\Brelac\Tamro" gives "AppliPath", and
    // "\SOFTWARE\Brelac\Tamro\Options" gives "Options/AppliPath". A key outside the product's own
    // keeps its whole path, so "ruo" stays "ruo".
    QString key = clef;
    while (key.startsWith(QLatin1Char('\\')))
        key.remove(0, 1);
    if (key.startsWith(ProductKey, Qt::CaseInsensitive))
        key = key.mid(ProductKey.size());
    // Skipping empty parts drops the backslash left in front once the product key is cut off, as
    // well as doubled or trailing ones.
    QStringList parts = key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    // An empty nom leaves the name of the key itself, which is what DeleteRegistre needs to remove
    // a whole key.
    if (!nom.isEmpty())
        parts << nom;
    return parts.join(QLatin1Char('/'));
}

void flushStore(os::SettingsStore& store)
{
    // The flush belongs to the Qt store and not to the interface, so another implementation of
    // SettingsStore passes through here untouched.
    if (auto* settings = dynamic_cast<os::QtSettingsStore*>(&store))
        settings->flush();
}

} // namespace

TWorkstationRegistration::TWorkstationRegistration(Environment environment) : mEnvironment(std::move(environment))
{
    // Resolved once here, so that the later methods can use the path without testing for an empty
    // one.
    if (mEnvironment.systemSettingsPath.isEmpty())
        mEnvironment.systemSettingsPath = defaultSystemSettingsPath();
}

QString TWorkstationRegistration::defaultSystemSettingsPath()
{
    // The temporary QSettings serves only to learn where Qt places the system-scope file; no value
    // is read or written through it.
    return QSettings(QSettings::IniFormat, QSettings::SystemScope, ProductIdentity::Organisation,
                     ProductIdentity::Application)
        .fileName();
}

QList<os::DesktopIntegration::MimeType> TWorkstationRegistration::fileTypes()
{
    // "frf" becomes the type "application/x-tamro-frf" with the pattern "*.frf". The description
    // is decoded as UTF-8 because it holds accented letters, while the extension and icon name are
    // plain ASCII.
    auto type = [](const char* extension, const char* comment, const char* icon) {
        const QString ext = QString::fromLatin1(extension);
        return os::DesktopIntegration::MimeType{QStringLiteral("application/x-tamro-") + ext,
                                                QStringLiteral("*.") + ext, QString::fromUtf8(comment),
                                                QString::fromLatin1(icon)};
    };
    return {
        type("frf", "Modèle d'état FR2", "fr251"), type("frp", "Fichier d'état FR2", "frp251"),
        type("gdb", "FireBird Database", "IB60"),  type("fdb", "FireBird Database 2", "IB60"),
        type("fr3", "Modèle d'état FR3", "fr300"), type("fp3", "Fichier d'état FR3", "frp300"),
        type("fr4", "Modèle d'état FR4", "fr400"), type("fp4", "Fichier d'état FP4", "frp400"),
        type("bpl", "Paquet d'exécution", "bpl"),
    };
}

// Each base name here must match an icon name used in fileTypes, since AssocICO installs
// "fr251.ico" as "fr251". Two database types share IB60, hence eight files for nine types.
QStringList TWorkstationRegistration::iconFiles()
{
    return {QStringLiteral("fr251.ico"),  QStringLiteral("frp251.ico"), QStringLiteral("IB60.ico"),
            QStringLiteral("fr300.ico"),  QStringLiteral("frp300.ico"), QStringLiteral("fr400.ico"),
            QStringLiteral("frp400.ico"), QStringLiteral("bpl.ico")};
}

QString TWorkstationRegistration::WIN_SystemDirectory() const
{
    return mEnvironment.dataFolder.isEmpty() ? os::DesktopIntegration::userDataFolder() : mEnvironment.dataFolder;
}

bool TWorkstationRegistration::registrationWanted() const
{
    // The comparison is exact and case-sensitive: "oui" or an empty parameter means no
    // registration. It is asked again on each call, so a changed parameter takes effect at once.
    return mEnvironment.getParam(QStringLiteral("OPT_ENREG_REG")) == QLatin1String("OUI");
}

void TWorkstationRegistration::writeStore(Root racine, const std::function<void(os::SettingsStore&)>& change)
{
    switch (racine) {
    case Root::CurrentUser:
        if (!mEnvironment.userStore)
            throw os::OsError(QStringLiteral("Aucun magasin de paramètres de l'utilisateur"));
        change(*mEnvironment.userStore);
        flushStore(*mEnvironment.userStore);
        return;
    case Root::LocalMachine: {
        const QFileInfo file(mEnvironment.systemSettingsPath);
        // Never create the machine's folders: without the rights, nothing is written.
        const QFileInfo folder(file.absolutePath());
        // An existing file must be a regular, writable one; a file still to be made needs a folder
        // that exists and is writable.
        const bool writable =
            file.exists() ? file.isFile() && file.isWritable() : folder.isDir() && folder.isWritable();
        if (!writable)
            throw os::OsError(QStringLiteral("« %1 » n'est pas modifiable").arg(mEnvironment.systemSettingsPath));
        // Opened for this one change and flushed before it goes out of scope, so no machine-wide
        // store stays open between calls.
        os::QtSettingsStore store(mEnvironment.systemSettingsPath);
        change(store);
        store.flush();
        return;
    }
    case Root::ClassesRoot: break;
    }
    // The desktop's type registers are written whole by AssocICO, not value by value.
    throw os::OsError(QStringLiteral("Les types de fichiers ne s'écrivent pas valeur par valeur"));
}

bool TWorkstationRegistration::EcritRegistre(Root racine, const QString& clef, const QString& nom,
                                             const QString& valeur, unsigned valword)
{
    // Tested before the store is touched, so a workstation without registration gets false and
    // never the OsError of an unwritable store.
    if (!registrationWanted())
        return false;
    // Numbers are stored as decimal text: an empty valeur with valword 12 writes "12", and with
    // the default valword writes "0". An empty string can therefore not be stored through this
    // method.
    const QString value = valeur.isEmpty() ? QString::number(valword) : valeur;
    writeStore(racine, [&](os::SettingsStore& store) { store.writeString(storeName(clef, nom), value); });
    return true;
}

QString TWorkstationRegistration::LitRegistreString(Root racine, const QString& clef, const QString& nom)
{
    switch (racine) {
    case Root::ClassesRoot:
        // The "ruo" key's default value: the handler of the "ruo:" links.
        if (storeName(clef, nom).compare(QLatin1String("ruo"), Qt::CaseInsensitive) == 0)
            return os::DesktopIntegration::defaultHandler(RuoScheme);
        return {};
    case Root::CurrentUser:
        // Without a user store, reading gives an empty string, whereas writeStore raises an error
        // for the same case.
        return mEnvironment.userStore ? mEnvironment.userStore->readString(storeName(clef, nom)) : QString();
    case Root::LocalMachine:
        if (!QFileInfo::exists(mEnvironment.systemSettingsPath))
            return {};
        return os::QtSettingsStore(mEnvironment.systemSettingsPath).readString(storeName(clef, nom));
    }
    return {};
}

void TWorkstationRegistration::DeleteRegistre(Root racine, const QString& clef, const QString& nom, bool mDeleteKey)
{
    try {
        // With mDeleteKey set, nom is ignored and the name of the key itself is removed.
        const QString name = mDeleteKey ? storeName(clef, {}) : storeName(clef, nom);
        writeStore(racine, [&](os::SettingsStore& store) { store.remove(name); });
    } catch (const std::exception&) {
        // Failures end here as a message instead of an exception, including the refusal that
        // writeStore raises for ClassesRoot.
        ui::messages().plain(WriteErrorText);
    }
}

void TWorkstationRegistration::AssocICO()
{
    const QString dataFolder = WIN_SystemDirectory();
    if (dataFolder.isEmpty())
        return;
    try {
        if (!registrationWanted())
            return;
        // Types are registered only where some handler for the "ruo:" links is already set;
        // otherwise the data folder is left untouched.
        if (LitRegistreString(Root::ClassesRoot, QStringLiteral("ruo"), {}).isEmpty())
            return;
        const QString iconSource = mEnvironment.resourcesFolder + QStringLiteral("System/");
        for (const QString& icon : iconFiles())
            os::DesktopIntegration::installIcon(dataFolder, iconSource + icon, QFileInfo(icon).completeBaseName());
        // No default application: the types only get their names and icons.
        os::DesktopIntegration::writeMimePackage(dataFolder, MimePackageName, fileTypes());
        // Comes last, because the caches have to be rebuilt from the icons and the package written
        // just before.
        os::DesktopIntegration::refreshCaches(dataFolder);
    } catch (const std::exception&) {
        // A workstation that cannot be registered works all the same.
    }
}

void TWorkstationRegistration::EnregLocalRUO()
{
    const QString key = QStringLiteral("\\") + ProductKey;
    // The three writes share one try: the first that throws skips the rest. When registration is
    // not wanted, each returns false and nothing is thrown.
    try {
        EcritRegistre(Root::LocalMachine, key, QStringLiteral("AppliPath"), mEnvironment.resourcesFolder);
        EcritRegistre(Root::LocalMachine, key, QStringLiteral("Version"), QStringLiteral("4.2"));
        EcritRegistre(Root::LocalMachine, key, QStringLiteral("DatabasePath"), mEnvironment.databasePath);
    } catch (const std::exception&) {
        // Without rights on the machine's settings the installation is simply not recorded there.
    }
}
