#pragma once
// The " Dependencies " page of the table window: "Depending Objects" (what
// uses the table, or what the view reads) and "Dependant Objects" (the
// tables its foreign keys refer to), each a tree of categories, objects and
// columns; an object opens in its own window.

#include "admintool/table/dependency_tree.h"
#include "admintool/table/table_page_services.h"

#include <QStringList>
#include <QWidget>

class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace wyn {

class TTableDependenciesPage : public QWidget {
    Q_OBJECT
public:
    explicit TTableDependenciesPage(TTablePageServices services, QWidget* parent = nullptr);

    void fill(const QString& objectName, TObjectType objectType);
    QTreeWidget* dependingTree() const { return m_depending; }
    QTreeWidget* dependantTree() const { return m_dependant; }
    int dependingCount() const { return m_dependingCount; }
    int dependantCount() const { return m_dependantCount; }
    QMenu* popup() const { return m_popup; }
    // Properties of the focused object node of the tree concerned; false when none.
    bool openFocused(QTreeWidget* tree);

    // Fills a tree widget from a built tree (shared with the trigger page's look).
    static void show(QTreeWidget* tree, const TDependencyTree& built);
    // The rows of a dependency query (object, column, code), values bound in order.
    TDependencyTree read(const QString& sql, const QStringList& values) const;
    // Shows both lists with their object counts; without a dependant tree the page shows one list.
    void showLists(const TDependencyTree& depending, const TDependencyTree* dependant);

private:
    QTreeWidget* makeTree(const char* name, const QString& title);
    QTreeWidget* concernedTree() const;

    TTablePageServices m_services;
    QTreeWidget* m_depending;
    QTreeWidget* m_dependant;
    QMenu* m_popup;
    int m_dependingCount = 0;
    int m_dependantCount = 0;
};

} // namespace wyn
