/*
 * Builds and serves the object explorer tree of one database to Qt's item views, and reads
 * statements and targets back from it. RefreshTree fills the database node with its groups, Expand
 * later fetches the inside of a single object, and both turn query lines into nodes through
 * FillGroup. The statement methods only read the tree, so what they return depends on what has
 * been expanded and which field boxes are ticked. Levels steer the logic: 0 is the database, 1 a
 * group, 2 an object, 3 a group or line inside it. The member m_lines is a shared buffer which the
 * next query overwrites.
 */
#include "admintool/metadata/object_explorer_model.h"

#include "admintool/common/database_names.h"
#include "admintool/common/message_format.h"
#include "admintool/common/message_table.h"
#include "admintool/extract/ib_utils.h"
#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/metadata/metadata_globals.h"
#include "admintool/metadata/metadata_sql.h"
#include "admintool/metadata/statement_templates.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace wyn {

namespace {

// Passed as the alternative image where the child kind has no use for one.
constexpr int noImage = -1;
constexpr int detailImage = 19;
// Applied in FillGroup to the name behind a "*" marker.
constexpr int maximumNameLength = 255;

// What RefreshTree needs to build one group: its caption, the kind and system flag its nodes
// receive, their image and check type, and the query that lists them.
struct GroupEntry {
    const char* captionKey;
    TObjectType kind;
    bool system;
    int image;
    TCheckType objectCheck;
    const char* sql;
};

// The place of a row here is also the place of its group below the database node. RefreshTree
// looks an existing group up by that position and not by caption, so the groups must stay in this
// order and nothing else may be put between them.
const GroupEntry groupTable[] = {
    {"lc_Domains", otDomain, false, 2, TCheckType::Button, MetadataSql::GroupDomains},
    {"lc_Tables", otTable, false, 3, TCheckType::Button, MetadataSql::GroupTables},
    {"lc_Views", otView, false, 4, TCheckType::Button, MetadataSql::GroupViews},
    {"lc_Procedures", otProcedure, false, 5, TCheckType::Button, MetadataSql::GroupProcedures},
    {"lc_Triggers", otTrigger, false, 6, TCheckType::Button, MetadataSql::GroupTriggers},
    {"lc_Generators", otGenerator, false, 7, TCheckType::Button, MetadataSql::GroupGenerators},
    {"lc_Exceptions", otException, false, 8, TCheckType::Button, MetadataSql::GroupExceptions},
    {"lc_UDFs", otFunction, false, 9, TCheckType::Button, MetadataSql::GroupUDFs},
    {"lc_Roles", otRole, false, 10, TCheckType::None, MetadataSql::GroupRoles},
    {"lc_SysDomains", otDomain, true, 11, TCheckType::Button, MetadataSql::GroupSysDomains},
    {"lc_SysTables", otTable, true, 12, TCheckType::Button, MetadataSql::GroupSysTables},
    {"lc_SysTriggers", otTrigger, true, 13, TCheckType::Button, MetadataSql::GroupSysTriggers},
    {"lc_SysGenerators", otGenerator, true, 14, TCheckType::Button, MetadataSql::GroupSysGenerators},
    {"lc_SysUDFs", otFunction, true, 9, TCheckType::Button, MetadataSql::GroupSysUDFs},
    {"lc_DataFiles", otDataFile, true, 25, TCheckType::None, MetadataSql::GroupDataFiles},
};

unsigned colorFor(bool system)
{
    return system ? ColorGrey : ColorBlack;
}

QString quoted(const QString& name)
{
    return IBUtils::QuoteIdentifier(name);
}

// The file part of a database name: after the last "/", "\" or server colon.
QString fileNamePart(const QString& databaseName)
{
    // For "srv:C:\data\emp.fdb" the last backslash wins and "emp.fdb" remains. With no separator
    // all three searches give -1, so the text is taken from position 0, that is, whole.
    const int at = std::max({databaseName.lastIndexOf(QLatin1Char('/')), databaseName.lastIndexOf(QLatin1Char('\\')),
                             databaseName.lastIndexOf(QLatin1Char(':'))});
    return databaseName.mid(at + 1);
}

// The description column for the fields query, over rdb$fields fs.
QString fieldsDescriptionColumn()
{
    QString column = DescriptionColumn;
    // Only the first comma changes: ",x" becomes ",fs.x", which ties the column to the fs alias of
    // the fields query. A text with no comma comes back as it was.
    const int comma = column.indexOf(QLatin1Char(','));
    if (comma >= 0)
        column.replace(comma, 1, QStringLiteral(",fs."));
    return column;
}

// Builds the parameter list for statements that take the same name in several places. The count
// has to match the number of parameters in the statement.
QVariantList repeated(const QString& value, int count)
{
    QVariantList values;
    for (int i = 0; i < count; ++i)
        values << value;
    return values;
}

// Picks the kinds that Expand shows as detail lines added to the node's present children. The
// kinds left out either get their children replaced or have nothing to fetch.
bool isFirstKindsExpansion(TObjectType kind)
{
    switch (kind) {
    case otDomain:
    case otTrigger:
    case otField:
    case otIndex:
    case otPrimary:
    case otForeign:
    case otCheck:
    case otUnique:
    case otShadow:
    case otDataFile:
    case otDependant:
    case otDependency: return true;
    default: return false;
    }
}

} // namespace

