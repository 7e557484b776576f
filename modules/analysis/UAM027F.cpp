/*
 * Shows the rows of V_RMA_PREST in a list window and opens the selected one in TFAM027G. The
 * constructor gives the inherited query its SQL and key and builds the grid from one table of
 * columns. ApplyModules then shuts off adding and deleting, and btDetailClick hands the row's
 * NUM_RUO_PREST on as the key of the detail.
 */
#include "modules/analysis/UAM027F.h"

#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/field.h"
#include "platform/db/query.h"

#include <QToolButton>

namespace {

const std::pair<const char*, const char*> Columns[] = {
    {"NUM_RUO_PREST", "N°RUO"},
    {"NUM_ADM_PREST", "N°Administratif"},
    {"DAT_DEPOT_PREST", "Dépot"},
    {"DAT_CREAT_PREST", "Création"},
    {"DAT_MOD_PREST", "Modification"},
    {"LIB_ACTION_PREST", "Action"},
    {"NUM_ADM_VOLPRE", "N°Admin de Volet"},
    {"NOM_INDIV_PREST", "Nom Indiv RMA"},
    {"LIB_VOLACT_PREST", "Volet d'Action"},
    {"LIB_PROG_PREST", "Programme"},
    {"CONSEILLER_PREST", "Conseiller"},
};

} // namespace

TFAM027F::TFAM027F(QWidget* parent) : TFMainLstData(parent)
{
    QData->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from V_RMA_PREST"),
                              QStringLiteral("order by DAT_CREAT_PREST desc")});
    QData->setKeyFields(QStringLiteral("NUM_RUO_PREST"));
    // Titles contain accented letters and must be read as UTF-8; the field names are plain ASCII,
    // so Latin-1 is enough.
    for (const auto& [field, title] : Columns) {
        TDBGColumn* added = gridData->Columns().Add();
        added->setFieldName(QLatin1String(field));
        added->Title()->SetCaption(QString::fromUtf8(title));
    }
    gridData->SetFrozenCols(1);
    gridData->SetReadOnly(true);
}

void TFAM027F::ApplyModules()
{
    TFMainLstData::ApplyModules();
    // The copy is replaced by the RMA import only: nothing is added or deleted here.
    btAdd->setEnabled(false);
    btDel->setEnabled(false);
    cbActiviteAction->setVisible(false);
}

void TFAM027F::btDetailClick()
{
    TFMainLstData::btDetailClick();
    // Without a row there is neither a key to pass nor a number for the caption.
    if (!QData->active() || QData->isEmpty())
        return;
    OpenRecord(QStringLiteral("TFAM027G"), CurrentRecordKey(QStringLiteral("NUM_RUO_PREST")), QStringLiteral("AM027G"),
               DetailCaption + QData->fieldByName(QStringLiteral("NUM_ADM_VOLPRE"))->asString(), -1);
}
