/*
 * Gathers what goes wrong or appears while a window opens into two lists owned by the caller. From
 * construction on, a timer closes the active modal dialog and the handler's errors go straight to
 * the problems. Recorded messages are sorted into the lists only in the destructor, so both lists
 * must outlive the watch and are complete only once it is gone.
 */
#include "tools/smoke/OpeningWatch.h"

#include "shell/UExceptionHandler.h"

#include <QApplication>
#include <QDialog>

#include <exception>

namespace {

// A dialog that is still there after this many requests to close is closed by force.
constexpr int MaxCloseAttempts = 50;
constexpr int CloserInterval = 20;

QString kindText(ui::MessageKind kind)
{
    switch (kind) {
    case ui::MessageKind::Error: return QStringLiteral("message d'erreur");
    case ui::MessageKind::Warning: return QStringLiteral("avertissement");
    case ui::MessageKind::Confirmation: return QStringLiteral("question");
    case ui::MessageKind::Information: return QStringLiteral("information");
    case ui::MessageKind::Plain: break;
    }
    return QStringLiteral("message");
}

} // namespace

OpeningWatch::OpeningWatch(QStringList& problems, QStringList& notes) : mProblems(problems), mNotes(notes)
{
    TExceptionHandler::setDialogShower([this](const QString& message, const QString&) {
        mProblems << QStringLiteral("erreur : ") + message.simplified();
    });
    mCloser.setInterval(CloserInterval);
    connect(&mCloser, &QTimer::timeout, this, &OpeningWatch::closeModalDialog);
    mCloser.start();
}

OpeningWatch::~OpeningWatch()
{
    mCloser.stop();
    // The function installed by the constructor captures this, so it has to be removed before the
    // object disappears.
    TExceptionHandler::setDialogShower({});
    collectMessages();
}

void OpeningWatch::expectDialog(const QString& className, std::function<void(QDialog&)> shown)
{
    mExpectedClass = className;
    mShown = std::move(shown);
}

void OpeningWatch::guard(const std::function<void()>& step)
{
    try {
        step();
    } catch (const std::exception& error) {
        mProblems << QStringLiteral("exception : ") + QString::fromUtf8(error.what()).simplified();
    } catch (...) {
        mProblems << QStringLiteral("exception inconnue");
    }
}

// Called by the timer, which also fires inside a dialog's own event loop, while the code that
// opened the dialog is still waiting for it.
void OpeningWatch::closeModalDialog()
{
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible())
        return;
    const QString className = QString::fromLatin1(dialog->metaObject()->className());
    if (!mExpectedShown && className.compare(mExpectedClass, Qt::CaseInsensitive) == 0) {
        // Set before the callback runs, so a timer tick during the callback does not call it a
        // second time.
        mExpectedShown = true;
        if (mShown)
            mShown(*dialog);
    } else if (className.compare(mExpectedClass, Qt::CaseInsensitive) != 0) {
        const QString note = QStringLiteral("dialogue %1 fermé").arg(className);
        if (!mNotes.contains(note))
            mNotes << note;
    }
    if (++mCloseAttempts < MaxCloseAttempts) {
        dialog->reject();
        return;
    }
    // Later ticks may find the same dialog again; the set keeps it to one problem line.
    if (!mRefusing.contains(dialog)) {
        mRefusing.insert(dialog);
        mProblems << QStringLiteral("le dialogue %1 refuse de se fermer").arg(className);
    }
    // The qualified call bypasses an override of done in the dialog's class, which could otherwise
    // refuse again.
    dialog->QDialog::done(QDialog::Rejected);
}

void OpeningWatch::collectMessages()
{
    for (const ui::MessageRecorder::Shown& shown : mMessages.shown) {
        const QString line = kindText(shown.kind) + QStringLiteral(" : ") + shown.text.simplified();
        if (shown.kind == ui::MessageKind::Error || shown.kind == ui::MessageKind::Warning)
            mProblems << line;
        else
            mNotes << line;
    }
}
