#pragma once
// The links of one contact as a read-only tree: the companies and groups an
// individual belongs to with their members, the members of a company or a
// group, and the groups a company or group belongs to. A click on a linked
// contact adds that contact's own live links under it, once in the whole
// tree; a double-click opens its card. Embedded by the contact card and by
// the favourite contacts list.

#include "core/framework/URuoFrame.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace db {
class Database;
class Query;
class Transaction;
} // namespace db

class TFrmLiaIndiv : public TRUOFrame {
    Q_OBJECT
public:
    // On the run's database unless one is given.
    explicit TFrmLiaIndiv(QWidget* parent = nullptr, db::Database* database = nullptr);
    ~TFrmLiaIndiv() override;

    // Node images of the frame's image list.
    enum Image { Individual = 0, Company = 1, Heading = 3, Group = 4 };

    // Without NewRoot the tree is built again for this root contact and
    // version; with it, the contact's links replace NewRoot's children.
    void GetTreeIndiv(int mIndiv, int mSeqIndiv, QTreeWidgetItem* NewRoot = nullptr);
    // The number at the head of a node text, before its first ":".
    static int NumeroRUO(const QString& chaine);
    static int imageOf(const QTreeWidgetItem* node);

    void mTreeClick(QTreeWidgetItem* node);
    void mTreeDblClick(QTreeWidgetItem* node);

    QTreeWidget* mTree;
    db::Transaction* trLiaIndiv;
    db::Query* QLia;
    db::Query* Qlia2;

    int rootIndiv() const { return m_rootIndiv; }
    int rootSeqIndiv() const { return m_rootSeqIndiv; }

private:
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& text, Image image);
    void openQuery(db::Query& query, const QString& sql, const QVariant& number, const QVariant& sequence);
    void addCompanyMembers(QTreeWidgetItem* heading, const QVariant& company, const QVariant& sequence);
    void addGroups(QTreeWidgetItem* parent, int number, int sequence);
    bool expandedElsewhere(const QTreeWidgetItem* clicked) const;

    int m_rootIndiv = 0;
    int m_rootSeqIndiv = 0;
};
