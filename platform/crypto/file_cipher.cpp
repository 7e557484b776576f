#include "platform/crypto/file_cipher.h"

#include "platform/crypto/chunked_cbc_cipher.h"
#include "platform/crypto/crypto_error.h"
#include "platform/crypto/pass_phrase_key.h"

#include <QFile>

#include <array>
#include <cerrno>
#include <cstring>
#include <future>
#include <vector>

namespace crypto {

namespace {

// Fills the buffer as far as the file allows; a short count means the end.
qint64 readFully(QFile& file, char* buffer, qint64 size)
{
    qint64 total = 0;
    while (total < size) {
        const qint64 count = file.read(buffer + total, size - total);
        if (count < 0)
            throw CryptoError(
                QStringLiteral("Erreur de lecture du fichier %1 : %2").arg(file.fileName(), file.errorString()));
        if (count == 0)
            break;
        total += count;
    }
    return total;
}

// Why a write failed, in the words a user understands: the disk that is
// full is the usual cause, and the file's own error string often says
// nothing of it ("Unknown error").
QString writeFailure(int error, const QString& fileString)
{
    switch (error) {
    case ENOSPC: return QStringLiteral("le disque est plein");
    case EDQUOT: return QStringLiteral("le quota de l'utilisateur sur le disque est atteint");
    case EFBIG: return QStringLiteral("le fichier dépasse la taille permise");
    case 0: return fileString;
    default: return QString::fromLocal8Bit(std::strerror(error));
    }
}

void writeAll(QFile& target, const std::vector<char>& buffer, qint64 count)
{
    if (count <= 0)
        return;
    errno = 0;
    if (target.write(buffer.data(), count) != count) {
        const int error = errno;
        throw CryptoError(QStringLiteral("Erreur d'écriture du fichier %1 : %2")
                              .arg(target.fileName(), writeFailure(error, target.errorString())));
    }
}

// Three buffers: while one chunk is ciphered the next one is being read and
// the previous one written, so the disk does not slow the cipher down. The
// chaining value runs through the chunks in order, so the result does not
// depend on the chunk size.
void transform(QFile& source, QFile& target, ChunkedCbcCipher& cipher)
{
    constexpr std::size_t bufferCount = 3;
    std::array<std::vector<char>, bufferCount> buffers;
    for (auto& buffer : buffers)
        buffer.resize(static_cast<std::size_t>(FileCipher::ChunkSize));
    auto readInto = [&source](std::vector<char>& buffer) {
        return readFully(source, buffer.data(), FileCipher::ChunkSize);
    };
    std::future<qint64> pendingRead = std::async(std::launch::async, readInto, std::ref(buffers[0]));
    std::future<void> pendingWrite;
    const qint64 totalSize = source.size();
    qint64 done = 0;
    for (std::size_t chunk = 0;; ++chunk) {
        std::vector<char>& buffer = buffers[chunk % bufferCount];
        const qint64 count = pendingRead.get(); // rethrows a read error
        done += count;
        const bool last = count < FileCipher::ChunkSize || done >= totalSize;
        if (!last)
            pendingRead = std::async(std::launch::async, readInto, std::ref(buffers[(chunk + 1) % bufferCount]));
        auto* bytes = reinterpret_cast<std::uint8_t*>(buffer.data());
        cipher.process(bytes, bytes, static_cast<std::size_t>(count), last);
        if (pendingWrite.valid())
            pendingWrite.get(); // rethrows a write error
        pendingWrite = std::async(std::launch::async, writeAll, std::ref(target), std::cref(buffer), count);
        if (last)
            break;
    }
    pendingWrite.get();
    for (auto& buffer : buffers)
        std::fill(buffer.begin(), buffer.end(), '\0');
}

void openTarget(QFile& target)
{
    if (target.exists() && !target.remove())
        throw CryptoError(
            QStringLiteral("Impossible de remplacer le fichier %1 : %2").arg(target.fileName(), target.errorString()));
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw CryptoError(
            QStringLiteral("Impossible de créer le fichier %1 : %2").arg(target.fileName(), target.errorString()));
}

} // namespace

FileCipher::FileCipher(QByteArray passPhrase) : m_passPhrase(std::move(passPhrase)) {}

FileCipher::~FileCipher()
{
    m_passPhrase.fill('\0');
}

bool FileCipher::encryptFile(const QString& sourcePath, const QString& targetPath) const
{
    QFile source(sourcePath);
    if (!source.exists())
        return false;
    if (!source.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw CryptoError(
            QStringLiteral("Impossible d'ouvrir le fichier %1 : %2").arg(sourcePath, source.errorString()));
    QFile target(targetPath);
    openTarget(target);
    PassPhraseKey key(m_passPhrase);
    ChunkedCbcCipher cipher(key, ChunkedCbcCipher::Direction::Encrypt);
    transform(source, target, cipher);
    target.close();
    return QFile(targetPath).size() > 0;
}

void FileCipher::decryptFile(const QString& sourcePath, const QString& targetPath) const
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw CryptoError(
            QStringLiteral("Impossible d'ouvrir le fichier %1 : %2").arg(sourcePath, source.errorString()));
    QFile target(targetPath);
    openTarget(target);
    PassPhraseKey key(m_passPhrase);
    ChunkedCbcCipher cipher(key, ChunkedCbcCipher::Direction::Decrypt);
    transform(source, target, cipher);
}

} // namespace crypto
