#pragma once
// Which program the desktop opens database files of an extension with. The
// Windows class-root association becomes its freedesktop.org form: a MIME
// type for the extension (a shared-mime-info package), a desktop entry that
// runs the program, and the default application in mimeapps.list, the file
// that xdg-mime maintains. The folders are those of the XDG base directories
// unless given.

#include <QString>

namespace wyn {

class FileTypeAssociation {
public:
    FileTypeAssociation(const QString& dataHome = defaultDataHome(), const QString& configHome = defaultConfigHome());

    // An empty type name gives "<EXT>_auto_file"; nothing is done for an empty
    // extension or program. A trailing ",<index>" of the icon (the Windows
    // icon index) is dropped. Raises WynError when a file cannot be written.
    void RegisterFileType(const QString& extension, const QString& typeName, const QString& description,
                          const QString& program, const QString& icon);
    // Removes this tool's association of the extension; nothing when it has none.
    void UnregisterFileType(const QString& extension);
    // The program the default application of the extension's type runs, empty when none.
    QString GetAssociatedProgram(const QString& extension) const;
    // The same rule on a command line: the quoted first part, else the text
    // before the first quote, else the first word.
    static QString programOfCommand(const QString& command);

    // What OK of the preferences does for one listed type: a ticked type not
    // yet opened with this program is registered for it; an unticked type
    // opened with this program is unregistered; other programs' types are left alone.
    void applyChoice(const QString& extension, const QString& description, const QString& program, bool ticked);
    bool isAssociatedWith(const QString& extension, const QString& program) const;

    // Refresh the desktop's caches (update-mime-database, update-desktop-database) when present.
    void setRunCacheTools(bool run) { m_runCacheTools = run; }

    static QString defaultDataHome();
    static QString defaultConfigHome();
    static QString mimeTypeOf(const QString& typeName);

private:
    static QString normalisedExtension(const QString& extension);
    QString packageFile(const QString& extension) const;
    QString desktopFile(const QString& extension) const;
    QString desktopId(const QString& extension) const;
    QString mimeAppsFile() const;
    QString registeredMimeType(const QString& extension) const;
    QString defaultDesktopId(const QString& mimeType) const;
    QString desktopFileOf(const QString& desktopId) const;
    void setDefaultApplication(const QString& mimeType, const QString& desktopId) const;
    void refreshCaches() const;

    QString m_dataHome;
    QString m_configHome;
    bool m_runCacheTools = true;
};

} // namespace wyn
