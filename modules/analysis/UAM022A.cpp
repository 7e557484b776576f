/*
 * Lets the user narrow planning time by period, people, dossiers, programmes and action types, and
 * shows the outcome as a list, a summary and three breakdowns with charts. The criteria live in
 * m_selection; the panels and trees are its view on screen and are written back by storePanel and
 * ApplyChanges. ApplyChanges commits the criteria first, then readResults runs five statements on
 * a separate connection, and showResults copies the rows into the tables behind the grids and
 * charts. Table, statement and page share one index from 0 to 4, and values are matched to fields
 * by position, so column lists and SQL must keep the same order.
 */
#include "modules/analysis/UAM022A.h"

#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UListTools.h"
#include "core/framework/UMainWindowInterface.h"
#include "core/framework/UReportDispatch.h"
#include "core/framework/UReportMenu.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "modules/contacts/UPersonDrag.h"
#include "modules/dossiers/UAM018C.h"
#include "platform/db/connection_job.h"
#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/memtable.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/ui/bar_chart.h"
#include "platform/ui/job_progress_dialog.h"
#include "platform/ui/message_service.h"

#include <QAbstractItemView>
#include <QDateEdit>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

using analysis::TimeAnalyserSelection;
using analysis::TimeAnalyserTree;

namespace {

// Pseudo types kept in Column::type beside the db::FieldType values. The constructor takes 1000
// and above as a Float field and picks its display format from the exact value, so a further
// number format needs a value in that range.
constexpr int Hours = 1000; // a Float column shown in hours
constexpr int Euros = 1001; // a Float column shown in euros
constexpr int Plain = 1002; // a Float column shown "# ##0.00"

// Index into m_trees, m_nodes and m_treeBuiltOnClick: 0 for the dossiers, 1 for whatever else is
// passed, in practice the programmes.
int treeIndex(int category)
{
    return category == TimeAnalyserSelection::DossierItems ? 0 : 1;
}

// Endings of the view's column names by family. Family 1, for example, turns "LIB_ACT_" into
// LIB_ACT_PRG_PLAN_TPS and "LIB_TAC_" into LIB_TAC_PRG_PLAN_TPS.
const QString kFamilyPrefix[3] = {QStringLiteral("TPS_PLAN_TPS"), QStringLiteral("PRG_PLAN_TPS"),
                                  QStringLiteral("PRG2_PLAN_TPS")};

} // namespace

// This one list gives resultSql its select list, the first table its fields and the first grid its
// columns. An entry added here therefore reaches all three in the same position, provided the view
// has a column of that name.
const QList<TFAM022A::Column>& TFAM022A::resultColumns()
{
    using T = db::FieldType;
    static const QList<Column> columns = {
        {"NUM_PLAN_TPS", "N°RUO", int(T::Integer)},
        {"DATE_TIME_DEB_PLAN_TPS", "Date de début", int(T::DateTime)},
        {"FULL_NOM_CONS_TPS", "Conseiller", int(T::String)},
        {"LIBELLE_PLAN_TPS", "Libellé", int(T::String)},
        {"LIB_SUIV_TPS_PLAN_TPS", "Dossier", int(T::String)},
        {"LIB_ACT_TPS_PLAN_TPS", "Action", int(T::String)},
        {"LIB_TAC_TPS_PLAN_TPS", "Tâche", int(T::String)},
        {"LIB_FISCAL_TPS_PLAN_TPS", "Fiscalité", int(T::String)},
        {"LIB_PRG_PLAN_TPS", "Programme I", int(T::String)},
        {"LIB_ACT_PRG_PLAN_TPS", "PRG I : Action", int(T::String)},
        {"LIB_TAC_PRG_PLAN_TPS", "PRG I : Tâche", int(T::String)},
        {"LIB_FISCAL_PRG_PLAN_TPS", "PRG I : Fiscalité", int(T::String)},
        {"LIB_PRG2_PLAN_TPS", "Programme II", int(T::String)},
        {"LIB_ACT_PRG2_PLAN_TPS", "Prg II : Action", int(T::String)},
        {"LIB_TAC_PRG2_PLAN_TPS", "Prg II : Tâche", int(T::String)},
        {"LIB_FISCAL_PRG2_PLAN_TPS", "Prg II : Fiscalité", int(T::String)},
        {"TEMPS_TPS", "Temps", Plain},
        {"TPS_ALLOUE_PLAN_TPS", "Temps Alloué", Plain},
        {"TPS_VALID_PLAN_TPS", "Temps validé", Plain},
        {"COUT_REEL_PLAN_TPS", "Cout Reel", Plain},
        {"COUT_FACT_SUIV_TPS", "Coût facturé", Plain},
        {"COUT_FACT_PRG_TPS", "PRG : Coût facturé", Plain},
        {"LIB_ACTION_PLAN_TPS", "Action de planning", int(T::String)},
        {"NUM_INDIV_PLAN_TPS", "Numéro d'individu RUO", int(T::Integer)},
        {"NOM_INDIV_PLAN_TPS", "Nom", int(T::String)},
        {"PNOM_INDIV_PLAN_TPS", "Prénom", int(T::String)},
        {"CODE_POSTAL_INDIV_PLAN_TPS", "Code postal", int(T::String)},
        {"LIB_COMMUNE_INDIV_PLAN_TPS", "Commune", int(T::String)},
        {"TEL_INDIV_PLAN_TPS", "Tél.", int(T::String)},
        {"PORT_INDIV_PLAN_TPS", "Port.", int(T::String)},
        {"ID_SUIV_TPS_PLAN_TPS", "ID Dossier", int(T::String)},
        {"ID_SUIV_PRG_PLAN_TPS", "ID Prg I", int(T::String)},
        {"ID_SUIV_PRG2_PLAN_TPS", "ID Prg II", int(T::String)},
    };
    return columns;
}

// Same order as the select list of bilanSql, since values are stored by position. RANG is there
// for sorting and gets no grid column.
QList<TFAM022A::Column> TFAM022A::bilanColumns()
{
    return {{"RANG", "Rang", int(db::FieldType::Integer)},
            {"TYP", "Type", int(db::FieldType::String)},
            {"REEL", "Temps réel", Hours},
            {"ALLOUE", "Temps alloué", Hours}};
}

