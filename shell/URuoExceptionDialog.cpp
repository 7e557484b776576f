/*
 * Shows an error in a dialog and gathers a technical report about it. prepare must run before the
 * dialog is shown, because it records the message, the error lines and the focused widget that
 * buildReport later combines. Showing the dialog queues buildReport, which reads the system state,
 * fills the details box, appends the result to the log and then enables the buttons. Copying and
 * mailing take their text from GetReportAsText, so they carry the same content as the log entry.
 */
#include "shell/URuoExceptionDialog.h"

#include "core/framework/Session.h"

#include "platform/os/processes.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSysInfo>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Returns a reference to one string shared by the whole process, so setMailProgram changes the
// program for every later SendBtnClick, whichever dialog sends.
QString& mailProgram()
{
    static QString program = QStringLiteral("xdg-email");
    return program;
}

// The kernel gives these figures in kB, so dividing by 1024 yields whole MB: 16384000 is printed
// as 16000. A figure that can't be read stays 0, and the line is still written.
QString memoryLine()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    qint64 totalKb = 0;
    qint64 freeKb = 0;
    if (meminfo.open(QIODevice::ReadOnly)) {
        const QStringList lines = QString::fromLatin1(meminfo.readAll()).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            const QStringList parts = line.simplified().split(QLatin1Char(' '));
            if (parts.size() < 2)
                continue;
            if (parts[0] == QLatin1String("MemTotal:"))
                totalKb = parts[1].toLongLong();
            else if (parts[0] == QLatin1String("MemAvailable:"))
                freeKb = parts[1].toLongLong();
        }
    }
    return QStringLiteral("Memory: %1; free %2").arg(totalKb / 1024).arg(freeKb / 1024);
}

// Lists the files mapped into this process, each with the start address of its first mapping. A
// mapping line has the address range as field 0 and the path as field 5, so "7f10a000-7f10c000
// r-xp 00000000 08:01 123 /usr/lib/libm.so" becomes "[7f10a000] /usr/lib/libm.so".
QString loadedModules()
{
    QStringList lines{QStringLiteral("List of loaded modules:")};
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (maps.open(QIODevice::ReadOnly)) {
        QSet<QString> seen;
        const QStringList entries = QString::fromLocal8Bit(maps.readAll()).split(QLatin1Char('\n'));
        for (const QString& entry : entries) {
            const QStringList parts = entry.simplified().split(QLatin1Char(' '));
            // Anonymous mappings have no sixth field, and entries such as [heap] don't start with
            // a slash. One library is usually mapped in several segments, so only its first is
            // kept.
            if (parts.size() < 6 || !parts[5].startsWith(QLatin1Char('/')) || seen.contains(parts[5]))
                continue;
            seen.insert(parts[5]);
            const QString address = parts[0].section(QLatin1Char('-'), 0, 0);
            // Both values go into a single arg call, so a "%1" inside a path is not taken for a
            // placeholder.
            lines << QStringLiteral("[%1] %2").arg(address, parts[5]);
            lines << QString(11, QLatin1Char(' ')) + QStringLiteral("(no version info)");
        }
    }
    return lines.join(QStringLiteral("\r\n"));
}

QString withCrLf(QString text)
{
    // The pairs must be reduced first; otherwise the next step would turn each CR LF into two line
    // breaks. "a\r\nb\rc" becomes "a\nb\nc" and then gets CR LF at both breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// What a title bar takes beside its text: the window's icon and its buttons.
constexpr int kTitleFrameAllowance = 160;

} // namespace

