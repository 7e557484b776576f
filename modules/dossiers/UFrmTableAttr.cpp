/*
 * Shows and edits the rows of a follow-up's table items in two stacked grids, the lower one
 * holding the rows nested under the upper grid's current row. The columns differ from table to
 * table, so each load reads them from the database and builds the fields, lookups, grid columns
 * and write statements anew. The caller gives the follow-up and type, lists the tables with
 * tableItems and picks one by caption with LoadTableAttr, which goes on to LoadSubTableAttr when
 * that table has nested ones. Both grids share one loading routine, working on one Level each.
 * m_loading keeps the scroll and tab events raised during a load from starting another.
 */
#include "modules/dossiers/UFrmTableAttr.h"

#include "core/framework/UAttribTablePlanner.h"
#include "core/framework/UFormKit.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnCheckbox.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"

#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/ui/cell_overlay.h"
#include "platform/ui/component_list.h"
#include "platform/ui/db_date_edit.h"

#include <QSplitter>
#include <QTabBar>
#include <QVBoxLayout>

#include <tuple>

namespace {

// Serves both as the item number's column and as the parameter name in the queries for a table's
// columns and choices.
const QString kNumber = QStringLiteral("NUM_MOD_DON");

// The parts are read as UTF-8, so accented text in a statement keeps its characters.
QStringList lines(std::initializer_list<const char*> parts)
{
    QStringList result;
    for (const char* part : parts)
        result << QString::fromUtf8(part);
    return result;
}

// The two options are added to the grid's own defaults instead of replacing them.
TBMDBGrid* rowsGrid(QWidget* parent, const QString& name, db::DataSource* source)
{
    auto* grid = new TBMDBGrid(parent);
    grid->setObjectName(name);
    TDBGridOptions options = grid->Options();
    options += dgEditing;
    options += dgConfirmDelete;
    grid->SetOptions(options);
    grid->SetDataSource(source);
    return grid;
}

} // namespace

// Finds where a tab belongs among captions in ascending order. The last caption is never compared,
// so a label that sorts after the others gets the last tab's index and goes in front of it. With
// "Animaux", "Cultures" and "+", "Blocs" gives 1 and "Zones" gives 2; an empty list gives 0. The
// order is by character code, so an accented capital sorts after Z.
int TFrmTableAttr::tableTabIndex(const QStringList& captions, const QString& label)
{
    const int last = int(captions.size()) - 1;
    for (int index = 0; index < last; ++index)
        if (QString::compare(captions.at(index), label, Qt::CaseSensitive) > 0)
            return index;
    return qMax(0, last);
}

// The type sets a minimum and the label can widen it by 64/12 pixels a character, in whole
// numbers. A date column labelled with 20 characters gets 106 instead of 80; with 10 characters
// the label asks for 53 and the column stays at 80.
int TFrmTableAttr::columnWidth(db::FieldType type, const QString& label)
{
    int width = 150;
    switch (type) {
    case db::FieldType::Date: width = 80; break;
    case db::FieldType::Integer:
    case db::FieldType::BigInt:
    case db::FieldType::Float:
    case db::FieldType::Decimal: width = 64; break;
    case db::FieldType::SmallInt: width = 50; break;
    default: break;
    }
    return qMax(width, int(label.size()) * 64 / 12);
}

// For type 3, item 12 and columns C_4 and C_5 the table is attr_3_C_12 and the update sets "C_4 =
// :C_4" then ",C_5 = :C_5". Names go into the text unquoted, so the columns must be names read
// from the table itself, as load passes them. The parameters carry the field names, which is how a
// row's values reach them.
TFrmTableAttr::Statements TFrmTableAttr::statements(int type, int item, const QStringList& columns, bool nested)
{
    const QString table =
        QStringLiteral("attr_") + QString::number(type) + QStringLiteral("_C_") + QString::number(item);
    Statements built;
    built.deleteSql = {QStringLiteral("delete from ") + table, QStringLiteral("where (num_don = :num_don)")};
    built.modifySql = {QStringLiteral("update ") + table, QStringLiteral("set")};
    for (qsizetype i = 0; i < columns.size(); ++i)
        built.modifySql << (i == 0 ? QString() : QStringLiteral(",")) + columns.at(i) + QStringLiteral(" = :")
                + columns.at(i);
    // The update leaves num_suiv and NUM_DON_PARENT alone, so editing a row does not move it to
    // another follow-up or parent; only the insert writes them.
    built.modifySql << QStringLiteral("where (num_don = :num_don)");
    QString into = QStringLiteral("insert into ") + table
        + (nested ? QStringLiteral(" (num_suiv,num_don,NUM_DON_PARENT") : QStringLiteral(" (num_suiv,num_don"));
    QString values = nested ? QStringLiteral("values (:num_suiv,:num_don,:NUM_DON_PARENT")
                            : QStringLiteral("values (:num_suiv,:num_don");
    for (const QString& column : columns) {
        into += QStringLiteral(", ") + column;
        values += QStringLiteral(", :") + column;
    }
    built.insertSql = {into + u')', values + u')'};
    return built;
}

