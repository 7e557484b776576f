#pragma once
// What the shell's tests share: a message recorder installed for the test,
// stores in a temporary folder, and small stand-in child windows.

#include "admintool/common/message_boxes.h"
#include "admintool/shell/child_window.h"
#include "admintool/shell/wyn_stores.h"

#include <QList>
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace wyn::test {

// Records every box and answers as the test says.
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
    bool inputQuery(const QString&, const QString& prompt, QString& text) override
    {
        shown.append({Kind::Confirmation, prompt});
        if (!inputAnswer)
            return false;
        text = typed;
        return true;
    }

    QList<Shown> shown;
    bool answer = false;
    bool inputAnswer = true;
    QString typed;
};

// The tool's stores in a folder of the test's own.
class TempStores {
public:
    explicit TempStores(bool removable = false);

    TWynStores::Environment environment;
    QTemporaryDir folder;
    std::unique_ptr<TWynStores> stores;
};

// A table window as the tests open it.
class TStandInTable : public QWidget {
    Q_OBJECT
};

class TStandInHistory : public QWidget {
    Q_OBJECT
};

// An SQL editor that counts how often the main window asked it to enable its actions.
class TStandInEditor : public QWidget, public ISqlEditorWindow {
    Q_OBJECT
public:
    void setWndIdx(int number) override { wndIdx = number; }
    void SetControls() override { ++setControlsCalls; }
    int wndIdx = 0;
    int setControlsCalls = 0;
};

// A properties window: closed by Disconnect.
class TStandInProps : public QWidget, public IConnectionBound {
    Q_OBJECT
public:
    Answer disconnecting() override { return Close; }
};

// An SQL editor that settles its transaction and stays.
class TStandInBoundEditor : public QWidget, public ISqlEditorWindow, public IConnectionBound {
    Q_OBJECT
public:
    void setWndIdx(int number) override { wndIdx = number; }
    void SetControls() override {}
    Answer disconnecting() override
    {
        ++settled;
        return Stay;
    }
    int wndIdx = 0;
    int settled = 0;
};

} // namespace wyn::test
