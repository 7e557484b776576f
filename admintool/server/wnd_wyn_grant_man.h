#pragma once
// "Grant Manager": for one grantee at a time (a user, role, view or
// procedure), the privileges it holds on every table, view and procedure of
// the connected database, granted and revoked one by one, all at once, or
// copied from another grantee. Each grant names the grantee's kind, so a
// privilege meant for a procedure never reaches a user of the same name.

#include "admintool/metadata/object_type.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QStringList>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace wyn {

class Tdm_wyn_Main;

class Twnd_wyn_GrantMan : public QDialog {
    Q_OBJECT
public:
    enum Flag { Select = 1, Update = 2, Delete = 4, Insert = 8, Execute = 16, References = 32, GrantOption = 64 };

    explicit Twnd_wyn_GrantMan(Tdm_wyn_Main& dataModule, QWidget* parent = nullptr);

    // Fills both trees and focuses SYSDBA when there is such a user.
    void fill();
    // The first node of that kind and name (ignoring case); null when none.
    QTreeWidgetItem* granteeNode(TObjectType kind, const QString& name) const;
    QTreeWidgetItem* objectNode(TObjectType kind, const QString& name) const;
    void focusGrantee(QTreeWidgetItem* node);
    // The flags held by the focused grantee on an object node.
    static int flagsOf(const QTreeWidgetItem* objectNode);

    // A double click on a privilege column (1 to 7) of an object node.
    void toggle(QTreeWidgetItem* objectNode, int column);
    void grantAll(bool grant);
    void copyPrivileges();
    void pastePrivileges();
    bool canPaste() const;

    // Sorts the objects under each category by name, ignoring case: ascending,
    // or the other way when the same column is clicked again.
    void sortObjects(int column);
    // The popup menu's enabling for the focused grantee.
    void updateActions();
    int granteeTreeWidth() const;
    void setGranteeTreeWidth(int width);

    // Restores (saving false) or saves the window's placement and the grantee
    // tree's width; the shell sets it to its settings file.
    using PlacementHook = std::function<void(Twnd_wyn_GrantMan& window, bool saving)>;
    static PlacementHook& placementHook();

    // The images of the display.
    static constexpr int kHeldImage = 34;
    static constexpr int kHeldWithOptionImage = 23;
    static constexpr int kOptionImage = 41;
    static constexpr int kNoOptionImage = 40;

    QTreeWidget* tvGrantees = nullptr;
    QTreeWidget* tvObjects = nullptr;
    QLabel* lbStatus = nullptr;
    QMenu* popup = nullptr;
    QAction* acClose = nullptr;
    QAction* acGrant = nullptr;
    QAction* acRevoke = nullptr;
    QAction* acGrantAll = nullptr;
    QAction* acRevokeAll = nullptr;
    QAction* acCopy = nullptr;
    QAction* acPaste = nullptr;

private:
    void build();
    void buildPopup();
    void addCategory(QTreeWidget* tree, TObjectType kind, const QStringList& names);
    QStringList names(const QString& sql);
    void loadPrivileges();
    // Runs the statements and reloads the privileges, also when one fails (the failure goes on).
    void reloadingAfter(const std::function<void()>& statements);
    QTreeWidgetItem* focusedGrantee() const;
    // False, with the error box, for a grantee that cannot hold privileges (a table).
    bool granteeCanHold(QTreeWidgetItem* grantee) const;

    Tdm_wyn_Main& m_dataModule;
    QStringList m_copied;
    // Object nodes by kind and name (as written and upper-cased), and the ones showing a privilege.
    QHash<QString, QTreeWidgetItem*> m_objectIndex;
    QList<QTreeWidgetItem*> m_shownNodes;
    int m_sortColumn = -1;
    bool m_sortDescending = false;
};

// The grantee and the object are focused when they exist.
void ShowGrantManager(Tdm_wyn_Main& dataModule, QWidget* parent, const QString& granteeName = {},
                      TObjectType granteeKind = otUser, const QString& objectName = {},
                      TObjectType objectKind = otTable);

} // namespace wyn