// Groups model changes so that the view re-reads the tree once.
class TObjectExplorerModel::UpdateBracket {
public:
    // The reset ends in the destructor, so attached views are released from it even when a query
    // throws halfway through the refresh.
    explicit UpdateBracket(TObjectExplorerModel& model) : m_model(model) { m_model.beginResetModel(); }
    ~UpdateBracket() { m_model.endResetModel(); }

private:
    TObjectExplorerModel& m_model;
};

// The root node exists from the start and is never shown itself. It stands for the invalid index,
// so the model can answer a view before the first refresh, with no rows.
TObjectExplorerModel::TObjectExplorerModel(Tdm_wyn_Main& dataModule, QObject* parent)
    : QAbstractItemModel(parent),
      m_dataModule(dataModule),
      m_root(std::make_unique<ExplorerNode>()),
      m_localComputerName(DatabaseNames::defaultComputerName())
{}

TObjectExplorerModel::~TObjectExplorerModel() = default;

// ---- model interface

ExplorerNode* TObjectExplorerModel::nodeFromIndex(const QModelIndex& index) const
{
    // The index carries the raw node pointer that createIndex stored in it. Once a node is deleted
    // its indexes dangle, which is why removals have to run between the model's begin and end
    // calls, where Qt drops persistent indexes.
    return index.isValid() ? static_cast<ExplorerNode*>(index.internalPointer()) : m_root.get();
}

QModelIndex TObjectExplorerModel::indexOf(const ExplorerNode* node) const
{
    // The root maps to the invalid index, the counterpart of nodeFromIndex. Top rows therefore
    // report no parent, as Qt expects.
    if (!node || node == m_root.get())
        return {};
    return createIndex(node->row(), 0, const_cast<ExplorerNode*>(node));
}

QModelIndex TObjectExplorerModel::index(int row, int column, const QModelIndex& parent) const
{
    ExplorerNode* node = nodeFromIndex(parent)->child(row);
    return node && column == 0 ? createIndex(row, 0, node) : QModelIndex();
}

QModelIndex TObjectExplorerModel::parent(const QModelIndex& child) const
{
    const ExplorerNode* node = nodeFromIndex(child);
    return node == m_root.get() ? QModelIndex() : indexOf(node->parent());
}

int TObjectExplorerModel::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention only the first column has children, so an index in another column reports
    // none.
    return parent.column() > 0 ? 0 : nodeFromIndex(parent)->childCount();
}

int TObjectExplorerModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant TObjectExplorerModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const ExplorerNode* node = nodeFromIndex(index);
    const TNodeData& data = node->Data;
    switch (role) {
    case Qt::DisplayRole: return data.Text;
    case Qt::CheckStateRole:
        // An invalid value, unlike Qt::Unchecked, makes the view draw no box at all. Nodes of type
        // Button or None rely on this.
        if (node->CheckType != TCheckType::CheckBox)
            return {};
        return node->Checked ? Qt::Checked : Qt::Unchecked;
    case DescriptionRole: return data.Description;
    case ImageIndexRole: return data.ImageIndex;
    case FontColorRole: return data.FontColor;
    case FontStyleRole: return data.FontStyle;
    case ObjectTypeRole: return int(data.ObjectType);
    case SystemRole: return data.System;
    case CheckTypeRole: return int(node->CheckType);
    case LevelRole: return node->level();
    default: return {};
    }
}

bool TObjectExplorerModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    ExplorerNode* node = nodeFromIndex(index);
    // For an invalid index nodeFromIndex gives the root, so the pointer can be read here, but the
    // change is still refused. Only check box nodes accept one.
    if (!index.isValid() || role != Qt::CheckStateRole || node->CheckType != TCheckType::CheckBox)
        return false;
    // Anything but Qt::Checked, a partial check included, clears the box. The flag is what
    // actionStatement reads later to choose the columns.
    node->Checked = value.toInt() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags TObjectExplorerModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (nodeFromIndex(index)->CheckType == TCheckType::CheckBox)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

