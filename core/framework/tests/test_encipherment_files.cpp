// Password and file encipherment, the conversion of passwords stored by
// earlier versions, stored-file packing, and the session digest.

#include "framework_test_support.h"

#include "platform/crypto/crypto_error.h"
#include "platform/crypto/vigenere_coder.h"
#include "platform/crypto/zip_archive.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "testing/test_files.h"

using frameworktest::execute;

namespace {

using testfiles::readFile;
using testfiles::writeFile;

// Builds repeatable test data: 3, 10, 17 and so on. As 7 is odd, all 256 byte values occur before
// the pattern repeats, including 255 at index 36 and zero at index 219, so code that stops at a
// zero byte or mishandles high bytes would be caught. A size of 0 gives an empty array.
QByteArray patternBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (int index = 0; index < size; ++index)
        bytes[index] = static_cast<char>((index * 7 + 3) % 256);
    return bytes;
}

// Gives each test a fresh function object and a temporary folder that is removed with it. The
// installation settings live in the shared session, so they are set again before each test.
class EncipherTest : public ::testing::Test {
protected:
    void SetUp() override { frameworktest::useTestInstallation(); }
    TGlobalFunction functions;
    QTemporaryDir folder;
};

TEST_F(EncipherTest, PasswordsRoundTripAtBlockBoundaries)
{
    // The lengths sit on and around a 16-byte block, with the empty text at one end and one byte
    // more than 8192 at the other.
    for (int length : {0, 1, 15, 16, 17, 8193}) {
        const QByteArray clear = patternBytes(length);
        const QByteArray stored = functions.EncodedPass(clear);
        // This is the Base64 length of a result as long as the clear text, so no block padding is
        // added: 15 bytes give 20 characters, 16 and 17 both give 24, and 0 gives none.
        EXPECT_EQ(stored.size(), 4 * ((length + 2) / 3)) << length;
        EXPECT_EQ(functions.DecodedPass(QString::fromLatin1(stored)), clear) << length;
        // The chaining value starts afresh: the same text gives the same stored form.
        EXPECT_EQ(functions.EncodedPass(clear), stored) << length;
    }
    // A single byte fills two Base64 characters and leaves two padding signs.
    EXPECT_TRUE(functions.EncodedPass(QByteArray("x")).endsWith("=="));
    // The accented letter checks that the text overload and DecodedPassText agree on how
    // characters become bytes.
    EXPECT_EQ(functions.DecodedPassText(QString::fromLatin1(functions.EncodedPass(QStringLiteral("Mélodie")))),
              QStringLiteral("Mélodie"));
}

TEST_F(EncipherTest, MissingPassPhraseRefusesInsteadOfEncipheringWithAnEmptyKey)
{
    // The session is shared by the whole process, so the settings are restored at the end for
    // tests that do not use this fixture.
    Session::current().installation.passwordPassPhrase.clear();
    EXPECT_THROW(functions.EncodedPass(QByteArray("mosu")), crypto::CryptoError);
    frameworktest::useTestInstallation();
}

TEST_F(EncipherTest, FilesRoundTripWithTheirLength)
{
    // The last length, 24581, spans three full stretches of 8192 bytes and a short remainder, so a
    // chaining error between stretches would show.
    for (int length : {1, 15, 16, 17, 8193, 3 * 8192 + 5}) {
        const QString source = folder.filePath(QStringLiteral("doc%1.bin").arg(length));
        writeFile(source, patternBytes(length));
        ASSERT_TRUE(functions.CryptFile(source)) << length;
        // The enciphered file is exactly as long as its source: neither a header nor padding is
        // added.
        EXPECT_EQ(QFileInfo(source + ".crypt").size(), length);
        EXPECT_NE(readFile(source + ".crypt"), patternBytes(length));
        EXPECT_TRUE(QFile::exists(source));
        // With the source gone, what is read back can only come from the .crypt file. DeCryptFile
        // takes the name without that suffix and recreates the file under it.
        QFile::remove(source);
        functions.DeCryptFile(source);
        EXPECT_EQ(readFile(source), patternBytes(length)) << length;
    }
    const QString empty = folder.filePath(QStringLiteral("empty.bin"));
    writeFile(empty, QByteArray());
    // CryptFile answers false for an empty source as well as for a missing one, whereas
    // DeCryptFile reports a missing file by throwing.
    EXPECT_FALSE(functions.CryptFile(empty));
    EXPECT_EQ(QFileInfo(empty + ".crypt").size(), 0);
    EXPECT_FALSE(functions.CryptFile(folder.filePath(QStringLiteral("absent.bin"))));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("absent.bin.crypt"))));
    EXPECT_THROW(functions.DeCryptFile(folder.filePath(QStringLiteral("absent.bin"))), crypto::CryptoError);
}

