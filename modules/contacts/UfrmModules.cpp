/*
 * Builds an editable list of application modules, where a checkbox column changes the active flag.
 * The constructor makes the data objects first, then the grid that is attached to them. Rows go
 * from the query through the data source to the grid, and edits come back into the query's cache.
 * The update object holds the statements that write cached changes to the table. The picture
 * column has no stored value and is painted by a callback.
 */
#include "modules/contacts/UfrmModules.h"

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
#include "platform/ui/component_list.h"
#include "platform/ui/menu_images.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The same name serves the calculated field, the column table, the fitting rule and the drawing
// callback. If the entry in kColumns differed, the column would lose both its fixed width and its
// picture.
const QString kImageField = QStringLiteral("IMAGE_MOD");
// Picks the picture in MenuImages; it has no link with the column width, which also happens to be
// 42.
constexpr int kModuleImage = 42;

struct ModuleColumn {
    const char* field;
    const char* title;
    int width;
};

constexpr ModuleColumn kColumns[] = {
    {"IMAGE_MOD", " ", TfrmModules::kImageColumnWidth},
    {"ACTIVE_MOD", "Actif", 84},
    {"LIBELLE_MOD", "Module", 147},
    {"OBS_MOB", "Description", 352},
};

// A plain frame has no component list of its own to give the kit.
ui::ComponentList& unlisted()
{
    static ui::ComponentList none;
    return none;
}

} // namespace

TfrmModules::TfrmModules(QWidget* parent, db::Database* database) : QFrame(parent)
{
    setObjectName(QStringLiteral("frmModules"));
    // Must come before buildGrid, which hands DSModules to the grid.
    buildData(database ? database : TFormKit::runDatabase());
    lbModules = new QLabel(Note, this);
    lbModules->setObjectName(QStringLiteral("lbModules"));
    buildGrid();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lbModules);
    layout->addWidget(dbgModules, 1);
}

TfrmModules::~TfrmModules() = default;

void TfrmModules::buildData(db::Database* database)
{
    const TFormKit kit(this, unlisted(), database);
    trModules = kit.transaction(QStringLiteral("trModules"));
    QModules = kit.query(QStringLiteral("QModules"), trModules);
    QModules->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from APP_MODULE")});
    // Edits stay in memory until they are applied, so ticking a box does not by itself write to
    // APP_MODULE.
    QModules->setCachedUpdates(true);
    // IMAGE_MOD is not a column of the table, so it is declared here and left out of the
    // statements below.
    QModules->addField(kImageField, db::FieldType::Integer, 0, db::FieldKind::Calculated);
    // Every row shows the frame's one module picture.
    QModules->events.onCalcFields = [](db::DataSet& modules) { modules.fieldByName(kImageField)->setValue(0); };
    upModules = kit.updateSql(QStringLiteral("upModules"));
    // The row is found by the key's old value, so the update still hits it if ID_MOD itself was
    // edited.
    upModules->setModifySQL(
        QStringLiteral("update APP_MODULE set ID_MOD = :ID_MOD, TYPE_MOD = :TYPE_MOD, LIBELLE_MOD = :LIBELLE_MOD, "
                       "OBS_MOB = :OBS_MOB, ACTIVE_MOD = :ACTIVE_MOD where ID_MOD = :OLD_ID_MOD"));
    upModules->setInsertSQL(
        QStringLiteral("insert into APP_MODULE (ID_MOD, TYPE_MOD, LIBELLE_MOD, OBS_MOB, ACTIVE_MOD) "
                       "values (:ID_MOD, :TYPE_MOD, :LIBELLE_MOD, :OBS_MOB, :ACTIVE_MOD)"));
    upModules->setDeleteSQL(QStringLiteral("delete from APP_MODULE where ID_MOD = :OLD_ID_MOD"));
    upModules->setRefreshSQL(QStringLiteral("select * from APP_MODULE where ID_MOD = :ID_MOD"));
    QModules->setUpdateObject(upModules);
    DSModules = kit.dataSource(QStringLiteral("DSModules"), QModules);
}

void TfrmModules::buildGrid()
{
    dbgModules = new TBMDBGrid(this);
    dbgModules->setObjectName(QStringLiteral("dbgModules"));
    dbgModules->SetRowsHeight(kRowHeight);
    for (const ModuleColumn& column : kColumns) {
        TDBGColumn* added = dbgModules->Columns().Add();
        added->setFieldName(QLatin1String(column.field));
        added->Title()->SetCaption(QString::fromUtf8(column.title));
        added->SetWidth(column.width);
        // Only ACTIVE_MOD comes out false here and stays editable.
        added->SetReadOnly(QLatin1String(column.field) != QLatin1String("ACTIVE_MOD"));
        // The picture has its own size: fitting would share it out with the texts and squeeze it away.
        added->setAutoFit(QLatin1String(column.field) != kImageField);
    }
    // Fitting takes the columns' widths as they stand as its proportions: set it once they are there.
    TDBGridOptions options = dbgModules->Options();
    options += dgAutoFitColumns;
    options -= dgIndicator;
    dbgModules->SetOptions(options);
    // Frozen, so that a scroll made while the grid was still small cannot leave the picture out of view.
    dbgModules->SetFrozenCols(1);
    // Index 1 relies on ACTIVE_MOD being the second entry of kColumns; reordering that table would
    // put the checkbox on another column.
    TDBGColumn* active = dbgModules->Columns()[1];
    active->SetAlignment(Qt::AlignCenter);
    // The field holds numbers: 1 shows a ticked box, 0 an empty one, and a click stores the same
    // values.
    active->Checkbox()->setValueTrue(1);
    active->Checkbox()->setValueFalse(0);
    active->Checkbox()->setActive(true);
    dbgModules->OnDrawColumnCell = [](TCustomMDBGrid*, QPainter& canvas, const QRect& rect, int, TDBGColumn* column,
                                      TCustomMDBGrid::DrawState) {
        if (column->FieldName() != kImageField)
            return;
        // Covers the cell before painting, so the calculated 0 does not show behind the picture.
        canvas.fillRect(rect, column->Color());
        ui::MenuImages::instance().icon(kModuleImage).paint(&canvas, rect, Qt::AlignCenter);
    };
    dbgModules->SetDataSource(DSModules);
    // Row 0 is the title row: it takes 25 after the general height of 45 was set for the rows.
    dbgModules->setRowHeight(0, kTitleHeight);
}