// Same order as the select list of familySql. Family 0 is the dossiers, 1 and 2 the two programme
// levels; they differ here in two captions. The last three fields are filled but get no grid
// column, as LIBELLE already joins their values.
QList<TFAM022A::Column> TFAM022A::familyColumns(int family)
{
    return {{"LIBELLE", family == 0 ? "Actions" : "Programmes", int(db::FieldType::String)},
            {"REGIME", "Régime fiscal", int(db::FieldType::String)},
            {"NB", "Nombre", int(db::FieldType::Integer)},
            {"REEL", "Tps réel", Hours},
            {"ALLOUE", "Tps alloué", Hours},
            {"COUT_REEL", "Coût réel", Euros},
            {"COUT_FACT", "Coût facturé", Euros},
            {"DOSSIER", family == 0 ? "Dossier" : "Programme", int(db::FieldType::String)},
            {"ACTION", "Action", int(db::FieldType::String)},
            {"TACHE", "Tâche", int(db::FieldType::String)}};
}

QString TFAM022A::resultSql()
{
    QStringList fields;
    for (const Column& column : resultColumns())
        fields << column.field;
    // The end date takes part in the sorting although it is not a selected column: appointments
    // starting at the same moment are listed by when they finish.
    return QStringLiteral("select ") + fields.join(QStringLiteral(", "))
        + QStringLiteral(" from V_GEN_PLAN_STAT_TPS order by DATE_TIME_DEB_PLAN_TPS, DATE_TIME_FIN_PLAN_TPS");
}

// Rank 1 gives a row per planning action, ranks 2 to 4 the totals. With two actions, one held
// outside and one not, the result is five rows: 1, 1, 2, 3, 4. A null RDV_EXT_PLAN_TPS would match
// neither "= 1" nor "<> 1", so such a row would count in rank 4 but in neither rank 2 nor rank 3.
// Sorting by the first two columns keeps the totals below the actions.
QString TFAM022A::bilanSql()
{
    // The cumulated ranks are one aggregate each: "having" keeps an empty
    // period from showing rows of empty sums. "union" (not "union all")
    // removes duplicate rows, as the dashboards' own summary does.
    const QString sums = QStringLiteral("sum(TEMPS_TPS), sum(TPS_ALLOUE_PLAN_TPS) from V_GEN_PLAN_STAT_TPS");
    return QStringLiteral("select 1 as RANG, cast(LIB_ACTION_PLAN_TPS as varchar(100)) as TYP, "
                          "sum(TEMPS_TPS) as REEL, sum(TPS_ALLOUE_PLAN_TPS) as ALLOUE from V_GEN_PLAN_STAT_TPS "
                          "group by LIB_ACTION_PLAN_TPS "
                          "union select 2, 'Cumul déplacement', ")
        + sums
        + QStringLiteral(" where RDV_EXT_PLAN_TPS = 1 having count(*) > 0 "
                         "union select 3, 'Cumul bureau', ")
        + sums
        + QStringLiteral(" where RDV_EXT_PLAN_TPS <> 1 having count(*) > 0 "
                         "union select 4, 'Cumul période', ")
        + sums + QStringLiteral(" having count(*) > 0 order by 1, 2");
}

// Builds the breakdown for family 0, 1 or 2; another value would read past kFamilyPrefix. Rows are
// grouped by item, action, task and tax regime, so one item appears once per distinct combination
// of the four.
QString TFAM022A::familySql(int family)
{
    const QString top = family == 0 ? QStringLiteral("LIB_SUIV_TPS_PLAN_TPS")
        : family == 1               ? QStringLiteral("LIB_PRG_PLAN_TPS")
                                    : QStringLiteral("LIB_PRG2_PLAN_TPS");
    const QString suffix = kFamilyPrefix[family];
    const QString action = QStringLiteral("LIB_ACT_") + suffix;
    const QString task = QStringLiteral("LIB_TAC_") + suffix;
    const QString fiscal = QStringLiteral("LIB_FISCAL_") + suffix;
    const QString billed = family == 0 ? QStringLiteral("COUT_FACT_SUIV_TPS")
        : family == 1                  ? QStringLiteral("COUT_FACT_PRG_TPS")
                                       : QStringLiteral("COUT_FACT_PRG2_TPS");
    const QString none = family == 0 ? QStringLiteral("Sans dossiers") : QStringLiteral("Sans programme");
    // Joining with a null gives null in SQL, hence the coalesce around action and task: item "A"
    // without an action and with task "C" is labelled "A//C", and a null item gives "Non défini".
    // The multi-argument arg() replaces the markers in a single pass, so a repeated %1 gets the
    // same column each time.
    return QStringLiteral("select cast(case when %1 is null then 'Non défini' else %1 || '/' || "
                          "coalesce(%2, '') || '/' || coalesce(%3, '') end as varchar(200)) as LIBELLE, "
                          "cast(coalesce(%4, 'n/a') as varchar(50)) as REGIME, count(*) as NB, "
                          "sum(TEMPS_TPS) as REEL, sum(TPS_ALLOUE_PLAN_TPS) as ALLOUE, "
                          "sum(COUT_REEL_PLAN_TPS) as COUT_REEL, sum(%5) as COUT_FACT, "
                          "cast(coalesce(%1, '%6') as varchar(100)) as DOSSIER, "
                          "cast(coalesce(%2, 'Sans actions') as varchar(100)) as ACTION, "
                          "cast(coalesce(%3, 'Sans tâches') as varchar(100)) as TACHE "
                          "from V_GEN_PLAN_STAT_TPS group by %1, %2, %3, %4 order by 1, 2")
        .arg(top, action, task, fiscal, billed, none);
}

