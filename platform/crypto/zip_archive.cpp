/*
 * Writes, lists and unpacks zip archives through libzip, raising its failures as CryptoError
 * unless an item handler takes them. Writing gathers the entries, queues them on the open archive,
 * and leaves it to zip_close to read the files and write the result, which is why the progress and
 * cancel callbacks are registered just before it. Unpacking runs in two passes: names, target
 * paths and declared sizes are checked for the whole archive, then folders and files are made
 * entry by entry under one shared byte budget. The second pass relies on the paths the first has
 * resolved.
 */
#include "platform/crypto/zip_archive.h"

#include "platform/crypto/crypto_error.h"
#include "platform/text/code_page.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <zip.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace crypto {

namespace {

QString libzipError(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

zip_t* openArchive(const QString& path, int flags)
{
    // A failed zip_open returns no archive to ask for its error, so the code comes back through
    // this variable and libzipError words it.
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), flags, &code);
    if (!archive)
        throw CryptoError(QStringLiteral("Impossible d'ouvrir l'archive %1 : %2").arg(path, libzipError(code)));
    return archive;
}

// Names written by older Windows archivers are in the ANSI code page, without
// the UTF-8 flag; libzip would read them as CP437 and garble the accents.
QString entryNameAt(zip_t* archive, zip_uint64_t index)
{
    const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
    if (!raw)
        throw CryptoError(QStringLiteral("Archive endommagée : %1").arg(QString::fromUtf8(zip_strerror(archive))));
    const QByteArray bytes(raw);
    // Stateless makes a sequence cut off at the end count as an error instead of being kept for a
    // next call. A name ending in the single byte 0xE9, é in Windows-1252, thus fails as UTF-8 and
    // goes to the fallback.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8.decode(bytes);
    if (!utf8.hasError())
        return asUtf8;
    return text::CodePage::fromWindows1252(bytes);
}

struct ReadArchive {
    explicit ReadArchive(const QString& path) : handle(openArchive(path, ZIP_RDONLY)) {}
    ~ReadArchive() { zip_discard(handle); }
    zip_t* handle;
};

struct PendingEntry {
    QString sourcePath;
    QString entryName;
    bool isFolder;
};

// For a folder /data/Docs holding a/b.txt this gathers Docs/, Docs/a/ and Docs/a/b.txt. The
// folder's own entry is pushed before the loop, so an empty folder is kept too.
void collectFolder(const QFileInfo& folder, std::vector<PendingEntry>& entries)
{
    const QString base = folder.fileName();
    const QDir root(folder.absoluteFilePath());
    entries.push_back({folder.absoluteFilePath(), base + '/', true});
    QDirIterator it(folder.absoluteFilePath(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink())
            continue; // never follow links out of the archived tree
        const QString relative = base + '/' + root.relativeFilePath(info.absoluteFilePath());
        entries.push_back({info.absoluteFilePath(), info.isDir() ? relative + '/' : relative, info.isDir()});
    }
}

// A path that does not exist is not a folder, so it is queued as a file and fails later in
// addEntry, where the item handler can be told.
std::vector<PendingEntry> collectEntries(const QStringList& paths)
{
    std::vector<PendingEntry> entries;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isDir())
            collectFolder(info, entries);
        else
            entries.push_back({info.absoluteFilePath(), info.fileName(), false});
    }
    return entries;
}

// Returns normally when a handler is set, so a caller must itself give up the entry afterwards.
void reportOrRaise(const ZipArchive::Options& options, const QString& path, const QString& error)
{
    if (!options.onItemFailure)
        throw CryptoError(QStringLiteral("Erreur de compression sur le fichier : %1 (%2)").arg(path, error));
    options.onItemFailure(path, error);
}

void addEntry(zip_t* archive, const PendingEntry& entry, const ZipArchive::Options& options)
{
    const QByteArray name = entry.entryName.toUtf8();
    if (entry.isFolder) {
        if (zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8) < 0)
            reportOrRaise(options, entry.sourcePath, QString::fromUtf8(zip_strerror(archive)));
        return;
    }
    // zip_source_file leaves the reading to zip_close, where one unreadable file would fail the
    // whole archive. Opening it here first finds the failure while this entry can still be skipped
    // alone.
    QFile probe(entry.sourcePath);
    if (!probe.open(QIODevice::ReadOnly)) {
        reportOrRaise(options, entry.sourcePath, probe.errorString());
        return;
    }
    probe.close();
    zip_source_t* source = zip_source_file(archive, QFile::encodeName(entry.sourcePath).constData(), 0, -1);
    if (!source) {
        reportOrRaise(options, entry.sourcePath, QString::fromUtf8(zip_strerror(archive)));
        return;
    }
    // With ZIP_FL_OVERWRITE a second entry of the same name takes the place of the first: two
    // listed files both called notes.txt leave only the later one. Once added, the source belongs
    // to the archive; on failure it is still ours to free.
    const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(source);
        reportOrRaise(options, entry.sourcePath, QString::fromUtf8(zip_strerror(archive)));
        return;
    }
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                             static_cast<zip_uint32_t>(std::clamp(options.compressionLevel, 1, 9)));
}