// The queries, the choices and the edited rows all run on the one transaction received here. The
// frame starts it when needed but does not commit it, so saving or dropping the edits is up to its
// owner.
TFrmTableAttr::TFrmTableAttr(QWidget* parent, db::Database* database, db::Transaction* trDetail)
    : TRUOFrame(parent),
      m_database(database),
      m_trDetail(trDetail)
{
    setObjectName(QStringLiteral("FrmTableAttr"));
    const TFormKit kit(this, components(), database);
    const auto query = [&](const char* name, const QStringList& sql, bool readOnly) {
        db::Query* made = kit.query(QLatin1String(name), trDetail);
        made->setSql(sql);
        made->setReadOnly(readOnly);
        // Opened by the frame when a table tab is chosen, never by the
        // window's reload of its reference lists.
        ui::ComponentList::setTag(made, 125);
        return made;
    };
    // Only visible tables without a parent are listed, in label order, which is also the order
    // tableItems returns.
    QTableaux = query(
        "QTableaux",
        lines({"select *", "from ref_modele_don", "where type_mod_don = 'Tableau'", "and num_parent_mod_don is  null",
               "and ACTIVITE_MOD_DON = :NUM_REF_SP", "AND VISIBLE_DON = 1", "order by lib_mod_don"}),
        true);
    QTableaux2 = query("QTableaux2",
                       lines({"select *", "from ref_modele_don", "where type_mod_don = 'Tableau'",
                              "and num_parent_mod_don = :num_mod_don", "AND VISIBLE_DON = 1", "order by lib_mod_don"}),
                       true);
    DSTableaux2 = kit.dataSource(QStringLiteral("DSTableaux2"), QTableaux2);
    // There is no test on VISIBLE_DON here, unlike the two table lists. These rows supply label,
    // kind and category only; the grid columns follow the order of the storage table, not this
    // one.
    const QStringList childSql = lines({"select *", "from ref_modele_don", "where NUM_parent_mod_don = :NUM_MOD_DON",
                                        "order by order_mod_don,lib_mod_don"});
    QFieldsTabAttr = query("QFieldsTabAttr", childSql, true);
    QFieldsTabAttr2 = query("QFieldsTabAttr2", childSql, true);
    // The choices of every column of the table in one reading, rather than
    // one query per column: the same rows, in each column's order.
    const QStringList choiceSql =
        lines({"select *", "from REF_MODELE_DON_CHOIX", "where NUM_MOD_DON_CH in",
               "(select NUM_MOD_DON from REF_MODELE_DON where NUM_PARENT_MOD_DON = :NUM_MOD_DON)",
               "order by NUM_MOD_DON_CH, ORDER_MOD_DON_CH, LIB_MOD_DON_CH"});
    QLstChoixTab = query("QLstChoixTab", choiceSql, true);
    QLstChoixTab2 = query("QLstChoixTab2", choiceSql, true);
    // The number is prefixed with C_ so that it equals the storage column's name, and a kind can
    // be looked up directly by a grid column's field name.
    QTypeAttr =
        query("QTypeAttr", lines({"select 'C_'||NUM_MOD_DON num, TYPE_MOD_DON type", "from REF_MODELE_DON"}), true);
    QConseiller = query(
        "QConseiller",
        lines({"select num_cons,full_nom_cons", "from v_gen_conseiller", "order by order_cons,full_nom_cons"}), true);
    QIndividuTab = query("QIndividuTab", lines({"select *", "from V_GEN_ADRESSE", "order by NOM_ADR"}), true);
    Qexploitation = query("Qexploitation", lines({"select num_exp,nom_exp", "from v_gen_exploit_all"}), true);
    // Collects the entries of the categories two levels below category 41. lookupRows takes it for
    // an item of category 41, since the one-category query it uses otherwise reads only entries
    // attached directly to the category.
    QRefProd = query("QRefProd",
                     lines({"select *", "from ref_sp", "where num_cat_ref_sp in",
                            "(select num_cat from ref_categorie_sp where master_cat in",
                            "(select num_cat from ref_categorie_sp where master_cat = 41))",
                            "order by order_ref_sp,libelle_ref_sp"}),
                     true);

    QTabAttr = kit.query(QStringLiteral("QTabAttr"), trDetail);
    QTabAttr2 = kit.query(QStringLiteral("QTabAttr2"), trDetail);
    upTabAttr = kit.updateSql(QStringLiteral("upTabAttr"));
    upTabAttr2 = kit.updateSql(QStringLiteral("upTabAttr2"));
    DSTabAttr = kit.dataSource(QStringLiteral("DSTabAttr"), QTabAttr);
    DSTabAttr2 = kit.dataSource(QStringLiteral("DSTabAttr2"), QTabAttr2);
    // NUM_DON comes from the generator when a row is posted and is the key the update and delete
    // statements search by, so it must remain the key field here if those statements are to reach
    // their row.
    for (db::Query* rows : {QTabAttr, QTabAttr2}) {
        ui::ComponentList::setTag(rows, 125);
        rows->setCachedUpdates(true);
        rows->setApplyEachChange(true);
        rows->setGenerator(QStringLiteral("NUM_DON"), QStringLiteral("INC_NUM_DON_ATTR"), db::GeneratorMode::OnPost);
        rows->setKeyFields(QStringLiteral("NUM_DON"));
    }
    QTabAttr->setUpdateObject(upTabAttr);
    QTabAttr2->setUpdateObject(upTabAttr2);
    // The nested rows follow the first grid's current row.
    QTabAttr2->setDataSource(DSTabAttr);

    GridTabAttr = own(rowsGrid(this, QStringLiteral("GridTabAttr"), DSTabAttr));
    pnTabAttr2 = new QWidget(this);
    pnTabAttr2->setObjectName(QStringLiteral("pnTabAttr2"));
    tabAttr2 = own(new QTabBar(pnTabAttr2));
    tabAttr2->setObjectName(QStringLiteral("tabAttr2"));
    GridTabAttr2 = own(rowsGrid(pnTabAttr2, QStringLiteral("GridTabAttr2"), DSTabAttr2));
    auto* nestedLayout = new QVBoxLayout(pnTabAttr2);
    nestedLayout->setContentsMargins(0, 0, 0, 0);
    nestedLayout->addWidget(tabAttr2);
    nestedLayout->addWidget(GridTabAttr2, 1);
    Splitter = own(new QSplitter(Qt::Vertical, this));
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->addWidget(GridTabAttr);
    Splitter->addWidget(pnTabAttr2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Splitter);
    // Stays hidden until rebuildNestedTabs finds at least one nested table.
    pnTabAttr2->hide();

    DatePickerTab = own(new ui::DBDateEdit(GridTabAttr));
    DatePickerTab->setObjectName(QStringLiteral("DatePickerTab"));
    DatePickerTab->setDataSource(DSTabAttr);
    DatePickerTab2 = own(new ui::DBDateEdit(GridTabAttr2));
    DatePickerTab2->setObjectName(QStringLiteral("DatePickerTab2"));
    DatePickerTab2->setDataSource(DSTabAttr2);
    // The date editor covers a cell only when its column is of kind Date according to m_kinds,
    // which loadKinds must have filled first.
    DateOverlayTab =
        new ui::CellOverlay(GridTabAttr, DatePickerTab, [this](int col, int) { return isDateCell(GridTabAttr, col); });
    DateOverlayTab2 = new ui::CellOverlay(GridTabAttr2, DatePickerTab2,
                                          [this](int col, int) { return isDateCell(GridTabAttr2, col); });
    // The editor writes the field of the cell it lies on.
    for (auto [overlay, grid, editor] : {std::tuple{DateOverlayTab, GridTabAttr, DatePickerTab},
                                         std::tuple{DateOverlayTab2, GridTabAttr2, DatePickerTab2}})
        connect(overlay, &ui::CellOverlay::placedOnCell, this, [grid, editor](int col, int) {
            // The overlay counts raw grid columns, so the number is converted first; the range
            // test skips a raw column that has no data column behind it.
            const int dataCol = grid->RawToDataColumn(col);
            if (dataCol >= 0 && dataCol < grid->Columns().Count())
                editor->setDataField(grid->Columns()[dataCol]->FieldName());
        });

    // Index 0 is the upper grid and index 1 the nested one. The queries for children and choices
    // are kept separately for each level, so loading the nested table does not disturb what the
    // upper one has open.
    m_levels[0] = Level{QTabAttr, upTabAttr, QTableaux, QFieldsTabAttr, QLstChoixTab, GridTabAttr, {}, {}, 0};
    m_levels[1] = Level{QTabAttr2, upTabAttr2, QTableaux2, QFieldsTabAttr2, QLstChoixTab2, GridTabAttr2, {}, {}, 0};
    QTabAttr->events.beforePost = [this](db::DataSet&) { beforePost(m_levels[0], false); };
    QTabAttr2->events.beforePost = [this](db::DataSet&) { beforePost(m_levels[1], true); };
    // Moving to another upper row reloads the nested table. Opening the upper rows during a load
    // also scrolls, and without the test the nested level would be loaded before its tabs are
    // rebuilt.
    QTabAttr->events.afterScroll = [this](db::DataSet&) {
        if (!m_loading)
            LoadSubTableAttr();
    };
    connect(tabAttr2, &QTabBar::currentChanged, this, [this](int) {
        if (!m_loading)
            LoadSubTableAttr();
    });
}

