#include "bench/common/quick_mode.h"
#include "bench/wyn-editor/editor_benchmark.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>

namespace {

// Times every event the GUI thread handles: the longest one is the window's
// own longest step; a gap between timer ticks longer than it is time the
// thread did not get (a loaded machine), not work of the window. An event
// during which the thread waited for others (a nested event loop) is not one
// step: the events it ran are timed instead.
class TimedApplication : public QApplication {
public:
    TimedApplication(int& argc, char** argv) : QApplication(argc, argv)
    {
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                [this] { ++m_waits; });
    }
    bool notify(QObject* receiver, QEvent* event) override
    {
        const quint64 waitsBefore = m_waits;
        QElapsedTimer clock;
        clock.start();
        const int type = int(event->type());
        const QByteArray receiverClass = receiver->metaObject()->className();
        const bool handled = QApplication::notify(receiver, event);
        if (m_waits == waitsBefore && clock.elapsed() > longest) {
            longest = clock.elapsed();
            longestEvent = QStringLiteral("event type %1 to %2").arg(type).arg(QString::fromLatin1(receiverClass));
        }
        return handled;
    }
    qint64 longest = 0;
    QString longestEvent;

private:
    quint64 m_waits = 0;
};

} // namespace

// bench_wyn_editor [folder] [rows]; run with QT_QPA_PLATFORM=offscreen without a display.
int main(int argc, char** argv)
{
    TimedApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const QString folder = arguments.value(1, bench::dataFolder(QStringLiteral("tamro-bench-wyn-editor")));
    const int rows = arguments.value(2, bench::sized<QString>("200000", "2000")).toInt();
    // Showing the window and creating the database are not the listing's steps.
    const int result = EditorBenchmark(folder, rows, [&application] {
                           application.longest = 0;
                           application.longestEvent.clear();
                       }).run();
    std::printf("Longest single event on the GUI thread during the listing: %lld ms (%s)\n",
                qlonglong(application.longest), application.longestEvent.toLocal8Bit().constData());
    return result;
}
