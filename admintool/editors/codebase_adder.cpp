/*
 * Asks for a title and appends the text to the store under it.
 */
#include "admintool/editors/codebase_adder.h"

#include "admintool/common/codebase.h"
#include "admintool/common/message_boxes.h"
#include "admintool/common/message_table.h"

namespace wyn {

bool CodebaseAdder::addSnippet(TCodebase& store, const QString& fileName, const QString& text)
{
    QString title;
    if (!InputQueryDlg(lc("lc_NewCode"), lc("lc_Title"), title))
        return false;
    // Find gives -1 for an unused title. Both refusals return before the store is changed, so
    // nothing is saved then.
    if (store.Find(title) != -1) {
        ErrorDlg(lc("lc_DupWarn"));
        return false;
    }
    store.Add(store.Count() + 1, title, text);
    store.Save(fileName);
    return true;
}

} // namespace wyn