// ---- filling a group

void TObjectExplorerModel::applyDependencyCode(TNodeData& data, const QString& marker)
{
    // The marker is the text before "*" in a query line. A marker that is no number, the empty one
    // included, gets image 3 and leaves the object type as FillGroup set it.
    bool isNumber = false;
    const int code = marker.toInt(&isNumber);
    if (!isNumber) {
        data.ImageIndex = 3;
        return;
    }
    // Codes given a kind turn the node into that kind, so a later Expand treats it as that object:
    // marker "5" makes it an otProcedure with image 5. Codes given an image alone, such as 4 or 9,
    // keep the node an otDependant, otDependency or otGrant. Unlisted codes change nothing.
    auto set = [&data](int image, std::optional<TObjectType> kind = std::nullopt) {
        data.ImageIndex = image;
        if (kind)
            data.ObjectType = *kind;
    };
    switch (code) {
    case 0: set(3, otTable); break;
    case 1:
    case 3: set(4, otView); break;
    case 2: set(6, otTrigger); break;
    case 4: set(32); break;
    case 5: set(5, otProcedure); break;
    case 6:
    case 10: set(21); break;
    case 7: set(8, otException); break;
    case 8: set(33); break;
    case 9: set(15); break;
    case 13: set(10); break;
    case 14: set(7, otGenerator); break;
    case 15: set(9, otFunction); break;
    default: break;
    }
}

// Turns query lines into the children of one group. With an existing group the parent and the
// caption are not used and the nodes are updated in place; with null a new group is added below
// the parent. The group comes back so that a caller can pass it in again and collect several kinds
// in it.
ExplorerNode* TObjectExplorerModel::FillGroup(ExplorerNode* parent, const QStringList& lines, bool checked,
                                              TCheckType checkType, bool deleteMissing, ExplorerNode* existingGroup,
                                              TObjectType childKind, bool system, int alternativeImage, int groupImage,
                                              const QString& caption)
{
    struct Line {
        QString marker;
        QString name;
        QString value;
    };
    std::vector<Line> parsed;
    parsed.reserve(size_t(lines.size()));
    for (const QString& line : lines) {
        // A line reads "marker*name=value", where marker and value may be missing. "1*ID=INTEGER"
        // has its "=" at 4, which leaves "1*ID" and "INTEGER"; the star at 1 then splits off
        // marker "1" and name "ID". The first "=" counts, so a value may hold further ones.
        const int equals = line.indexOf(QLatin1Char('='));
        Line item{QString(), (equals < 0 ? line : line.left(equals)).trimmed(),
                  equals < 0 ? QString() : line.mid(equals + 1)};
        const int star = item.name.indexOf(QLatin1Char('*'));
        if (star >= 0) {
            item.marker = item.name.left(star);
            item.name = item.name.mid(star + 1).left(maximumNameLength);
        }
        parsed.push_back(std::move(item));
    }

    ExplorerNode* group = existingGroup;
    if (group) {
        // Objects that are gone from the database are dropped here, while those still listed keep
        // their nodes. A caller that adds a second kind to the same group must pass false, or the
        // nodes of the first kind would be removed.
        if (deleteMissing) {
            QSet<QString> names;
            names.reserve(qsizetype(parsed.size()));
            for (const Line& item : parsed)
                names.insert(item.name);
            group->removeChildrenIf([&names](const ExplorerNode& node) { return !names.contains(node.Data.Text); });
        }
    } else {
        group = parent->addChild(caption);
        group->Data.System = system;
        group->Data.ObjectType = childKind;
        group->Data.ImageIndex = groupImage;
    }
    group->Data.FontColor = colorFor(system);
    group->reserveChildren(int(parsed.size()));

    for (const Line& item : parsed) {
        // The lookup uses name and kind, so an object already present is reused and not added
        // twice. Its children are thrown away because they may be out of date, and they are
        // fetched again on the next Expand.
        ExplorerNode* node = group->findChild(item.name, childKind);
        if (node)
            node->clearChildren();
        else
            node = group->addChild(item.name);
        node->CheckType = checkType;
        // A reused node loses the user's choice as well: its box goes back to the state the caller
        // asks for.
        node->Checked = checked;
        TNodeData& data = node->Data;
        // "INTEGER" becomes "[INTEGER]". A missing or blank value leaves the description empty, so
        // no empty brackets appear.
        data.Description = item.value.trimmed().isEmpty() ? QString() : QStringLiteral("[%1]").arg(item.value);
        data.ObjectType = childKind;
        data.ImageIndex = groupImage;
        switch (childKind) {
        case otField:
            // Marker "1" keeps the group's image and any other marker takes the alternative one.
            // expandRelation passes 15 and 28 for these two.
            if (item.marker != QLatin1String("1"))
                data.ImageIndex = alternativeImage;
            break;
        case otIndex:
            // The index type is read from the name: the automatic RDB$PRIMARY1 gets 29 and
            // RDB$FOREIGN2 gets 30. An index with a name of the user's own keeps the group's
            // image.
            if (item.name.contains(QLatin1String("PRIMARY")))
                data.ImageIndex = 29;
            else if (item.name.contains(QLatin1String("FOREIGN")))
                data.ImageIndex = 30;
            break;
        case otPrimary:
        case otForeign:
        case otCheck:
        case otUnique: data.ImageIndex = alternativeImage; break;
        case otGrant:
        case otDependant:
        case otDependency: applyDependencyCode(data, item.marker); break;
        default: break;
        }
        data.System = system;
        data.FontColor = colorFor(system);
        data.FontStyle = fsNone;
    }

    // The count and the bold style are worked out after the children are in place, and an empty
    // group loses both. After a refresh that emptied a group, the old "(3)" would otherwise
    // remain.
    if (group->hasChildren()) {
        group->Data.Description = QStringLiteral("(%1)").arg(group->descendantCount());
        group->Data.FontStyle = fsBold;
    } else {
        group->Data.Description.clear();
        group->Data.FontStyle = fsNone;
    }
    // Only the groups directly below the database are sorted here. Groups at other levels keep the
    // order of their lines, which for fields and parameters is the order the query gave.
    if (group->level() == 1)
        group->sortChildren();
    return group;
}

