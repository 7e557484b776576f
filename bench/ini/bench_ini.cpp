// Lists the sections of generated ini files of 16,000 to 256,000 sections
// (a third of them repeated in another case) and prints the time per call.
// Listing stays proportional to the file: doubling the sections about
// doubles the time.

#include "bench/common/quick_mode.h"
#include "platform/os/ini_file.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QByteArray generatedFile(int sections)
{
    QByteArray content;
    for (int index = 0; index < sections; ++index)
        content += "[Section" + QByteArray::number(index) + "]\nkey=value\n";
    for (int index = 0; index < sections; index += 3)
        content += "[SECTION" + QByteArray::number(index) + "]\nkey=value\n";
    return content;
}

} // namespace

int main()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bench.ini"));
    for (int sections = 16000; sections <= bench::sized(256000, 16000); sections *= 2) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(generatedFile(sections));
        file.close();
        const os::IniFile ini(path);
        QElapsedTimer timer;
        timer.start();
        const qsizetype listed = ini.sections().size();
        std::printf("%7d sections: %6lld ms (%lld listed)\n", sections, static_cast<long long>(timer.elapsed()),
                    static_cast<long long>(listed));
    }
    return 0;
}
