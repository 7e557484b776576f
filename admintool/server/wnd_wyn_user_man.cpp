/*
 * Lists the server's users and the database's roles, and creates, changes and drops them, on three
 * tabbed pages, the third of which ticks the roles a user belongs to. Reads go through the data
 * module's system query into the tree and list widgets, and changes are built as SQL text and sent
 * through run(). After a user or role has been changed, the lists are read again from the database
 * instead of being patched. The membership page has no query for its lists: the users refresh
 * fills its left side and the roles refresh its right side. A shared flag, m_filling, separates
 * ticks set by code from ticks made by the user.
 */
#include "admintool/server/wnd_wyn_user_man.h"

#include "admintool/common/image_source.h"
#include "admintool/common/message_boxes.h"
#include "admintool/common/message_table.h"
#include "admintool/extract/ib_utils.h"
#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/metadata/metadata_globals.h"
#include "admintool/metadata/statement_templates.h"
#include "admintool/server/dlg_user.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace wyn {

namespace {

// The column order is relied on twice: the user list shows the columns under its four headers in
// this order, and editUser reads them back by position.
const char* const kUsersSql =
    "SELECT SEC$USER_NAME, SEC$FIRST_NAME, SEC$MIDDLE_NAME, SEC$LAST_NAME FROM SEC$USERS ORDER BY SEC$USER_NAME";
// The %s takes DescriptionColumn. The template has no comma before it; with an empty text the
// query yields two columns, and RefreshRoles then must not read a third.
const char* const kRolesSql = "SELECT RDB$ROLE_NAME, RDB$OWNER_NAME %s FROM RDB$ROLES ORDER BY RDB$ROLE_NAME";
// The landed privilege lists drop memberships: they have a query of their own.
// Only a user's memberships (grantee kind 8): a role granted to a procedure of
// the same name is not the user's.
const char* const kMembershipSql = "SELECT RDB$RELATION_NAME FROM RDB$USER_PRIVILEGES WHERE (RDB$USER = ?) AND "
                                   "(RDB$USER_TYPE = 8) AND (RDB$PRIVILEGE = 'M')";
// The images of every row of the users and of the roles list.
constexpr int kUserImage = 33;
constexpr int kRoleImage = 10;

// Qt stacks override cursors, so each set needs exactly one restore. The destructor does that even
// when a query throws, and copying is forbidden because a copy would restore a second time.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Push buttons in a QDialog are auto-default unless told otherwise. Switching that off keeps Close
// as the button that Enter presses, even while one of these has the focus.
QPushButton* makeButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

// The first column holds the name. An empty result stands for "no current row", and the delete
// methods stop on it.
QString selectedText(QTreeWidget* list)
{
    QTreeWidgetItem* item = list->currentItem();
    return item ? item->text(0) : QString();
}

} // namespace

Twnd_wyn_UserMan::Twnd_wyn_UserMan(Tdm_wyn_Main& dataModule, QWidget* parent)
    : QDialog(parent),
      m_dataModule(dataModule)
{
    setObjectName(QStringLiteral("wnd_wyn_UserMan"));
    setWindowTitle(QStringLiteral("User Manager"));
    // Both prompts are function objects that return false when the user cancels; the methods below
    // call them and do not open the dialogs directly.
    userDialog = [this](TUserRec& user) { return ShowUserDialog(user, this); };
    roleNameInput = [](QString& name) {
        name.clear();
        return InputQueryDlg(lc("lc_CreateRole"), lc("lc_EnterRolename"), name);
    };
    build();
}

