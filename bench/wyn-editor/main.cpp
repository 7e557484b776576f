#include "bench/common/quick_mode.h"
#include "bench/wyn-editor/editor_benchmark.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>

namespace {

// Times every event the GUI thread handles: the longest one is the window's
// own longest step; a gap between timer ticks longer than it is time the
// thread did not get (a loaded machine), not work of the window.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_depth > 0)
            return QApplication::notify(receiver, event);
        QElapsedTimer clock;
        clock.start();
        const int type = int(event->type());
        const QByteArray receiverClass = receiver->metaObject()->className();
        ++m_depth;
        const bool handled = QApplication::notify(receiver, event);
        --m_depth;
        if (clock.elapsed() > longest) {
            longest = clock.elapsed();
            longestEvent = QStringLiteral("event type %1 to %2").arg(type).arg(QString::fromLatin1(receiverClass));
        }
        return handled;
    }
    qint64 longest = 0;
    QString longestEvent;

private:
    int m_depth = 0;
};

} // namespace

// bench_wyn_editor [folder] [rows]; run with QT_QPA_PLATFORM=offscreen without a display.
int main(int argc, char** argv)
{
    TimedApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const QString folder = arguments.value(1, bench::dataFolder(QStringLiteral("tamro-bench-wyn-editor")));
    const int rows = arguments.value(2, bench::sized<QString>("200000", "2000")).toInt();
    const int result = EditorBenchmark(folder, rows).run();
    std::printf("Longest single event on the GUI thread: %lld ms (%s)\n", qlonglong(application.longest),
                application.longestEvent.toLocal8Bit().constData());
    return result;
}
