/*
 * Drives ZipArchive over real archives in temporary folders. Ordinary archives come from create;
 * irregular ones are written directly with libzip by the helpers, two of which then patch size
 * fields in the finished bytes, because libzip itself records the true sizes. The tests check what
 * is on disk as well as the error raised, since a refusal must write nothing outside the target
 * and leave no partial file.
 */
#include "platform/crypto/crypto_error.h"
#include "platform/crypto/zip_archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zip.h>
#include "testing/test_files.h"

namespace {

using testfiles::readFile;
using testfiles::writeFile;

// An archive written by hand, as an outside program could make it.
void writeRawArchive(const QString& path, const char* entryName)
{
    // The helper returns void because a fatal gtest assertion returns from the function it stands
    // in, which compiles only without a return value.
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    // libzip reads a buffer source when the archive is closed, not when the entry is added, so the
    // bytes must live until then. The final 0 in zip_source_buffer keeps libzip from freeing them.
    static const char fine[] = "fine";
    static const char evil[] = "evil";
    // This harmless entry comes first so that a caller can see whether extraction wrote anything
    // before it refused the second one.
    zip_file_add(archive, "first.txt", zip_source_buffer(archive, fine, 4, 0), 0);
    zip_file_add(archive, entryName, zip_source_buffer(archive, evil, 4, 0), ZIP_FL_ENC_RAW);
    ASSERT_EQ(zip_close(archive), 0);
}

TEST(ZipArchive, FilesUnderTheirNamesFoldersRecursively)
{
    QTemporaryDir folder;
    writeFile(folder.filePath("src/deep/doc.txt"), "document");
    writeFile(folder.filePath("Etats/a.fr3"), "report a");
    writeFile(folder.filePath("Etats/sub/b.fr3"), "report b");
    const QString archive = folder.filePath("out.zip");
    // A file is stored under its bare name, so src/deep disappears, while a folder keeps its own
    // name in front of everything below it. Folders also get entries of their own, ending in a
    // slash.
    crypto::ZipArchive::create(archive, {folder.filePath("src/deep/doc.txt"), folder.filePath("Etats")});
    QStringList names = crypto::ZipArchive::entryNames(archive);
    names.sort();
    EXPECT_EQ(names, (QStringList{"Etats/", "Etats/a.fr3", "Etats/sub/", "Etats/sub/b.fr3", "doc.txt"}));

    const QString target = folder.filePath("unpacked");
    // A file of the same name already stands in the target, to show that extraction replaces it.
    writeFile(target + "/doc.txt", "old content");
    crypto::ZipArchive::extractAll(archive, target);
    EXPECT_EQ(readFile(target + "/doc.txt"), QByteArray("document"));
    EXPECT_EQ(readFile(target + "/Etats/sub/b.fr3"), QByteArray("report b"));
}

// A cancel asked while the archive is written stops it: no archive is left.
TEST(ZipArchive, ACancelStopsTheWritingAndLeavesNoArchive)
{
    QTemporaryDir folder;
    for (int index = 0; index < 8; ++index)
        writeFile(folder.filePath(QStringLiteral("src/file-%1.txt").arg(index)),
                  QByteArray(1 << 20, char('a' + index)));
    const QString archive = folder.filePath("out.zip");
    int asked = 0;
    double lastFraction = 0;
    crypto::ZipArchive::Options options;
    options.onProgress = [&](double fraction) { lastFraction = fraction; };
    // The first two queries answer false and the third answers true, so the cancel arrives with
    // the operation under way. The eight files of 1 MiB give it enough work to ask that often.
    options.shouldCancel = [&] { return ++asked > 2; };
    EXPECT_THROW(crypto::ZipArchive::create(archive, {folder.filePath("src")}, options), crypto::CryptoError);
    EXPECT_GT(asked, 2);
    EXPECT_LT(lastFraction, 1.0);
    EXPECT_FALSE(QFileInfo::exists(archive));
    // The wildcard and the Hidden flag also catch a temporary file named after the archive.
    EXPECT_EQ(QDir(folder.path()).entryList({"out.zip*"}, QDir::Files | QDir::Hidden), QStringList())
        << "nor a half-written one";

    // The same options without a cancel must complete. The nine names are the eight files and the
    // entry of the src folder itself.
    options.shouldCancel = [] { return false; };
    crypto::ZipArchive::create(archive, {folder.filePath("src")}, options);
    EXPECT_EQ(crypto::ZipArchive::entryNames(archive).size(), 9);
}

TEST(ZipArchive, UnreadableFileReportedAndLeftOut)
{
    QTemporaryDir folder;
    writeFile(folder.filePath("ok.txt"), "ok");
    QStringList failures;
    crypto::ZipArchive::Options options;
    options.onItemFailure = [&](const QString& path, const QString&) { failures << path; };
    // One of the two sources is missing: it goes to the callback once, and the archive is still
    // made from the other.
    crypto::ZipArchive::create(folder.filePath("a.zip"), {folder.filePath("ok.txt"), folder.filePath("absent.txt")},
                               options);
    EXPECT_EQ(failures.size(), 1);
    EXPECT_EQ(crypto::ZipArchive::entryNames(folder.filePath("a.zip")), QStringList{"ok.txt"});
    // This call has no failure callback and nothing left to store, and must throw.
    EXPECT_THROW(crypto::ZipArchive::create(folder.filePath("b.zip"), {folder.filePath("absent.txt")}),
                 crypto::CryptoError);
}

TEST(ZipArchive, RefusesEntriesLeavingTheTarget)
{
    // The names step up at the start, step up after a folder, start at the root, use backslashes
    // and name a drive. In the second, sub cancels only the first step up, so the other still
    // leaves the target.
    const char* badNames[] = {"../escape.txt", "sub/../../escape.txt", "/tmp/absolute.txt", "..\\escape.txt",
                              "C:/x.txt"};
    for (const char* name : badNames) {
        QTemporaryDir folder;
        const QString archive = folder.filePath("bad.zip");
        writeRawArchive(archive, name);
        // The target lies two levels down, so one step up from it is still inside the temporary
        // folder, where the last check can look for the escaped file.
        const QString target = folder.filePath("target/inner");
        EXPECT_THROW(crypto::ZipArchive::extractAll(archive, target), crypto::CryptoError) << name;
        EXPECT_FALSE(QFile::exists(target + "/first.txt")) << "nothing written before the refusal";
        EXPECT_FALSE(QFile::exists(folder.filePath("target/escape.txt")));
    }
}

// A link stored in the archive is written as a plain file holding its target's
// name: no entry may lead a later one out of the folder through it.
TEST(ZipArchive, StoredLinksAreNeverFollowed)
{
    QTemporaryDir folder;
    const QString archivePath = folder.filePath("links.zip");
    {
        int error = 0;
        zip_t* archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(archive, nullptr);
        static const char outside[] = "/tmp";
        static const char evil[] = "evil";
        const zip_int64_t link = zip_file_add(archive, "escape", zip_source_buffer(archive, outside, 4, 0), 0);
        ASSERT_GE(link, 0);
        // The upper 16 bits hold the Unix mode, and 0120777 is a symbolic link with all
        // permissions. The entry's content, /tmp, is then where the link would point.
        zip_file_set_external_attributes(archive, zip_uint64_t(link), 0, ZIP_OPSYS_UNIX, (0120777u) << 16);
        zip_file_add(archive, "escape/planted.txt", zip_source_buffer(archive, evil, 4, 0), 0);
        ASSERT_EQ(zip_close(archive), 0);
    }
    const QString target = folder.filePath("target");
    // With escape written as a plain file, the second entry cannot be placed beneath it, so the
    // extraction has to fail.
    EXPECT_THROW(crypto::ZipArchive::extractAll(archivePath, target), crypto::CryptoError);
    EXPECT_FALSE(QFileInfo(target + "/escape").isSymLink());
    EXPECT_FALSE(QFile::exists("/tmp/planted.txt"));
}

TEST(ZipArchive, LinkAlreadyInTheTargetIsNotFollowedOut)
{
    QTemporaryDir folder;
    const QString outside = folder.filePath("outside");
    QDir().mkpath(outside);
    const QString target = folder.filePath("target");
    QDir().mkpath(target);
    // Here the link is already on disk and the entry names contain no step up, so a check of the
    // names alone would let them pass.
    ASSERT_TRUE(QFile::link(outside, target + "/docs"));
    // The three names write a file through the link, name the link itself as a folder, and need a
    // new folder beyond it.
    const char* names[] = {"docs/planted.txt", "docs/", "docs/deeper/planted.txt"};
    for (const char* name : names) {
        const QString archive = folder.filePath("planted.zip");
        writeRawArchive(archive, name);
        EXPECT_THROW(crypto::ZipArchive::extractAll(archive, target), crypto::CryptoError) << name;
        // Folders are listed too, so creating only deeper in the outside folder would also fail.
        EXPECT_TRUE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty()) << name;
    }
}

