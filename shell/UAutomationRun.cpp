/*
 * Drives the application without a user and logs what happens to a report file. While the object
 * lives it acts as the message service, so boxes become lines instead of waiting for a click. The
 * startedUp signal sets off the sequence: log the time, then, from the event loop, open the
 * journal, list the windows and close. The main window owns the object as its QObject parent.
 */
#include "shell/UAutomationRun.h"

#include "shell/UMainRUO.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

TAutomationRun* TAutomationRun::attachIfRequested(TFMainRUO* mainWindow)
{
    const QString path = qEnvironmentVariable(ReportVariable);
    if (path.isEmpty())
        return nullptr;
    return new TAutomationRun(mainWindow, path);
}

TAutomationRun::TAutomationRun(TFMainRUO* mainWindow, const QString& reportPath)
    : QObject(mainWindow),
      mMainWindow(mainWindow),
      mReportPath(reportPath)
{
    ui::setMessageService(this);
    connect(mainWindow, &TFMainRUO::startedUp, this, [this] {
        // Clock time in milliseconds since the Unix epoch; to get a duration, the reader needs the
        // launch time as well.
        write(QStringLiteral("started=%1").arg(QDateTime::currentMSecsSinceEpoch()));
        // After the start-up's own event, as a user's first click would come.
        QTimer::singleShot(0, this, &TAutomationRun::runAfterStart);
    });
}

TAutomationRun::~TAutomationRun()
{
    // The service would otherwise keep pointing to this destroyed object.
    ui::setMessageService(nullptr);
}

void TAutomationRun::write(const QString& line)
{
    // Opened and closed for each line, so lines already written stay in the file if the run breaks
    // off later.
    QFile report(mReportPath);
    if (report.open(QIODevice::WriteOnly | QIODevice::Append))
        report.write((line + QLatin1Char('\n')).toUtf8());
}

void TAutomationRun::runAfterStart()
{
    // Comes first so that the window it opens is in the list written below.
    mMainWindow->acJournalCons->trigger();
    write(QStringLiteral("caption=") + mMainWindow->windowTitle());
    for (QMdiSubWindow* window : mMainWindow->MDIArea->subWindowList())
        write(QStringLiteral("window=") + (window->widget() ? window->widget()->objectName() : QString()));
    mMainWindow->close();
    write(QStringLiteral("closed"));
}

ui::MessageAnswer TAutomationRun::show(ui::MessageKind, const QString& text, ui::MessageButtons buttons, const QString&)
{
    QString oneLine = text;
    // Keeps one message to one line of the report; a "\r\n" pair becomes two spaces.
    oneLine.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    write(QStringLiteral("message=") + oneLine);
    return ui::closedAnswer(buttons);
}

std::optional<QString> TAutomationRun::input(const QString&, const QString& prompt, const QString&, bool)
{
    write(QStringLiteral("message=") + prompt);
    return std::nullopt;
}
