/*
 * Shows a frameless splash and starts the main program from a timer tick. The first show arms the
 * timer; its tick runs a TLaunchRunner to its end and then emits launched. A restart waits inside
 * that tick while events go on being handled, so the window can be shown again in the middle of a
 * run.
 */
#include "tools/launcher/ULaunch.h"

#include "tools/launcher/ULaunchRunner.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TFLaunch::TFLaunch(CoreProcessControl& processes, QString applicationFolder, QStringList arguments, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::SplashScreen),
      mProcesses(processes),
      mApplicationFolder(std::move(applicationFolder)),
      mArguments(std::move(arguments)),
      mStartTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("FLaunch"));
    mStartTimer->setObjectName(QStringLiteral("StartTimer"));
    // The start-up benchmark alone sets TAMRO_STARTUP_WAITS=0, to time the work without the fixed waits.
    mStartTimer->setInterval(qEnvironmentVariable("TAMRO_STARTUP_WAITS") == QLatin1String("0") ? 0 : 1000);
    connect(mStartTimer, &QTimer::timeout, this, &TFLaunch::StartTimerTimer);
    buildWindow();
}

void TFLaunch::buildWindow()
{
    setWindowTitle(QStringLiteral("Lancement de Tamro"));
    setFixedSize(401, 80);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(126, 173, 208));
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->addWidget(frame);

    auto* message = new QLabel(QStringLiteral("Lancement de Tamro.. patientez svp..."), frame);
    message->setObjectName(QStringLiteral("lbMessage"));
    QFont messageFont(QStringLiteral("Verdana"));
    messageFont.setPixelSize(15);
    message->setFont(messageFont);
    message->setAlignment(Qt::AlignCenter);

    auto* dots = new QLabel(QStringLiteral(". . . ."), frame);
    dots->setObjectName(QStringLiteral("lbDots"));
    QFont dotsFont(QStringLiteral("Tahoma"));
    dotsFont.setPixelSize(19);
    dotsFont.setBold(true);
    dots->setFont(dotsFont);
    dots->setAlignment(Qt::AlignCenter);

    auto* inner = new QVBoxLayout(frame);
    inner->addWidget(message);
    inner->addWidget(dots);

    // Without a screen the position is left alone. On a 1920 x 1080 screen at the origin, the
    // centre (959, 539) less the window's own (200, 39) puts the top left corner at (759, 500).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TFLaunch::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Once: the splash is shown again when its desktop comes back during the
    // restart's waits, and a second tick would start the main program twice.
    if (mStarted)
        return;
    mStarted = true;
    mStartTimer->start();
}

void TFLaunch::StartTimerTimer()
{
    // The timer repeats, so it is stopped before the run: a restart's waits handle events, and a
    // further tick would enter this method again.
    mStartTimer->stop();
    TLaunchRunner runner(mProcesses, mApplicationFolder);
    runner.Run(mArguments);
    // Sent whether or not the main program came up, since startCore gives no result back.
    emit launched();
}
