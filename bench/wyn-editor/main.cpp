#include "bench/wyn-editor/editor_benchmark.h"

#include <QApplication>
#include <QDir>

// bench_wyn_editor [folder] [rows]; run with QT_QPA_PLATFORM=offscreen without a display.
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const QString folder = arguments.value(1, QDir::temp().filePath(QStringLiteral("tamro-bench-wyn-editor")));
    const int rows = arguments.value(2, QStringLiteral("200000")).toInt();
    return EditorBenchmark(folder, rows).run();
}