TEST(ZipArchive, AnsiEntryNamesOfOlderArchivers)
{
    QTemporaryDir folder;
    const QString archive = folder.filePath("old.zip");
    // The byte 0xE9 followed by a plain letter is not valid UTF-8, so the name can only come out
    // right if it is read in the older encoding.
    writeRawArchive(archive, "compte rendu r\xE9union.txt"); // Windows-1252, no UTF-8 flag
    const QString target = folder.filePath("out");
    crypto::ZipArchive::extractAll(archive, target);
    EXPECT_TRUE(QFile::exists(target + QString::fromUtf8("/compte rendu réunion.txt")));

    // The other direction: a name with an accent stored by create must be listed again unchanged.
    crypto::ZipArchive::create(folder.filePath("new.zip"), {target + QString::fromUtf8("/compte rendu réunion.txt")});
    EXPECT_TRUE(crypto::ZipArchive::entryNames(folder.filePath("new.zip"))
                    .contains(QString::fromUtf8("compte rendu réunion.txt")));
}

// An archive of highly compressible entries, each of the given size; with a
// declared size, the entries' sizes in the headers are overwritten with it, as a
// crafted archive could claim.
void writeZeroArchive(const QString& path, const std::vector<int>& sizes, std::optional<quint32> declaredSize = {})
{
    // The sizes given must not exceed this 1 MiB buffer, as each entry takes its bytes from the
    // start of it.
    static const std::vector<char> zeros(1024 * 1024, '\0');
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (std::size_t index = 0; index < sizes.size(); ++index) {
        const std::string name = "zeros" + std::to_string(index) + ".bin";
        zip_file_add(archive, name.c_str(),
                     zip_source_buffer(archive, zeros.data(), static_cast<zip_uint64_t>(sizes[index]), 0), 0);
    }
    ASSERT_EQ(zip_close(archive), 0);
    if (!declaredSize)
        return;
    QByteArray bytes = readFile(path);
    auto overwriteSizeAfter = [&](const QByteArray& signature, int sizeOffset) {
        // Finds each header by its signature and writes the size with the lowest byte first, as
        // ZIP stores numbers: 10 becomes 0A 00 00 00. The search resumes after the four signature
        // bytes.
        for (qsizetype at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, at + 4))
            for (int byte = 0; byte < 4; ++byte)
                bytes[at + sizeOffset + byte] = char((*declaredSize >> (8 * byte)) & 0xFF);
    };
    // The size stands in both headers, and both are changed so that they agree with each other.
    overwriteSizeAfter(QByteArray("PK\x03\x04", 4), 22); // local headers
    overwriteSizeAfter(QByteArray("PK\x01\x02", 4), 24); // central directory
    writeFile(path, bytes);
}