// The lookup fields read queries that the levels own, so the fields are taken off the rows before
// the members are destroyed.
TFrmTableAttr::~TFrmTableAttr()
{
    for (Level& level : m_levels)
        freeLevel(level);
}

// The nested row goes first, while the upper row whose NUM_DON it takes in beforePost is still the
// current one.
void TFrmTableAttr::PostPending()
{
    for (db::Query* rows : {QTabAttr2, QTabAttr})
        if (rows->active() && rows->isEditing())
            rows->post();
}

void TFrmTableAttr::FreeCreatedObjects()
{
    for (Level& level : m_levels)
        freeLevel(level);
}

// Besides locking the grids, this takes away the update objects, which hold the only insert,
// update and delete statements of the rows. Going back to editing gives each query its own object
// again.
void TFrmTableAttr::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    for (TBMDBGrid* grid : {GridTabAttr, GridTabAttr2})
        grid->SetReadOnly(readOnly);
    for (db::Query* rows : {QTabAttr, QTabAttr2})
        rows->setUpdateObject(readOnly ? nullptr : (rows == QTabAttr ? upTabAttr : upTabAttr2));
}

// Read anew by each LoadTableAttr, so items added or changed since the last table are known. The
// whole item table is read, not just one type, and one map therefore serves both grids.
void TFrmTableAttr::loadKinds()
{
    m_kinds.clear();
    m_trDetail->ensureStarted();
    if (QTypeAttr->active())
        QTypeAttr->close();
    QTypeAttr->open();
    for (QTypeAttr->first(); !QTypeAttr->eof(); QTypeAttr->next())
        m_kinds.insert(QTypeAttr->field(0)->asString().trimmed(), QTypeAttr->field(1)->asString());
    QTypeAttr->close();
}

