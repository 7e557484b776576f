#pragma once
// The workstation's registration when the organisation asks for it: the
// report and database file types with their icons in the user's desktop
// MIME database and icon theme, and where the installation lives in the
// machine-wide settings. The registry's roots stand for their desktop
// counterparts: the current user's key is the user settings store, the local
// machine's a system-scope settings file (written only when it is writable),
// the classes root the desktop's MIME registers. Registration never stops the
// application.

#include "platform/os/desktop_integration.h"

#include <QString>

#include <functional>
#include <memory>

namespace os {
class SettingsStore;
}

class TWorkstationRegistration {
public:
    enum class Root { ClassesRoot, CurrentUser, LocalMachine };

    struct Environment {
        std::function<QString(const QString& idParam)> getParam;
        os::SettingsStore* userStore = nullptr;
        QString systemSettingsPath; // empty: the product's system-scope file
        QString resourcesFolder; // with its trailing separator
        QString databasePath;
        QString dataFolder; // empty: the user's XDG data folder
    };

    explicit TWorkstationRegistration(Environment environment);

    void AssocICO();
    void EnregLocalRUO();
    // Writes valeur, or valword when valeur is empty, only while OPT_ENREG_REG
    // is "OUI"; returns whether it wrote. Raises os::OsError.
    bool EcritRegistre(Root racine, const QString& clef, const QString& nom, const QString& valeur,
                       unsigned valword = 0);
    QString LitRegistreString(Root racine, const QString& clef, const QString& nom);
    void DeleteRegistre(Root racine, const QString& clef, const QString& nom, bool mDeleteKey);
    // The user's XDG data folder, empty when unknown.
    QString WIN_SystemDirectory() const;

    static QString defaultSystemSettingsPath();
    static QList<os::DesktopIntegration::MimeType> fileTypes();
    static QStringList iconFiles();

    static inline const QString MimePackageName = QStringLiteral("tamro-file-types");
    static inline const QString RuoScheme = QStringLiteral("x-scheme-handler/ruo");
    static inline const QString WriteErrorText = QStringLiteral("erreur d'écriture dans la base de registre");

private:
    bool registrationWanted() const;
    void writeStore(Root racine, const std::function<void(os::SettingsStore&)>& change);

    Environment mEnvironment;
};
