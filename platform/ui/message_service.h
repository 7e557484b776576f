#pragma once
// The four French message boxes and the input box, behind one interface.
// The application installs the Qt implementation; tests install a
// MessageRecorder, so no modal box ever blocks a test run.

#include <QList>
#include <QString>

#include <optional>

namespace ui {

enum class MessageKind { Plain, Information, Warning, Error, Confirmation };
// YesNoNoToAllYesToAll: "Oui", "Non", "Non à tout", "Oui à tout", for a
// question asked again for every row of a long run.
enum class MessageButtons { Ok, YesNo, YesNoCancel, OkCancel, YesNoNoToAllYesToAll };
enum class MessageAnswer { Ok, Yes, No, Cancel, NoToAll, YesToAll };

class MessageService {
public:
    virtual ~MessageService() = default;

    // An empty title takes the kind's usual French title.
    virtual MessageAnswer show(MessageKind kind, const QString& text, MessageButtons buttons,
                               const QString& title = {}) = 0;
    // std::nullopt when the user cancels.
    virtual std::optional<QString> input(const QString& title, const QString& prompt, const QString& initialValue = {},
                                         bool masked = false) = 0;

    void plain(const QString& text) { show(MessageKind::Plain, text, MessageButtons::Ok); }
    void information(const QString& text) { show(MessageKind::Information, text, MessageButtons::Ok); }
    void warning(const QString& text) { show(MessageKind::Warning, text, MessageButtons::Ok); }
    void error(const QString& text) { show(MessageKind::Error, text, MessageButtons::Ok); }
    bool confirm(const QString& text)
    {
        return show(MessageKind::Confirmation, text, MessageButtons::YesNo) == MessageAnswer::Yes;
    }
};

QString defaultTitle(MessageKind kind);
// The title of plain boxes, which have no French title of their kind: the
// one the application gives once at start-up, else the application's name.
// An empty caption goes back to the application's name.
void setPlainCaption(const QString& caption);

// The service in use; a Qt one until another is installed.
MessageService& messages();
// Installs a service (not owned); nullptr goes back to the Qt one.
void setMessageService(MessageService* service);

// Records every box with its exact text and answers from a script of
// answers; with the script empty it answers like a closed box (No, Cancel
// or Ok), which is what a user closing the window gives.
class MessageRecorder : public MessageService {
public:
    struct Shown {
        MessageKind kind;
        QString text;
        MessageButtons buttons;
        QString title;
    };

    MessageRecorder();
    ~MessageRecorder() override;

    MessageAnswer show(MessageKind kind, const QString& text, MessageButtons buttons,
                       const QString& title = {}) override;
    std::optional<QString> input(const QString& title, const QString& prompt, const QString& initialValue = {},
                                 bool masked = false) override;

    QList<Shown> shown;
    QStringList prompts;
    QStringList initialValues; // what each input box proposed
    QList<MessageAnswer> answers; // taken from the front
    QList<std::optional<QString>> inputAnswers; // taken from the front

    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }

private:
    MessageService* mPrevious;
};

// Answer a closed box gives for a set of buttons.
MessageAnswer closedAnswer(MessageButtons buttons);

} // namespace ui