void progressThunk(zip_t*, double fraction, void* state)
{
    (*static_cast<const std::function<void(double)>*>(state))(fraction);
}

int cancelThunk(zip_t*, void* state)
{
    return (*static_cast<const std::function<bool()>*>(state))() ? 1 : 0;
}

// Normalises an entry name and checks it stays below the target folder.
QString safeTargetPath(const QString& targetRoot, const QString& entryName)
{
    QString name = entryName;
    // Backslashes become slashes first, so that the checks see both spellings alike: a\..\..\b
    // turns into a/../../b, cleans to ../b and is refused, while a/../b cleans to b and passes. A
    // drive prefix such as C: counts as absolute.
    name.replace('\\', '/');
    const bool absolute = name.startsWith('/') || (name.size() >= 2 && name[1] == ':');
    const QString cleaned = QDir::cleanPath(name);
    if (absolute || cleaned.isEmpty() || cleaned == QLatin1String("..") || cleaned.startsWith(QLatin1String("../")))
        throw CryptoError(QStringLiteral("L'archive contient un chemin interdit : %1").arg(entryName));
    const QString target = QDir::cleanPath(targetRoot + '/' + cleaned);
    // The slash in the prefix keeps /out from matching /outside, and also refuses an entry named
    // ".", which would resolve to the root itself.
    if (!target.startsWith(targetRoot + '/'))
        throw CryptoError(QStringLiteral("L'archive contient un chemin interdit : %1").arg(entryName));
    return target;
}

QString tooLargeMessage(const QString& archivePath, qint64 maximumSize)
{
    return QStringLiteral("L'archive %1 dépasse %2 Mo une fois décompressée")
        .arg(archivePath)
        .arg(maximumSize / (1024 * 1024));
}

// The sizes the entries declare, refused beyond the limit before anything is
// written; a declared size may still lie, so extractEntry counts as well.
void checkDeclaredSizes(zip_t* archive, zip_int64_t count, const QString& archivePath, qint64 maximumSize)
{
    quint64 total = 0;
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) < 0)
            throw CryptoError(QStringLiteral("Archive endommagée : %1").arg(QString::fromUtf8(zip_strerror(archive))));
        // An entry that declares no size adds nothing here and is held to the limit only by the
        // count in copyEntryData.
        if (stat.valid & ZIP_STAT_SIZE)
            total += stat.size;
        if (total > static_cast<quint64>(maximumSize))
            throw CryptoError(tooLargeMessage(archivePath, maximumSize));
    }
}

// One budget serves a whole extractAll call, so written adds up over the entries and the limit
// applies to their sum, not to each one.
struct ExtractionBudget {
    QString archivePath;
    qint64 maximumSize;
    qint64 written = 0;
};

// The data is read no further than one byte past the size the entry declares:
// an entry of a few bytes in the archive may unfold to gigabytes while
// claiming a kilobyte, and the total limit alone would let it fill the disk.
void copyEntryData(zip_t* archive, zip_uint64_t index, const QString& entryName, QFile& out, ExtractionBudget& budget)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) < 0)
        throw CryptoError(QStringLiteral("Archive endommagée : %1").arg(QString::fromUtf8(zip_strerror(archive))));
    const bool sizeDeclared = (stat.valid & ZIP_STAT_SIZE) != 0;
    const quint64 declaredSize = sizeDeclared ? stat.size : 0;
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (!file)
        throw CryptoError(QStringLiteral("Impossible de lire l'entrée de l'archive : %1")
                              .arg(QString::fromUtf8(zip_strerror(archive))));
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> closer(file, zip_fclose);
    std::vector<char> buffer(65536);
    quint64 entryWritten = 0;
    for (;;) {
        quint64 wanted = buffer.size();
        // With 1000 bytes declared the first read asks for 1001. If 1000 come, the next asks for
        // 1: getting none ends the entry, getting one raises before that byte is written. The
        // subtraction cannot wrap, as entryWritten above declaredSize has already raised.
        if (sizeDeclared)
            wanted = std::min<quint64>(wanted, declaredSize - entryWritten + 1);
        const zip_int64_t count = zip_fread(file, buffer.data(), wanted);
        if (count < 0)
            throw CryptoError(
                QStringLiteral("Archive endommagée : %1").arg(QString::fromUtf8(zip_file_strerror(file))));
        if (count == 0)
            break;
        entryWritten += static_cast<quint64>(count);
        if (sizeDeclared && entryWritten > declaredSize)
            throw CryptoError(QStringLiteral("L'entrée %1 de l'archive %2 dépasse sa taille déclarée (%3 octets)")
                                  .arg(entryName, budget.archivePath)
                                  .arg(declaredSize));
        budget.written += count;
        if (budget.written > budget.maximumSize)
            throw CryptoError(tooLargeMessage(budget.archivePath, budget.maximumSize));
        if (out.write(buffer.data(), count) != count)
            throw CryptoError(
                QStringLiteral("Erreur d'écriture du fichier %1 : %2").arg(out.fileName(), out.errorString()));
    }
}

