/*
 * Runs FileCipher over real files in a temporary folder that the fixture makes anew for each test.
 * The cases cover lengths around block and chunk borders, sources with nothing to encrypt,
 * replacement of a target and repeatable output.
 */
#include "platform/crypto/crypto_error.h"
#include "platform/crypto/file_cipher.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "testing/test_files.h"

namespace {

using testfiles::readFile;
using testfiles::writeFile;

class FileCipherTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    crypto::FileCipher cipher{"FILEPHRASE"};
    QString path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }
};

TEST_F(FileCipherTest, RoundTripKeepsBytesAndLength)
{
    const int chunk = static_cast<int>(crypto::FileCipher::ChunkSize);
    // The lengths fall on both sides of the 16-byte block and of the chunk border; the last goes
    // past two chunks by one block and one byte.
    for (int length : {1, 15, 16, 17, 8192, 8193, chunk, chunk + 1, 2 * chunk + 17}) {
        QByteArray content(length, '\0');
        for (int index = 0; index < length; ++index)
            content[index] = static_cast<char>(index * 7);
        writeFile(path("doc.bin"), content);
        ASSERT_TRUE(cipher.encryptFile(path("doc.bin"), path("doc.bin.crypt"))) << length;
        const QByteArray stored = readFile(path("doc.bin.crypt"));
        EXPECT_EQ(stored.size(), length);
        EXPECT_NE(stored, content);
        cipher.decryptFile(path("doc.bin.crypt"), path("back.bin"));
        EXPECT_EQ(readFile(path("back.bin")), content) << length;
        EXPECT_TRUE(QFile::exists(path("doc.bin"))) << "the source stays for the caller to delete";
    }
}

TEST_F(FileCipherTest, EmptyAndMissingSources)
{
    writeFile(path("empty"), {});
    // A false result alone does not tell these cases apart: an empty source still produces an
    // empty target, a missing one produces none. Decrypting a missing source throws instead.
    EXPECT_FALSE(cipher.encryptFile(path("empty"), path("empty.crypt")));
    EXPECT_TRUE(QFile::exists(path("empty.crypt")));
    EXPECT_EQ(QFile(path("empty.crypt")).size(), 0);

    EXPECT_FALSE(cipher.encryptFile(path("missing"), path("missing.crypt")));
    EXPECT_FALSE(QFile::exists(path("missing.crypt")));
    EXPECT_THROW(cipher.decryptFile(path("missing.crypt"), path("missing")), crypto::CryptoError);
}

TEST_F(FileCipherTest, ReplacesExistingTarget)
{
    writeFile(path("a"), "short");
    // The old target is longer than the new content, so a final size of 5 shows that no old bytes
    // remain behind the new ones.
    writeFile(path("a.crypt"), QByteArray(1000, 'x'));
    ASSERT_TRUE(cipher.encryptFile(path("a"), path("a.crypt")));
    EXPECT_EQ(QFile(path("a.crypt")).size(), 5);
}

TEST_F(FileCipherTest, SameInputSameOutput)
{
    writeFile(path("a"), "the same document");
    ASSERT_TRUE(cipher.encryptFile(path("a"), path("a1")));
    ASSERT_TRUE(cipher.encryptFile(path("a"), path("a2")));
    EXPECT_EQ(readFile(path("a1")), readFile(path("a2")));
    // Only the phrase differs here, so unequal output shows that the key depends on it.
    ASSERT_TRUE(crypto::FileCipher("OTHER").encryptFile(path("a"), path("a3")));
    EXPECT_NE(readFile(path("a1")), readFile(path("a3")));
}

} // namespace
