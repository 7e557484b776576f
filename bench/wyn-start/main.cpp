// Starts WYN several times offscreen, each with a data folder of its own
// (XDG_CONFIG_HOME), and reads the moment its main window was shown from
// TAMRO_AUTOMATION_REPORT; the figure is that moment less the process start.
// Once with an empty data folder, once with 200 stored connections and a
// 5 MB history file.

#include "bench/common/quick_mode.h"
#include "admintool/common/ib_connections.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Both counts are odd, so the element at size / 2 is the true median: index 3 of 7, or index 0 of
// 1.
const int Runs = bench::sized(7, 1);
constexpr qint64 HistoryBytes = 5 * 1024 * 1024;

// Must name the folder the program looks in below XDG_CONFIG_HOME, or the stored connections and
// history would not be found.
QString dataFolder(const QString& configHome)
{
    return configHome + QStringLiteral("/Quenz/Wynhaus");
}

void fillDataFolder(const QString& folder)
{
    QDir().mkpath(folder);
    {
        // The block ends the list's life before the history is written and before the program is
        // started.
        wyn::TIBConnections connections(folder, QString());
        for (int i = 1; i <= 200; ++i) {
            wyn::TIBConnection connection;
            connection.Alias = QStringLiteral("alias%1").arg(i);
            // Aliases and file names are all different, while the servers repeat: SERVER0 to
            // SERVER6.
            connection.Server = QStringLiteral("SERVER%1").arg(i % 7);
            connection.Filename = QStringLiteral("/data/db%1.fdb").arg(i);
            connection.Protocol = wyn::TIBConnection::TcpIp;
            connection.Username = QStringLiteral("SYSDBA");
            connection.Password = QStringLiteral("masterkey");
            connection.Charset = QStringLiteral("WIN1252");
            connections.Add(connection);
        }
    }
    QFile history(folder + QStringLiteral("/WYN.shf"));
    history.open(QIODevice::WriteOnly);
    qint64 written = 0;
    // The size is tested before each entry, so the file ends on a whole entry and passes 5,242,880
    // bytes by less than one entry. The entry number keeps the statements different.
    for (int entry = 0; written < HistoryBytes; ++entry) {
        const QByteArray text = "[27.12.2026 06:40:00 - \\SERVER\\data/db.fdb (0.1 s / 12 rows)]\r\n"
                                "select c.id, c.name, c.city from customers c where c.id = "
            + QByteArray::number(entry) + " order by c.name\r\n\r\n";
        history.write(text);
        written += text.size();
    }
}

// Returns the number after "started=", so "started=5000" gives 5000, or -1 when the report is
// missing or has no such line.
qint64 shownAt(const QString& report)
{
    QFile file(report);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("started="))
            return line.mid(8).toLongLong();
    return -1;
}

// Gives up at the first run without a usable report, so a printed median rests on the full number
// of runs.
bool measure(const char* label, const QString& configHome, const QString& folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    std::vector<qint64> figures;
    for (int run = 0; run < Runs; ++run) {
        // A file for each run keeps an earlier report from being read as this run's.
        const QString report = folder + QStringLiteral("/report-%1.txt").arg(run);
        environment.insert(QStringLiteral("TAMRO_AUTOMATION_REPORT"), report);
        QProcess wyn;
        wyn.setProcessEnvironment(environment);
        wyn.setStandardOutputFile(QProcess::nullDevice());
        wyn.setStandardErrorFile(QProcess::nullDevice());
        // Wall-clock time, because the other end of the interval is taken in another process and a
        // QElapsedTimer has no shared origin with it.
        const qint64 start = QDateTime::currentMSecsSinceEpoch();
        wyn.start(QStringLiteral(WYN_PROGRAM), {QStringLiteral("/NUC")});
        // Waits for the program to exit, 30 seconds at most. The result is not looked at, because
        // the report alone tells whether the window was shown.
        wyn.waitForFinished(30000);
        const qint64 shown = shownAt(report);
        if (shown < 0) {
            std::fprintf(stderr, "%s, run %d: the main window was not shown\n", label, run);
            return false;
        }
        figures.push_back(shown - start);
    }
    // The median, minimum and maximum are read by position, which needs the sorted order.
    std::sort(figures.begin(), figures.end());
    std::printf("%s: start to main window median %lld ms, min %lld ms, max %lld ms (target < 1000 ms)\n", label,
                static_cast<long long>(figures[figures.size() / 2]), static_cast<long long>(figures.front()),
                static_cast<long long>(figures.back()));
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QTemporaryDir empty;
    QTemporaryDir full;
    fillDataFolder(dataFolder(full.path()));
    // The second measure is skipped when the first one fails.
    const bool ok = measure("empty data folder", empty.path(), empty.path())
        && measure("200 connections, 5 MB history", full.path(), full.path());
    return ok ? 0 : 1;
}
