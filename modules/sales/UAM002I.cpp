/*
 * Lists the rows of REF_FAC_ART_INV in a read-only grid and opens or deletes the selected one. The
 * constructor sets up the query and columns on the inherited grid; adding and detail both go
 * through OpenRecord() to TFAM002J, keyed by NUM_INV. Deletion runs its own statement in trDelete
 * rather than through the grid, and the list is read again after it.
 */
#include "modules/sales/UAM002I.h"

#include "grid/BMDBGrid.h"
#include "grid/ColumnCheckbox.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/message_service.h"

#include <QToolBar>

namespace {

// The order counts: the constructor reaches LIBELLE_INV as column 1 and APPLIED_INV as column 4 by
// position.
const std::pair<const char*, const char*> Columns[] = {
    {"NUM_INV", "N° Inventaire"},
    {"LIBELLE_INV", "Libellé"},
    {"DATE_DEB_INV", "Début"},
    {"DATE_FIN_INV", "Fin"},
    {"APPLIED_INV", "Inventaire appliqué au stock"},
};

} // namespace

TFAM002I::TFAM002I(QWidget* parent) : TFMainLstData(parent)
{
    QData->setSql(QStringList{QStringLiteral("SELECT *"), QStringLiteral("FROM REF_FAC_ART_INV"),
                              QStringLiteral("ORDER BY DATE_DEB_INV DESC")});
    QData->setKeyFields(QStringLiteral("NUM_INV"));
    QData->events.afterOpen = [](db::DataSet& data) {
        // In this format "mm" stands for the month after "dd/" and for the minutes after "hh:".
        for (const char* name : {"DATE_DEB_INV", "DATE_FIN_INV"})
            data.fieldByName(QLatin1String(name))->setDisplayFormat(QStringLiteral("dd/mm/yyyy hh:mm"));
    };
    for (const auto& [field, title] : Columns) {
        TDBGColumn* added = gridData->Columns().Add();
        added->setFieldName(QLatin1String(field));
        added->Title()->SetCaption(QString::fromUtf8(title));
        added->SetWidth(140);
    }
    gridData->Columns()[1]->SetWidth(260);
    TDBGColumn* applied = gridData->Columns()[4];
    // APPLIED_INV is drawn as a box, ticked for 1 and clear for 0.
    applied->Checkbox()->setValueTrue(1);
    applied->Checkbox()->setValueFalse(0);
    applied->Checkbox()->setActive(true);
    gridData->SetFrozenCols(1);
    gridData->SetReadOnly(true);
}

void TFAM002I::ApplyModules()
{
    TFMainLstData::ApplyModules();
    // Hidden after the inherited step, so that step cannot leave them visible.
    cbActiviteAction->setVisible(false);
    AdvToolBarSeparator1->setVisible(false);
}

void TFAM002I::btAddClick()
{
    TFMainLstData::btAddClick();
    OpenRecord(QStringLiteral("TFAM002J"), TRecordKey::newRecord(QStringLiteral("NUM_INV")), QStringLiteral("AM002J"),
               QStringLiteral("Nouvel Inventaire"), kImage);
}

void TFAM002I::btDetailClick()
{
    TFMainLstData::btDetailClick();
    // Without a current row there is no NUM_INV to open.
    if (!QData->active() || QData->isEmpty())
        return;
    const TRecordKey key(QStringLiteral("NUM_INV"), QData->fieldByName(QStringLiteral("NUM_INV"))->asInteger());
    OpenRecord(QStringLiteral("TFAM002J"), key, QStringLiteral("AM002J"),
               QStringLiteral("AM002-J:") + QData->fieldByName(QStringLiteral("LIBELLE_INV"))->asString(), kImage);
}

void TFAM002I::btDelClick()
{
    TFMainLstData::btDelClick();
    if (!QData->active() || QData->isEmpty())
        return;
    if (!ui::messages().confirm(DeleteQuestion))
        return;
    // Taken before the delete, while the chosen row is still the current one.
    const int number = QData->fieldByName(QStringLiteral("NUM_INV"))->asInteger();
    trDelete->ensureStarted();
    // The lines go with it (cascading key); its movements stay in the journal.
    try {
        QDelete->setSql(QStringLiteral("delete from REF_FAC_ART_INV where NUM_INV=:NUM_INV"));
        QDelete->setParam(QStringLiteral("NUM_INV"), number);
        QDelete->execSQL();
    } catch (...) {
        trDelete->commit();
        RefreshData();
        throw;
    }
    trDelete->commit();
    // The delete went past QData, so the row stays listed until this read.
    RefreshData();
}