// A lookup column's field is named LIB_C_ and a number, which the map does not contain; it yields
// an empty kind and so no date editor.
bool TFrmTableAttr::isDateCell(TBMDBGrid* grid, int col) const
{
    const int dataCol = grid->RawToDataColumn(col);
    if (dataCol < 0 || dataCol >= grid->Columns().Count())
        return false;
    return m_kinds.value(grid->Columns()[dataCol]->FieldName()) == QLatin1String("Date");
}

// Counts the lookup fields and the per-category queries that loading created; the plain data
// fields and the shared lookup queries are not included.
int TFrmTableAttr::createdObjectCount() const
{
    int count = 0;
    for (const Level& level : m_levels)
        count += int(level.fieldList.size() + level.queryList.size());
    return count;
}

// Only stores the numbers and reloads nothing. After a change of type tableItems has to run before
// LoadTableAttr, which reuses the table list if it is still open and would search the former
// type's tables.
void TFrmTableAttr::setFollowUp(int followUp, int type)
{
    m_followUp = followUp;
    m_type = type;
}

// The list is left open on purpose, because LoadTableAttr locates the chosen caption in it.
QList<QPair<int, QString>> TFrmTableAttr::tableItems()
{
    m_trDetail->ensureStarted();
    if (QTableaux->active())
        QTableaux->close();
    QTableaux->setParam(QStringLiteral("NUM_REF_SP"), m_type);
    QTableaux->open();
    QTableaux->fetchAll();
    QList<QPair<int, QString>> items;
    for (QTableaux->first(); !QTableaux->eof(); QTableaux->next())
        items << qMakePair(QTableaux->fieldByName(kNumber)->asInteger(),
                           QTableaux->fieldByName(QStringLiteral("LIB_MOD_DON"))->asString());
    return items;
}

