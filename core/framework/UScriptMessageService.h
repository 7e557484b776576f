#pragma once
// Puts the application's French message boxes behind the scripts'
// ShowMessage, MessageDlg and InputBox, so a script's box looks like every
// other box of the program and tests can answer it with their recorder.

#include "platform/script/messageservice.h"

class TScriptMessageService : public script::MessageService {
public:
    void showMessage(const QString& text) override;
    int messageDialog(const QString& text, script::DialogType type, quint32 buttons, int helpContext) override;
    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override;
};