void Twnd_wyn_UserMan::build()
{
    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));

    auto* users = new QWidget(pages);
    lvUsers = new QTreeWidget(users);
    lvUsers->setObjectName(QStringLiteral("lvUsers"));
    lvUsers->setRootIsDecorated(false);
    lvUsers->setHeaderLabels({QStringLiteral("User name"), QStringLiteral("First name"), QStringLiteral("Middle name"),
                              QStringLiteral("Last name")});
    auto* userButtons = new QHBoxLayout;
    QPushButton* btnAddUser = makeButton(QStringLiteral("btnAddUser"), QStringLiteral("Add"), users);
    QPushButton* btnEditUser = makeButton(QStringLiteral("btnEditUser"), QStringLiteral("Edit"), users);
    QPushButton* btnDeleteUser = makeButton(QStringLiteral("btnDeleteUser"), QStringLiteral("Delete"), users);
    connect(btnAddUser, &QPushButton::clicked, this, &Twnd_wyn_UserMan::addUser);
    connect(btnEditUser, &QPushButton::clicked, this, &Twnd_wyn_UserMan::editUser);
    connect(btnDeleteUser, &QPushButton::clicked, this, &Twnd_wyn_UserMan::deleteUser);
    userButtons->addWidget(btnAddUser);
    userButtons->addWidget(btnEditUser);
    userButtons->addWidget(btnDeleteUser);
    userButtons->addStretch();
    auto* usersLayout = new QVBoxLayout(users);
    usersLayout->addWidget(lvUsers);
    usersLayout->addLayout(userButtons);
    pages->addTab(users, QStringLiteral(" Users "));

    auto* roles = new QWidget(pages);
    lvRoles = new QTreeWidget(roles);
    lvRoles->setObjectName(QStringLiteral("lvRoles"));
    lvRoles->setRootIsDecorated(false);
    lvRoles->setHeaderLabels({QStringLiteral("Role name"), QStringLiteral("Owner"), QStringLiteral("Description")});
    auto* roleButtons = new QHBoxLayout;
    QPushButton* btnAddRole = makeButton(QStringLiteral("btnAddRole"), QStringLiteral("Add"), roles);
    QPushButton* btnDeleteRole = makeButton(QStringLiteral("btnDeleteRole"), QStringLiteral("Delete"), roles);
    connect(btnAddRole, &QPushButton::clicked, this, &Twnd_wyn_UserMan::addRole);
    connect(btnDeleteRole, &QPushButton::clicked, this, &Twnd_wyn_UserMan::deleteRole);
    roleButtons->addWidget(btnAddRole);
    roleButtons->addWidget(btnDeleteRole);
    roleButtons->addStretch();
    auto* rolesLayout = new QVBoxLayout(roles);
    rolesLayout->addWidget(lvRoles);
    rolesLayout->addLayout(roleButtons);
    pages->addTab(roles, QStringLiteral(" Roles "));

    auto* membership = new QSplitter(pages);
    lbMembers = new QListWidget(membership);
    lbMembers->setObjectName(QStringLiteral("lbMembers"));
    clbRoles = new QListWidget(membership);
    clbRoles->setObjectName(QStringLiteral("clbRoles"));
    connect(lbMembers, &QListWidget::itemClicked, this, &Twnd_wyn_UserMan::memberClicked);
    connect(clbRoles, &QListWidget::itemChanged, this, &Twnd_wyn_UserMan::roleTicked);
    pages->addTab(membership, QStringLiteral(" Membership "));
    // Connected only after all the pages are added: adding the first tab already changes the
    // current index, which would run RefreshUsers before lbMembers exists.
    connect(pages, &QTabWidget::currentChanged, this, &Twnd_wyn_UserMan::pageChanged);

    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addWidget(btnClose, 0, Qt::AlignRight);
    resize(520, 400);
}

// Loads both lists explicitly, because a window that starts on page 0 gets no page change signal
// to do it. If the users query throws, the roles are not read either; the error is shown and the
// window can still open.
void Twnd_wyn_UserMan::open()
{
    try {
        RefreshUsers();
        RefreshRoles();
    } catch (const std::exception& error) {
        ErrorDlg(QString::fromStdString(error.what()));
    }
    pages->setCurrentIndex(0);
}

// The indexes follow the order of the addTab calls in build(). Index 2, the membership page,
// reloads nothing and shows what the last two refreshes left there.
void Twnd_wyn_UserMan::pageChanged(int index)
{
    if (index == 0)
        RefreshUsers();
    else if (index == 1)
        RefreshRoles();
}

void Twnd_wyn_UserMan::RefreshUsers()
{
    WaitCursor wait;
    // Read first: a refusal leaves the lists as they were.
    const QueryRows rows = m_dataModule.systemQuery().select(QString::fromLatin1(kUsersSql));
    lvUsers->clear();
    lbMembers->clear();
    const QIcon userImage = ImageSource::icon(kUserImage);
    for (size_t row = 0; row < rows.rows.size(); ++row) {
        QStringList texts;
        // The same converted text goes to the user list and, for column 0, to lbMembers, so the
        // name later used for a membership is the one displayed.
        for (int column = 0; column < 4; ++column)
            texts << UserStatements::securityText(rows.text(row, column), m_dataModule.ActiveConnection.Charset);
        auto* item = new QTreeWidgetItem(lvUsers, texts);
        item->setIcon(0, userImage);
        lbMembers->addItem(texts.first());
    }
}