// ---- refreshing

void TObjectExplorerModel::fillDatabaseNode(ExplorerNode* node)
{
    TNodeData& data = node->Data;
    node->CheckType = TCheckType::Button;
    data.Text = fileNamePart(m_dataModule.IBDB->databaseName());
    data.Description = formatMessage(lc("lc_SQLDialect"), m_dataModule.IBDBInfo().sqlDialect);
    data.ImageIndex = 1;
    data.FontColor = ColorGreen;
    data.FontStyle = fsBold;
    data.ObjectType = otDatabase;
    data.System = false;
}

void TObjectExplorerModel::RefreshTree()
{
    m_descriptionHeader = m_dataModule.GetDescription(QString(), otDatabase);
    // Declared before the closing object, so it is destroyed after it: the transactions have ended
    // by the time the view reads the tree again.
    UpdateBracket bracket(*this);
    struct Closing {
        Tdm_wyn_Main& dataModule;
        // Runs on success and on failure alike. The query is closed before its transaction ends.
        // The catch is needed because an exception that leaves a destructor ends the program.
        ~Closing()
        {
            try {
                dataModule.ibsqlSystem().close();
                if (dataModule.transSystem->active())
                    dataModule.transSystem->rollback();
                if (dataModule.transDB->active())
                    dataModule.transDB->commit();
            } catch (...) {
                // The refresh's own error, if any, is the one to report.
            }
        }
    } closing{m_dataModule};
    // The group queries share one transaction, ended by the closing above:
    // each query in its own would add a start and a commit, and every commit
    // writes the database's header and transaction pages, which on a busy
    // disk costs more than the smaller queries themselves.
    if (!m_dataModule.transSystem->active())
        m_dataModule.transSystem->start();

    // Must come before the site name is read and before fillDatabaseNode, since both take their
    // values from this information.
    m_dataModule.RefreshDatabaseInfo();
    const QString site = m_dataModule.IBDBInfo().siteName;
    m_serverCaption = QStringLiteral("Server: ") + site;
    // Compared in upper case, so "MyHost" and "MYHOST" count as the same computer.
    if (site.toUpper() == m_localComputerName.toUpper())
        m_serverCaption += QStringLiteral(" (%1)").arg(lc("lc_Local"));

    // The database node is made once and then reused, and that is what lets its groups and their
    // objects survive a later refresh.
    ExplorerNode* database = m_root->hasChildren() ? m_root->firstChild() : m_root->addChild(QString());
    fillDatabaseNode(database);

    int position = 0;
    for (const GroupEntry& entry : groupTable) {
        m_dataModule.GetObjects(SystemQuery::fill(entry.sql, DescriptionColumn), m_lines, true, true);
        // The database's own file is put before the lines of the query, in UNC form.
        if (entry.kind == otDataFile)
            m_lines.prepend(DatabaseNames::DBNameToUNC(m_dataModule.IBDB->databaseName()));
        // On the first refresh there is no child at this position yet, so FillGroup receives null
        // and adds the group at the end. As the rows are walked in order, that end is the right
        // place.
        ExplorerNode* existing = database->child(position);
        ExplorerNode* group = FillGroup(database, m_lines, false, entry.objectCheck, true, existing, entry.kind,
                                        entry.system, noImage, entry.image, lc(entry.captionKey));
        if (entry.kind == otTable && !entry.system)
            group->Expanded = m_expandTables;
        ++position;
    }
    database->Expanded = true;
}

