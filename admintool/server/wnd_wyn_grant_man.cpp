#include "admintool/server/wnd_wyn_grant_man.h"

#include "admintool/common/message_boxes.h"
#include "admintool/common/message_format.h"
#include "admintool/common/message_table.h"
#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/server/grant_paste.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace wyn {

namespace {

const char* const kUsersSql = "SELECT SEC$USER_NAME FROM SEC$USERS ORDER BY SEC$USER_NAME";
const char* const kRolesSql = "SELECT RDB$ROLE_NAME FROM RDB$ROLES ORDER BY RDB$ROLE_NAME";
const char* const kTablesSql = "SELECT RDB$RELATION_NAME from RDB$RELATIONS where (RDB$VIEW_SOURCE is NULL) and "
                               "RDB$SYSTEM_FLAG = 0 order by RDB$RELATION_NAME";
const char* const kViewsSql =
    "SELECT RDB$RELATION_NAME from RDB$RELATIONS where (RDB$VIEW_SOURCE is not NULL) order by RDB$RELATION_NAME";
const char* const kProceduresSql = "SELECT RDB$PROCEDURE_NAME from RDB$PROCEDURES order by RDB$PROCEDURE_NAME";

constexpr int kKindRole = Qt::UserRole;
constexpr int kFlagsRole = Qt::UserRole + 1;

// Columns 1 to 6 and their privilege words.
const std::pair<int, const char*> kColumns[] = {
    {Twnd_wyn_GrantMan::Select, "SELECT"},   {Twnd_wyn_GrantMan::Update, "UPDATE"},
    {Twnd_wyn_GrantMan::Delete, "DELETE"},   {Twnd_wyn_GrantMan::Insert, "INSERT"},
    {Twnd_wyn_GrantMan::Execute, "EXECUTE"}, {Twnd_wyn_GrantMan::References, "REFERENCES"},
};

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

TObjectType kindOf(const QTreeWidgetItem* node)
{
    return TObjectType(node->data(0, kKindRole).toInt());
}

TGranteeKind granteeKindOf(TObjectType kind)
{
    switch (kind) {
    case otRole: return TGranteeKind::Role;
    case otView: return TGranteeKind::View;
    case otProcedure: return TGranteeKind::Procedure;
    default: return TGranteeKind::User;
    }
}

QString privilegeList(int flags)
{
    QStringList words;
    for (const auto& [flag, word] : kColumns)
        if (flags & flag)
            words << QString::fromLatin1(word);
    return words.join(u',');
}

int flagsFromLetters(const QString& letters)
{
    int flags = 0;
    for (const QChar letter : letters) {
        switch (letter.unicode()) {
        case 'S': flags |= Twnd_wyn_GrantMan::Select; break;
        case 'U': flags |= Twnd_wyn_GrantMan::Update; break;
        case 'D': flags |= Twnd_wyn_GrantMan::Delete; break;
        case 'I': flags |= Twnd_wyn_GrantMan::Insert; break;
        case 'X': flags |= Twnd_wyn_GrantMan::Execute; break;
        case 'R': flags |= Twnd_wyn_GrantMan::References; break;
        case 'G': flags |= Twnd_wyn_GrantMan::GrantOption; break;
        default: break;
        }
    }
    return flags;
}

void showFlags(QTreeWidgetItem* node, int flags)
{
    node->setData(0, kFlagsRole, flags);
    const bool option = flags & Twnd_wyn_GrantMan::GrantOption;
    for (int column = 1; column <= 6; ++column) {
        const bool held = flags & kColumns[column - 1].first;
        node->setText(column, held ? (option ? QStringLiteral("G") : QStringLiteral("X")) : QString());
    }
    node->setText(7, option ? QStringLiteral("X") : QString());
}

} // namespace

Twnd_wyn_GrantMan::Twnd_wyn_GrantMan(Tdm_wyn_Main& dataModule, QWidget* parent)
    : QDialog(parent),
      m_dataModule(dataModule)
{
    setObjectName(QStringLiteral("wnd_wyn_GrantMan"));
    setWindowTitle(QStringLiteral("Grant Manager"));
    build();
}

void Twnd_wyn_GrantMan::build()
{
    auto* splitter = new QSplitter(this);
    tvGrantees = new QTreeWidget(splitter);
    tvGrantees->setObjectName(QStringLiteral("tvGrantees"));
    tvGrantees->setHeaderLabels({QStringLiteral("Objects")});
    tvObjects = new QTreeWidget(splitter);
    tvObjects->setObjectName(QStringLiteral("tvObjects"));
    tvObjects->setHeaderLabels({QStringLiteral("Object"), QStringLiteral("Select"), QStringLiteral("Update"),
                                QStringLiteral("Delete"), QStringLiteral("Insert"), QStringLiteral("Execute"),
                                QStringLiteral("Reference"), QStringLiteral("Grant Option")});
    connect(tvGrantees, &QTreeWidget::currentItemChanged, this, [this] { loadPrivileges(); });
    connect(tvObjects, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int column) { toggle(item, column); });
    tvObjects->setColumnWidth(0, 180);
    for (int column = 1; column <= 7; ++column)
        tvObjects->setColumnWidth(column, 64);
    splitter->setSizes({220, 540});
    lbStatus = new QLabel(this);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(lbStatus);
    resize(760, 480);
}