TFRuoExceptionDialog::TFRuoExceptionDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RuoExceptionDialog"));
    setWindowTitle(QStringLiteral("%1 - application error").arg(QApplication::applicationName()));
    // Wide enough for the whole title in the window's frame, never "Tamro - appl...rror".
    setMinimumWidth(std::max(200, fontMetrics().horizontalAdvance(windowTitle()) + kTitleFrameAllowance));
    TextLabel = new QPlainTextEdit(this);
    TextLabel->setObjectName(QStringLiteral("TextLabel"));
    TextLabel->setReadOnly(true);
    TextLabel->setToolTip(QStringLiteral("Use Ctrl+C to copy the report to the clipboard"));
    OkBtn = new QPushButton(QStringLiteral("&OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    DetailsBtn = new QPushButton(QStringLiteral("&Details >>"), this);
    DetailsBtn->setObjectName(QStringLiteral("DetailsBtn"));
    DetailsBtn->setToolTip(QStringLiteral("Show or hide additional information|"));
    // Details and Send stay disabled until buildReport has written the log; OK works from the
    // start.
    DetailsBtn->setEnabled(false);
    SendBtn = new QPushButton(QStringLiteral("&Envoyer"), this);
    SendBtn->setObjectName(QStringLiteral("SendBtn"));
    SendBtn->setToolTip(QStringLiteral("Envoyer un rapport d'erreur par mail"));
    SendBtn->setEnabled(false);
    BevelDetails = new QFrame(this);
    BevelDetails->setObjectName(QStringLiteral("BevelDetails"));
    BevelDetails->setFrameShape(QFrame::HLine);
    DetailsMemo = new QPlainTextEdit(this);
    DetailsMemo->setObjectName(QStringLiteral("DetailsMemo"));
    DetailsMemo->setReadOnly(true);
    DetailsMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    DetailsMemo->setVisible(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(DetailsBtn);
    buttons->addWidget(SendBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TextLabel);
    layout->addLayout(buttons);
    layout->addWidget(BevelDetails);
    // Only the details box has a stretch factor, so it takes the extra height once it is shown.
    layout->addWidget(DetailsMemo, 1);

    // A focused text box would otherwise handle Ctrl+C itself and copy just its own selection.
    for (QWidget* box : {static_cast<QWidget*>(TextLabel), static_cast<QWidget*>(DetailsMemo)})
        box->installEventFilter(this);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(DetailsBtn, &QPushButton::clicked, this, &TFRuoExceptionDialog::DetailsBtnClick);
    connect(SendBtn, &QPushButton::clicked, this, [this] { SendBtnClick(); });
}

void TFRuoExceptionDialog::setMailProgram(const QString& program)
{
    mailProgram() = program;
}

// Reads the session on each call, so the path follows the resources folder in force at that
// moment.
QString TFRuoExceptionDialog::logFilePath()
{
    return QDir(Session::current().resourcesFolder).filePath(QStringLiteral("TMP/ExceptionRUO.txt"));
}

void TFRuoExceptionDialog::prepare(const QString& message, const QString& exceptionClass)
{
    FIsMainThead = QThread::currentThread() == qApp->thread();
    // Must be read before the dialog is shown, since the dialog then takes the focus. The QPointer
    // turns null if the widget is destroyed before the report is built.
    FLastActiveControl = QApplication::focusWidget();
    mMessage = message;
    // "Disk full" becomes "Disk full.", a message that already ends with a period is unchanged,
    // and an empty one becomes a lone period.
    if (!mMessage.endsWith(QLatin1Char('.')))
        mMessage += QLatin1Char('.');
    mMessage = withCrLf(mMessage);
    TextLabel->setPlainText(mMessage);
    TextLabel->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mErrorLines = QStringLiteral("Exception class: %1\r\n").arg(exceptionClass);
    // Outside the main thread, the thread's object name takes the place of the address line.
    mErrorLines += FIsMainThead ? QStringLiteral("Exception address: %1\r\n").arg(QStringLiteral("00000000"))
                                : QStringLiteral("Thread: %1\r\n").arg(QThread::currentThread()->objectName());
    mErrorLines += separator();
}

QString TFRuoExceptionDialog::systemReport() const
{
    QStringList lines;
    lines << QStringLiteral("System   : %1 %2, Version: %3, Build: %4, \"%5\"")
                 .arg(QSysInfo::kernelType(), QSysInfo::prettyProductName(), QSysInfo::kernelVersion(),
                      QSysInfo::productVersion(), QString());
    lines << QStringLiteral("Processor: %1, %2").arg(QSysInfo::currentCpuArchitecture(), QSysInfo::buildAbi());
    lines << memoryLine();
    // Without a primary screen the display line is left out.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        lines << QStringLiteral("Display  : %1X%2 pixels, %3 bpp")
                     .arg(screen->size().width())
                     .arg(screen->size().height())
                     .arg(screen->depth());
    lines << separator() << QStringLiteral("Tamro Version : 4.2") << separator();
    lines << loadedModules() << separator();
    if (FLastActiveControl) {
        lines << QStringLiteral("Active Controls hierarchy:");
        // Climbs from the focused widget to its window. The test comes after the line is added, so
        // the window itself is listed but not the widgets that own it.
        for (QWidget* control = FLastActiveControl; control; control = control->parentWidget()) {
            lines << QStringLiteral("%1 \"%2\"")
                         .arg(QLatin1String(control->metaObject()->className()), control->objectName());
            if (control->isWindow())
                break;
        }
        lines << separator();
    }
    return lines.join(QStringLiteral("\r\n"));
}

void TFRuoExceptionDialog::buildReport()
{
    if (mBuilt)
        return;
    // Set before the work starts, so one dialog attempts its log entry once, even when the writing
    // throws.
    mBuilt = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // mReport must be complete before appendToLog is called, because GetReportAsText reads it.
    mReport = mErrorLines + QStringLiteral("\r\n") + systemReport();
    DetailsMemo->setPlainText(mReport);
    try {
        appendToLog(GetReportAsText());
    } catch (...) {
        // Override cursors form a stack, so the wait cursor must be popped on this path too or it
        // would stay on for the whole application. The exception goes on to showEvent.
        QApplication::restoreOverrideCursor();
        throw;
    }
    DetailsMemo->moveCursor(QTextCursor::Start);
    SendBtn->setEnabled(true);
    OkBtn->setEnabled(true);
    DetailsBtn->setEnabled(true);
    OkBtn->setFocus();
    QApplication::restoreOverrideCursor();
}

void TFRuoExceptionDialog::appendToLog(const QString& report) const
{
    const QString path = logFilePath();
    // The result is not checked here: if the folder can't be made, the open below fails and
    // throws.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile log(path);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        throw std::runtime_error("Le journal des exceptions ne peut pas être écrit : " + path.toStdString());
    QString stamp =
        QStringLiteral("---- %1 ").arg(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    // Pads the heading to the separator's 78 characters: five for the dashes and space, nineteen
    // for the date and time and one more space make 25, so 53 dashes follow.
    stamp = stamp.leftJustified(separator().size(), QLatin1Char('-'));
    // Declared after the file, so it is destroyed first and flushes its text while the file is
    // still open.
    QTextStream out(&log);
    out << stamp << "\r\n" << report << "\r\n";
}

// Until buildReport has run, mReport is empty and the text is the message followed by two line
// breaks.
QString TFRuoExceptionDialog::GetReportAsText() const
{
    return mMessage + QStringLiteral("\r\n\r\n") + mReport;
}

void TFRuoExceptionDialog::CopyReportToClipboard() const
{
    QApplication::clipboard()->setText(GetReportAsText());
    QApplication::beep();
}

// Hidden widgets take no room in the layout, so adjustSize makes the dialog grow or shrink with
// the details box.
void TFRuoExceptionDialog::DetailsBtnClick()
{
    FDetailsVisible = !FDetailsVisible;
    DetailsMemo->setVisible(FDetailsVisible);
    DetailsMemo->setEnabled(FDetailsVisible);
    DetailsBtn->setText(FDetailsVisible ? QStringLiteral("<< &Details") : QStringLiteral("&Details >>"));
    adjustSize();
}

bool TFRuoExceptionDialog::SendBtnClick()
{
    const QString support = Session::current().installation.supportEmail;
    QStringList arguments{QStringLiteral("--subject"), QStringLiteral("Exception Tamro"), QStringLiteral("--body"),
                          GetReportAsText()};
    // The address is the last argument, after the options. With no support address set, the mail
    // is composed without a recipient.
    if (!support.isEmpty())
        arguments << support;
    try {
        os::Processes::startDetached(mailProgram(), arguments);
    } catch (...) {
        return false;
    }
    return true;
}

void TFRuoExceptionDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    SendBtn->setEnabled(false);
    QApplication::beep();
    // Built once the dialog has painted, so the user sees it at once.
    QTimer::singleShot(0, this, [this] {
        try {
            buildReport();
        } catch (const std::exception& error) {
            // A failed log write is shown below the message instead of leaving the timer callback.
            // appendToLog encodes its text with toStdString, which is UTF-8, hence fromUtf8.
            // mMessage is not changed, so the copied report doesn't include this line.
            TextLabel->appendPlainText(QString::fromUtf8(error.what()));
        }
    });
}

// Serves Ctrl+C when the focus is outside the two text boxes, for example on a button; other keys
// keep QDialog's handling, such as Escape to close.
void TFRuoExceptionDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        CopyReportToClipboard();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFRuoExceptionDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy)) {
            // One key press can arrive twice, first as ShortcutOverride and then as KeyPress. Both
            // are consumed, but the copy is made on the second only, so the report is copied and
            // the beep sounds once.
            if (event->type() == QEvent::KeyPress)
                CopyReportToClipboard();
            event->accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
