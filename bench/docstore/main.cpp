// Adds and extracts a 50 MB document through the store's packing and
// encipherment, and times in the same run what the work costs done by hand:
// libzip's compression of the file plus Crypto++'s CAST-256 CBC over the
// zipped bytes, then the raw decipherment plus the inflation. Prints the
// four times and the two ratios (targets: 1.1 at most).

#include "core/framework/Session.h"
#include "core/framework/UGlobalFunction.h"
#include "platform/crypto/pass_phrase_key.h"

#include <cryptopp/cast.h>
#include <cryptopp/modes.h>
#include <zip.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// 52,428,800 bytes, the exact length documentBytes() returns and the capacity inflateByHand()
// reserves.
constexpr qint64 kSize = 50LL * 1024 * 1024;
constexpr int kRounds = 3;
// Goes both to the session, for the store, and to PassPhraseKey in main, so that the work by hand
// is keyed from the same phrase.
const QByteArray kPassPhrase = "benchmark-files-phrase";

double secondsFor(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

// Office-like content: runs of words with some random bytes, so that the
// compression has work to do and does not squeeze everything away.
QByteArray documentBytes()
{
    static const char* const words[] = {"parcelle ", "rendement ", "azote ", "culture ", "prairie ", "\n"};
    QByteArray bytes;
    bytes.reserve(kSize);
    // The fixed seed produces the same bytes on every run, which keeps the compression work
    // comparable between runs.
    QRandomGenerator generator(7);
    while (bytes.size() < kSize) {
        // One turn in eight on average adds 64 random bytes; the others add a word of 1 to 10
        // bytes, 7 on average. Eight turns thus give about 64 random bytes and 49 of text, so a
        // little over half of the document barely compresses.
        if (generator.bounded(8) == 0) {
            for (int i = 0; i < 64; ++i)
                bytes.append(char(generator.bounded(256)));
        } else {
            bytes.append(words[generator.bounded(6)]);
        }
    }
    // The last append may run up to 63 bytes past the size, so the excess is cut off.
    bytes.truncate(kSize);
    return bytes;
}

// A file that can't be opened gives an empty array, which then fails the comparison with the
// document and shows up as a different round trip.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// libzip only records the request until zip_close(), which reads the source, compresses it and
// writes the archive. The caller can therefore read the archive only after this returns.
void zipByHand(const QString& source, const QString& archive)
{
    int error = 0;
    // ZIP_TRUNCATE drops the archive left by the previous round, so each round starts from an
    // empty one and the document is entry 0.
    zip_t* zip = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // Offset 0 and length -1 take the whole file. Once zip_file_add() accepts the source, the
    // archive owns it, so it isn't freed here.
    zip_source_t* file = zip_source_file(zip, QFile::encodeName(source).constData(), 0, -1);
    const zip_int64_t index = zip_file_add(zip, "document.odt", file, ZIP_FL_ENC_UTF_8);
    zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
    zip_close(zip);
}

QByteArray inflateByHand(const QString& archive)
{
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    zip_file_t* entry = zip_fopen_index(zip, 0, 0);
    QByteArray out;
    out.reserve(kSize);
    char block[1 << 16];
    zip_int64_t read = 0;
    // zip_fread() returns 0 at the end of the entry and -1 on an error, and both end the loop. A
    // truncated result is caught by the comparison in main.
    while ((read = zip_fread(entry, block, sizeof block)) > 0)
        out.append(block, qsizetype(read));
    zip_fclose(entry);
    zip_close(zip);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    Session::current().installation.filePassPhrase = QString::fromLatin1(kPassPhrase);
    Session::current().installation.passwordPassPhrase = QStringLiteral("benchmark-passwords");
    TGlobalFunction functions;

    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("document.odt"));
    const QByteArray document = documentBytes();
    {
        // The block closes the file, and so flushes it, before the store and libzip read it by
        // name.
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(document);
    }
    const QString store = folder.filePath(QStringLiteral("Files/1/"));
    const QString handZip = folder.filePath(QStringLiteral("hand.zip"));
    const QString handBack = folder.filePath(QStringLiteral("hand-back.zip"));

    crypto::PassPhraseKey key(kPassPhrase);
    const auto* keyBytes = reinterpret_cast<const CryptoPP::byte*>(key.keyBytes().constData());

    std::vector<double> add, extract, zipCipher, decipherInflate;
    bool identical = true;
    for (int round = 0; round < kRounds; ++round) {
        add.push_back(secondsFor([&] { functions.LoadFile(source, store, 42); }));
        // Each round extracts into its own folder, so the file compared can't be a leftover from
        // an earlier round.
        const QString target = folder.filePath(QStringLiteral("out%1").arg(round));
        extract.push_back(secondsFor([&] { functions.ExtractFile(target, store, 42); }));
        // Compared outside the timed work. Once false, the flag stays false for the remaining
        // rounds.
        identical = identical && readAll(target + QStringLiteral("/document.odt")) == document;

        QByteArray zipped;
        QByteArray enciphered;
        // The archive passes through the disk, so writing it and reading it back count in this
        // time along with the compression and the cipher.
        zipCipher.push_back(secondsFor([&] {
            zipByHand(source, handZip);
            zipped = readAll(handZip);
            enciphered.resize(zipped.size());
            CryptoPP::CBC_Mode<CryptoPP::CAST256>::Encryption cbc(keyBytes, 32, key.initialValue().data());
            // Whole blocks: the tail's handling is a few bytes either way.
            const std::size_t whole = std::size_t(zipped.size()) / 16 * 16;
            // CBC accepts only multiples of the 16-byte block: an archive of 1,003 bytes has 992
            // enciphered and its last 11 left as they are in zipped.
            cbc.ProcessData(reinterpret_cast<CryptoPP::byte*>(enciphered.data()),
                            reinterpret_cast<const CryptoPP::byte*>(zipped.constData()), whole);
        }));
        QByteArray inflated;
        decipherInflate.push_back(secondsFor([&] {
            QByteArray deciphered(enciphered.size(), '\0');
            // A new object starts again from the initial value; the encryption object's chaining
            // state has moved on and couldn't decipher the first block.
            CryptoPP::CBC_Mode<CryptoPP::CAST256>::Decryption cbc(keyBytes, 32, key.initialValue().data());
            const std::size_t whole = std::size_t(enciphered.size()) / 16 * 16;
            cbc.ProcessData(reinterpret_cast<CryptoPP::byte*>(deciphered.data()),
                            reinterpret_cast<const CryptoPP::byte*>(enciphered.constData()), whole);
            // The tail left out of the blocks above, then the archive written and inflated.
            deciphered.replace(qsizetype(whole), zipped.size() - qsizetype(whole), zipped.mid(qsizetype(whole)));
            {
                QFile file(handBack);
                if (file.open(QIODevice::WriteOnly))
                    file.write(deciphered);
            }
            inflated = inflateByHand(handBack);
        }));
        identical = identical && inflated == document;
        QDir(target).removeRecursively();
    }
    // The fastest round is the one least disturbed by other activity. The list must not be empty,
    // which holds because every round adds one value to each.
    const auto best = [](const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); };
    std::printf("Document store, %lld MB, best of %d rounds\n", static_cast<long long>(kSize / (1024 * 1024)), kRounds);
    std::printf("  add (pack and encipher)             %8.3f s\n", best(add));
    std::printf("  libzip zip + CAST-256 CBC by hand   %8.3f s\n", best(zipCipher));
    std::printf("  extract (decipher and unpack)       %8.3f s\n", best(extract));
    std::printf("  CAST-256 CBC + libzip inflate       %8.3f s\n", best(decipherInflate));
    // A ratio above 1 means the store is slower than the work by hand: 1.32 s against 1.20 s
    // prints 1.10.
    std::printf("  ratio add %.2f, extract %.2f (targets 1.10 at most)\n", best(add) / best(zipCipher),
                best(extract) / best(decipherInflate));
    std::printf("  round trip %s\n", identical ? "identical" : "DIFFERENT");
    // Exit code 2 marks a document that came back different, 1 a source file that couldn't be
    // created.
    return identical ? 0 : 2;
}