// Builds the criteria on the left and the five result pages on the right. No data is read here:
// the panels, trees and tables stay empty until FormShow runs at the first display.
TFAM022A::TFAM022A(QWidget* parent) : TFMainMDI(parent)
{
    // FormClose releases the module's lock under this name, so the two have to stay in step.
    setObjectName(QStringLiteral("FAM022A"));
    PanBottom->hide();
    // Without this Qt would not deliver the drag events through which people are dropped on the
    // window.
    setAcceptDrops(true);
    const TFormKit kit(this);
    m_selection = std::make_unique<TimeAnalyserSelection>(kit.database());

    auto* content = new QHBoxLayout(panForm);
    content->setContentsMargins(0, 0, 0, 0);
    auto* splitter = own(new QSplitter(panForm));
    content->addWidget(splitter);

    auto* scroll = own(new QScrollArea(splitter));
    scroll->setWidgetResizable(true);
    auto* left = own(new QWidget(scroll));
    left->setObjectName(QStringLiteral("panLeft"));
    auto* leftLayout = new QVBoxLayout(left);
    QLabel* text = kit.label(left, QStringLiteral("lbPanel"), PanelText);
    text->setWordWrap(true);
    leftLayout->addWidget(text);

    auto* dates = own(new QWidget(left));
    auto* datesLayout = new QVBoxLayout(dates);
    datesLayout->addWidget(new QLabel(QStringLiteral("Date de début"), dates));
    dtDeb = own(new QDateEdit(dates));
    dtDeb->setObjectName(QStringLiteral("dtDeb"));
    datesLayout->addWidget(dtDeb);
    datesLayout->addWidget(new QLabel(QStringLiteral("Date de fin"), dates));
    dtFin = own(new QDateEdit(dates));
    dtFin->setObjectName(QStringLiteral("dtFin"));
    datesLayout->addWidget(dtFin);
    for (QDateEdit* date : {dtDeb, dtFin}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    leftLayout->addWidget(collapsible(left, QStringLiteral("Dates"), dates, true));

    // buildPanel adds to the layout of its parent, so leftLayout must exist by now, and the order
    // of these calls is the order on screen.
    buildPanel(left, TimeAnalyserSelection::Advisers, QStringLiteral("Sélection des conseillers"),
               QStringLiteral("NOM_CONS"),
               QStringLiteral("Tous les conseillers sont\r\nseléctionnés. Pour les\r\nselectionner "
                              "individuellement,\r\ncliquez sur le bouton\r\nselection simple."));
    buildPanel(left, TimeAnalyserSelection::Individuals, QStringLiteral("Sélection des individus"),
               QStringLiteral("NOM_INDIV"),
               QStringLiteral("Tous les individus sont\r\nseléctionnés.Pour les\r\nselectionner "
                              "individuellement,\r\ncliquez sur le bouton\r\nselection simple."));
    for (int category : {TimeAnalyserSelection::DossierItems, TimeAnalyserSelection::ProgrammeItems}) {
        const int index = treeIndex(category);
        auto* tree = own(new QTreeWidget(left));
        tree->setObjectName(index == 0 ? QStringLiteral("tvDossiers") : QStringLiteral("tvProgrammes"));
        tree->setHeaderHidden(true);
        tree->setMinimumHeight(180);
        m_trees[index] = tree;
        // itemChanged is also sent for changes made by code, which is why BuildTree and
        // TreeClicked block the tree's signals while they set ticks.
        connect(tree, &QTreeWidget::itemChanged, this,
                [this, category](QTreeWidgetItem* item) { TreeClicked(category, item); });
        leftLayout->addWidget(collapsible(left,
                                          index == 0 ? QStringLiteral("Sélection des dossiers/actions/tâches")
                                                     : QStringLiteral("Sélection des programmes/actions/tâches"),
                                          tree, false, [this, category, index] {
                                              if (m_treeBuiltOnClick[index])
                                                  return;
                                              // The first click on the header rebuilds the tree
                                              // from the selection. Later clicks leave it alone,
                                              // so ticks not yet applied survive closing and
                                              // reopening the section.
                                              m_treeBuiltOnClick[index] = true;
                                              BuildTree(category);
                                          }));
    }
    buildPanel(left, TimeAnalyserSelection::ActionTypes, QStringLiteral("Sélection des types d'action de planning"),
               QStringLiteral("TYPE_ACT"),
               QStringLiteral("Tous les types d'action sont\r\nseléctionnés.Pour les\r\nselectionner "
                              "individuellement,\r\ncliquez sur le bouton\r\nselection simple."));

    auto* models = own(new QWidget(left));
    auto* modelsLayout = new QVBoxLayout(models);
    lstModeles = own(new QListWidget(models));
    lstModeles->setObjectName(QStringLiteral("lstModeles"));
    lstModeles->setMinimumHeight(100);
    modelsLayout->addWidget(lstModeles);
    popOptions = own(new QMenu(this));
    popOptions->setObjectName(QStringLiteral("popOptions"));
    acEnregistrer = popOptions->addAction(QStringLiteral("&Enregistrer"));
    acCharger = popOptions->addAction(QStringLiteral("&Charger le modèle"));
    acRenommer = popOptions->addAction(QStringLiteral("&Renommer le modèle"));
    acSupprimer = popOptions->addAction(QStringLiteral("&Supprimer le modèle"));
    connect(acEnregistrer, &QAction::triggered, this, [this] { EnregistrerClick(); });
    connect(acCharger, &QAction::triggered, this, [this] { ChargerClick(); });
    connect(acRenommer, &QAction::triggered, this, [this] { RenommerClick(); });
    connect(acSupprimer, &QAction::triggered, this, [this] { SupprimerClick(); });
    // Loading, renaming and deleting act on the chosen model, so they are tested at each opening
    // of the menu. Saving stays enabled, as it asks for a name and needs no choice.
    connect(popOptions, &QMenu::aboutToShow, this, [this] {
        const bool chosen = chosenModel() != 0;
        for (QAction* action : {acCharger, acRenommer, acSupprimer})
            action->setEnabled(chosen);
    });
    btOptions = own(new QToolButton(models));
    btOptions->setObjectName(QStringLiteral("btOptions"));
    btOptions->setText(QStringLiteral("&Options"));
    btOptions->setMenu(popOptions);
    btOptions->setPopupMode(QToolButton::InstantPopup);
    modelsLayout->addWidget(btOptions);
    leftLayout->addWidget(collapsible(left, QStringLiteral("Modèles d'analyses"), models, false));

    btAppliquer = kit.button(left, QStringLiteral("btAppliquer"), QStringLiteral("Appliquer les modifications"), -1);
    connect(btAppliquer, &QPushButton::clicked, this, [this] { ApplyChanges(); });
    leftLayout->addWidget(btAppliquer);
    leftLayout->addStretch(1);
    scroll->setWidget(left);
    scroll->setMinimumWidth(300);

    auto* right = own(new QWidget(splitter));
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto* bar = own(new QToolBar(right));
    bar->setObjectName(QStringLiteral("ToolBarResult"));
    btOutils = kit.toolButton(bar, QStringLiteral("btOutils"), QStringLiteral("Outils..."), 13);
    auto* popOutils = own(new QMenu(this));
    acExporter = popOutils->addAction(QStringLiteral("Exporter la liste"));
    acCompter = popOutils->addAction(QStringLiteral("Compter les lignes"));
    btOutils->setMenu(popOutils);
    btOutils->setPopupMode(QToolButton::InstantPopup);
    // tables is still empty when this is connected; the index is used at click time, after the
    // loop further down has filled it. The exporter may be unset and the table is inactive until a
    // first result has arrived, so both are tested.
    connect(acExporter, &QAction::triggered, this, [this] {
        TListTools::ListExporter& exporter = TListTools::listExporter();
        if (exporter && tables[0]->active())
            exporter(*tables[0], windowTitle(), this);
    });
    connect(popOutils, &QMenu::aboutToShow, this,
            [this] { acExporter->setEnabled(bool(TListTools::listExporter()) && tables[0]->active()); });
    connect(acCompter, &QAction::triggered, this, [this] {
        ui::messages().information(QStringLiteral("La grille contient ")
                                   + QString::number(tables[0]->active() ? tables[0]->recordCount() : 0)
                                   + QStringLiteral(" lignes"));
    });
    btEtats = kit.toolButton(bar, QStringLiteral("btEtats"), QStringLiteral("Etats..."), 68);
    popEtats = own(new QMenu(this));
    popEtats->setObjectName(QStringLiteral("popEtats"));
    btEtats->setMenu(popEtats);
    btEtats->setPopupMode(QToolButton::InstantPopup);
    // The report entries are rebuilt at each opening, after the old ones are cleared; otherwise
    // the folder would be added again each time.
    connect(popEtats, &QMenu::aboutToShow, this, [this] {
        TReportDispatch& dispatch = TReportDispatch::instance();
        TReportMenu::clearEntries(popEtats);
        QMenu* folder = popEtats->addMenu(QStringLiteral("Statistiques du dossier d'actions"));
        dispatch.LoadTreeReport(
            folder, dispatch.resourcesFolder() + QStringLiteral("Tableaux de bord/Statistiques du suivi d'actions/"),
            false, 0, 68, [](QAction* entry) { TReportDispatch::instance().ClickTreeReport(entry); });
    });
    rightLayout->addWidget(bar);

    pgResult = own(new QTabWidget(right));
    pgResult->setObjectName(QStringLiteral("pgResult"));
    rightLayout->addWidget(pgResult, 1);
    const QStringList names = {QStringLiteral("QResult"), QStringLiteral("QBilan"), QStringLiteral("QActions"),
                               QStringLiteral("QPrg1"), QStringLiteral("QPrg2")};
    const QStringList pages = {QStringLiteral("Résultat"), QStringLiteral("Bilan"), QStringLiteral("Actions"),
                               QStringLiteral("Programmes I"), QStringLiteral("Programmes II")};
    // Index 0 is the list, 1 the summary, and 2 to 4 are families 0 to 2: i = 3 gives
    // familyColumns(1), "QPrg1" and the page "Programmes I". readResults lists its statements in
    // this same order.
    for (int i = 0; i < 5; ++i) {
        const QList<Column> columns = i == 0 ? resultColumns() : (i == 1 ? bilanColumns() : familyColumns(i - 2));
        auto* table = new db::MemTable(this);
        table->setObjectName(names.at(i));
        // The tables are closed to editing from the start; showResults lifts this while it writes
        // the rows.
        table->setReadOnly(true);
        for (const Column& column : columns) {
            // The three pseudo types become Float fields and are told apart by the display format
            // below. Other types are cast back to db::FieldType, with a size of 255 for texts and
            // 0 for the rest.
            const bool number = column.type >= Hours;
            db::Field* field = table->addField(column.field, number ? db::FieldType::Float : db::FieldType(column.type),
                                               column.type == int(db::FieldType::String) ? 255 : 0);
            field->setDisplayFormat(column.type == Hours       ? QStringLiteral("# ##0.00H")
                                        : column.type == Euros ? QStringLiteral("# ##0.00€")
                                        : column.type == Plain ? QStringLiteral("# ##0.00")
                                                               : QString());
        }
        tables.push_back(table);
        db::DataSource* source = kit.dataSource(names.at(i) + QStringLiteral("Source"), table);
        auto* page = own(new QWidget(pgResult));
        auto* pageLayout = new QVBoxLayout(page);
        auto* grid = new TBMDBGrid(page);
        grid->setObjectName(i == 0 ? QStringLiteral("dbgResult") : QStringLiteral("dbg") + names.at(i).mid(1));
        for (const Column& wanted : columns) {
            // These fields remain in the table, because rows are stored by position, but the grid
            // shows no column for them.
            if (wanted.field == QLatin1String("RANG") || wanted.field == QLatin1String("DOSSIER")
                || wanted.field == QLatin1String("ACTION") || wanted.field == QLatin1String("TACHE"))
                continue;
            TDBGColumn* column = grid->Columns().Add();
            column->setFieldName(wanted.field);
            column->Title()->SetCaption(wanted.caption);
            // The labels run long: every column keeps a readable width.
            column->SetWidth(wanted.type == int(db::FieldType::String) ? (i == 0 ? 140 : 260) : 90);
        }
        grid->SetDataSource(source);
        grid->SetReadOnly(true);
        grids.push_back(grid);
        pageLayout->addWidget(grid, 1);
        // Captures the loop's variables by reference, which holds because it is called within the
        // same turn of the loop. The bars are labelled by TYP on the summary page and by LIBELLE
        // on the breakdowns.
        const auto chart = [&](const QString& name, const QString& a, const QString& an, const QString& b,
                               const QString& bn) {
            auto* barChart = new ui::BarChart(page);
            barChart->setObjectName(name);
            barChart->setDataSource(source);
            barChart->setLabelField(i == 1 ? QStringLiteral("TYP") : QStringLiteral("LIBELLE"));
            barChart->setSeries({{a, an, QColor(0x7C, 0xA4, 0xE4)}, {b, bn, QColor(0xFF, 0x80, 0x40)}});
            barChart->setMinimumHeight(220);
            charts.push_back(barChart);
            return barChart;
        };
        // The list page has no chart, the summary has one and the three breakdowns have two each,
        // which makes seven entries in charts.
        if (i == 1) {
            pageLayout->addWidget(chart(QStringLiteral("ChartBilan"), QStringLiteral("REEL"),
                                        QStringLiteral("Tps réel"), QStringLiteral("ALLOUE"),
                                        QStringLiteral("Tps alloué")),
                                  1);
        } else if (i > 1) {
            auto* both = new QHBoxLayout;
            both->addWidget(chart(QStringLiteral("ChartTemps") + names.at(i).mid(1), QStringLiteral("REEL"),
                                  QStringLiteral("Tps réel"), QStringLiteral("ALLOUE"), QStringLiteral("Tps alloué")));
            both->addWidget(chart(QStringLiteral("ChartCouts") + names.at(i).mid(1), QStringLiteral("COUT_REEL"),
                                  QStringLiteral("Coût réel"), QStringLiteral("COUT_FACT"),
                                  QStringLiteral("Coût facturé")));
            pageLayout->addLayout(both, 1);
        }
        pgResult->addTab(page, pages.at(i));
    }
    dbgResult = grids[0];
    // The result side has the stretch factor, so it takes the extra width when the window grows.
    splitter->setStretchFactor(1, 1);
}

TFAM022A::~TFAM022A()
{
    // A reading may still be under way. It is cancelled first to shorten the wait, and has ended
    // before the window's members go.
    if (m_job) {
        m_job->requestCancel();
        m_job->waitForFinished();
    }
}

// Puts a header button above the content and lets it show or hide that content. Despite its name,
// firstClick is called at each toggle and before the content changes; a caller that wants it once
// has to keep count, as the trees do.
QWidget* TFAM022A::collapsible(QWidget* parent, const QString& title, QWidget* content, bool open,
                               std::function<void()> firstClick)
{
    auto* holder = own(new QWidget(parent));
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = own(new QToolButton(holder));
    header->setText(title);
    header->setCheckable(true);
    header->setChecked(open);
    header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // setParent hides a widget in Qt, so the visibility has to be set after it.
    content->setParent(holder);
    content->setVisible(open);
    layout->addWidget(header);
    layout->addWidget(content);
    // Connected after the initial setChecked, so a section that starts open does not run
    // firstClick while the window is being built.
    connect(header, &QToolButton::toggled, this, [header, content, firstClick](bool on) {
        if (firstClick)
            firstClick();
        header->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
        content->setVisible(on);
    });
    return holder;
}

// Makes one tick-list section and records it in m_panels. The list stays empty, and the
// explanatory text hidden, until FormShow calls setAllSelected with the stored state. The parent
// must already have a layout.
void TFAM022A::buildPanel(QWidget* parent, int category, const QString& title, const QString& column,
                          const QString& shapeText)
{
    Panel panel;
    panel.category = category;
    auto* box = own(new QWidget(parent));
    auto* layout = new QVBoxLayout(box);
    panel.grid = own(new QListWidget(box));
    panel.grid->setObjectName(QStringLiteral("dbg") + column);
    panel.grid->setMinimumHeight(140);
    panel.shape = new QLabel(shapeText, box);
    panel.shape->setVisible(false);
    panel.toggle = new QPushButton(AllText, box);
    panel.toggle->setObjectName(QStringLiteral("btTous") + QString::number(category));
    layout->addWidget(panel.grid);
    layout->addWidget(panel.shape);
    // The individuals can also be chosen through a query, so this panel alone gets the extra
    // button; setAllSelected shows and hides it along with the list.
    if (category == TimeAnalyserSelection::Individuals) {
        btSelRequete = new QPushButton(QStringLiteral("Sel. par requête"), box);
        btSelRequete->setObjectName(QStringLiteral("btSelRequete"));
        connect(btSelRequete, &QPushButton::clicked, this, [this] { SelParRequeteClick(); });
        layout->addWidget(btSelRequete);
    }
    layout->addWidget(panel.toggle);
    // The button remembers the category, not the address of the local panel, which is copied into
    // m_panels below and gone when this method returns.
    connect(panel.toggle, &QPushButton::clicked, this, [this, category] { ToggleClick(category); });
    panel.box = collapsible(parent, title, box, false);
    parent->layout()->addWidget(panel.box);
    m_panels << panel;
}

// Returns a reference into m_panels, so changes made through it last. An unknown category yields
// the first panel, not an error, and the list must not be empty.
TFAM022A::Panel& TFAM022A::panel(int category)
{
    for (Panel& panel : m_panels)
        if (panel.category == category)
            return panel;
    return m_panels.first();
}

QTreeWidget* TFAM022A::tree(int category) const
{
    return m_trees[treeIndex(category)];
}

// The flat list behind the tree on screen; an item's user data is its position in it.
const QList<TimeAnalyserTree::Node>& TFAM022A::treeNodes(int category) const
{
    return m_nodes[treeIndex(category)];
}

void TFAM022A::showEvent(QShowEvent* event)
{
    TFMainMDI::showEvent(event);
    if (m_shown)
        return;
    // Show events also come when a window is hidden and shown again. The mark is set before
    // FormShow, so a show event arriving while that runs does not start it a second time.
    m_shown = true;
    FormShow();
}

// Brings the stored criteria to the screen, then applies them for a first result. The trees must
// be built before ApplyChanges, which stores their ticks from m_nodes: with nodes not yet built,
// the stored choice would be replaced by that of an empty tree.
void TFAM022A::FormShow()
{
    dtDeb->setDate(m_selection->periodStart());
    dtFin->setDate(m_selection->periodEnd());
    reloadModels(0);
    // An empty list of stored numbers means "everyone", so such a category opens in the
    // all-selected mode; a single stored number is enough to open it as a tick list.
    for (Panel& panel : m_panels)
        setAllSelected(panel, m_selection->numbers(panel.category).isEmpty());
    BuildTree(TimeAnalyserSelection::DossierItems);
    BuildTree(TimeAnalyserSelection::ProgrammeItems);
    ApplyChanges();
}

void TFAM022A::FormClose()
{
    // The reading is stopped first, then uncommitted criteria are dropped, and the lock is
    // released last, when this window no longer has changes pending.
    if (m_job) {
        m_job->requestCancel();
        m_job->waitForFinished();
    }
    // Nothing applied stays pending for the next user of the module.
    if (m_selection->transaction().active())
        m_selection->transaction().rollback();
    if (TMainWindowInterface* main = TFormEnvironment::current().mainWindow)
        main->UnLock(objectName(), QString());
}

// Switches a category between "everyone" and a tick list. "Everyone" is stored as no numbers at
// all, so turning it on clears the stored choice, and going back to the list shows it without
// ticks. The button carries the text of the mode a click would switch to.
void TFAM022A::setAllSelected(Panel& panel, bool all)
{
    panel.allSelected = all;
    panel.grid->setVisible(!all);
    panel.shape->setVisible(all);
    panel.toggle->setText(all ? SimpleText : AllText);
    if (panel.category == TimeAnalyserSelection::Individuals && btSelRequete)
        btSelRequete->setVisible(!all);
    if (all)
        m_selection->clear(panel.category);
    fillPanel(panel);
}

// Redraws the list from m_selection, not from what is on screen. Ticks not yet stored are lost, so
// callers that want to keep them run storePanel first, as postAndCommit and DragAcceptIndiv do.
void TFAM022A::fillPanel(Panel& panel)
{
    const QList<int> chosen = m_selection->numbers(panel.category);
    QSignalBlocker blocker(panel.grid);
    panel.grid->clear();
    // In the all-selected mode the list is hidden, so it is left empty and the choices are not
    // read.
    if (panel.allSelected)
        return;
    for (const TimeAnalyserSelection::Choice& choice : m_selection->choices(panel.category)) {
        auto* item = new QListWidgetItem(choice.label, panel.grid);
        item->setData(Qt::UserRole, choice.number);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(chosen.contains(choice.number) ? Qt::Checked : Qt::Unchecked);
    }
}

// Writes the ticks back to m_selection. If the list offers 3 and 5 with 5 ticked, and 3 and 9 were
// stored, the result is 5 and 9: 3 was offered and left unticked, while 9 could not be unticked
// here and is kept.
void TFAM022A::storePanel(const Panel& panel)
{
    // Nothing to store in this mode: setAllSelected has already cleared the numbers, and the list
    // is empty.
    if (panel.allSelected)
        return;
    QList<int> numbers;
    for (int row = 0; row < panel.grid->count(); ++row)
        if (panel.grid->item(row)->checkState() == Qt::Checked)
            numbers << panel.grid->item(row)->data(Qt::UserRole).toInt();
    // Chosen numbers the list does not offer (a query's or a drop's individuals
    // without a name) stay chosen.
    for (int number : m_selection->numbers(panel.category)) {
        bool offered = false;
        for (int row = 0; row < panel.grid->count() && !offered; ++row)
            offered = panel.grid->item(row)->data(Qt::UserRole).toInt() == number;
        if (!offered)
            numbers << number;
    }
    std::sort(numbers.begin(), numbers.end());
    m_selection->setNumbers(panel.category, numbers);
}

void TFAM022A::ToggleClick(int category)
{
    Panel& target = panel(category);
    // Changes the criteria and the panel but starts no reading; the results on the right stay as
    // they are until the changes are applied.
    setAllSelected(target, !target.allSelected);
}

// Rebuilds one tree from the stored choice, replacing both the node list and the items. Ticks held
// in m_nodes but not yet stored are lost.
void TFAM022A::BuildTree(int category)
{
    const int index = treeIndex(category);
    m_nodes[index] = TimeAnalyserTree::build(index == 0 ? QStringLiteral("Dossiers") : QStringLiteral("Programmes"),
                                             m_selection->treeItems(category), m_selection->numbers(category));
    QTreeWidget* widget = m_trees[index];
    // Setting the check states below would otherwise send itemChanged and reach TreeClicked as if
    // the user had clicked.
    QSignalBlocker blocker(widget);
    widget->clear();
    QList<QTreeWidgetItem*> parents;
    for (int position = 0; position < m_nodes[index].size(); ++position) {
        const TimeAnalyserTree::Node& node = m_nodes[index].at(position);
        QTreeWidgetItem* item = nullptr;
        // The nodes come parent first with a level, and parents holds the path to the current one.
        // For levels 0, 1, 2, 1 the path has three items when the fourth node arrives; it is cut
        // to one, so that node goes under the root and not under its predecessor.
        while (parents.size() > node.level)
            parents.removeLast();
        if (node.level == 0 || parents.isEmpty())
            item = new QTreeWidgetItem(widget);
        else
            item = new QTreeWidgetItem(parents.last());
        item->setText(0, node.label);
        // The position links the item to its node, so TreeClicked can find it without comparing
        // labels. It holds until the next rebuild, which replaces nodes and items together.
        item->setData(0, Qt::UserRole, position);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, node.checked ? Qt::Checked : Qt::Unchecked);
        parents << item;
    }
    if (widget->topLevelItemCount() > 0)
        widget->topLevelItem(0)->setExpanded(true);
}

