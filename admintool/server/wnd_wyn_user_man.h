#pragma once
// "User Manager": the server's users (through Firebird 3's SQL user
// management, so the server's own user manager plugin and rights apply),
// the connected database's roles, and which roles each user holds.

#include "admintool/server/user_statements.h"

#include <QDialog>

#include <functional>

class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace wyn {

class Tdm_wyn_Main;

class Twnd_wyn_UserMan : public QDialog {
    Q_OBJECT
public:
    // The typed text of "Create Role"; false when the box was cancelled.
    using RoleNameInput = std::function<bool(QString& name)>;

    explicit Twnd_wyn_UserMan(Tdm_wyn_Main& dataModule, QWidget* parent = nullptr);

    // Fills both lists; an error goes to the error box and the window stays usable.
    void open();
    void RefreshUsers();
    void RefreshRoles();
    void GetMemberShip(const QString& userName, QStringList& roles);
    void SetMembership(const QString& userName, const QString& roleName, bool member);

    void addUser();
    void editUser();
    void deleteUser();
    void addRole();
    void deleteRole();

    // The user dialog, replaced by tests.
    std::function<bool(TUserRec& user)> userDialog;
    RoleNameInput roleNameInput;

    QTabWidget* pages = nullptr;
    QTreeWidget* lvUsers = nullptr;
    QTreeWidget* lvRoles = nullptr;
    QListWidget* lbMembers = nullptr;
    QListWidget* clbRoles = nullptr;
    QPushButton* btnClose = nullptr;

private:
    void build();
    void pageChanged(int index);
    void memberClicked();
    void roleTicked(QListWidgetItem* item);
    void run(const QString& sql);
    void sendUser(TUserRec& user, bool add);

    Tdm_wyn_Main& m_dataModule;
    bool m_filling = false;
};

// Creates the window over the main window, shows it modally and frees it.
void ShowUserManager(Tdm_wyn_Main& dataModule, QWidget* parent);

} // namespace wyn
