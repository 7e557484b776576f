/*
 * Lets the user write free SQL beside a tree of the database's relations and inserts names from
 * that tree into the statement. On show, BuildTree reads the tables and views from the system
 * catalogue; a relation's columns are read at the first click on its node. Each node carries its
 * kind under KindRole, and both click handlers decide from that kind, not from the node's text.
 * Catalogue reads go through catalogueNames, which uses a transaction of its own, apart from the
 * one that serves the user's statement.
 */
#include "modules/analysis/UAM023A.h"

#include "core/framework/Session.h"
#include "grid/BMDBGrid.h"
#include "platform/db/query.h"
#include "platform/db/sql_quoting.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/ui/code_editor.h"
#include "platform/ui/code_editor_files.h"
#include "platform/ui/menu_images.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// A relation without view BLR is a table; coalesce also lets in tables whose system flag is null.
const QString kTablesSql = QStringLiteral("select RDB$RELATION_NAME from RDB$RELATIONS\n"
                                          "where RDB$VIEW_BLR is NULL and coalesce(RDB$SYSTEM_FLAG, 0) = 0\n"
                                          "order by RDB$RELATION_NAME");
const QString kViewsSql = QStringLiteral("Select RDB$RELATION_NAME VIEWNAME from RDB$RELATIONS\n"
                                         "where RDB$VIEW_BLR is not NULL and RDB$SYSTEM_FLAG = 0\n"
                                         "order by RDB$RELATION_NAME");
// The relation's name is bound: it comes from the catalogue, but a name may
// hold anything a quoted identifier can.
const QString kColumnsSql = QStringLiteral("select RDB$FIELD_NAME from RDB$RELATION_FIELDS\n"
                                           "where RDB$RELATION_NAME = :RELATION\n"
                                           "order by RDB$FIELD_POSITION");

// The system columns are CHAR(31): a name keeps everything but its padding.
QString withoutTrailingBlanks(QString name)
{
    // Only the end is cut: "CLIENT   " becomes "CLIENT", while blanks at the start or inside stay
    // part of the name.
    while (name.endsWith(u' '))
        name.chop(1);
    return name;
}

} // namespace

TFAM023A::TFAM023A(QWidget* parent) : TFMainQueryData(parent)
{
    // The result is the user's own statement: no list menu, no sorting.
    gridData->setContextMenuPolicy(Qt::NoContextMenu);
    // The rows are a statement's result, no records: nothing to create, open or delete.
    for (QToolButton* recordButton : {btAdd, btDetail, btDel})
        setToolVisible(recordButton, false);
    connect(tvDB, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { tvDBClick(node); });
    connect(tvDB, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node) { tvDBDblClick(node); });
    tvDB->setMaximumWidth(260);
    // The chooser answers with a full path, or with an empty string when the dialog is cancelled.
    SQLFiles->setChooser([this](ui::CodeEditorFiles::Purpose purpose, const QString& folder, const QString& filter,
                                const QString& suffix) {
        const bool opening = purpose == ui::CodeEditorFiles::Purpose::Open;
        QFileDialog dialog(this, opening ? OpenTitle : QString(), folder, filter);
        dialog.setAcceptMode(opening ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        // Opening demands a file that exists; saving accepts a new name, to which the default
        // suffix is added when it has none.
        dialog.setFileMode(opening ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        dialog.setDefaultSuffix(suffix);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    });
}

QString TFAM023A::queriesFolder(const QString& resourcesFolder)
{
    // "C:/Res" gives "C:/Res/Stats/SQL/".
    return QDir(resourcesFolder).filePath(QStringLiteral("Stats/SQL")) + u'/';
}

void TFAM023A::SetParam(const QString& mName, const QString& mCaption, int mImgIndex, bool mApplyStyle,
                        bool DoRefreshData)
{
    TFMainQueryData::SetParam(mName, mCaption, mImgIndex, mApplyStyle, DoRefreshData);
    const QString resources = Session::current().resourcesFolder;
    // Without a resources folder there is nowhere to put queries, so SQLFiles keeps the folder it
    // had.
    if (resources.isEmpty())
        return;
    const QString folder = queriesFolder(resources);
    // A first save lands beside the shipped queries even where none was shipped.
    QDir().mkpath(folder);
    SQLFiles->setFolder(folder);
}

void TFAM023A::ReadSQL(bool mParam)
{
    // The base class reads first, so the statement taken from the editor is the one that stays in
    // place.
    TFMainQueryData::ReadSQL(mParam);
    useEditorAsStatement(mParam);
}

void TFAM023A::FormShow()
{
    TFMainQueryData::FormShow();
    BuildTree();
    // The follow-up type filter means nothing over a free statement.
    cbActiviteAction->setVisible(false);
    AdvToolBarSeparator1->setVisible(false);
}

QStringList TFAM023A::catalogueNames(const QString& sql, const QString& relation) const
{
    // The short read-only transaction sees what others have committed and leaves the user's own
    // query undisturbed.
    db::Transaction catalogue(QData->database());
    catalogue.setParams({QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("rec_version")});
    catalogue.start();
    db::Query names(QData->database(), &catalogue);
    names.setSql(sql);
    // A null relation means the statement has no :RELATION parameter to fill, as with the table
    // and view lists.
    if (!relation.isNull())
        names.setParam(QStringLiteral("RELATION"), relation);
    names.open();
    QStringList found;
    for (names.first(); !names.eof(); names.next())
        found << withoutTrailingBlanks(names.field(0)->asString());
    names.close();
    catalogue.commit();
    return found;
}

QTreeWidgetItem* TFAM023A::addNode(QTreeWidgetItem* parent, const QString& text, int image, NodeKind kind)
{
    // Without a parent the node becomes a top-level item of the tree.
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tvDB);
    node->setText(0, text);
    node->setIcon(0, ui::MenuImages::instance().icon(image));
    node->setData(0, KindRole, int(kind));
    return node;
}