// Returns a level to an empty state: rows closed, lookup fields off, then the queries they read,
// and last the data fields. It can be called on a level that was never loaded. The shared lookups
// such as QConseiller are not touched.
void TFrmTableAttr::freeLevel(Level& level)
{
    if (level.rows->active())
        level.rows->close();
    // Fields go before the queries their lookups read.
    for (db::Field* field : level.fieldList)
        level.rows->removeField(field);
    level.fieldList.clear();
    level.queryList.clear();
    // Fields left from the former table would name columns that the next one does not have.
    while (level.rows->fieldCount() > 0)
        level.rows->removeField(level.rows->field(0));
}

// A caption that is not found leaves both grids as they are, apart from the pending upper row,
// which has been posted by then.
void TFrmTableAttr::LoadTableAttr(const QString& caption)
{
    if (QTabAttr->active() && QTabAttr->isEditing())
        QTabAttr->post();
    if (!QTableaux->active())
        tableItems();
    if (!QTableaux->locate(QStringLiteral("LIB_MOD_DON"), caption))
        return;
    // The nested rows take their parameter from the upper rows, so they are closed before the
    // upper query is closed and loses its fields.
    freeLevel(m_levels[1]);
    loadKinds();
    const int item = QTableaux->fieldByName(kNumber)->asInteger();
    m_loading = true;
    load(m_levels[0], item, false);
    // The nested tabs of this table.
    if (QTableaux2->active())
        QTableaux2->close();
    QTableaux2->setParam(QStringLiteral("num_mod_don"), item);
    QTableaux2->open();
    QTableaux2->fetchAll();
    rebuildNestedTabs();
    m_loading = false;
    if (QTableaux2->isEmpty()) {
        pnTabAttr2->hide();
        return;
    }
    // Called explicitly because the tab change raised while the tabs were rebuilt was ignored,
    // m_loading being set at that time.
    LoadSubTableAttr();
}

// Must run with m_loading set, since removing and adding tabs changes the current one. Each tab
// carries its item number as data, so loading does not depend on the caption.
void TFrmTableAttr::rebuildNestedTabs()
{
    while (tabAttr2->count() > 0)
        tabAttr2->removeTab(0);
    for (QTableaux2->first(); !QTableaux2->eof(); QTableaux2->next()) {
        const int index = tabAttr2->addTab(QTableaux2->fieldByName(QStringLiteral("LIB_MOD_DON"))->asString());
        tabAttr2->setTabData(index, QTableaux2->fieldByName(kNumber)->asInteger());
    }
    pnTabAttr2->setVisible(tabAttr2->count() > 0);
}

// Does nothing when the chosen table has no nested ones or no tab is current, which lets the
// scroll event call it without testing first.
void TFrmTableAttr::LoadSubTableAttr()
{
    if (!QTableaux2->active() || QTableaux2->isEmpty() || tabAttr2->currentIndex() < 0)
        return;
    if (QTabAttr2->active() && QTabAttr2->isEditing())
        QTabAttr2->post();
    m_loading = true;
    load(m_levels[1], tabAttr2->tabData(tabAttr2->currentIndex()).toInt(), true);
    m_loading = false;
}

