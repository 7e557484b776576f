/*
 * Holds one process-wide pointer to the message service in use, with messages() falling back to a
 * Qt service while it is null. A recorder installs itself when constructed and puts back the
 * service it found when destroyed, so nested recorders must end in the reverse order of their
 * creation. Its boxes take their answers from the scripted lists, then behave as if closed.
 */
#include "platform/ui/message_service.h"

#include "platform/ui/qt_message_service.h"

#include <QCoreApplication>
#include <QStringList>

namespace ui {

namespace {
MessageService* installedService = nullptr;

// The string is built at the first call, so code running during static initialisation finds it
// ready.
QString& plainCaption()
{
    static QString caption;
    return caption;
}
} // namespace

void setPlainCaption(const QString& caption)
{
    plainCaption() = caption;
}

QString defaultTitle(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information: return QStringLiteral("Information");
    case MessageKind::Warning: return QStringLiteral("Avertissement");
    case MessageKind::Error: return QStringLiteral("Erreur");
    case MessageKind::Confirmation: return QStringLiteral("Confirmation");
    case MessageKind::Plain: break;
    }
    return plainCaption().isEmpty() ? QCoreApplication::applicationName() : plainCaption();
}

MessageService& messages()
{
    // Constructed at the first call even while another service is installed; the pointer only
    // decides which of the two is returned.
    static QtMessageService qtService;
    return installedService ? *installedService : qtService;
}

void setMessageService(MessageService* service)
{
    installedService = service;
}

MessageAnswer closedAnswer(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::Ok: return MessageAnswer::Ok;
    case MessageButtons::YesNo:
    // Closing a question repeated for every row declines that row alone: the answer is No, not
    // NoToAll.
    case MessageButtons::YesNoNoToAllYesToAll: return MessageAnswer::No;
    case MessageButtons::YesNoCancel:
    case MessageButtons::OkCancel: return MessageAnswer::Cancel;
    }
    return MessageAnswer::Cancel;
}

MessageRecorder::MessageRecorder() : mPrevious(installedService)
{
    setMessageService(this);
}

MessageRecorder::~MessageRecorder()
{
    setMessageService(mPrevious);
}

MessageAnswer MessageRecorder::show(MessageKind kind, const QString& text, MessageButtons buttons, const QString& title)
{
    shown.append({kind, text, buttons, title.isEmpty() ? defaultTitle(kind) : title});
    if (answers.isEmpty())
        return closedAnswer(buttons);
    return answers.takeFirst();
}

std::optional<QString> MessageRecorder::input(const QString& title, const QString& prompt, const QString& initialValue,
                                              bool masked)
{
    prompts.append(prompt);
    initialValues.append(initialValue);
    // An exhausted script reads as a cancel, the same result as a scripted std::nullopt.
    if (inputAnswers.isEmpty())
        return std::nullopt;
    return inputAnswers.takeFirst();
}

} // namespace ui