void Twnd_wyn_UserMan::RefreshRoles()
{
    WaitCursor wait;
    const bool described = !DescriptionColumn.isEmpty();
    const QueryRows rows = m_dataModule.systemQuery().select(SystemQuery::fill(kRolesSql, DescriptionColumn));
    // Setting flags or a check state on an item already in the list emits itemChanged. Without
    // this flag roleTicked would take each new unticked box for a revoke from the current user. It
    // is raised after the query, so a refused query leaves it down.
    m_filling = true;
    lvRoles->clear();
    clbRoles->clear();
    const QIcon roleImage = ImageSource::icon(kRoleImage);
    for (size_t row = 0; row < rows.rows.size(); ++row) {
        auto* role = new QTreeWidgetItem(
            lvRoles, {rows.text(row, 0), rows.text(row, 1), described ? rows.text(row, 2) : QString()});
        role->setIcon(0, roleImage);
        auto* item = new QListWidgetItem(rows.text(row, 0), clbRoles);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    m_filling = false;
}

// The name is bound as a parameter, so quotes in it need no escaping. The list is emptied first
// and therefore holds nothing if the query fails; a role returned twice is listed twice, which
// does not matter to a contains() test.
void Twnd_wyn_UserMan::GetMemberShip(const QString& userName, QStringList& roles)
{
    roles.clear();
    const QueryRows rows = m_dataModule.systemQuery().select(QString::fromLatin1(kMembershipSql), {userName});
    for (size_t row = 0; row < rows.rows.size(); ++row)
        roles << rows.text(row, 0);
}

void Twnd_wyn_UserMan::SetMembership(const QString& userName, const QString& roleName, bool member)
{
    run(member ? UserStatements::grantMembership(roleName, userName)
               : UserStatements::revokeMembership(roleName, userName));
}

void Twnd_wyn_UserMan::memberClicked()
{
    QListWidgetItem* user = lbMembers->currentItem();
    if (!user)
        return;
    // The query runs before any box is touched. If it returns only A while the list shows A and B,
    // A gets ticked and B is cleared, so nothing remains from the user clicked before.
    QStringList held;
    GetMemberShip(user->text(), held);
    m_filling = true;
    for (int row = 0; row < clbRoles->count(); ++row) {
        QListWidgetItem* role = clbRoles->item(row);
        // Both lists hold the names as stored: "clerks" and CLERKS are two roles.
        role->setCheckState(held.contains(role->text()) ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
}

// itemChanged arrives after the box has changed, so the state read here is the new one: a box just
// ticked grants the role, one just cleared revokes it. Without a current user there is nobody to
// grant to, and nothing is sent.
void Twnd_wyn_UserMan::roleTicked(QListWidgetItem* item)
{
    QListWidgetItem* user = lbMembers->currentItem();
    if (m_filling || !item || !user)
        return;
    SetMembership(user->text(), item->text(), item->checkState() == Qt::Checked);
}

// Every change made by this window passes through here. When the statement throws, the caller's
// refresh after it is skipped.
void Twnd_wyn_UserMan::run(const QString& sql)
{
    IBUtils::ExecSQLStatement(m_dataModule.ibsqlSystem(), sql);
}

// Takes the record by reference so that the password is cleared in the caller's own copy. The
// guard is declared before the SQL is built, so it also covers a failure in building it.
void Twnd_wyn_UserMan::sendUser(TUserRec& user, bool add)
{
    // However the statement ends, its password goes with it.
    struct Forget {
        TUserRec& user;
        ~Forget() { user.forgetPassword(); }
    } forget{user};
    run(add ? UserStatements::createUser(user) : UserStatements::alterUser(user));
}

void Twnd_wyn_UserMan::addUser()
{
    TUserRec user;
    if (!userDialog(user))
        return;
    sendUser(user, true);
    RefreshUsers();
}

void Twnd_wyn_UserMan::editUser()
{
    TUserRec user;
    if (QTreeWidgetItem* item = lvUsers->currentItem())
        user = {item->text(0), QString(), item->text(1), item->text(2), item->text(3)};
    if (!userDialog(user))
        return;
    // Without a selected row the dialog is filled as for a new user, and still changes one.
    sendUser(user, false);
    RefreshUsers();
}

void Twnd_wyn_UserMan::deleteUser()
{
    const QString name = selectedText(lvUsers);
    // The name is tested first, so without a selected row no question is asked.
    if (name.isEmpty() || !ConfirmDlg(lc("lc_DeleteUserQuery")))
        return;
    run(UserStatements::dropUser(name));
    RefreshUsers();
}

void Twnd_wyn_UserMan::addRole()
{
    QString typed;
    if (!roleNameInput(typed))
        return;
    run(UserStatements::createRole(typed));
    RefreshRoles();
}

void Twnd_wyn_UserMan::deleteRole()
{
    const QString name = selectedText(lvRoles);
    if (name.isEmpty() || !ConfirmDlg(lc("lc_DeleteRoleQuery")))
        return;
    QString drop = StatementTemplates::dropStatement(otRole, UserStatements::storedName(name)).value_or(QString());
    // The template ends as a script line does; one statement runs without its ";".
    if (drop.endsWith(u';'))
        drop.chop(1);
    run(drop);
    RefreshRoles();
}

// Modal: the lists are loaded before exec() shows the window, and the call returns once it is
// closed, when the window on the stack is destroyed.
void ShowUserManager(Tdm_wyn_Main& dataModule, QWidget* parent)
{
    Twnd_wyn_UserMan window(dataModule, parent);
    window.open();
    window.exec();
}

} // namespace wyn
