#pragma once
// Loads Qt's own French texts (file dialogs, standard buttons, context menus
// of edits) into an application whose own texts are French, so that no English
// dialog of the toolkit shows inside it. Missing translation files (a machine
// without the translation package) leave the toolkit's English: not an error.

class QCoreApplication;

namespace os {

// Installs the French translations of Qt and QScintilla on the application;
// returns whether Qt's base translation was found.
bool installFrenchTranslations(QCoreApplication& application);

} // namespace os