TEST_F(EncipherTest, StoredFileNames)
{
    // Seven digits is a minimum width, not a limit: 42 is filled with zeros to 0000042, while
    // 12345678 keeps its eight digits.
    EXPECT_EQ(TGlobalFunction::FileFormat(0), QStringLiteral("F0000000.bz2"));
    EXPECT_EQ(TGlobalFunction::FileFormat(42), QStringLiteral("F0000042.bz2"));
    EXPECT_EQ(TGlobalFunction::FileFormat(12345678), QStringLiteral("F12345678.bz2"));
}

TEST_F(EncipherTest, StoredDocumentsPackAndUnpack)
{
    // The folder name ends with a slash because file names are appended to it directly. Nothing
    // here creates the folder, so LoadFile has to.
    const QString store = folder.filePath(QStringLiteral("Files/1/"));
    const QString document = folder.filePath(QStringLiteral("Compte rendu.odt"));
    writeFile(document, patternBytes(20000));
    // The document is packed under its numbered name and then enciphered; the returned path is
    // that of the .crypt file, and the plain archive must not remain beside it.
    const QString stored = functions.LoadFile(document, store, 42);
    EXPECT_EQ(stored, store + QStringLiteral("F0000042.bz2.crypt"));
    EXPECT_FALSE(QFile::exists(store + QStringLiteral("F0000042.bz2")));
    // Storing again under the same number replaces it.
    writeFile(document, QByteArray("second version"));
    EXPECT_EQ(functions.LoadFile(document, store, 42), stored);

    const QString target = folder.filePath(QStringLiteral("out"));
    functions.ExtractFile(target, store, 42);
    // The stored name carries just the number, so the original name, space included, has to come
    // back from inside the archive.
    EXPECT_EQ(readFile(target + QStringLiteral("/Compte rendu.odt")), QByteArray("second version"));
    // Opening a document must leave the stored file in place and remove the intermediate archive.
    EXPECT_TRUE(QFile::exists(stored));
    EXPECT_FALSE(QFile::exists(store + QStringLiteral("F0000042.zip")));
    EXPECT_THROW(functions.ExtractFile(target, store, 43), crypto::CryptoError);
}

TEST_F(EncipherTest, PlainArchiveOfAnEarlierVersionIsEncipheredOnFirstOpening)
{
    const QString store = folder.filePath(QStringLiteral("Files/0/"));
    // ZipArchive is called directly here, without LoadFile, so the test makes the folder itself.
    QDir().mkpath(store);
    const QString document = folder.filePath(QStringLiteral("ancien.txt"));
    writeFile(document, QByteArray("ancien document"));
    // The .bz2 name holds an ordinary zip archive that has not been enciphered.
    crypto::ZipArchive::create(store + QStringLiteral("F0000007.bz2"), {document});
    functions.ExtractFile(folder.filePath(QStringLiteral("out")), store, 7);
    EXPECT_EQ(readFile(folder.filePath(QStringLiteral("out/ancien.txt"))), QByteArray("ancien document"));
    // Extracting has a lasting effect on the store: the plain archive is replaced by its
    // enciphered form under the same number.
    EXPECT_FALSE(QFile::exists(store + QStringLiteral("F0000007.bz2")));
    EXPECT_TRUE(QFile::exists(store + QStringLiteral("F0000007.bz2.crypt")));
}

