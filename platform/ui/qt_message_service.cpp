/*
 * Shows modal message boxes and text prompts and turns what the user did into the caller's own
 * types. In show, the kind picks the icon and the button set picks Qt's standard buttons, which
 * are then relabelled in French. One table, kButtons, serves both directions: button to label
 * before the box opens, button to answer after it closes. Both methods block until the window is
 * closed and keep no state between calls.
 */
#include "platform/ui/qt_message_service.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

namespace {

// Plain leaves the switch and gets no icon, as would a value outside the enumeration.
QMessageBox::Icon iconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information: return QMessageBox::Information;
    case MessageKind::Warning: return QMessageBox::Warning;
    case MessageKind::Error: return QMessageBox::Critical;
    case MessageKind::Confirmation: return QMessageBox::Question;
    case MessageKind::Plain: break;
    }
    return QMessageBox::NoIcon;
}

struct ButtonText {
    QMessageBox::StandardButton button;
    const char* text;
    MessageAnswer answer;
};

// A button offered by standardButtons needs a row here. Without one it keeps Qt's own text, and
// pressing it falls through to closedAnswer.
const ButtonText kButtons[] = {
    {QMessageBox::Ok, "OK", MessageAnswer::Ok},
    {QMessageBox::Yes, "Oui", MessageAnswer::Yes},
    {QMessageBox::No, "Non", MessageAnswer::No},
    {QMessageBox::Cancel, "Annuler", MessageAnswer::Cancel},
    {QMessageBox::NoToAll, "Non à tout", MessageAnswer::NoToAll},
    {QMessageBox::YesToAll, "Oui à tout", MessageAnswer::YesToAll},
};

QMessageBox::StandardButtons standardButtons(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::Ok: return QMessageBox::Ok;
    case MessageButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MessageButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNoNoToAllYesToAll:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::NoToAll | QMessageBox::YesToAll;
    }
    return QMessageBox::Ok;
}

} // namespace

MessageAnswer QtMessageService::show(MessageKind kind, const QString& text, MessageButtons buttons,
                                     const QString& title)
{
    // An empty title is replaced by the default one for the kind. With no active window the parent
    // is null and the box stands alone.
    QMessageBox box(iconOf(kind), title.isEmpty() ? defaultTitle(kind) : title, text, standardButtons(buttons),
                    QApplication::activeWindow());
    // The whole table is tried against each box; button() returns null for those not in the set,
    // so only the ones present are renamed.
    for (const ButtonText& entry : kButtons) {
        if (QAbstractButton* button = box.button(entry.button))
            button->setText(QString::fromUtf8(entry.text));
    }
    // Closing the window answers like the "no" button of the set.
    if (buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoNoToAllYesToAll)
        box.setEscapeButton(QMessageBox::No);
    // With standard buttons, exec() returns the StandardButton value itself, which is why the cast
    // is enough to look the answer up.
    const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const ButtonText& entry : kButtons) {
        if (entry.button == pressed)
            return entry.answer;
    }
    return closedAnswer(buttons);
}

// Cancelling or closing gives nullopt, while accepting an empty field gives an empty string, so
// callers can tell the two apart.
std::optional<QString> QtMessageService::input(const QString& title, const QString& prompt, const QString& initialValue,
                                               bool masked)
{
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(initialValue);
    dialog.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Annuler"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

} // namespace ui
