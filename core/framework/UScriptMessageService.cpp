/*
 * Translates between the button bits, dialog types and modal results that scripts use and the
 * enums of ui::messages(), which shows every box. In messageDialog the request passes through
 * kindOf and buttonsOf on the way in, and the answer through modalResultOf on the way out. Plain
 * texts and input boxes go straight to the service, and nothing is kept between calls.
 */
#include "core/framework/UScriptMessageService.h"

#include "platform/ui/message_service.h"

namespace {

// The old platform's button bits and modal results, as scripts use them.
constexpr quint32 mbYes = 1u << 0;
constexpr quint32 mbNo = 1u << 1;
constexpr quint32 mbOK = 1u << 2;
constexpr quint32 mbCancel = 1u << 3;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrYes = 6;
constexpr int mrNo = 7;

ui::MessageKind kindOf(script::DialogType type)
{
    switch (type) {
    case script::DialogType::Warning: return ui::MessageKind::Warning;
    case script::DialogType::Error: return ui::MessageKind::Error;
    case script::DialogType::Information: return ui::MessageKind::Information;
    case script::DialogType::Confirmation: return ui::MessageKind::Confirmation;
    case script::DialogType::Custom: break;
    }
    return ui::MessageKind::Plain;
}

// The application's boxes offer four sets of buttons; the others fall back on the nearest.
ui::MessageButtons buttonsOf(quint32 buttons)
{
    const bool yesNo = (buttons & (mbYes | mbNo)) != 0;
    const bool cancel = (buttons & mbCancel) != 0;
    // A yes or no bit wins over OK: mbYes with mbCancel (1 + 8 = 9) gives YesNoCancel, mbOK with
    // mbCancel (4 + 8 = 12) gives OkCancel, and mbCancel alone gives Ok.
    if (yesNo)
        return cancel ? ui::MessageButtons::YesNoCancel : ui::MessageButtons::YesNo;
    if (cancel && (buttons & mbOK))
        return ui::MessageButtons::OkCancel;
    return ui::MessageButtons::Ok;
}

int modalResultOf(ui::MessageAnswer answer)
{
    switch (answer) {
    // The "to all" answers have no modal result of their own here, so a script sees a plain mrYes
    // or mrNo.
    case ui::MessageAnswer::Yes:
    case ui::MessageAnswer::YesToAll: return mrYes;
    case ui::MessageAnswer::No:
    case ui::MessageAnswer::NoToAll: return mrNo;
    case ui::MessageAnswer::Cancel: return mrCancel;
    case ui::MessageAnswer::Ok: break;
    }
    return mrOk;
}

} // namespace

void TScriptMessageService::showMessage(const QString& text)
{
    ui::messages().plain(text);
}

int TScriptMessageService::messageDialog(const QString& text, script::DialogType type, quint32 buttons, int)
{
    return modalResultOf(ui::messages().show(kindOf(type), text, buttonsOf(buttons)));
}

bool TScriptMessageService::inputQuery(const QString& caption, const QString& prompt, QString& value)
{
    const std::optional<QString> answer = ui::messages().input(caption, prompt, value);
    // Without an answer the caller's value stays untouched; an empty text is still an answer and
    // replaces it.
    if (!answer)
        return false;
    value = *answer;
    return true;
}
