#pragma once
// Zip archives of files and folders. A listed file is stored under its own name;
// a listed folder is stored recursively under its own name. Extraction refuses
// any entry whose path would leave the target folder.

#include <functional>
#include <QString>
#include <QStringList>

namespace crypto {

class ZipArchive {
public:
    struct Options {
        int compressionLevel = 9; // 1 (fast) to 9 (smallest)
        // A file that cannot be read is left out and reported here; the
        // archive goes on without it. Without a handler the failure raises.
        std::function<void(const QString& path, const QString& error)> onItemFailure;
        // Called with the fraction done while the archive is written.
        std::function<void(double fraction)> onProgress;
        // Asked while the archive is written: true stops it, and create then
        // raises CryptoError with no archive left behind.
        std::function<bool()> shouldCancel;
    };

    // Replaces any existing archive. Raises CryptoError on failure.
    static void create(const QString& archivePath, const QStringList& paths, const Options& options);
    static void create(const QString& archivePath, const QStringList& paths) { create(archivePath, paths, Options{}); }

    // Far above any stored document, far below what a crafted archive of a few
    // kilobytes can unfold to (a "zip bomb" filling the disk).
    static constexpr qint64 defaultMaximumExtractedSize = qint64(4) * 1024 * 1024 * 1024;

    // Existing files are overwritten. Returns the written files' paths. Raises
    // CryptoError on an unreadable archive, an entry leaving the folder or
    // entries declaring more than maximumExtractedSize bytes in all, before any
    // file is written; and, naming the entry, when an entry's data unfolds past
    // the size it declares: the entry is read no further than that, and its
    // partly written file is removed.
    static QStringList extractAll(const QString& archivePath, const QString& targetFolder,
                                  qint64 maximumExtractedSize = defaultMaximumExtractedSize);

    // The entry names, as stored.
    static QStringList entryNames(const QString& archivePath);
};

} // namespace crypto
