#pragma once
// "Add selected code to Codebase..." of the SQL editor and the history
// window: the selection becomes a snippet under a title the user gives.

#include <QString>

namespace wyn {

struct TCodebase;

class CodebaseAdder {
public:
    // Asks for a title; a new one adds the text as the last snippet and saves
    // the store, a used one (ignoring case) is refused with lc_DupWarn.
    // False when nothing was added.
    static bool addSnippet(TCodebase& store, const QString& fileName, const QString& text);
};

} // namespace wyn