// Works in two passes: the first opening yields the table's columns, the second shows the rows
// through fields and grid columns built in between. The lookup fields and the write statements
// must be in place before the second opening.
void TFrmTableAttr::load(Level& level, int item, bool nested)
{
    freeLevel(level);
    level.item = item;
    m_trDetail->ensureStarted();
    const QString table = TAttribTablePlanner::itemTableName(m_type, item);
    level.rows->setSql(QStringList{
        QStringLiteral("select *"),
        QStringLiteral("from attr_") + QString::number(m_type) + QStringLiteral("_C_") + QString::number(item),
        nested ? QStringLiteral("where NUM_DON_PARENT = :NUM_DON") : QStringLiteral("where NUM_SUIV = :NUM_SUIV")});
    // Opened once to learn the table's columns, then given them as fields;
    // that first opening asks for no follow-up's rows, so that a long table
    // is not read twice.
    if (!nested)
        level.rows->setParam(QStringLiteral("NUM_SUIV"), -1);
    level.rows->open();
    struct Column {
        QString name;
        db::FieldType type;
        int size;
    };
    // Name, type and size are copied because the field objects they come from are removed just
    // below, before the fields are built again.
    QList<Column> columns;
    for (db::Field* field : level.rows->fields())
        columns << Column{field->fieldName(), field->dataType(), field->size()};
    level.rows->close();
    while (level.rows->fieldCount() > 0)
        level.rows->removeField(level.rows->field(0));
    for (const Column& column : columns)
        level.rows->addField(column.name, column.type, column.size);

    TDBGGridColumns& gridColumns = level.grid->Columns();
    gridColumns.Clear();
    if (level.children->active())
        level.children->close();
    level.children->setParam(kNumber, item);
    level.children->open();
    level.children->fetchAll();
    // Gathers the choices by item number. Appending keeps the query's order, so each pick list
    // follows ORDER_MOD_DON_CH, then the label.
    QHash<int, QStringList> choicesOf;
    if (level.choices->active())
        level.choices->close();
    level.choices->setParam(kNumber, item);
    level.choices->open();
    for (level.choices->first(); !level.choices->eof(); level.choices->next())
        choicesOf[level.choices->fieldByName(QStringLiteral("NUM_MOD_DON_CH"))->asInteger()]
            << level.choices->fieldByName(QStringLiteral("LIB_MOD_DON_CH"))->asString();
    level.choices->close();
    QStringList written;
    for (const Column& column : columns) {
        // Columns such as NUM_DON and NUM_SUIV remain fields of the rows, where beforePost and the
        // key need them, but get no grid column and stay out of the column list given to
        // statements.
        if (!column.name.startsWith(QLatin1String("C_")))
            continue;
        written << column.name;
        db::Field* data = level.rows->fieldByName(column.name);
        // The item number follows the prefix: "C_12" gives 12. A column whose item is not among
        // the children is still shown and written, with its own name as label and no special
        // editor.
        const bool found = level.children->locate(kNumber, column.name.mid(2).toInt());
        const QString label =
            found ? level.children->fieldByName(QStringLiteral("LIB_MOD_DON"))->asString() : column.name;
        const QString kind =
            found ? level.children->fieldByName(QStringLiteral("TYPE_MOD_DON"))->asString() : QString();
        data->setDisplayLabel(label);
        QString shownField = column.name;
        QString key, result;
        int dropDownRows = 0;
        const int category =
            found ? level.children->fieldByName(QStringLiteral("NUM_CAT_REF_MOD_DON"))->asInteger() : 0;
        // The number stays in C_12 while the grid shows the text through LIB_C_12. The lookup
        // field is not added to the written names, so it does not enter the SQL.
        if (db::Query* lookup = lookupRows(level, kind, category, key, result, dropDownRows)) {
            db::Field* text = level.rows->addField(QStringLiteral("LIB_") + column.name, db::FieldType::String, 80,
                                                   db::FieldKind::Lookup);
            text->setDisplayLabel(label);
            text->setLookup(lookup, column.name, key, result);
            level.fieldList.push_back(text);
            shownField = text->fieldName();
        }
        TDBGColumn* gridColumn = gridColumns.Add();
        gridColumn->setFieldName(shownField);
        gridColumn->Title()->SetCaption(label);
        // The width follows the stored column and not the text looked up: a lookup over an integer
        // column starts at 64 unless its label needs more.
        gridColumn->SetWidth(columnWidth(column.type, label));
        if (dropDownRows > 0)
            gridColumn->setDropDownRows(dropDownRows);
        if (kind == QLatin1String("Oui/Non")) {
            gridColumn->Checkbox()->setValueTrue(1);
            gridColumn->Checkbox()->setValueFalse(0);
            gridColumn->Checkbox()->setActive(true);
        }
        // Choices apply whatever the item's kind is, and their 10 rows replace the drop-down
        // height that a lookup may have set above.
        const QStringList choices = choicesOf.value(column.name.mid(2).toInt());
        if (found && !choices.isEmpty()) {
            gridColumn->PickList() = choices;
            gridColumn->setDropDownRows(10);
        }
    }
    const Statements built = statements(m_type, item, written, nested);
    level.update->deleteSQL = built.deleteSql;
    level.update->modifySQL = built.modifySql;
    level.update->insertSQL = built.insertSql;
    Q_UNUSED(table);
    // Replaces the -1 of the first opening with the real follow-up. A nested level needs nothing
    // here, as its :NUM_DON comes from the upper grid's current row through DSTabAttr.
    if (!nested)
        level.rows->setParam(QStringLiteral("NUM_SUIV"), m_followUp);
    level.rows->open();
}

