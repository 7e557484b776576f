// Lays out a demo installation in a temporary folder, then starts the Launcher
// with the demo adviser's "LOGIN" arguments several times. The main
// application writes the moment its window is ready (TAMRO_AUTOMATION_REPORT)
// and closes itself; the figure is that moment less the start of the Launcher
// (the fixed waits of the Launcher, the splash and the login are set to 0).

#include "bench/common/quick_mode.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const int Runs = bench::sized(7, 1);

qint64 startedAt(const QString& report)
{
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        QFile file(report);
        if (file.open(QIODevice::ReadOnly)) {
            const QString text = QString::fromUtf8(file.readAll());
            if (text.contains(QLatin1String("closed"))) {
                for (const QString& line : text.split(QLatin1Char('\n')))
                    if (line.startsWith(QLatin1String("started=")))
                        return line.mid(8).toLongLong();
                return -1;
            }
        }
        QThread::msleep(20);
    }
    return -1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TAMRO_APP_DIR"), folder.filePath(QStringLiteral("app")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TAMRO_STARTUP_WAITS"), QStringLiteral("0"));

    QProcess layout;
    layout.setProcessEnvironment(environment);
    layout.start(QStringLiteral("bash"),
                 {QStringLiteral(TAMRO_SOURCE_DIR "/scripts/layout-demo.sh"), QStringLiteral(TAMRO_BINARY_DIR)});
    if (!layout.waitForFinished(120000) || layout.exitCode() != 0) {
        std::fprintf(stderr, "layout failed: %s\n", layout.readAllStandardError().constData());
        return 1;
    }
    const QString app = QString::fromUtf8(layout.readAllStandardOutput()).trimmed();

    std::vector<qint64> figures;
    for (int run = 0; run < Runs; ++run) {
        const QString report = folder.filePath(QStringLiteral("report-%1.txt").arg(run));
        environment.insert(QStringLiteral("TAMRO_AUTOMATION_REPORT"), report);
        QProcess launcher;
        launcher.setProcessEnvironment(environment);
        launcher.setStandardOutputFile(QProcess::nullDevice());
        launcher.setStandardErrorFile(QProcess::nullDevice());
        const qint64 start = QDateTime::currentMSecsSinceEpoch();
        launcher.start(app + QStringLiteral("/Tamro"),
                       {QStringLiteral("LOGIN"), QStringLiteral("cmartin"), QStringLiteral("mosu")});
        launcher.waitForFinished(30000);
        const qint64 ready = startedAt(report);
        if (ready < 0) {
            std::fprintf(stderr, "run %d: the main window did not start\n", run);
            return 1;
        }
        figures.push_back(ready - start);
        std::printf("run %d: %lld ms\n", run, static_cast<long long>(figures.back()));
        // The next run waits for this one's embedded engine to let the file go.
        QThread::msleep(500);
    }
    std::sort(figures.begin(), figures.end());
    std::printf(
        "startup to main window (fixed waits at 0): median %lld ms, min %lld ms, max %lld ms (target < 1000 ms)\n",
        static_cast<long long>(figures[figures.size() / 2]), static_cast<long long>(figures.front()),
        static_cast<long long>(figures.back()));
    return 0;
}
