#pragma once
// What a smoke run sees while one window opens: every box shown through the
// message service (errors and warnings are problems, other boxes notes), the
// errors the application's handler would show, what the opening raises, and
// modal dialogs, which it closes once shown so that nothing waits for a user.

#include "platform/ui/message_service.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QDialog;

class OpeningWatch : public QObject {
    Q_OBJECT
public:
    OpeningWatch(QStringList& problems, QStringList& notes);
    ~OpeningWatch() override;

    // The dialog of this class is the one being opened: shown is told once
    // it is on screen, before it is closed.
    void expectDialog(const QString& className, std::function<void(QDialog&)> shown);
    bool expectedDialogShown() const { return mExpectedShown; }

    // Runs step; what it raises becomes a problem.
    void guard(const std::function<void()>& step);

private:
    void closeModalDialog();
    void collectMessages();

    QStringList& mProblems;
    QStringList& mNotes;
    ui::MessageRecorder mMessages;
    QTimer mCloser;
    QString mExpectedClass;
    std::function<void(QDialog&)> mShown;
    bool mExpectedShown = false;
    QSet<QDialog*> mRefusing;
    int mCloseAttempts = 0;
};
