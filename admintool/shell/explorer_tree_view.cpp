/*
 * Replaces the tree's keyboard search: keys typed in quick succession are joined and compared with
 * the visible rows, and the first match becomes current.
 */
#include "admintool/shell/explorer_tree_view.h"

#include <QApplication>

#include <algorithm>

namespace wyn {

bool TExplorerTreeView::matches(const QString& typed, const QString& text)
{
    // Typed text longer than the name can still match: "TABLES" against "TABLE" compares five
    // characters. An empty side matches nothing.
    const qsizetype length = std::min(typed.size(), text.size());
    return length > 0 && typed.left(length).compare(text.left(length), Qt::CaseInsensitive) == 0;
}

void TExplorerTreeView::keyboardSearch(const QString& search)
{
    if (!model() || search.isEmpty())
        return;
    const bool continues = m_sinceLastKey.isValid() && m_sinceLastKey.elapsed() < QApplication::keyboardInputInterval();
    m_typed = continues ? m_typed + search : search;
    m_sinceLastKey.start();
    // The visible rows in tree order, from the last hit on, wrapping.
    QModelIndexList rows;
    for (QModelIndex index = model()->index(0, 0); index.isValid(); index = indexBelow(index))
        rows.append(index);
    if (rows.isEmpty())
        return;
    // indexOf gives -1 without a current row, and the search then begins at the top.
    const qsizetype start = std::max<qsizetype>(0, rows.indexOf(currentIndex()));
    for (qsizetype step = 0; step < rows.size(); ++step) {
        const QModelIndex index = rows[(start + step) % rows.size()];
        if (matches(m_typed, index.data().toString())) {
            setCurrentIndex(index);
            return;
        }
    }
}

} // namespace wyn
