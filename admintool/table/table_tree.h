#pragma once
// The trees of the table window: a header click sorts by that column with
// the tool's smart comparison (a second click on the same column reverses
// it; the right button does nothing), and typing searches the nodes of the
// focused column, from the first node or, for the Fields tree, from the
// last hit.

#include <QTreeWidget>

namespace wyn {

class TTableTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TTableTree(QWidget* parent = nullptr);

    void setSearchFromLastHit(bool fromLastHit) { m_searchFromLastHit = fromLastHit; }
    int sortColumnIndex() const { return m_sortColumn; }
    bool sortDescending() const { return m_descending; }
    // As a left click on the column's header.
    void headerClicked(int column);
    // Sorts the top-level nodes again by the current sort column.
    void sortNodes();
    // The node found for the typed text in the focused column, made current; null when none.
    QTreeWidgetItem* search(const QString& typed);
    // The nodes in the order shown.
    QList<QTreeWidgetItem*> nodes() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_sortColumn = -1;
    bool m_descending = false;
    bool m_searchFromLastHit = false;
    int m_lastHit = 0;
    QString m_typed;
};

} // namespace wyn
