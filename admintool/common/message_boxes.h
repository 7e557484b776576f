#pragma once
// The four standard message boxes of the tool and its one-line input box.
// Windows call the free functions ConfirmDlg, WarningDlg, ErrorDlg, InfoDlg
// and InputQueryDlg; what shows them is a MessageBoxes service that tests
// replace with a recorder.

#include <QString>

namespace wyn {

class LanguageSource;

class MessageBoxes {
public:
    enum class Kind { Confirmation, Warning, Error, Information };

    virtual ~MessageBoxes() = default;
    // Yes/No question; true for Yes.
    virtual bool confirm(const QString& message, const QString& caption) = 0;
    virtual void show(Kind kind, const QString& message, const QString& caption) = 0;
    // One line of text asked for under a prompt; true for OK, with text
    // holding the answer. A service that shows no input box answers Cancel.
    virtual bool inputQuery(const QString& caption, const QString& prompt, QString& text);

    // The service in use (the widget boxes unless a test installed its own);
    // passing null restores the widget boxes.
    static MessageBoxes& current();
    static void install(MessageBoxes* service);

    // Captions used when a caller passes none; the language change copies
    // lc_Confirmation, lc_Warning, lc_Error and lc_Information into them.
    static QString caption(Kind kind);
    static void updateCaptions();
    static void resetCaptions();
};

// A language change: the message table takes the language's texts, then the
// captions follow the table.
void ApplyLanguage(const LanguageSource& language);

bool ConfirmDlg(const QString& message, const QString& caption = {});
void WarningDlg(const QString& message, const QString& caption = {});
void ErrorDlg(const QString& message, const QString& caption = {});
void InfoDlg(const QString& message, const QString& caption = {});
// text goes in as the offered answer and comes back as the typed one, changed only on OK.
bool InputQueryDlg(const QString& caption, const QString& prompt, QString& text);

} // namespace wyn
