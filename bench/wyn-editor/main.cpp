#include "bench/common/quick_mode.h"
#include "bench/wyn-editor/editor_benchmark.h"

#include <QApplication>
#include <QDir>

// bench_wyn_editor [folder] [rows]; run with QT_QPA_PLATFORM=offscreen without a display.
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const QString folder = arguments.value(1, bench::dataFolder(QStringLiteral("tamro-bench-wyn-editor")));
    const int rows = arguments.value(2, bench::sized<QString>("200000", "2000")).toInt();
    return EditorBenchmark(folder, rows).run();
}