// Returns null for a kind without a lookup and then leaves key, result and rows as the caller set
// them, so load's dropDownRows of 0 means that no height was chosen.
db::Query* TFrmTableAttr::lookupRows(Level& level, const QString& kind, int category, QString& key, QString& result,
                                     int& rows)
{
    db::Query* lookup = nullptr;
    if (kind == QLatin1String("Conseiller")) {
        lookup = QConseiller;
        key = QStringLiteral("NUM_CONS");
        result = QStringLiteral("FULL_NOM_CONS");
        rows = 10;
    } else if (kind == QLatin1String("Individu")) {
        lookup = QIndividuTab;
        key = QStringLiteral("NUM_ADR");
        result = QStringLiteral("NOM_ADR");
        rows = 15;
    } else if (kind == QLatin1String("Exploitation")) {
        lookup = Qexploitation;
        key = QStringLiteral("NUM_EXP");
        result = QStringLiteral("NOM_EXP");
        rows = 15;
    } else if (kind == QString::fromUtf8("Référentiel")) {
        key = QStringLiteral("NUM_REF_SP");
        result = QStringLiteral("LIBELLE_REF_SP");
        rows = 10;
        if (category == 41) {
            lookup = QRefProd;
        } else {
            // Each such column gets a query of its own, because two columns of one table may have
            // different categories. The level keeps it alive for the lookup field until freeLevel.
            auto own = std::make_unique<db::Query>(m_database, m_trDetail);
            own->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from ref_sp"),
                                    QStringLiteral("where num_cat_ref_sp = :NUM_CAT"),
                                    QStringLiteral("order by order_ref_sp,libelle_ref_sp")});
            own->setParam(QStringLiteral("NUM_CAT"), category);
            own->setReadOnly(true);
            lookup = own.get();
            level.queryList.push_back(std::move(own));
        }
    }
    // A shared query that is already open is used as it stands, so a second column of the same
    // kind costs no new reading.
    if (lookup && !lookup->active()) {
        m_trDetail->ensureStarted();
        lookup->open();
        lookup->fetchAll();
    }
    return lookup;
}

// Fills the link columns, which the grid does not show and the user cannot enter. The nested level
// reads NUM_DON from the upper grid's current row, so that row must be the parent when the post
// takes place.
void TFrmTableAttr::beforePost(Level& level, bool nested)
{
    level.rows->fieldByName(QStringLiteral("NUM_SUIV"))->setValue(m_followUp);
    if (nested)
        level.rows->fieldByName(QStringLiteral("NUM_DON_PARENT"))
            ->setValue(QTabAttr->fieldByName(QStringLiteral("NUM_DON"))->value());
}