// A few kilobytes of archive may unfold to gigabytes and fill the disk.
TEST(ZipArchive, RefusesArchivesUnfoldingBeyondTheLimit)
{
    constexpr qint64 limit = 100000;
    struct Case {
        const char* what;
        std::vector<int> sizes;
        std::optional<quint32> declaredSize;
    };
    // 60000 + 60000 = 120000 passes the limit although each entry alone fits. The last case
    // declares 10 bytes for 1 MiB, so adding up declared sizes would not stop it.
    const Case cases[] = {
        {"one entry beyond the limit", {limit + 1}, {}},
        {"entries beyond the limit together", {60000, 60000}, {}},
        {"an entry declaring less than it holds", {1024 * 1024}, 10},
    };
    for (const Case& tried : cases) {
        QTemporaryDir folder;
        const QString archive = folder.filePath("bomb.zip");
        writeZeroArchive(archive, tried.sizes, tried.declaredSize);
        const QString target = folder.filePath("target");
        try {
            crypto::ZipArchive::extractAll(archive, target, limit);
            ADD_FAILURE() << tried.what << ": extracted";
        } catch (const crypto::CryptoError& error) {
            // The wording about the limit is required only where the declared sizes are true; an
            // entry that declares too little may be refused for another reason.
            if (!tried.declaredSize) {
                EXPECT_TRUE(error.message().contains(QStringLiteral("dépasse"))) << tried.what;
            }
        }
        EXPECT_TRUE(QDir(target).entryList(QDir::Files).isEmpty()) << tried.what << ": no file, not even a part";
    }

    QTemporaryDir folder;
    // 50000 + 50000 equals the limit, which must still be accepted. The result has one item for
    // each of the two entries.
    writeZeroArchive(folder.filePath("fits.zip"), {50000, 50000});
    EXPECT_EQ(crypto::ZipArchive::extractAll(folder.filePath("fits.zip"), folder.filePath("target"), limit).size(), 2)
        << "exactly at the limit";
}

