#pragma once
// The desktop's own registers of file types and link handlers (the
// freedesktop shared MIME database and icon theme of the user, and xdg-mime),
// in place of a registry's classes root. Outside programs run with argument
// lists, never through a shell.

#include <QList>
#include <QString>

namespace os {

class DesktopIntegration {
public:
    struct MimeType {
        QString type; // for example "application/x-tamro-frf"
        QString glob; // for example "*.frf"
        QString comment;
        QString icon; // an icon name of the theme
    };

    // $XDG_DATA_HOME (or its default), empty when unknown.
    static QString userDataFolder();
    // The desktop file handling a MIME type or link scheme ("x-scheme-handler/ruo"),
    // empty when none or when xdg-mime is missing.
    static QString defaultHandler(const QString& mimeType);
    // Writes <data>/mime/packages/<packageName>.xml with the types in their order.
    // Raises OsError.
    static void writeMimePackage(const QString& dataFolder, const QString& packageName, const QList<MimeType>& types);
    static QString mimePackagePath(const QString& dataFolder, const QString& packageName);
    // Copies an icon file into the user's hicolor theme under iconName. Raises OsError.
    static void installIcon(const QString& dataFolder, const QString& sourceFile, const QString& iconName);
    static QString iconFolder(const QString& dataFolder);
    // Runs update-mime-database and gtk-update-icon-cache on the user's folders
    // when they are installed; their failures are not ours to report.
    static void refreshCaches(const QString& dataFolder);
};

} // namespace os