void TFAM023A::BuildTree()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor gives the cursor back even when a catalogue read throws halfway.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    // Columns read by earlier clicks go too; they are read again at the next click on their
    // relation.
    tvDB->clear();
    QTreeWidgetItem* root = addNode(nullptr, RootText, kRootImage, RootNode);
    const QStringList tables = catalogueNames(kTablesSql);
    QTreeWidgetItem* tableGroup =
        addNode(root, QStringLiteral("Tables (") + QString::number(tables.size()) + u')', kTableImage, GroupNode);
    for (const QString& table : tables)
        addNode(tableGroup, table, kTableImage, RelationNode);
    const QStringList views = catalogueNames(kViewsSql);
    QTreeWidgetItem* viewGroup =
        addNode(root, QStringLiteral("Vues (") + QString::number(views.size()) + u')', kViewImage, GroupNode);
    for (const QString& view : views)
        addNode(viewGroup, view, kViewImage, RelationNode);
    root->setExpanded(false);
}

void TFAM023A::tvDBClick(QTreeWidgetItem* node)
{
    // Only a table or a view names a relation; its columns are read once.
    if (!node || node->data(0, KindRole).toInt() != RelationNode || node->childCount() > 0)
        return;
    // The node's text has lost its padding, yet it still matches the CHAR column, since SQL
    // comparison ignores trailing blanks.
    const QStringList columns = catalogueNames(kColumnsSql, node->text(0));
    // A relation without columns stays childless, so a later click asks the catalogue again.
    if (columns.isEmpty())
        return;
    addNode(node, QStringLiteral("*"), kColumnImage, ColumnNode);
    for (const QString& column : columns)
        addNode(node, column, kColumnImage, ColumnNode);
}

// In an empty editor column NOM gives "SELECT NOM", and a second column VILLE gives ", VILLE". A
// table CLIENT then gives a new line with "FROM CLIENT"; once the text holds FROM in any case, a
// relation's name goes in alone.
QString TFAM023A::insertionText(const QString& editorText, const QString& name, bool column)
{
    if (column)
        return (editorText.trimmed().isEmpty() ? QStringLiteral("SELECT ") : QStringLiteral(", ")) + name;
    if (editorText.toUpper().contains(QStringLiteral("FROM")))
        return name;
    return QStringLiteral("\nFROM ") + name;
}

// Qt reports the first click of a double click as a click too, so tvDBClick may already have
// loaded the relation's columns.
void TFAM023A::tvDBDblClick(QTreeWidgetItem* node)
{
    if (!node)
        return;
    const int kind = node->data(0, KindRole).toInt();
    // The root and the groups ("Tables (n)") name nothing a statement reads.
    if (kind != RelationNode && kind != ColumnNode)
        return;
    const QString text = node->text(0);
    // A name the server would read otherwise (lower case, blanks, a reserved
    // word) goes in quoted; "*" stays as it is.
    const QString name = text == u"*" ? text : db::quoteIdentifier(text);
    // The whole text decides the keyword or comma, not only what stands before the cursor,
    // although the insertion happens at the cursor.
    const QString inserted = insertionText(EditorSQL->text(), name, kind == ColumnNode);
    int line = 0;
    int index = 0;
    EditorSQL->getCursorPosition(&line, &index);
    EditorSQL->setCursorPosition(line, index);
    EditorSQL->replaceSelectedText(inserted);
    EditorSQL->setFocus();
}
