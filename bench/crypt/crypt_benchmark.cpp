/*
 * Compares enciphering and deciphering from file to file with a bare in-memory CBC pass under the
 * same key. The source file is written once to a temporary folder; each round then enciphers it,
 * deciphers the result and times the reference beside each step. Printed rates come from the
 * fastest round, ratios from the median round. The exit code depends on the round trip and on
 * creating the source file, not on the speed reached.
 */
#include "crypt_benchmark.h"

#include "platform/crypto/file_cipher.h"
#include "platform/crypto/pass_phrase_key.h"

#include <cryptopp/cast.h>
#include <cryptopp/modes.h>

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

CryptBenchmark::CryptBenchmark(qint64 sizeBytes, int rounds) : m_size(sizeBytes), m_rounds(rounds) {}

// Measures elapsed time, not processor time, so waiting for the disk counts against the file mode.
double CryptBenchmark::secondsFor(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

double CryptBenchmark::megabytesPerSecond(double seconds) const
{
    return static_cast<double>(m_size) / (1024.0 * 1024.0) / seconds;
}

int CryptBenchmark::run()
{
    QTemporaryDir folder;
    const QString source = folder.filePath("source.bin");
    const QString enciphered = source + ".crypt";
    const QString deciphered = folder.filePath("back.bin");

    // Random content, and a length that ends in a partial block like most files.
    QByteArray buffer(static_cast<int>(m_size + 5), '\0');
    // The fixed seed gives the same content in each run. Only whole 32-bit words are filled, so at
    // 64 MB, or 16,777,216 words, the five extra bytes at the end stay zero.
    QRandomGenerator generator(42);
    generator.fillRange(reinterpret_cast<quint32*>(buffer.data()), static_cast<qsizetype>(m_size / 4));
    {
        // The block closes the file, which flushes it, before the cipher opens it by name.
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(buffer);
    }
    const QByteArray passPhrase = "benchmark pass phrase";
    const crypto::FileCipher cipher(passPhrase);

    crypto::PassPhraseKey key(passPhrase);
    QByteArray output(static_cast<int>(m_size), '\0');
    const auto* keyBytes = reinterpret_cast<const CryptoPP::byte*>(key.keyBytes().constData());
    const auto* input = reinterpret_cast<const CryptoPP::byte*>(buffer.constData());
    auto* out = reinterpret_cast<CryptoPP::byte*>(output.data());
    // The reference leaves out the five-byte tail: ProcessData in CBC mode needs a multiple of the
    // 16-byte block, and so m_size must be one.
    const auto length = static_cast<std::size_t>(m_size);

    std::vector<double> fileEncrypt, fileDecrypt, referenceEncrypt, referenceDecrypt, encryptRatio, decryptRatio;
    for (int round = 0; round < m_rounds; ++round) {
        fileEncrypt.push_back(secondsFor([&] { cipher.encryptFile(source, enciphered); }));
        referenceEncrypt.push_back(secondsFor([&] {
            // Built inside the timed work, so the key setup is counted and each round starts again
            // from the initial value.
            CryptoPP::CBC_Mode<CryptoPP::CAST256>::Encryption cbc(keyBytes, 32, key.initialValue().data());
            cbc.ProcessData(out, input, length);
        }));
        fileDecrypt.push_back(secondsFor([&] { cipher.decryptFile(enciphered, deciphered); }));
        referenceDecrypt.push_back(secondsFor([&] {
            // The input is the plain buffer, not enciphered data. Deciphering does the same work
            // on whatever bytes it gets, and this output is never checked.
            CryptoPP::CBC_Mode<CryptoPP::CAST256>::Decryption cbc(keyBytes, 32, key.initialValue().data());
            cbc.ProcessData(out, input, length);
        }));
        // Reference time over file time equals file speed over reference speed: 0.18 s against
        // 0.20 s gives 0.90.
        encryptRatio.push_back(referenceEncrypt.back() / fileEncrypt.back());
        decryptRatio.push_back(referenceDecrypt.back() / fileDecrypt.back());
    }
    // Both helpers read an element without a check, so at least one round must have run. The
    // median of seven rounds is the fourth smallest, at index 3.
    auto best = [](const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); };
    auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    const double encryptSeconds = best(fileEncrypt);
    const double decryptSeconds = best(fileDecrypt);

    QFile back(deciphered);
    back.open(QIODevice::ReadOnly);
    // Compares length and content, tail included, for the last round's output. If the file could
    // not be opened, the empty read counts as a difference.
    const bool roundTripOk = back.readAll() == buffer;

    std::printf("CAST-256, %lld MB, best of %d rounds\n", static_cast<long long>(m_size / (1024 * 1024)), m_rounds);
    std::printf("  file mode, encipher (file to file)   %8.1f MB/s\n", megabytesPerSecond(encryptSeconds));
    std::printf("  file mode, decipher (file to file)   %8.1f MB/s\n", megabytesPerSecond(decryptSeconds));
    std::printf("  Crypto++ CBC encipher (in memory)    %8.1f MB/s\n", megabytesPerSecond(best(referenceEncrypt)));
    std::printf("  Crypto++ CBC decipher (in memory)    %8.1f MB/s\n", megabytesPerSecond(best(referenceDecrypt)));
    std::printf("  median ratio encipher %.2f, decipher %.2f (target 0.90)\n", median(encryptRatio),
                median(decryptRatio));
    std::printf("  round trip %s\n", roundTripOk ? "identical" : "DIFFERENT");
    return roundTripOk ? 0 : 2;
}
