// Known answers for what the database and the document store hold: passwords
// and files enciphered under the pass phrases delivered with the installation.
// The expected bytes were computed once outside this library, from Crypto++'s
// CAST-256 and SHA-256 block by block (key = SHA-256 of the phrase, chaining
// value = the encryption of a zero block, CFB-8 for passwords, CBC with the
// short tail XORed with the encryption of the last chaining value for files).
// A change that alters the stored form fails here even when encipher and
// decipher still agree with each other.
#include "platform/crypto/file_cipher.h"
#include "platform/crypto/password_cipher.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "testing/test_files.h"

namespace {

const QByteArray deliveredPasswordPhrase = "Hq7ZmWdoLe";
const QByteArray deliveredFilePhrase = "TOLVEX";

TEST(StoredPasswordFormat, DeliveredPhraseGivesKnownText)
{
    struct Case {
        QByteArray clear;
        QByteArray stored;
    };
    const Case cases[] = {
        {"", ""},
        {"x", "7A=="},
        {"mosu", "+Y3jig=="},
        {"Mot de passe 2010", "2TU0LXWKKw1H4wBbSmbp+ik="},
        {"l'\xE9t\xE9", "+PHYmWQ="}, // Windows-1252 bytes
    };
    const crypto::PasswordCipher cipher(deliveredPasswordPhrase);
    for (const Case& c : cases) {
        EXPECT_EQ(cipher.encode(c.clear), c.stored) << c.clear.constData();
        EXPECT_EQ(cipher.decode(c.stored), c.clear) << c.stored.constData();
    }
}

TEST(StoredFileFormat, DeliveredPhraseGivesKnownBytes)
{
    struct Case {
        QByteArray clear;
        QByteArray storedHex;
    };
    const QByteArray report = "Compte rendu de visite, exploitation 12.\n";
    const Case cases[] = {
        // Two whole blocks and a tail of nine bytes.
        {report, "7fe59e5553000e3d997905299e3d41bf42e6ca82a6324e5155b1771de44f6994d5789db4ab13b13853"},
        // Shorter than one block: only the tail rule applies.
        {report.left(7), "34805d6dc27471"},
    };
    QTemporaryDir folder;
    const QString clearPath = folder.filePath(QStringLiteral("visite.txt"));
    const QString storedPath = clearPath + QStringLiteral(".crypt");
    const QString backPath = folder.filePath(QStringLiteral("back.txt"));
    const crypto::FileCipher cipher(deliveredFilePhrase);
    for (const Case& c : cases) {
        testfiles::writeFile(clearPath, c.clear);
        ASSERT_TRUE(cipher.encryptFile(clearPath, storedPath));
        EXPECT_EQ(testfiles::readFile(storedPath).toHex(), c.storedHex) << c.clear.size();
        testfiles::writeFile(storedPath, QByteArray::fromHex(c.storedHex));
        cipher.decryptFile(storedPath, backPath);
        EXPECT_EQ(testfiles::readFile(backPath), c.clear) << c.clear.size();
    }
}

} // namespace