// ---- expanding

const ExplorerNode* TObjectExplorerModel::ownerObject(const ExplorerNode* node)
{
    // Two steps up, over the group: from a field past its Fields group to the table. For an object
    // at level 2 the same steps reach the database node.
    const ExplorerNode* group = node->parent();
    return group ? group->parent() : nullptr;
}

void TObjectExplorerModel::addDetailLines(ExplorerNode* node, const QStringList& lines)
{
    for (const QString& line : lines) {
        ExplorerNode* detail = node->addChild(line);
        // Copies the system flag and colour of the node, but also its text and description, so the
        // text has to be set again afterwards. The kind otData marks the line for hasDetailLines
        // and leaves it nothing to expand.
        detail->Data = node->Data;
        detail->Data.Text = line;
        detail->Data.Description.clear();
        detail->Data.FontStyle = fsNone;
        detail->Data.ImageIndex = detailImage;
        detail->Data.ObjectType = otData;
    }
}

ExplorerNode* TObjectExplorerModel::fillPlainGroup(ExplorerNode* parent, const QStringList& lines, TObjectType kind,
                                                   int image, const char* captionKey, TCheckType checkType)
{
    return FillGroup(parent, lines, false, checkType, false, nullptr, kind, parent->Data.System, noImage, image,
                     lc(captionKey));
}

// Runs a dependency query with the name bound to each of its parameters. The result is a list of
// its own, so m_lines keeps what it holds.
QStringList TObjectExplorerModel::distinct(const char* sql, const QString& name, int parameterCount)
{
    QStringList lines;
    m_dataModule.GetDistinctObjects(QString::fromLatin1(sql), lines, true, repeated(name, parameterCount));
    return lines;
}

bool TObjectExplorerModel::hasDetailLines(const ExplorerNode* node)
{
    // Detail lines already there stay: expanding twice shows them once.
    const ExplorerNode* first = node->firstChild();
    return first && (first->Data.ObjectType == node->Data.ObjectType || first->Data.ObjectType == otData);
}

// Reads from the node in the tree but writes only to the target, which Expand joins to the node
// when all queries have succeeded.
void TObjectExplorerModel::expandDetails(const ExplorerNode* node, ExplorerNode* target)
{
    const QString name = node->Data.Text;
    const ExplorerNode* owner = ownerObject(node);
    const QString ownerName = owner ? owner->Data.Text : QString();
    const TObjectType ownerKind = owner ? owner->Data.ObjectType : otDatabase;
    QStringList& lines = m_lines;
    lines.clear();
    switch (node->Data.ObjectType) {
    case otTrigger: m_dataModule.GetTriggerInfo(name, lines); break;
    case otDomain: m_dataModule.GetDomainInfo(name, lines); break;
    case otField: m_dataModule.GetFieldInfo(ownerName, name, lines); break;
    case otIndex: m_dataModule.GetIndexInfo(ownerName, name, lines); break;
    case otPrimary: m_dataModule.GetPKInfo(ownerName, name, lines); break;
    case otForeign: m_dataModule.GetForeignInfo(ownerName, name, lines); break;
    case otCheck: m_dataModule.GetCheckInfo(ownerName, name, lines); break;
    case otUnique: m_dataModule.GetUniqueInfo(ownerName, name, lines); break;
    case otShadow:
    case otDataFile: m_dataModule.GetFileInfo(name, lines); break;
    case otDependant:
    case otDependency: {
        const char* sql = nullptr;
        // Most of the dependency statements below take the owner's name twice; the branches that
        // differ set their own count. An owner kind without a statement leaves the pointer null,
        // and the node then gets no lines.
        int parameters = 2;
        if (node->Data.ObjectType == otDependant) {
            switch (ownerKind) {
            case otDomain: sql = MetadataSql::DomainColumns; break;
            case otTable:
            case otView:
                sql = MetadataSql::FkTargets;
                parameters = 1;
                break;
            case otProcedure: sql = MetadataSql::ProcDependents; break;
            case otTrigger: sql = MetadataSql::TriggerDepends; break;
            case otException: sql = MetadataSql::ExceptionDependents; break;
            default: break;
            }
        } else {
            switch (ownerKind) {
            case otTable:
                sql = MetadataSql::TableDependents;
                parameters = 3;
                break;
            case otView: sql = MetadataSql::ViewDepends; break;
            case otProcedure: sql = MetadataSql::ProcDepends; break;
            default: break;
            }
        }
        if (sql)
            m_dataModule.GetDependInfo(QString::fromLatin1(sql), ownerName, name, lines,
                                       repeated(ownerName, parameters));
        break;
    }
    default: break;
    }
    const QStringList details = lines;
    addDetailLines(target, details);
    if (node->Data.ObjectType == otTrigger)
        fillPlainGroup(target, distinct(MetadataSql::TriggerDepends, name, 2), otDependant, 26, "lc_Dependants",
                       TCheckType::None);
    else if (node->Data.ObjectType == otDomain)
        fillPlainGroup(target, distinct(MetadataSql::DomainColumns, name, 2), otDependant, 26, "lc_Dependants",
                       TCheckType::None);
}

