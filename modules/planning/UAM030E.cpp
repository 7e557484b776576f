/*
 * Shows the planning as a read-only grid over QData, the query of the base list window. The
 * constructor gives it the user's own planning and lays out the columns from one table;
 * showWholePlanning swaps the statement for everybody's planning and keeps the same columns.
 * FormShow adds the display format of the duration after the base class has done its part.
 * btDetailClick asks the main window to show the current element on the planning.
 */
#include "modules/planning/UAM030E.h"

#include "core/framework/UFormEnvironment.h"
#include "core/framework/UMainWindowInterface.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnCheckbox.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/field.h"
#include "platform/db/query.h"

namespace {

// Field names go to the grid as Latin-1, the titles as UTF-8 because they hold accents.
struct ListColumn {
    const char* field;
    const char* title;
    const char* format;
};

// The order here is the order in the grid. NUM_PLAN has to stay first, because the constructor
// freezes one column, which keeps the number in view while scrolling sideways.
const ListColumn kColumns[] = {
    {"NUM_PLAN", "N°RUO", nullptr},
    {"DATE_PLAN", "Date", nullptr},
    {"TPS_PLAN", "Durée", "0.00"},
    {"DATE_TIME_DEB_PLAN", "Début", nullptr},
    {"DATE_TIME_FIN_PLAN", "Fin", nullptr},
    {"LIB_ACTION_PLAN", "Action", nullptr},
    {"LIB_TYP_ABSENT_PLAN", "Absence", nullptr},
    {"LIBELLE_PLAN", "Libellé", nullptr},
    {"NOM_INDIV_PLAN", "Indiv : Nom", nullptr},
    {"PNOM_INDIV_PLAN", "Indiv : Prénom", nullptr},
    {"LIB_SUIV_ACTION_PLAN", "Dossier", nullptr},
    {"ID_REEL_TPS_PLAN", "Act. : ID", nullptr},
    {"LIB_SUIV_TPS_PLAN", "Act. : Dossier", nullptr},
    {"LIB_ACT_TPS_PLAN", "Act. : Action", nullptr},
    {"LIB_TAC_TPS_PLAN", "Act. : Tâche", nullptr},
    {"LIB_FISCAL_TPS_PLAN", "Act. : Fiscal", nullptr},
    {"ID_REEL_PRG_PLAN", "Prg. I : ID", nullptr},
    {"LIB_PRG_PLAN", "Prg. : Nom", nullptr},
    {"LIB_ACT_PRG_PLAN", "Prg. : Action", nullptr},
    {"LIB_TAC_PRG_PLAN", "Prg. : Tâche", nullptr},
    {"ID_REEL_PRG2_PLAN", "Prg. II : ID", nullptr},
    {"LIB_PRG2_PLAN", "Prg. II : Nom", nullptr},
    {"LIB_ACT_PRG2_PLAN", "Prg. II : Tâche", nullptr},
    {"LIB_TAC_PRG2_PLAN", "Prg. II : Tâche", nullptr},
    {"LIB_FISCAL_PRG_PLAN", "Prg. : Fiscal", nullptr},
    {"OBS_PLAN", "Observation", nullptr},
    {"FULL_NOM_CONS_PLAN", "Conseiller", nullptr},
    {"CODE_POSTAL_INDIV_PLAN", "Code Postal", nullptr},
    {"LIB_COMMUNE_INDIV_PLAN", "Commune", nullptr},
    {"TEL_INDIV_PLAN", "Téléphone", nullptr},
    {"PORT_INDIV_PLAN", "Portable", nullptr},
    {"DATE_DEB_SUIV_PLAN", "Début dossier", nullptr},
    {"DATE_FIN_SUIV_PLAN", "Fin dossier", nullptr},
    {"RDV_EXT_PLAN", "Extérieure", nullptr},
    {"RDV_EXT_LIEU_PLAN", "Lieu", nullptr},
    {"PRIVEE_PLAN", "Privé", nullptr},
    {"VEH_PLAN", "Véhicule", nullptr},
    {"VERROU_PLAN", "Vérouillé", nullptr},
    {"FULL_NOM_CONS_MODIF_PLAN", "Modif : Conseiller", nullptr},
    {"DATE_MODIF_PLAN", "Modif : Date", nullptr},
    {"DATE_CRE_PLAN", "Création : Date", nullptr},
};

// These four columns are drawn as check boxes, with 1 for ticked and 0 for not. A further yes/no
// column has to be named here as well as in kColumns.
bool isFlag(const QString& field)
{
    return field == QLatin1String("RDV_EXT_PLAN") || field == QLatin1String("PRIVEE_PLAN")
        || field == QLatin1String("VEH_PLAN") || field == QLatin1String("VERROU_PLAN");
}

} // namespace

TFAM030E::TFAM030E(QWidget* parent) : TFMainLstData(parent)
{
    QData->setSql(OwnPlanning);
    QData->setKeyFields(QStringLiteral("NUM_PLAN"));
    for (const ListColumn& column : kColumns) {
        TDBGColumn* added = gridData->Columns().Add();
        added->setFieldName(QLatin1String(column.field));
        added->Title()->SetCaption(QString::fromUtf8(column.title));
        if (isFlag(added->FieldName())) {
            added->Checkbox()->setValueTrue(1);
            added->Checkbox()->setValueFalse(0);
            added->Checkbox()->setActive(true);
        }
    }
    gridData->SetFrozenCols(1);
    gridData->SetReadOnly(true);
    // The list shows the planning; elements are made and removed on it.
    setToolVisible(btAdd, false);
    setToolVisible(btDel, false);
}

// The base class runs first and the fields are set up after it; without a TPS_PLAN field the
// format is skipped.
void TFAM030E::FormShow()
{
    TFMainLstData::FormShow();
    mFieldAct = QStringLiteral("NUM_SUIV_ACTION_PLAN");
    // The duration reads in hours with two decimals.
    if (db::Field* duration = QData->findField(QStringLiteral("TPS_PLAN")))
        duration->setDisplayFormat(QStringLiteral("0.00"));
}

// The grid keeps its columns, so V_GEN_PLANNING_PUBLIC_ALL has to supply the same field names as
// the view it replaces.
void TFAM030E::showWholePlanning()
{
    QData->close();
    QData->setSql(WholePlanning);
    QData->open();
}

// Does nothing on a closed or empty list, or when no main window is registered.
void TFAM030E::btDetailClick()
{
    if (!QData->active() || QData->isEmpty())
        return;
    if (TMainWindowInterface* main = TFormEnvironment::current().mainWindow)
        main->ShowOnPLanning(QData->fieldByName(QStringLiteral("NUM_PLAN"))->asInteger());
}
