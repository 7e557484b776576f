#pragma once
// The one place an error that no window caught ends: database errors become
// their French message (a lost connection then closes the application),
// db::Abort is silent, anything else opens the exception dialog, or the plain
// error box while a dialog is already open.

#include <QString>

#include <exception>
#include <functional>

class TExceptionHandler {
public:
    // Hands the current exception (inside a catch block) or the given one over.
    static void handle(std::exception_ptr error);

    // What a lost connection runs after its message (TFMainRUO::CLoseOnError).
    static void setCloseOnError(std::function<void()> closeOnError);
    // Shows the dialog for a message and class; tests replace the modal showing.
    using DialogShower = std::function<void(const QString& message, const QString& exceptionClass)>;
    static void setDialogShower(DialogShower shower);
    static bool dialogShowing();

    // The default showing: a modal TFRuoExceptionDialog.
    static void ShowException(const QString& message, const QString& exceptionClass);
};
