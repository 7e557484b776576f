#pragma once
// The explorer's tree view: incremental search that compares the typed text
// and a node's name over the shorter of the two lengths, ignoring case,
// starting from the last hit.

#include <QElapsedTimer>
#include <QTreeView>

namespace wyn {

class TExplorerTreeView : public QTreeView {
    Q_OBJECT
public:
    using QTreeView::QTreeView;

    void keyboardSearch(const QString& search) override;
    // The rule of one comparison.
    static bool matches(const QString& typed, const QString& text);

private:
    QString m_typed;
    QElapsedTimer m_sinceLastKey;
};

} // namespace wyn
