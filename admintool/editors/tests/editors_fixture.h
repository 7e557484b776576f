#pragma once
// What the editors' tests share: a message recorder that answers the boxes
// and the input box as the test says, and a stand-in SQL editor.

#include "admintool/common/message_boxes.h"
#include "admintool/shell/child_window.h"

#include <QList>
#include <QStringList>
#include <QWidget>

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

// An SQL editor as the main window opens it: its text grows by a line break and the statement.
class TTextEditor : public QWidget, public ISqlEditorWindow, public ISqlTextSink {
    Q_OBJECT
public:
    void setWndIdx(int number) override { wndIdx = number; }
    void SetControls() override {}
    void addStatement(const QString& statement) override { text += QStringLiteral("\r\n") + statement; }
    int wndIdx = 0;
    QString text;
};

} // namespace wyn::test
