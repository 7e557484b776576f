#pragma once
// The small-size mode of every benchmark: TAMRO_BENCH_QUICK=1 in the
// environment (the test suite's run). A quick run goes through every step of
// its benchmark on a few rows, so that a benchmark a change broke fails the
// suite; its figures say nothing of the targets, which only the full size
// measures, and a quick run never fails on a time.

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstdio>

namespace bench {

inline bool quickMode()
{
    static const bool quick = qEnvironmentVariable("TAMRO_BENCH_QUICK") == QLatin1String("1");
    return quick;
}

// full in a measuring run, quick in the small-size mode.
template <typename T>
T sized(T full, T quick)
{
    return quickMode() ? quick : full;
}

// Where a benchmark keeps its generated database between runs: the given
// folder of the temporary folder at full size; in the small-size mode a folder
// of this run's own, so that quick runs made side by side (several builds on
// one machine) never meet, nor meet the full-size database.
inline QString dataFolder(const QString& name)
{
    if (!quickMode())
        return QDir::temp().filePath(name);
    static QTemporaryDir own(QDir::temp().filePath(QStringLiteral("tamro-bench-quick-XXXXXX")));
    return QDir(own.path()).filePath(name);
}

// The exit code of a run whose figure missed its target: a failure at full
// size, none in the small-size mode.
inline int missedTarget(int code)
{
    return quickMode() ? 0 : code;
}

// The exit of a benchmark that cannot run here (no test server in the
// environment): the suite counts its quick run as skipped.
inline int skipped(const char* reason)
{
    std::printf("benchmark skipped: %s\n", reason);
    return quickMode() ? 0 : 1;
}

} // namespace bench