// An archive of two entries, "avant.txt" holding its true size and
// "donnees.bin" holding `heldSize` zeros while its headers declare
// `declaredSize`, as a crafted archive could claim.
void writeLyingEntryArchive(const QString& path, qint64 heldSize, quint32 declaredSize)
{
    // This local buffer is enough because the archive is closed, and the bytes read, before the
    // function returns.
    const QByteArray zeros(heldSize, '\0');
    static const char before[] = "avant";
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    zip_file_add(archive, "avant.txt", zip_source_buffer(archive, before, 5, 0), 0);
    zip_file_add(archive, "donnees.bin",
                 zip_source_buffer(archive, zeros.constData(), static_cast<zip_uint64_t>(zeros.size()), 0), 0);
    ASSERT_EQ(zip_close(archive), 0);
    QByteArray bytes = readFile(path);
    const QByteArray name("donnees.bin");
    // The uncompressed size and the name stand at fixed offsets in each header.
    auto overwriteSize = [&](const QByteArray& signature, int sizeOffset, int nameOffset) {
        int patched = 0;
        for (qsizetype at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, at + 4)) {
            // Only the header carrying this name is changed, so avant.txt keeps its true size. The
            // name follows the fixed part of a header, 30 bytes long in the local one and 46 in
            // the central one.
            if (bytes.mid(at + nameOffset, name.size()) != name)
                continue;
            for (int byte = 0; byte < 4; ++byte)
                bytes[at + sizeOffset + byte] = char((declaredSize >> (8 * byte)) & 0xFF);
            ++patched;
        }
        // With no header patched, the archive would still declare its true size and the tests
        // would prove nothing.
        ASSERT_EQ(patched, 1);
    };
    overwriteSize(QByteArray("PK\x03\x04", 4), 22, 30); // local header
    overwriteSize(QByteArray("PK\x01\x02", 4), 24, 46); // central directory
    writeFile(path, bytes);
}

// Under the default limit, far above these sizes: each entry is held to the
// size it declares, whatever the total allows.
TEST(ZipArchive, AnEntryUnfoldingPastItsDeclaredSizeIsRefusedByName)
{
    struct Case {
        const char* what;
        qint64 held;
        quint32 declared;
        bool refused;
    };
    // The pair 1025 and 1024 against 1024 declared fixes the border at exactly one byte too many.
    // A declared size of 0 must count as a real size, not as unknown.
    const Case cases[] = {
        {"a kilobyte declared, 16 MiB held", 16 * 1024 * 1024, 1024, true},
        {"one byte more than declared", 1025, 1024, true},
        {"nothing declared, a little held", 100, 0, true},
        {"exactly what it declares", 1024, 1024, false},
    };
    for (const Case& tried : cases) {
        QTemporaryDir folder;
        const QString archive = folder.filePath("menteur.zip");
        writeLyingEntryArchive(archive, tried.held, tried.declared);
        const QString target = folder.filePath("target");
        if (!tried.refused) {
            EXPECT_EQ(crypto::ZipArchive::extractAll(archive, target).size(), 2) << tried.what;
            EXPECT_EQ(QFileInfo(target + "/donnees.bin").size(), tried.held) << tried.what;
            continue;
        }
        try {
            crypto::ZipArchive::extractAll(archive, target);
            ADD_FAILURE() << tried.what << ": extracted";
        } catch (const crypto::CryptoError& error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("donnees.bin"))) << tried.what;
            EXPECT_TRUE(error.message().contains(QString::fromUtf8("taille déclarée"))) << tried.what;
        }
        // The refusal comes while unpacking, after avant.txt is complete. Only the entry at fault
        // is removed; earlier ones are not rolled back.
        EXPECT_FALSE(QFileInfo::exists(target + "/donnees.bin")) << tried.what << ": the partial file is removed";
        EXPECT_EQ(readFile(target + "/avant.txt"), QByteArray("avant")) << tried.what << ": the entry before stays";
    }
}

// An archive cut anywhere (a download or a copy stopped halfway) is refused
// with nothing written, as its list of entries is at its end.
TEST(ZipArchive, ArchiveCutAnywhereIsRefusedLeavingNothing)
{
    QTemporaryDir folder;
    writeFile(folder.filePath("src/a.txt"), QByteArray(3000, 'a'));
    writeFile(folder.filePath("src/sub/b.txt"), "bonjour");
    crypto::ZipArchive::create(folder.filePath("whole.zip"), {folder.filePath("src")});
    const QByteArray whole = readFile(folder.filePath("whole.zip"));
    ASSERT_GT(whole.size(), 100);
    // The loop stops one byte short of the whole archive, which would be valid.
    for (qsizetype cut = 1; cut < whole.size(); ++cut) {
        writeFile(folder.filePath("cut.zip"), whole.left(cut));
        const QString target = folder.filePath("target");
        EXPECT_THROW(crypto::ZipArchive::extractAll(folder.filePath("cut.zip"), target), crypto::CryptoError)
            << "cut at " << cut;
        // The target is shared by all passes, so this check is fatal: a file left by one cut would
        // otherwise be blamed on the next ones.
        ASSERT_TRUE(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty()) << "cut at " << cut;
    }
}

TEST(ZipArchive, MissingArchiveRaises)
{
    QTemporaryDir folder;
    // The target folder exists, which leaves the missing archive as the only reason to throw.
    EXPECT_THROW(crypto::ZipArchive::extractAll(folder.filePath("none.zip"), folder.path()), crypto::CryptoError);
}

} // namespace