QStringList Twnd_wyn_GrantMan::names(const QString& sql)
{
    const QueryRows rows = m_dataModule.systemQuery().select(sql);
    QStringList result;
    for (size_t row = 0; row < rows.rows.size(); ++row)
        result << rows.text(row, 0);
    return result;
}

void Twnd_wyn_GrantMan::addCategory(QTreeWidget* tree, TObjectType kind, const QStringList& members)
{
    auto* category = new QTreeWidgetItem(tree, {GetObjectTypeCaption(kind)});
    if (!members.isEmpty())
        category->setText(0, category->text(0) + QStringLiteral(" (%1)").arg(members.size()));
    QFont bold = category->font(0);
    bold.setBold(true);
    category->setFont(0, bold);
    category->setData(0, kKindRole, int(kind));
    for (const QString& name : members) {
        auto* node = new QTreeWidgetItem(category, {name});
        node->setData(0, kKindRole, int(kind));
        node->setData(0, kFlagsRole, 0);
    }
}

void Twnd_wyn_GrantMan::fill()
{
    WaitCursor wait;
    tvGrantees->clear();
    tvObjects->clear();
    const QStringList tables = names(QString::fromLatin1(kTablesSql));
    const QStringList views = names(QString::fromLatin1(kViewsSql));
    const QStringList procedures = names(QString::fromLatin1(kProceduresSql));
    const QStringList users = names(QString::fromLatin1(kUsersSql));
    addCategory(tvGrantees, otUser, users);
    addCategory(tvGrantees, otRole, names(QString::fromLatin1(kRolesSql)));
    addCategory(tvGrantees, otTable, tables);
    addCategory(tvGrantees, otView, views);
    addCategory(tvGrantees, otProcedure, procedures);
    addCategory(tvObjects, otTable, tables);
    addCategory(tvObjects, otView, views);
    addCategory(tvObjects, otProcedure, procedures);
    tvObjects->expandAll();
    int grantees = 0;
    for (int category = 0; category < tvGrantees->topLevelItemCount(); ++category)
        grantees += tvGrantees->topLevelItem(category)->childCount();
    lbStatus->setText(formatMessage(lc("lc_Count"), grantees)
                      + QStringLiteral(" / %1").arg(tables.size() + views.size() + procedures.size()));
    if (QTreeWidgetItem* sysdba = granteeNode(otUser, QStringLiteral("SYSDBA")))
        focusGrantee(sysdba);
}

namespace {

QTreeWidgetItem* findNode(QTreeWidget* tree, TObjectType kind, const QString& name)
{
    for (int category = 0; category < tree->topLevelItemCount(); ++category) {
        QTreeWidgetItem* parent = tree->topLevelItem(category);
        if (kindOf(parent) != kind)
            continue;
        for (int row = 0; row < parent->childCount(); ++row)
            if (parent->child(row)->text(0).compare(name, Qt::CaseInsensitive) == 0)
                return parent->child(row);
    }
    return nullptr;
}

} // namespace

QTreeWidgetItem* Twnd_wyn_GrantMan::granteeNode(TObjectType kind, const QString& name) const
{
    return findNode(tvGrantees, kind, name);
}

QTreeWidgetItem* Twnd_wyn_GrantMan::objectNode(TObjectType kind, const QString& name) const
{
    return findNode(tvObjects, kind, name);
}

void Twnd_wyn_GrantMan::focusGrantee(QTreeWidgetItem* node)
{
    tvGrantees->setCurrentItem(node);
    tvGrantees->scrollToItem(node);
}

int Twnd_wyn_GrantMan::flagsOf(const QTreeWidgetItem* objectNode)
{
    return objectNode ? objectNode->data(0, kFlagsRole).toInt() : 0;
}

QTreeWidgetItem* Twnd_wyn_GrantMan::focusedGrantee() const
{
    QTreeWidgetItem* node = tvGrantees->currentItem();
    return node && node->parent() ? node : nullptr;
}