// Fills a table or view from several queries, with the Fields group first. actionStatement takes
// the first child of the node as the list of fields, so no group may come before it.
void TObjectExplorerModel::expandRelation(const ExplorerNode* node, ExplorerNode* target)
{
    const QString name = node->Data.Text;
    const bool table = node->Data.ObjectType == otTable;

    m_dataModule.GetObjectsEx(SystemQuery::fill(MetadataSql::ExpandFields, fieldsDescriptionColumn()), m_lines, true,
                              true, {name});
    // The boxes start ticked, so a statement made right after expanding names every field.
    FillGroup(target, m_lines, true, TCheckType::CheckBox, false, nullptr, otField, node->Data.System, 28, 15,
              lc("lc_Fields"));
    if (table) {
        m_dataModule.GetDistinctObjects(SystemQuery::fill(MetadataSql::ExpandIndices, DescriptionColumn), m_lines, true,
                                        {name});
        fillPlainGroup(target, m_lines, otIndex, 21, "lc_Indices", TCheckType::None);
        struct ConstraintKind {
            const char* sql;
            TObjectType kind;
            int image;
        };
        const ConstraintKind constraints[] = {{MetadataSql::ExpandPrimaryKeys, otPrimary, 29},
                                              {MetadataSql::ExpandForeignKeys, otForeign, 30},
                                              {MetadataSql::ExpandUniques, otUnique, 31},
                                              {MetadataSql::ExpandChecks, otCheck, 32}};
        // Starts as null, so the primary keys create the Constraints group, and the other three
        // kinds are then added to the same one. Each child shows the image of its own kind, 29 to
        // 32, while the group shows 22.
        ExplorerNode* group = nullptr;
        for (const ConstraintKind& constraint : constraints) {
            m_dataModule.GetObjects(QString::fromLatin1(constraint.sql), m_lines, true, true, {name});
            group = FillGroup(target, m_lines, false, TCheckType::None, false, group, constraint.kind,
                              node->Data.System, constraint.image, 22, lc("lc_Constraints"));
        }
    }
    m_dataModule.GetGrants(name, m_lines);
    fillPlainGroup(target, m_lines, otGrant, 23, "lc_Grants", TCheckType::None);
    fillPlainGroup(target, distinct(MetadataSql::FkTargets, name, 1), otDependant, 26, "lc_Dependants",
                   TCheckType::Button);
    // The two statements differ in their parameters: the name is bound three times for a table and
    // twice for a view.
    const QStringList precedents =
        table ? distinct(MetadataSql::TableDependents, name, 3) : distinct(MetadataSql::ViewDepends, name, 2);
    fillPlainGroup(target, precedents, otDependency, 27, "lc_Dependencies", TCheckType::Button);
}

void TObjectExplorerModel::expandRoutine(const ExplorerNode* node, ExplorerNode* target)
{
    const QString name = node->Data.Text;
    const bool procedure = node->Data.ObjectType == otProcedure;
    if (procedure)
        m_dataModule.GetProcParams(name, m_lines);
    else
        m_dataModule.GetFuncParams(name, m_lines);
    // A routine without parameters gets no such group at all, whereas the groups below are added
    // even when they are empty.
    if (!m_lines.isEmpty())
        fillPlainGroup(target, m_lines, otData, 17, "lc_Params", TCheckType::None);
    if (procedure) {
        m_dataModule.GetGrants(name, m_lines);
        fillPlainGroup(target, m_lines, otGrant, 23, "lc_Grants", TCheckType::None);
        fillPlainGroup(target, distinct(MetadataSql::ProcDependents, name, 2), otDependant, 26, "lc_Dependants",
                       TCheckType::None);
        fillPlainGroup(target, distinct(MetadataSql::ProcDepends, name, 2), otDependency, 27, "lc_Dependencies",
                       TCheckType::None);
    } else {
        // The name goes in with an opening parenthesis, such as "ABS(", for each of the four
        // parameters.
        fillPlainGroup(target, distinct(MetadataSql::FunctionUsers, name + QLatin1Char('('), 4), otDependant, 26,
                       "lc_Dependants", TCheckType::None);
    }
}

