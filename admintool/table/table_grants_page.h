#pragma once
// The " Grants " page of the table window: one node per grantee of the
// object with the privileges it holds; a grantee opens the grant manager.

#include "admintool/table/table_page_services.h"

#include <QWidget>

#include <optional>

namespace wyn {

class TTableTree;

struct TGrantNode {
    QString grantee;
    TObjectType kind = otUser;
    bool select = false;
    bool update = false;
    bool remove = false;
    bool insert = false;
    bool execute = false;
    bool reference = false;
    bool grantOption = false;

    // One line of GetGrants: "code*grantee=letters".
    static TGrantNode fromLine(const QString& line);
    // The grantee kinds of the privilege lists; nothing for a code without one.
    static std::optional<TObjectType> granteeKindOf(int code);
};

class TTableGrantsPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeldImage = 34;
    static constexpr int kHeldWithGrantImage = 23;

    explicit TTableGrantsPage(TTablePageServices services, QWidget* parent = nullptr);

    void fill(const QString& objectName, TObjectType objectType);
    TTableTree* tree() const { return m_tree; }
    const QList<TGrantNode>& nodes() const { return m_nodes; }

private:
    void openGrantManager();

    TTablePageServices m_services;
    TTableTree* m_tree;
    QList<TGrantNode> m_nodes;
    QString m_objectName;
    TObjectType m_objectType = otTable;
};

} // namespace wyn
