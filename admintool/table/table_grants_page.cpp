/*
 * Turns the grant lines of an object into one tree row per line, with an icon in the column of
 * each privilege held. fill asks the data module for the lines, parses them with
 * TGrantNode::fromLine and keeps the results in m_nodes. Each row stores its index into that list,
 * which openGrantManager uses to find the grantee again, so tree and list must be cleared and
 * filled together.
 */
#include "admintool/table/table_grants_page.h"

#include "admintool/common/message_format.h"
#include "admintool/common/message_table.h"
#include "admintool/metadata/dependency_codes.h"
#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/shell/object_images.h"
#include "admintool/table/table_tree.h"

#include <QVBoxLayout>

namespace wyn {

namespace {

// Holds the row's index in m_nodes; it moves with the item, so sorting the tree does not break the
// link.
constexpr int kNodeRole = Qt::UserRole + 1;

} // namespace

// Four codes are settled here and the others left to DependencyCodes. A code without a kind gives
// nullopt, which fromLine turns into a user.
std::optional<TObjectType> TGrantNode::granteeKindOf(int code)
{
    switch (code) {
    case 8: return otUser;
    case 13: return otRole;
    // Domains hold no privileges; a CHECK constraint is no view.
    case 4:
    case 9: return std::nullopt;
    default: return DependencyCodes::kindOf(code);
    }
}

TGrantNode TGrantNode::fromLine(const QString& line)
{
    TGrantNode node;
    // The first star and the last equals sign are the separators, so a name may contain either:
    // "8*A=B=S" gives the grantee "A=B" with the letter S.
    const qsizetype star = line.indexOf(u'*');
    const qsizetype equals = line.lastIndexOf(u'=');
    bool isNumber = false;
    // For "8*ANNA=SIG" the code is 8, a user, and the letters are select, insert and grant option.
    // Without a star, left(-1) returns the whole line, which is no number unless it is all digits,
    // and the name then starts at position 0.
    const int code = line.left(star).toInt(&isNumber);
    const QString letters = equals >= 0 ? line.mid(equals + 1) : QString();
    node.grantee = line.mid(star + 1, (equals >= 0 ? equals : line.size()) - star - 1).left(255).trimmed();
    node.kind = isNumber ? granteeKindOf(code).value_or(otUser) : otUser;
    node.select = letters.contains(u'S');
    node.update = letters.contains(u'U');
    node.remove = letters.contains(u'D');
    node.insert = letters.contains(u'I');
    node.execute = letters.contains(u'X');
    node.reference = letters.contains(u'R');
    node.grantOption = letters.contains(u'G');
    return node;
}

TTableGrantsPage::TTableGrantsPage(TTablePageServices services, QWidget* parent)
    : QWidget(parent),
      m_services(std::move(services)),
      m_tree(new TTableTree)
{
    setObjectName(QStringLiteral("tsGrants"));
    m_tree->setObjectName(QStringLiteral("tvGrants"));
    m_tree->setHeaderLabels({QStringLiteral("Object"), QStringLiteral("Select"), QStringLiteral("Update"),
                             QStringLiteral("Delete"), QStringLiteral("Insert"), QStringLiteral("Execute"),
                             QStringLiteral("Reference")});
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] { openGrantManager(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
}

void TTableGrantsPage::fill(const QString& objectName, TObjectType objectType)
{
    m_objectName = objectName;
    m_objectType = objectType;
    m_tree->clear();
    m_nodes.clear();
    QStringList lines;
    m_services.dataModule->GetGrants(objectName, lines);
    const ObjectImages& images = ObjectImages::instance();
    for (const QString& line : lines) {
        const TGrantNode node = TGrantNode::fromLine(line);
        auto* item = new QTreeWidgetItem(m_tree, {node.grantee});
        item->setIcon(0, images.icon(GetObjectImageIndex(node.kind)));
        // Taken before the node is appended below, so the size is the index the node is about to
        // get.
        item->setData(0, kNodeRole, int(m_nodes.size()));
        // The order must follow the header labels set in the constructor: entry 0 belongs to
        // column 1, Select, and entry 5 to column 6, Reference.
        const bool held[] = {node.select, node.update, node.remove, node.insert, node.execute, node.reference};
        for (int column = 1; column <= 6; ++column)
            if (held[column - 1])
                item->setIcon(column, images.icon(node.grantOption ? kHeldWithGrantImage : kHeldImage));
        m_nodes << node;
    }
    m_tree->sortNodes();
    if (m_services.status)
        m_services.status(0, formatMessage(lc("lc_Count"), int(m_nodes.size())));
}

void TTableGrantsPage::openGrantManager()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || !m_services.grantManager)
        return;
    // The row number would not do here, as the rows are sorted after filling while m_nodes keeps
    // the order of the lines.
    const TGrantNode& node = m_nodes.at(item->data(0, kNodeRole).toInt());
    m_services.grantManager(node.grantee, node.kind, m_objectName, m_objectType);
}

} // namespace wyn