// Fetches the inside of one object from the database and puts it below the node. Without a
// connection, or outside levels 2 to 4, nothing happens. The upper limit also ends the descent
// through dependencies: a table listed at level 4 can be opened, but the objects inside it cannot.
void TObjectExplorerModel::Expand(ExplorerNode* node)
{
    if (!node || !m_dataModule.IBDB->connected())
        return;
    const int level = node->level();
    if (level < 2 || level > 4)
        return;
    const TObjectType kind = node->Data.ObjectType;
    const bool details = isFirstKindsExpansion(kind);
    // The new inner nodes are built aside, so that a failing query leaves the
    // node as it was and the view hears of one removal and one insertion.
    ExplorerNode built;
    // The helpers read the system flag from the parent they are given and copy its data into
    // detail lines, so the temporary node has to carry the real node's data.
    built.Data = node->Data;
    if (details) {
        // When the lines are already there the temporary node stays empty, and replaceChildren
        // then changes nothing.
        if (!hasDetailLines(node))
            expandDetails(node, &built);
    } else if (kind == otTable || kind == otView) {
        expandRelation(node, &built);
    } else if (kind == otProcedure || kind == otFunction) {
        expandRoutine(node, &built);
    } else if (kind == otGenerator) {
        addDetailLines(&built, {formatMessage(lc("lc_Value"), m_dataModule.GetGenValue(node->Data.Text))});
    } else if (kind == otException) {
        fillPlainGroup(&built, distinct(MetadataSql::ExceptionDependents, node->Data.Text, 2), otDependant, 26,
                       "lc_Dependants", TCheckType::None);
    } else {
        node->Expanded = true;
        return;
    }
    // Detail kinds add to what the node holds; the others replace it.
    replaceChildren(node, built, details);
    node->Expanded = true;
}

void TObjectExplorerModel::replaceChildren(ExplorerNode* node, ExplorerNode& built, bool keepExisting)
{
    // Taken once for both steps, as the node itself does not move while its children change. Each
    // step is skipped when it has no rows, because Qt's begin calls need a range with at least
    // one.
    const QModelIndex parentIndex = indexOf(node);
    if (!keepExisting && node->hasChildren()) {
        beginRemoveRows(parentIndex, 0, node->childCount() - 1);
        node->clearChildren();
        endRemoveRows();
    }
    if (built.hasChildren()) {
        // Counted after the removal, so replaced children start at row 0. With 3 kept and 4 new
        // children the range is 3 to 6, the last row included.
        const int first = node->childCount();
        beginInsertRows(parentIndex, first, first + built.childCount() - 1);
        node->adoptChildren(built);
        endInsertRows();
    }
}

QString TObjectExplorerModel::recordCountStatement(const ExplorerNode* node) const
{
    return SystemQuery::fill(MetadataSql::RecordCount, quoted(node->Data.Text));
}

// The line goes to the end, which keeps an expanded node's Fields group first. Each call adds
// another line, and the next Expand of the table or view removes them with the other children.
void TObjectExplorerModel::addRecordCountLine(ExplorerNode* node, qint64 count)
{
    const int row = node->childCount();
    beginInsertRows(indexOf(node), row, row);
    const QString text = formatMessage(lc("lc_RecCount"), double(count));
    ExplorerNode* line = node->addChild(text);
    line->Data = node->Data;
    line->Data.Text = text;
    line->Data.Description.clear();
    line->Data.FontStyle = fsNone;
    line->Data.ImageIndex = 16;
    line->Data.ObjectType = otData;
    endInsertRows();
}

void TObjectExplorerModel::ExpandRecordCount(ExplorerNode* node)
{
    if (!node || (node->Data.ObjectType != otTable && node->Data.ObjectType != otView))
        return;
    // The count is fetched before the insertion begins, so a failing query leaves the tree
    // untouched.
    addRecordCountLine(node, m_dataModule.GetRecordCount(node->Data.Text));
}

// ---- statements and targets

