#pragma once
// Enciphers and deciphers whole files with the chunked CBC mode under the file
// pass phrase, in 8192-byte chunks so that large files never sit in memory.
// The enciphered file has the source's length and no header.

#include <QByteArray>
#include <QString>

namespace crypto {

class FileCipher {
public:
    static constexpr qint64 ChunkSize = 8192;

    explicit FileCipher(QByteArray passPhrase);
    ~FileCipher();

    // False when the source is missing (nothing written) or the result is empty;
    // file-system errors while writing raise CryptoError. An existing target is replaced.
    bool encryptFile(const QString& sourcePath, const QString& targetPath) const;
    // Raises CryptoError when the source is missing or a file cannot be written.
    void decryptFile(const QString& sourcePath, const QString& targetPath) const;

private:
    QByteArray passPhrase_;
};

} // namespace crypto
