/*
 * Shows tasks in a grid, where two tabs choose the view read and a toggle lets finished tasks in.
 * The constructor sets a first statement, the columns and two painting callbacks. From then on the
 * tabs and the toggle both call refreshTasks, which hands a complete new statement to
 * planning::reloadList. Adding, opening and deleting go through NUM_TAC, the key of the list.
 */
#include "modules/planning/UAM030N.h"

#include "core/framework/Session.h"
#include "grid/BMDBGrid.h"
#include "grid/DBGColumn.h"
#include "modules/planning/UPlanningLists.h"
#include "modules/planning/UTaskCells.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QLineEdit>
#include <QPainter>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

namespace {

// Pairs of field name and heading. LIBELLE_TAC, PRIORITE_TAC and COMPLETION_TAC are also tested by
// name in the grid callbacks, so a change here has to be made there too.
const std::pair<const char*, const char*> Columns[] = {
    {"NUM_TAC", "N°"},
    {"PRIORITE_TAC", "Priorité"},
    {"LIB_STATUT_TAC", "Statut"},
    {"DATE_DEB_TAC", "Début"},
    {"LIBELLE_TAC", "Libellé"},
    {"COMPLETION_TAC", "Avancement"},
    {"DATE_ECH_TAC", "Echéance"},
    {"DATE_FIN_TAC", "Fin"},
    {"PROJET_TAC", "Projet"},
    {"FULL_NOM_CONS_TAC", "Agent"},
    {"FULL_NOM_INDIV_TAC", "Interlocuteur"},
    {"FULL_NOM_CONS_DEM_TAC", "Demandeur"},
    {"NUM_SUIVI_TAC", "N°Dossier"},
    {"LIB_SUIVI_TAC", "Dossier"},
    {"NOTES_TAC", "Notes"},
};

} // namespace

TFAM030N::TFAM030N(QWidget* parent) : TFMainLstData(parent)
{
    // The same rows and order as refreshTasks asks for with the first tab chosen and the toggle
    // up; keep the two in step.
    QData->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from V_GEN_TACHE_DESTINATAIRE"),
                              QStringLiteral("where statut_tac<>1"),
                              QStringLiteral("order by PRIORITE_TAC DESC,DATE_ECH_TAC")});
    QData->setKeyFields(QStringLiteral("NUM_TAC"));
    planning::showListColumns(*this, Columns);
    // STATUT_TAC is not a column of the grid, but "select *" brings it along, so it can be read
    // from the current row of QData. The strike-out shows only with the toggle down, since
    // finished rows are otherwise filtered out.
    gridData->OnGetCellParams = [this](TCustomMDBGrid*, TDBGColumn* column, TCellFont& font, QColor&,
                                       TCustomMDBGrid::DrawState) {
        if (column->FieldName() == QLatin1String("LIBELLE_TAC")
            && QData->fieldByName(QStringLiteral("STATUT_TAC"))->asInteger() == 1)
            font.setStrikeOut(true);
    };
    // Only these two columns are drawn here. The priority is passed as a raw value, so a null can
    // still be told from 0, while the progress is passed as an integer.
    gridData->OnDrawColumnCell = [this](TCustomMDBGrid*, QPainter& canvas, const QRect& rect, int, TDBGColumn* column,
                                        TCustomMDBGrid::DrawState) {
        if (column->FieldName() == QLatin1String("PRIORITE_TAC"))
            TaskCells::drawPriority(canvas, rect, QData->fieldByName(QStringLiteral("PRIORITE_TAC"))->value());
        else if (column->FieldName() == QLatin1String("COMPLETION_TAC"))
            TaskCells::drawProgress(canvas, rect, QData->fieldByName(QStringLiteral("COMPLETION_TAC"))->asInteger());
    };

    // Its callback reads btAchevees, which is assigned only by the next statement, so refreshTasks
    // must not run before both exist.
    tabTaches =
        planning::addListTabs(*this, QStringLiteral("tabTaches"),
                              {QStringLiteral("Tâches dont je suis destinataire"), QStringLiteral("Tâches déléguées")},
                              [this] { refreshTasks(); });
    btAchevees = planning::addListToggle(*this, QStringLiteral("btAchevees"),
                                         QStringLiteral("Voir les tâches achevées"), [this] { refreshTasks(); });
}

void TFAM030N::FormShow()
{
    // The path is built at each showing from the session's folder. No separator is added, so
    // resourcesFolder has to end with one.
    TFMainLstData::FormShow();
    ReportPath = Session::current().resourcesFolder + QStringLiteral("Etats/Tâches/");
    ParamName = QStringLiteral("V_NUM_TACHE");
    ParamFieldName = QStringLiteral("NUM_TAC");
    mFieldAct = QStringLiteral("NUM_TYPE_SUIVI_TAC");
}

void TFAM030N::refreshTasks()
{
    // The condition travels apart from the statement and is empty when the toggle is down. With
    // the second tab and the toggle up, V_GEN_TACHE_DELEGUEE is read with STATUT_TAC<>1. In SQL a
    // null status fails that test as well, so such a task appears only with the toggle down. Both
    // views need the columns named here.
    planning::reloadList(*this,
                         {QStringLiteral("select * from "),
                          tabTaches->currentIndex() == 0 ? QStringLiteral("V_GEN_TACHE_DESTINATAIRE")
                                                         : QStringLiteral("V_GEN_TACHE_DELEGUEE"),
                          QStringLiteral("Order by PRIORITE_TAC DESC,DATE_ECH_TAC")},
                         btAchevees->isChecked() ? QString() : QStringLiteral("STATUT_TAC<>1 "), edSearch->text());
}

void TFAM030N::btAddClick()
{
    // The key names NUM_TAC without a number: the record window draws one from its generator when
    // the task is saved.
    OpenRecord(QStringLiteral("TFAM030P"), TRecordKey::newRecord(QStringLiteral("NUM_TAC")), QStringLiteral("AM030P"),
               QStringLiteral("AM030-P:Nouvelle Tâche"), kTaskImage);
}

void TFAM030N::btDetailClick()
{
    planning::openCurrentRow(*this, QStringLiteral("TFAM030P"), QStringLiteral("NUM_TAC"), QStringLiteral("AM030P"),
                             QStringLiteral("AM030-P:Tâche N°"), kTaskImage);
}

void TFAM030N::btDelClick()
{
    // The list reads views, but the row is deleted from the table GEN_TACHE by its NUM_TAC,
    // whichever tab it was shown on.
    planning::deleteCurrentRow(*this, DeleteQuestion, QStringLiteral("GEN_TACHE"), QStringLiteral("NUM_TAC"));
}