std::optional<PropertiesTarget> TObjectExplorerModel::propertiesTarget(const ExplorerNode* node) const
{
    if (!node)
        return std::nullopt;
    const int level = node->level();
    const TObjectType kind = node->Data.ObjectType;
    // The database and levels 2 to 4 can have properties, except shadows, files and storage. The
    // groups at level 1 give no target.
    if (!(level == 0 || (level >= 2 && level <= 4)) || kind == otShadow || kind == otDataFile || kind == otStorage)
        return std::nullopt;
    return PropertiesTarget{kind, node->Data.Text};
}

ActionStatementResult TObjectExplorerModel::actionStatement(const ExplorerNode* node) const
{
    ActionStatementResult result;
    if (!node || node->level() != 2)
        return result;
    result.applicable = true;
    const QString name = quoted(node->Data.Text);
    const TObjectType kind = node->Data.ObjectType;
    // The text for the first place in the template: the object's own name, or for a table or view
    // its column list.
    QString first = name;
    if (kind == otTable || kind == otView) {
        first = QStringLiteral("*");
        // Before the node is expanded there is no field list, and a record count line standing
        // first has no children. Both cases end in "*", as does a list with no box ticked.
        if (const ExplorerNode* fields = node->firstChild()) {
            QString list;
            for (int i = 0; i < fields->childCount(); ++i) {
                const ExplorerNode* field = fields->child(i);
                if (field->CheckType == TCheckType::CheckBox && field->Checked)
                    list += quoted(field->Data.Text) + QStringLiteral(",\r\n");
            }
            // Removes the last comma, carriage return and line feed, three characters in all.
            // Ticked fields A and B thus give A and B on two lines with one comma between them. On
            // an empty list it does nothing.
            list.chop(3);
            first = list.isEmpty() ? QStringLiteral("*") : list;
        }
    }
    result.statement = StatementTemplates::actionStatement(kind, first, name).value_or(QString());
    if (result.statement.isEmpty())
        result.warning = lc("lc_NoShortcut");
    return result;
}

namespace {

const ExplorerNode* nearestObjectAncestor(const ExplorerNode* node)
{
    for (const ExplorerNode* up = node->parent(); up && up->level() >= 0; up = up->parent()) {
        const TObjectType kind = up->Data.ObjectType;
        // The level matters because a group at level 1 carries the kind of its children: the
        // Tables group is an otTable too and would pass for an owner. The range test depends on
        // the order of the enum's values. An object at level 2 has no owner and gives null.
        if (kind >= otDomain && kind <= otRole && up->level() >= 2)
            return up;
    }
    return nullptr;
}

} // namespace

// Orders nodes by their path in the tree, so the result does not depend on the order in which the
// user selected them.
void TObjectExplorerModel::sortByTreeOrder(std::vector<const ExplorerNode*>& nodes)
{
    std::sort(nodes.begin(), nodes.end(),
              [](const ExplorerNode* a, const ExplorerNode* b) { return a->path() < b->path(); });
}

DropStatementResult TObjectExplorerModel::dropStatement(std::vector<const ExplorerNode*> selection) const
{
    sortByTreeOrder(selection);
    DropStatementResult result;
    for (const ExplorerNode* node : selection) {
        const ExplorerNode* owner = nearestObjectAncestor(node);
        const TObjectType kind = node->Data.ObjectType;
        // The data module is asked only for functions, since the test on the kind comes first.
        // Other kinds are passed as External.
        const FunctionLanguage language = kind == otFunction && m_dataModule.IsPsqlFunction(node->Data.Text)
            ? FunctionLanguage::Psql
            : FunctionLanguage::External;
        const auto statement = StatementTemplates::dropStatement(
            kind, quoted(node->Data.Text), owner ? quoted(owner->Data.Text) : QString(), language);
        // Kinds that have no drop statement are passed over silently. The warning below is given
        // only when the whole selection yields no text.
        if (statement)
            result.text += *statement + QStringLiteral("\r\n");
    }
    if (result.text.isEmpty())
        result.warning = lc("lc_NoShortcut");
    return result;
}

// Takes the selection by value, so sorting leaves the caller's list alone. The objects hold names
// and not node pointers; the owner name is empty for an object that stands directly in a group of
// the database.
std::vector<TDBObject> TObjectExplorerModel::selectedObjects(std::vector<const ExplorerNode*> selection) const
{
    sortByTreeOrder(selection);
    std::vector<TDBObject> objects;
    objects.reserve(selection.size());
    for (const ExplorerNode* node : selection) {
        const ExplorerNode* owner = nearestObjectAncestor(node);
        objects.push_back({node->Data.Text, node->Data.ObjectType, owner ? owner->Data.Text : QString()});
    }
    return objects;
}

} // namespace wyn
