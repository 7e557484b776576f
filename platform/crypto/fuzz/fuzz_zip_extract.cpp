// Any archive either extracts below its target folder or is refused cleanly.
#include "platform/crypto/crypto_error.h"
#include "platform/crypto/zip_archive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

// Small enough that an input unfolding to the limit stays quick to write.
constexpr qint64 kMaximumExtractedSize = 64 * 1024 * 1024;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QTemporaryDir folder;
    const QString archive = folder.filePath("input.zip");
    {
        QFile file(archive);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    const QString target = QDir::cleanPath(folder.filePath("target"));
    try {
        for (const QString& written : crypto::ZipArchive::extractAll(archive, target, kMaximumExtractedSize))
            if (!QDir::cleanPath(written).startsWith(target + '/'))
                std::abort();
    } catch (const crypto::CryptoError&) {}
    // Nothing may appear beside the target folder.
    for (const QString& name : QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (name != QLatin1String("input.zip") && name != QLatin1String("target"))
            std::abort();
    return 0;
}
