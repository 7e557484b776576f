#pragma once
// What the editors' tests share: a message recorder that answers the boxes
// and the input box as the test says.

#include "admintool/common/message_boxes.h"

#include <QList>
#include <QStringList>

namespace wyn::test {

class MessageRecorder : public MessageBoxes {
public:
    struct Shown {
        Kind kind;
        QString message;
    };
    MessageRecorder() { MessageBoxes::install(this); }
    ~MessageRecorder() override { MessageBoxes::install(nullptr); }

    bool confirm(const QString& message, const QString&) override
    {
        shown.append({Kind::Confirmation, message});
        return answer;
    }
    void show(Kind kind, const QString& message, const QString&) override { shown.append({kind, message}); }
    // Answers OK with the next typed text, Cancel when none is left.
    bool inputQuery(const QString& caption, const QString&, QString& text) override
    {
        inputCaptions.append(caption);
        offered.append(text);
        if (typed.isEmpty())
            return false;
        text = typed.takeFirst();
        return true;
    }
    QStringList messages() const
    {
        QStringList texts;
        for (const Shown& box : shown)
            texts << box.message;
        return texts;
    }

    QList<Shown> shown;
    bool answer = false;
    QStringList typed;
    QStringList inputCaptions;
    QStringList offered;
};

} // namespace wyn::test
