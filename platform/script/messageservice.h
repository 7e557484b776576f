#pragma once
// What the script functions ShowMessage, MessageDlg and InputBox ask of the
// application: the host puts its message boxes behind it, tests a recorder.

#include <QString>
#include <QtGlobal>

namespace script {

// The old platform's dialog kinds and buttons, as scripts pass them.
enum class DialogType { Warning = 0, Error = 1, Information = 2, Confirmation = 3, Custom = 4 };
// Button bits: 1 << (mbYes=0, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp).

class MessageService {
public:
    virtual ~MessageService() = default;
    virtual void showMessage(const QString& text) = 0;
    // Returns the modal result (mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7...).
    virtual int messageDialog(const QString& text, DialogType type, quint32 buttons, int helpContext) = 0;
    // Returns false when the user cancelled; value holds the default on entry.
    virtual bool inputQuery(const QString& caption, const QString& prompt, QString& value) = 0;
};

} // namespace script