// Checks, before making the folder, that its deepest existing part stays below
// the target folder once links are resolved: a link already planted in the
// target folder must not lead the extraction out of it. The folders made
// below that part are plain folders.
void makeFolderBelow(const QString& canonicalRoot, const QString& folder, const QString& entryName)
{
    // With only /out/a present, /out/a/b/c climbs to /out/a, and that is what gets resolved. The
    // second condition ends the climb at the top of the file system, whose parent is itself.
    QString existing = folder;
    while (!QFileInfo::exists(existing) && QFileInfo(existing).absolutePath() != existing)
        existing = QFileInfo(existing).absolutePath();
    const QString resolved = QFileInfo(existing).canonicalFilePath();
    if (resolved != canonicalRoot && !resolved.startsWith(canonicalRoot + '/'))
        throw CryptoError(QStringLiteral("L'archive contient un chemin interdit : %1").arg(entryName));
    QDir().mkpath(folder);
}

void extractEntry(zip_t* archive, zip_uint64_t index, const QString& entryName, const QString& targetPath,
                  ExtractionBudget& budget)
{
    // Remove first so that a link planted at the target is replaced, not followed.
    if (QFileInfo(targetPath).isSymLink() || QFileInfo::exists(targetPath))
        QFile::remove(targetPath);
    QFile out(targetPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw CryptoError(QStringLiteral("Impossible de créer le fichier %1 : %2").arg(targetPath, out.errorString()));
    try {
        copyEntryData(archive, index, entryName, out, budget);
    } catch (...) {
        // A truncated file would pass for the document itself.
        out.remove();
        throw;
    }
}

} // namespace

void ZipArchive::create(const QString& archivePath, const QStringList& paths, const Options& options)
{
    // Nothing is written to archivePath before zip_close, so the zip_discard below leaves an
    // archive already there as it was.
    zip_t* archive = openArchive(archivePath, ZIP_CREATE | ZIP_TRUNCATE);
    try {
        for (const PendingEntry& entry : collectEntries(paths))
            addEntry(archive, entry, options);
    } catch (...) {
        zip_discard(archive);
        throw;
    }
    // The callbacks point into options, which must therefore live until zip_close returns; nullptr
    // tells libzip there is nothing to free. The 0.01 spaces the progress calls a hundredth of the
    // work apart.
    if (options.onProgress)
        zip_register_progress_callback_with_state(archive, 0.01, progressThunk, nullptr,
                                                  const_cast<std::function<void(double)>*>(&options.onProgress));
    if (options.shouldCancel)
        zip_register_cancel_callback_with_state(archive, cancelThunk, nullptr,
                                                const_cast<std::function<bool()>*>(&options.shouldCancel));
    if (zip_close(archive) < 0) {
        // The text is copied before zip_discard frees the archive it belongs to. A failed
        // zip_close leaves the archive open, so the discard is needed.
        const QString error = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        throw CryptoError(QStringLiteral("Impossible d'écrire l'archive %1 : %2").arg(archivePath, error));
    }
}

QStringList ZipArchive::entryNames(const QString& archivePath)
{
    ReadArchive archive(archivePath);
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(archive.handle, 0);
    for (zip_int64_t index = 0; index < count; ++index)
        names << entryNameAt(archive.handle, static_cast<zip_uint64_t>(index));
    return names;
}

QStringList ZipArchive::extractAll(const QString& archivePath, const QString& targetFolder, qint64 maximumExtractedSize)
{
    ReadArchive archive(archivePath);
    // safeTargetPath compares paths as text, so the root must be absolute and free of . and ..
    // parts.
    const QString root = QDir::cleanPath(QDir(targetFolder).absolutePath());
    const zip_int64_t count = zip_get_num_entries(archive.handle, 0);
    // Check every name before writing anything, so a bad archive leaves no trace.
    std::vector<QString> names;
    std::vector<QString> targets;
    for (zip_int64_t index = 0; index < count; ++index) {
        names.push_back(entryNameAt(archive.handle, static_cast<zip_uint64_t>(index)));
        targets.push_back(safeTargetPath(root, names.back()));
    }
    checkDeclaredSizes(archive.handle, count, archivePath, maximumExtractedSize);
    ExtractionBudget budget{archivePath, maximumExtractedSize};
    QDir().mkpath(root);
    // canonicalFilePath gives an empty string for a missing path, so the root has to be made
    // first.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    QStringList written;
    for (zip_int64_t index = 0; index < count; ++index) {
        const QString& name = names[static_cast<std::size_t>(index)];
        const QString& target = targets[static_cast<std::size_t>(index)];
        // The test uses the stored name because cleaning has taken the trailing slash off target.
        // Folder entries are left out of the returned list.
        if (name.endsWith('/') || name.endsWith('\\')) {
            makeFolderBelow(canonicalRoot, target, name);
            continue;
        }
        // An archive may hold a/b.txt without an entry for a/, so the parent is made here.
        makeFolderBelow(canonicalRoot, QFileInfo(target).absolutePath(), name);
        extractEntry(archive.handle, static_cast<zip_uint64_t>(index), name, target, budget);
        written << target;
    }
    return written;
}

} // namespace crypto
