/*
 * Lists the groups read from V_GEN_CONS_GROUP and leads to their record form. The grid is only for
 * reading and choosing: adding and opening go through OpenRecord, with a new-record key or the key
 * of the current row. Deletion runs its own statement on the GEN_CONS_GROUP table through QDelete
 * and trDelete, then refreshes the list.
 */
#include "modules/admin/UAM012E.h"

#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/menu_images.h"
#include "platform/ui/message_service.h"

#include <QAction>
#include <QPainter>

namespace {

// NUM_GRP is there twice: the second column, with a blank title, only makes room for the mark
// painted by the handler in the constructor.
const std::pair<const char*, const char*> Columns[] = {
    {"NUM_GRP", "N°RUO"}, {"NUM_GRP", " "}, {"LIBELLE_GRP", "Nom du groupe"}, {"OBS_GRP", "Observation"}};

} // namespace

TFAM012E::TFAM012E(QWidget* parent) : TFMainLstData(parent)
{
    QData->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from V_GEN_CONS_GROUP"),
                              QStringLiteral("order by LIBELLE_GRP")});
    QData->setKeyFields(QStringLiteral("NUM_GRP"));
    for (const auto& [field, title] : Columns) {
        TDBGColumn* added = gridData->Columns().Add();
        added->setFieldName(QLatin1String(field));
        added->Title()->SetCaption(QString::fromUtf8(title));
    }
    gridData->Columns()[1]->SetWidth(24);
    gridData->SetFrozenCols(1);
    TDBGridOptions options = gridData->Options();
    options += dgRowSelect;
    gridData->SetOptions(options);
    gridData->SetReadOnly(true);
    gridData->OnDrawColumnCell = [this](TCustomMDBGrid*, QPainter& canvas, const QRect& rect, int dataCol,
                                        TDBGColumn* column, TCustomMDBGrid::DrawState) {
        if (dataCol != 1)
            return;
        // Wipes the cell first, so the group number bound to this column does not show, whether
        // the group is marked or not.
        canvas.fillRect(rect, column->Color());
        if (!isMarkedGroup(QData->fieldByName(QStringLiteral("NUM_GRP"))->asInteger()))
            return;
        // In a cell 24 wide and 20 high the side is 16 and the image starts (24 - 16) / 2 = 4 from
        // the left.
        const int side = qMin(16, rect.height());
        ui::MenuImages::instance()
            .icon(kMarkImage)
            .paint(&canvas, QRect(rect.left() + (rect.width() - side) / 2, rect.top(), side, side));
    };
}

void TFAM012E::ApplyModules()
{
    // The base goes first, so that the two controls end up hidden whatever it does with them.
    TFMainLstData::ApplyModules();
    cbActiviteAction->setVisible(false);
    AdvToolBarSeparator1->setVisible(false);
}

void TFAM012E::btAddClick()
{
    OpenRecord(QStringLiteral("TFAM012F"), TRecordKey::newRecord(QStringLiteral("NUM_GRP")), QStringLiteral("AM012F"),
               QStringLiteral("Nouveau groupe"), kRecordImage);
}

void TFAM012E::btDetailClick()
{
    if (!QData->active() || QData->isEmpty())
        return;
    OpenRecord(QStringLiteral("TFAM012F"), CurrentRecordKey(QStringLiteral("NUM_GRP")), QStringLiteral("AM012F"),
               QStringLiteral("AM012-F:") + QData->fieldByName(QStringLiteral("LIBELLE_GRP"))->asString(),
               kRecordImage);
}

void TFAM012E::btDelClick()
{
    if (!QData->active() || QData->isEmpty())
        return;
    const int group = QData->fieldByName(QStringLiteral("NUM_GRP"))->asInteger();
    // Refused before the question is asked, so nobody confirms a deletion that will not happen.
    if (group == 1) {
        ui::messages().warning(SupervisorGroupKeptText);
        return;
    }
    if (!ui::messages().confirm(DeleteQuestion))
        return;
    trDelete->ensureStarted();
    QDelete->setSql(QStringLiteral("delete from GEN_CONS_GROUP where NUM_GRP = :NUM_GRP"));
    QDelete->setParam(QStringLiteral("NUM_GRP"), group);
    try {
        QDelete->execSQL();
    } catch (const db::DatabaseError&) {
        // The failed statement changed nothing; the transaction ends either way.
        trDelete->commit();
        // Rethrown for the caller to deal with; the refresh below is skipped, as no row has gone.
        throw;
    }
    trDelete->commit();
    RefreshData();
}