// Copies the new tick to the node, lets TimeAnalyserTree::clicked apply its rule to the list, and
// shows the outcome on the root item. ApplyChanges later stores the nodes, not the items, so
// m_nodes is what counts.
void TFAM022A::TreeClicked(int category, QTreeWidgetItem* item)
{
    const int index = treeIndex(category);
    const int position = item->data(0, Qt::UserRole).toInt();
    // Also guarantees that the node list is not empty, which the call to first() below relies on.
    if (position < 0 || position >= m_nodes[index].size())
        return;
    m_nodes[index][position].checked = item->checkState(0) == Qt::Checked;
    TimeAnalyserTree::clicked(m_nodes[index], position);
    // Mirror the rule's effect on the root.
    QSignalBlocker blocker(m_trees[index]);
    // With signals blocked, so that ticking the root here is not taken for a click on it and does
    // not run the rule again.
    if (QTreeWidgetItem* root = m_trees[index]->topLevelItem(0))
        root->setCheckState(0, m_nodes[index].first().checked ? Qt::Checked : Qt::Unchecked);
}

// Stores the period and the tick lists, then commits. The trees are not included: ApplyChanges
// stores them itself beforehand, while SelParRequeteClick leaves tree ticks unapplied.
void TFAM022A::postAndCommit()
{
    m_selection->setPeriod(dtDeb->date(), dtFin->date());
    for (const Panel& panel : m_panels)
        storePanel(panel);
    m_selection->commit();
}

