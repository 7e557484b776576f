#pragma once
// The data folder of the tool, where its settings, stored connections,
// snippets, history and editor autosaves live: next to the program when it
// runs from removable media, else under the user's application-data folder.
// Only the user may enter it, and its files are the user's alone.

#include <QString>

namespace wyn {

class DataFolder {
public:
    // Ends with a path delimiter.
    static QString resolve(bool removable, const QString& programFolder, const QString& applicationDataFolder,
                           const QString& companyName, const QString& productName);
    // Creates the folder and its missing parents, each user-only (0700);
    // with restrictExisting a folder that was there already becomes user-only
    // too (not the program's own folder on removable media). Raises WynError when it cannot.
    static void create(const QString& path, bool restrictExisting = true);
    // Makes an existing file user-only (0600).
    static void restrictFile(const QString& fileName);
};

} // namespace wyn