TEST(SessionTest, ExtranetDigestIsMd5OfUtf16LittleEndianInUpperCaseHex)
{
    // MD5 of "a\0" (the UTF-16LE bytes of "a").
    EXPECT_EQ(Session::extranetDigest(QStringLiteral("a")), QStringLiteral("41C55C3C3A316F9E7EC7B86553CF4C0E"));
    Session session;
    session.setExtranetPassword(QStringLiteral("a"));
    EXPECT_EQ(session.extranetPasswordDigest, QStringLiteral("41C55C3C3A316F9E7EC7B86553CF4C0E"));
    // The number is set before the folder because the resources path is built from both: 3 gives
    // Ressources-3.
    session.databaseNumber = 3;
    session.setApplicationFolder(QStringLiteral("/opt/tamro"));
    EXPECT_EQ(session.resourcesFolder, QStringLiteral("/opt/tamro/Ressources-3/"));
    EXPECT_EQ(Session::accountPrefix(10), QStringLiteral("TAM_10_"));
}

TEST(ReencodeTest, LegacyPasswordsAreConvertedOnceAndNullRowsNever)
{
    const QString path = frameworktest::freshDemoDatabase();
    auto functions = frameworktest::connectedFunctions(path);
    ASSERT_TRUE(functions);
    // The rows are filled with the old coder. ReencodeUsersPass can recover the passwords only if
    // it works with the same key.
    const crypto::VigenereCoder legacy("legacytestkey");
    const QString legacyMosu = QString::fromLatin1(legacy.encode("mosu"));
    const QString legacyOther = QString::fromLatin1(legacy.encode("extra"));
    // Row 2 is marked 1 and must be converted. Row 3 receives the same old text with a null mark,
    // so any difference between them afterwards comes from the mark alone.
    execute(path,
            QStringLiteral(
                "update GEN_CONSEILLER set ENCODED_CONS = 1, PASS_CONS = ?, PASS_EXTRANET_CONS = ? where NUM_CONS = 2"),
            {legacyMosu, legacyOther});
    execute(path, QStringLiteral("update GEN_CONSEILLER set ENCODED_CONS = null, PASS_CONS = ? where NUM_CONS = 3"),
            {legacyMosu});
    // The conversion then synchronises the accounts, here through the embedded
    // engine's own service manager; with no user named, no account is made.
    execute(path, QStringLiteral("update GEN_CONSEILLER set NICKNAME_CONS = null"), {});
    Session::current().installation.serverAdminUser = QStringLiteral("SYSDBA");
    Session::current().databaseNumber = 97;
    functions->ReencodeUsersPass();
    // Converted rows are never selected again.
    execute(path, QStringLiteral("update GEN_CONSEILLER set PASS_INTERNET_CONS = 'x' where NUM_CONS = 2"), {});
    // The plain "x" was written after the first conversion. If row 2 were selected again, this
    // pass would alter it, so finding it unchanged below proves that the row was skipped.
    functions->ReencodeUsersPass();
    // Puts the shared session back to 0 so that the number does not leak into later tests.
    Session::current().databaseNumber = 0;
    db::Transaction transaction(functions->DBBrelac);
    transaction.start();
    db::Statement read(functions->DBBrelac, &transaction);
    read.prepare(QStringLiteral("select NUM_CONS, ENCODED_CONS, PASS_CONS, PASS_EXTRANET_CONS, PASS_INTERNET_CONS "
                                "from GEN_CONSEILLER where NUM_CONS in (2, 3) order by NUM_CONS"));
    read.execute();
    ASSERT_TRUE(read.fetch());
    // Conversion moves the mark from 1 to 2, which is what keeps the row out of the next run.
    EXPECT_EQ(read.value(1).toInt(), 2);
    EXPECT_EQ(functions->DecodedPassText(read.value(2).toString()), QStringLiteral("mosu"));
    EXPECT_EQ(functions->DecodedPassText(read.value(3).toString()), QStringLiteral("extra"));
    EXPECT_EQ(read.value(4).toString(), QStringLiteral("x"));
    ASSERT_TRUE(read.fetch());
    // Row 3 comes second through the ordering; its mark is still null and its text is still in the
    // old form.
    EXPECT_TRUE(read.isNull(1));
    EXPECT_EQ(read.value(2).toString(), legacyMosu);
    read.close();
    transaction.commit();
}

} // namespace