// Reads the offered choices again and redraws the lists. It is called after postAndCommit, so the
// ticks on screen have been stored before they are redrawn.
void TFAM022A::reloadChoices()
{
    for (Panel& panel : m_panels)
        fillPanel(panel);
}

// The one path from the criteria on screen to new results. The commit must come before
// readResults, because the reading uses another connection, which cannot see uncommitted criteria.
void TFAM022A::ApplyChanges()
{
    m_selection->setNumbers(TimeAnalyserSelection::DossierItems,
                            TimeAnalyserTree::stored(m_nodes[treeIndex(TimeAnalyserSelection::DossierItems)]));
    m_selection->setNumbers(TimeAnalyserSelection::ProgrammeItems,
                            TimeAnalyserTree::stored(m_nodes[treeIndex(TimeAnalyserSelection::ProgrammeItems)]));
    postAndCommit();
    // The fields are set again from the selection, so they show the period it holds after the
    // commit.
    dtDeb->setDate(m_selection->periodStart());
    dtFin->setDate(m_selection->periodEnd());
    reloadChoices();
    // chosenModel() is evaluated before reloadModels clears the list, which is how the highlighted
    // model survives the reload.
    reloadModels(chosenModel());
    readResults();
}

// Reads the five result sets in the background. Nothing on screen changes until the finished
// signal brings a success; a failure shows its message and, like a cancelled run, leaves the
// earlier results in place.
void TFAM022A::readResults()
{
    // One reading at a time: an earlier one is cancelled and waited for, so applying twice in a
    // row ends with the later criteria.
    if (m_job) {
        m_job->requestCancel();
        m_job->waitForFinished();
    }
    const QStringList statements = {resultSql(), bilanSql(), familySql(0), familySql(1), familySql(2)};
    // One slot per statement, made in advance so the worker can fill them by index. Both the task
    // and the finished handler hold the pointer, so the rows last until the later of the two lets
    // go.
    auto rows = std::make_shared<std::vector<std::vector<QVariantList>>>(statements.size());
    const auto work = [statements, rows](db::Database& database, job::Progress&) {
        db::Transaction transaction(&database);
        // A read-only transaction that sees committed rows, and with rec_version takes the last
        // committed version of a row another transaction is changing instead of stopping at it.
        transaction.setParams(
            {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
        // There is nothing to write, so rollback is the default end as well as the explicit one
        // below.
        transaction.setDefaultAction(db::EndAction::Rollback);
        transaction.start();
        for (int i = 0; i < statements.size(); ++i) {
            db::Statement statement(&database, &transaction);
            statement.prepare(statements.at(i));
            statement.execute();
            while (statement.fetch()) {
                QVariantList row;
                row.reserve(statement.columnCount());
                // The values are copied out, so the rows no longer depend on the statement or its
                // transaction, which end with the task.
                for (int c = 0; c < statement.columnCount(); ++c)
                    row << statement.value(c);
                (*rows)[i].push_back(std::move(row));
            }
        }
        transaction.rollback();
    };
    db::Database* database = m_selection->transaction().database();
    m_job = new db::ConnectionJob(database->databaseName(), database->params(), work, this);
    // The handler keeps this pointer because m_job may already stand for a later reading when it
    // runs; deleteLater must hit the job that has finished.
    db::ConnectionJob* job = m_job;
    connect(job, &job::Job::finished, this, [this, job, rows](job::Job::Status status, const QString& message) {
        if (status == job::Job::Status::Succeeded)
            showResults(*rows);
        else if (status == job::Job::Status::Failed)
            ui::messages().error(message);
        // A cancelled reading keeps the results shown before.
        job->deleteLater();
    });
    ui::JobProgressDialog::follow(job, QStringLiteral("Analyse des temps"), this);
    // Started last, after the handler and the progress dialog are attached, so a very short
    // reading cannot finish unnoticed.
    job->start();
}

// Replaces the contents of the tables, pairing rows[i] with tables[i] and stopping at the shorter
// of the two. It runs on the window's thread, from the finished handler.
void TFAM022A::showResults(const std::vector<std::vector<QVariantList>>& rows)
{
    for (size_t i = 0; i < tables.size() && i < rows.size(); ++i) {
        db::MemTable* table = tables[i];
        table->setReadOnly(false);
        // The grid and the charts hear of the rows once, when all are in.
        table->disableControls();
        try {
            // The first result opens the table; later ones empty it, so rows do not pile up from
            // one reading to the next.
            if (table->active())
                table->emptyTable();
            else
                table->open();
            for (const QVariantList& row : rows[i]) {
                table->append();
                // Values go to fields by position, whatever their names. Surplus values or fields
                // are left out and do not cause an error.
                for (int c = 0; c < row.size() && c < table->fieldCount(); ++c)
                    table->field(c)->setValue(row.at(c));
                table->post();
            }
        } catch (...) {
            // Updates and the read-only state are restored before the error goes on; otherwise the
            // grid would stay frozen and the table open to editing.
            table->enableControls();
            table->setReadOnly(true);
            throw;
        }
        table->enableControls();
        // Appending leaves the table on its last row, so it is moved back for the grid to start at
        // the top.
        table->first();
        table->setReadOnly(true);
    }
    // The charts are redrawn once, after the loop over the tables has ended.
    for (ui::BarChart* chart : charts)
        chart->rebuild();
}

// Returns 0 when no row is current, and callers test for that value, so a model's number has to be
// different from 0.
int TFAM022A::chosenModel() const
{
    QListWidgetItem* item = lstModeles->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

// If no row carries the number, the current row is left as it is. Straight after a reload this
// means no model is chosen, which is how reloadModels(0) starts without a choice.
void TFAM022A::chooseModel(int model)
{
    for (int row = 0; row < lstModeles->count(); ++row)
        if (lstModeles->item(row)->data(Qt::UserRole).toInt() == model)
            lstModeles->setCurrentRow(row);
}

void TFAM022A::reloadModels(int keep)
{
    lstModeles->clear();
    for (const TimeAnalyserSelection::Model& model : m_selection->models()) {
        auto* item = new QListWidgetItem(model.label, lstModeles);
        item->setData(Qt::UserRole, model.number);
    }
    chooseModel(keep);
}

// Saves the criteria on screen under a name, proposing that of the current model. A cancelled or
// empty entry changes nothing.
void TFAM022A::EnregistrerClick()
{
    const QString proposed = lstModeles->currentItem() ? lstModeles->currentItem()->text() : QString();
    const std::optional<QString> label =
        ui::messages().input(QStringLiteral("Modèle"), QStringLiteral("Nom du modèle :"), proposed);
    if (!label || label->isEmpty())
        return;
    // Run before saving, so that saveModel works from the criteria on screen; the second call
    // commits what it has written. The second reading cancels the first.
    ApplyChanges();
    const int model = m_selection->saveModel(*label);
    ApplyChanges();
    // ApplyChanges has kept the model that was chosen before, so the list is loaded once more to
    // highlight the one just saved.
    reloadModels(model);
}

void TFAM022A::ChargerClick()
{
    const int model = chosenModel();
    if (!model)
        return;
    if (!ui::messages().confirm(QStringLiteral("Charger le modèle ") + lstModeles->currentItem()->text()
                                + QStringLiteral(" ?")))
        return;
    // The model replaces the selection, and the panels and trees are then rebuilt from it. This
    // must happen before ApplyChanges, which writes the screen back: with the old ticks still
    // showing, it would overwrite the criteria just loaded.
    m_selection->loadModel(model);
    m_selection->commit();
    for (Panel& panel : m_panels)
        setAllSelected(panel, m_selection->numbers(panel.category).isEmpty());
    BuildTree(TimeAnalyserSelection::DossierItems);
    BuildTree(TimeAnalyserSelection::ProgrammeItems);
    ApplyChanges();
}

// Changes a label, not the criteria, so no new reading is started; the change is committed and the
// list reloaded with the same model highlighted.
void TFAM022A::RenommerClick()
{
    const int model = chosenModel();
    if (!model)
        return;
    const std::optional<QString> label = ui::messages().input(
        QStringLiteral("Modèle"), QStringLiteral("Nom du modèle :"), lstModeles->currentItem()->text());
    if (!label || label->isEmpty())
        return;
    m_selection->renameModel(model, *label);
    m_selection->commit();
    reloadModels(model);
}

void TFAM022A::SupprimerClick()
{
    const int model = chosenModel();
    if (!model)
        return;
    if (!ui::messages().confirm(QStringLiteral("Supprimer le modèle ") + lstModeles->currentItem()->text()
                                + QStringLiteral(" ?")))
        return;
    m_selection->deleteModel(model);
    // Commits the deletion along with the criteria on screen. The list still has the deleted model
    // as current at that point, but after the reload no row carries its number, so no model stays
    // chosen.
    ApplyChanges();
}

// Opens the query assistant for choosing individuals. It is made by name through the registry, so
// the class is required first.
void TFAM022A::SelParRequeteClick()
{
    const QString className = QStringLiteral("TFAM018C");
    TClassRegistry::instance().RequireClass(className);
    // Puts the ticks and the period on record before the assistant opens, so it starts from what
    // the screen shows.
    postAndCommit();
    // The window is passed as parent, but the pointer owns the assistant and destroys it at the
    // end of this method, so assistants do not gather under the window. If the object is not of
    // the expected class the cast gives null and nothing opens.
    std::unique_ptr<QObject> made(TClassRegistry::instance().Create(className, this));
    if (auto* assistant = qobject_cast<TFAM018C*>(made.get())) {
        assistant->FromFiche = QStringLiteral("22A");
        assistant->exec();
    }
    postAndCommit();
    reloadChoices();
}

// Adds dropped people to the chosen individuals. It answers false when the drag did not start from
// the person list, and the drop is then not accepted. The results stay as they are until the
// changes are applied.
bool TFAM022A::DragAcceptIndiv(const QList<int>& individuals, QObject* source)
{
    if (!source || source->objectName() != TPersonDrag::SourceName)
        return false;
    Panel& target = panel(TimeAnalyserSelection::Individuals);
    // In the all-selected mode no numbers are stored, so the drop narrows the choice from everyone
    // to the people dropped.
    if (target.allSelected)
        setAllSelected(target, false);
    // Pending ticks are stored before the additions, because fillPanel redraws from the selection
    // and would lose them. With 5 ticked and 8 dropped, both are chosen afterwards.
    storePanel(target);
    // The number 0 stands for no person and is passed over.
    for (int number : individuals)
        if (number)
            m_selection->add(TimeAnalyserSelection::Individuals, number);
    fillPanel(target);
    if (auto* view = qobject_cast<QAbstractItemView*>(source))
        view->clearSelection();
    return true;
}

void TFAM022A::dragEnterEvent(QDragEnterEvent* event)
{
    // Decides whether a drop can follow; a drag refused here shows the user that the window does
    // not take it.
    if (TPersonDrag::fromSearchGrid(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TFAM022A::dropEvent(QDropEvent* event)
{
    if (!TPersonDrag::fromSearchGrid(event)) {
        event->ignore();
        return;
    }
    const TPersonDrag drag = TPersonDrag::fromMimeData(event->mimeData());
    QList<int> numbers;
    // The selected rows are taken if there are some, otherwise the current row: three selected
    // people give three numbers, none selected gives the one under the cursor.
    for (const TDraggedPerson& person : drag.selected)
        numbers << person.NUM_ADR;
    if (numbers.isEmpty())
        numbers << drag.current.NUM_ADR;
    // Accepted after the numbers have been taken over, so a refusal by DragAcceptIndiv leaves the
    // event unaccepted.
    if (DragAcceptIndiv(numbers, event->source()))
        event->acceptProposedAction();
}
