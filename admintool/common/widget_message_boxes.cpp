/*
 * Shows messages, questions and text prompts as Qt boxes. Each call builds its box on the stack
 * with the active window as parent, makes it application modal and waits in exec() until the user
 * has answered.
 */
#include "admintool/common/widget_message_boxes.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace wyn {

namespace {

QMessageBox::Icon iconOf(MessageBoxes::Kind kind)
{
    switch (kind) {
    case MessageBoxes::Kind::Confirmation: return QMessageBox::Question;
    case MessageBoxes::Kind::Warning: return QMessageBox::Warning;
    case MessageBoxes::Kind::Error: return QMessageBox::Critical;
    // Leaves the switch for the return below, which also serves a value outside the enumeration.
    case MessageBoxes::Kind::Information: break;
    }
    return QMessageBox::Information;
}

} // namespace

bool WidgetMessageBoxes::confirm(const QString& message, const QString& caption)
{
    QMessageBox box(QMessageBox::Question, caption, message, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    // Anything but Yes counts as a refusal, closing the box included.
    return box.exec() == QMessageBox::Yes;
}

void WidgetMessageBoxes::show(Kind kind, const QString& message, const QString& caption)
{
    QMessageBox box(iconOf(kind), caption, message, QMessageBox::Ok, QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

bool WidgetMessageBoxes::inputQuery(const QString& caption, const QString& prompt, QString& text)
{
    QInputDialog box(QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(caption);
    box.setLabelText(prompt);
    box.setTextValue(text);
    // On cancel the caller's text stays untouched; an accepted empty text still returns true.
    if (box.exec() != QDialog::Accepted)
        return false;
    text = box.textValue();
    return true;
}

} // namespace wyn