void Twnd_wyn_GrantMan::loadPrivileges()
{
    for (int category = 0; category < tvObjects->topLevelItemCount(); ++category)
        for (int row = 0; row < tvObjects->topLevelItem(category)->childCount(); ++row)
            showFlags(tvObjects->topLevelItem(category)->child(row), 0);
    QTreeWidgetItem* grantee = focusedGrantee();
    if (!grantee)
        return;
    WaitCursor wait;
    QStringList entries;
    m_dataModule.GetGrantsForUser(grantee->text(0), entries);
    for (const QString& entry : entries) {
        const qsizetype star = entry.indexOf(u'*');
        bool ok = false;
        const int code = star < 0 ? -1 : entry.left(star).toInt(&ok);
        if (!ok || (code != 0 && code != 1 && code != 5))
            continue;
        const QString rest = entry.mid(star + 1);
        const qsizetype equals = rest.lastIndexOf(u'=');
        QTreeWidgetItem* node = objectNode(GrantPaste::kindOf(code), rest.left(equals));
        if (node)
            showFlags(node, flagsFromLetters(rest.mid(equals + 1)));
    }
}

bool Twnd_wyn_GrantMan::granteeCanHold(QTreeWidgetItem* grantee) const
{
    // Firebird grants nothing to a table: nothing is sent, the user is told.
    if (kindOf(grantee) == otTable) {
        ErrorDlg(lc("lc_GrantWarn"));
        return false;
    }
    return true;
}

void Twnd_wyn_GrantMan::toggle(QTreeWidgetItem* object, int column)
{
    QTreeWidgetItem* grantee = focusedGrantee();
    if (!grantee || !object || !object->parent() || column < 1 || column > 7 || !granteeCanHold(grantee))
        return;
    WaitCursor wait;
    const int flags = flagsOf(object);
    const TGranteeKind granteeKind = granteeKindOf(kindOf(grantee));
    try {
        if (column == 7) {
            m_dataModule.SetGrantOptionTo(!(flags & GrantOption), kindOf(object), object->text(0), grantee->text(0),
                                          privilegeList(flags), granteeKind);
        } else {
            const auto& [flag, word] = kColumns[column - 1];
            m_dataModule.SetPrivsTo(!(flags & flag), kindOf(object), object->text(0), grantee->text(0),
                                    QString::fromLatin1(word), granteeKind);
        }
    } catch (const std::exception&) {
        // The server's reason means little here; the display keeps what is held.
        ErrorDlg(lc("lc_GrantWarn"));
        return;
    }
    loadPrivileges();
}

void Twnd_wyn_GrantMan::grantAll(bool grant)
{
    QTreeWidgetItem* grantee = focusedGrantee();
    if (!grantee || !granteeCanHold(grantee))
        return;
    const TGranteeKind granteeKind = granteeKindOf(kindOf(grantee));
    for (int category = 0; category < tvObjects->topLevelItemCount(); ++category) {
        QTreeWidgetItem* parent = tvObjects->topLevelItem(category);
        for (int row = 0; row < parent->childCount(); ++row) {
            QTreeWidgetItem* object = parent->child(row);
            const QString privilege = kindOf(object) == otProcedure ? QStringLiteral("EXECUTE") : QStringLiteral("ALL");
            m_dataModule.SetGrantTo(grant, kindOf(object), object->text(0), grantee->text(0), privilege,
                                    flagsOf(object) & GrantOption, granteeKind);
        }
    }
    loadPrivileges();
}

void Twnd_wyn_GrantMan::copyPrivileges()
{
    if (QTreeWidgetItem* grantee = focusedGrantee())
        m_dataModule.GetGrantsForUser(grantee->text(0), m_copied);
}

bool Twnd_wyn_GrantMan::canPaste() const
{
    return focusedGrantee() && !m_copied.isEmpty();
}

void Twnd_wyn_GrantMan::pastePrivileges()
{
    QTreeWidgetItem* grantee = focusedGrantee();
    if (!grantee || !granteeCanHold(grantee))
        return;
    WaitCursor wait;
    const TGranteeKind granteeKind = granteeKindOf(kindOf(grantee));
    for (const GrantPaste::Grant& grant : GrantPaste::grants(m_copied))
        m_dataModule.SetGrantTo(true, grant.kind, grant.object, grantee->text(0), grant.privileges, grant.grantOption,
                                granteeKind);
    loadPrivileges();
}

void ShowGrantManager(Tdm_wyn_Main& dataModule, QWidget* parent, const QString& granteeName, TObjectType granteeKind,
                      const QString& objectName, TObjectType objectKind)
{
    Twnd_wyn_GrantMan window(dataModule, parent);
    window.fill();
    if (QTreeWidgetItem* grantee = window.granteeNode(granteeKind, granteeName))
        window.focusGrantee(grantee);
    if (QTreeWidgetItem* object = window.objectNode(objectKind, objectName)) {
        window.tvObjects->setCurrentItem(object);
        window.tvObjects->scrollToItem(object);
    }
    window.exec();
}

} // namespace wyn
