#pragma once
// Enciphers and deciphers whole files with the chunked CBC mode under the file
// pass phrase, chunk by chunk so that large files (the database copy of a
// backup) never sit in memory. The enciphered file has the source's length and
// no header.

#include <QByteArray>
#include <QString>

namespace crypto {

class FileCipher {
public:
    // A multiple of 8192, the chunk of the earlier versions (the output is the same).
    static constexpr qint64 ChunkSize = 1024 * 1024;

    explicit FileCipher(QByteArray passPhrase);
    ~FileCipher();

    // False when the source is missing (nothing written) or the result is empty;
    // file-system errors while writing raise CryptoError. An existing target is replaced.
    bool encryptFile(const QString& sourcePath, const QString& targetPath) const;
    // Raises CryptoError when the source is missing or a file cannot be written.
    void decryptFile(const QString& sourcePath, const QString& targetPath) const;

private:
    QByteArray m_passPhrase;
};

} // namespace crypto
