#pragma once
// The object explorer's tree as a model: the database, one group per kind,
// the objects, and on request the inner parts of an object and their detail
// lines, all read through the data module. The view (tree widget, painting,
// keys, popup menu) shows it; the statements it builds go to the clipboard or
// the SQL editor there.

#include "admintool/metadata/explorer_node.h"
#include "admintool/metadata/node_data.h"

#include <QAbstractItemModel>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace wyn {

class Tdm_wyn_Main;

struct ActionStatementResult {
    bool applicable = false; // a focused object node (level 2)
    QString statement; // empty: no statement for this kind
    QString warning; // lc_NoShortcut when applicable and empty
};

struct DropStatementResult {
    QString text;
    QString warning;
};

struct PropertiesTarget {
    TObjectType kind = otDatabase;
    QString name;
};

class TObjectExplorerModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Roles {
        DescriptionRole = Qt::UserRole + 1,
        ImageIndexRole,
        FontColorRole,
        FontStyleRole,
        ObjectTypeRole,
        SystemRole,
        CheckTypeRole,
        LevelRole
    };

    explicit TObjectExplorerModel(Tdm_wyn_Main& dataModule, QObject* parent = nullptr);
    ~TObjectExplorerModel() override;

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    ExplorerNode* nodeFromIndex(const QModelIndex& index) const;
    QModelIndex indexOf(const ExplorerNode* node) const;
    ExplorerNode* databaseNode() const { return m_root->firstChild(); }
    ExplorerNode* root() const { return m_root.get(); }

    void setExpandTables(bool on) { m_expandTables = on; }
    // The computer name the site name is compared with.
    void setLocalComputerName(const QString& name) { m_localComputerName = name; }
    QString descriptionHeader() const { return m_descriptionHeader; }
    bool descriptionHeaderVisible() const { return !m_descriptionHeader.isEmpty(); }
    QString serverCaption() const { return m_serverCaption; }

    // Builds or rebuilds the top two levels, reusing the existing groups.
    void RefreshTree();
    // The group of a parent filled from name=value lines (marker*name=value).
    ExplorerNode* FillGroup(ExplorerNode* parent, const QStringList& lines, bool checked, TCheckType checkType,
                            bool deleteMissing, ExplorerNode* existingGroup, TObjectType childKind, bool system,
                            int alternativeImage, int groupImage, const QString& caption);
    // The inner parts of a node at level 2 to 4, except a table's record count;
    // the view hears of them as removed and inserted rows.
    void Expand(ExplorerNode* node);
    // The record count of an expanded table or view: the statement, so that
    // the view can run it elsewhere, and the line it gives.
    QString recordCountStatement(const ExplorerNode* node) const;
    void addRecordCountLine(ExplorerNode* node, qint64 count);
    // Both on this thread.
    void ExpandRecordCount(ExplorerNode* node);

    std::optional<PropertiesTarget> propertiesTarget(const ExplorerNode* node) const;
    ActionStatementResult actionStatement(const ExplorerNode* node) const;
    DropStatementResult dropStatement(std::vector<const ExplorerNode*> selection) const;
    std::vector<TDBObject> selectedObjects(std::vector<const ExplorerNode*> selection) const;

    // The kind and image a dependency code gives a node; an unknown code changes nothing.
    static void applyDependencyCode(TNodeData& data, const QString& marker);

private:
    class UpdateBracket;

    void fillDatabaseNode(ExplorerNode* node);
    static bool hasDetailLines(const ExplorerNode* node);
    // Each builds the inner nodes of node into target.
    void expandDetails(const ExplorerNode* node, ExplorerNode* target);
    void expandRelation(const ExplorerNode* node, ExplorerNode* target);
    void expandRoutine(const ExplorerNode* node, ExplorerNode* target);
    void replaceChildren(ExplorerNode* node, ExplorerNode& built, bool keepExisting);
    void addDetailLines(ExplorerNode* node, const QStringList& lines);
    ExplorerNode* fillPlainGroup(ExplorerNode* parent, const QStringList& lines, TObjectType kind, int image,
                                 const char* captionKey, TCheckType checkType);
    QStringList distinct(const char* sql, const QString& name, int parameterCount);
    static void sortByTreeOrder(std::vector<const ExplorerNode*>& nodes);
    static const ExplorerNode* ownerObject(const ExplorerNode* node);

    Tdm_wyn_Main& m_dataModule;
    std::unique_ptr<ExplorerNode> m_root;
    QStringList m_lines; // the lines of each query before they become nodes
    bool m_expandTables = false;
    QString m_localComputerName;
    QString m_descriptionHeader;
    QString m_serverCaption;
};

} // namespace wyn
