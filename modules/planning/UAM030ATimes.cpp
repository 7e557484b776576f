// The planning window's page "Temps": an adviser's elements of a period with
// their real time, summed by kind, by programme of the first level and of the
// second. The page reads through its own transaction, rolled back by every
// reload, and writes nothing: times are changed in the element editor.

#include "modules/planning/UAM030A.h"
#include "modules/planning/UTimeTally.h"

#include "core/framework/Session.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UFormServices.h"
#include "grid/BMDBGrid.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "grid/ColumnTitle.h"
#include "platform/db/dataset_format.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/bar_chart.h"
#include "platform/ui/menu_images.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

using namespace planning;

namespace {

// Index of the picture among the shared menu images; buildTimes draws it at 16 by 16 pixels for
// imgLock.
constexpr int LockImage = 42;

// The pointer can be null, so both users of it here, labelParam and RefreshTimes, test it before
// calling anything through it.
TFormServices* services()
{
    return TFormEnvironment::current().services;
}

// Reads a configurable label and falls back when there is none. The value is trimmed first, so a
// parameter holding only blanks counts as missing: "  " gives the fallback, " Axes " gives "Axes".
// Without form services the fallback is used too.
QString labelParam(const QString& name, const QString& fallback)
{
    TFormServices* run = services();
    const QString value = run ? run->GetParam(name).trimmed() : QString();
    return value.isEmpty() ? fallback : value;
}

struct ListColumn {
    QString field;
    QString title;
    // Left out of an initialiser, as the lists of totals do, this is 0, and listGrid then leaves
    // the column's width to the grid.
    int width;
};

// Builds a read-only grid whose columns stand in the order of the list given. That order matters
// beyond the display: QGesTPSBeforeOpen renames two columns of gridTPS by their position.
TBMDBGrid* listGrid(QWidget* parent, const QString& name, db::DataSource* source, const QList<ListColumn>& columns)
{
    auto* grid = new TBMDBGrid(parent);
    grid->setObjectName(name);
    for (const ListColumn& wanted : columns) {
        TDBGColumn* column = grid->Columns().Add();
        column->setFieldName(wanted.field);
        column->Title()->SetCaption(wanted.title);
        // The labels run to 152 characters: the times stay in sight.
        if (wanted.width > 0)
            column->SetWidth(wanted.width);
    }
    grid->SetDataSource(source);
    grid->SetReadOnly(true);
    return grid;
}

// Both series read fixed columns, so a query put behind such a chart has to return REEL and
// ALLOUE. Only the label's column varies: TYP for the totals by kind, TYPE for the two programme
// totals.
ui::BarChart* timeChart(QWidget* parent, const QString& name, db::DataSource* source, const QString& label)
{
    auto* chart = new ui::BarChart(parent);
    chart->setObjectName(name);
    chart->setDataSource(source);
    chart->setLabelField(label);
    chart->setSeries({{QStringLiteral("REEL"), QStringLiteral("Tps réel"), QColor(0x7C, 0xA4, 0xE4)},
                      {QStringLiteral("ALLOUE"), QStringLiteral("Tps alloué"), QColor(0xFF, 0x80, 0x40)}});
    return chart;
}

// A column the query does not return is skipped silently, so one afterOpen handler can serve
// several queries. It belongs in afterOpen, when the result's fields can be looked up.
void formatHours(db::DataSet& data, const char* name, const QString& format)
{
    if (db::Field* field = data.findField(QLatin1String(name)))
        field->setDisplayFormat(format);
}

} // namespace

// Creates the queries, the tool bar's controls and the page, but opens no query: data arrive with
// the first RefreshTimes. ToolBarTemps and tsTime, with its layout, have to exist before the call.
// The period names are added before the signals are connected, so filling that list starts no
// reload.
void TFAM030A::buildTimes()
{
    const TFormKit kit(this);
    trTPS = kit.transaction(QStringLiteral("trTPS"));
    // With read_committed and rec_version a query sees the last committed version of a record
    // instead of stumbling over another user's pending change; nowait makes a lock conflict fail
    // at once instead of waiting.
    trTPS->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    // Read only: no update statement, no cached updates.
    QGesTPS = kit.query(QStringLiteral("QGesTPS"), trTPS);
    QGesTPS->setSql(tallyElementsSql());
    // This hook carries the whole reload: opening QGesTPS alone sets the parameters of the four
    // tally queries and opens the three totals. Opening a total by itself would run it with
    // whatever parameters it had last.
    QGesTPS->events.beforeOpen = [this](db::DataSet&) { QGesTPSBeforeOpen(); };
    QGesTPS->events.afterOpen = [](db::DataSet& data) {
        formatHours(data, "TPS_REEL_PLAN", QStringLiteral("# ##0.00"));
        if (db::Field* date = data.findField(QStringLiteral("DATE_PLAN")))
            date->setDisplayFormat(QStringLiteral("ddd dd.mm.yy"));
    };
    QTotalTps = kit.query(QStringLiteral("QTotalTps"), trTPS);
    QTotalTps->setSql(tallyTotalsSql());
    QTotalPrg = kit.query(QStringLiteral("QTotalPrg"), trTPS);
    QTotalPrg->setSql(tallyProgrammeSql(1));
    QTotalPrg2 = kit.query(QStringLiteral("QTotalPrg2"), trTPS);
    QTotalPrg2->setSql(tallyProgrammeSql(2));
    for (db::Query* totals : {QTotalTps, QTotalPrg, QTotalPrg2})
        totals->events.afterOpen = [](db::DataSet& data) {
            formatHours(data, "REEL", QStringLiteral("# ##0.00H"));
            formatHours(data, "ALLOUE", QStringLiteral("# ##0.00H"));
            // The labels' columns at a readable width, the times beside them.
            for (const char* label : {"TYP", "TYPE"})
                if (db::Field* field = data.findField(QLatin1String(label)))
                    field->setDisplayWidth(36);
        };
    QConsTPS = kit.query(QStringLiteral("QConsTPS"), trTPS);
    DSGesTPS = kit.dataSource(QStringLiteral("DSGesTPS"), QGesTPS);
    DSTotalTps = kit.dataSource(QStringLiteral("DSTotalTps"), QTotalTps);
    DSTotalPrg = kit.dataSource(QStringLiteral("DSTotalPrg"), QTotalPrg);
    DSTotalPrg2 = kit.dataSource(QStringLiteral("DSTotalPrg2"), QTotalPrg2);

    // The tool bar, before its "Fermer".
    QAction* closing = ToolBarTemps->actions().value(0);
    cbPeriode = own(new QComboBox(ToolBarTemps));
    cbPeriode->setObjectName(QStringLiteral("cbPeriode"));
    // The position of a name is used as a TallyPeriod value and back again, both here and in
    // RefreshTimes, so tallyPeriodNames has to follow the order of the enumeration.
    cbPeriode->addItems(tallyPeriodNames());
    edDateDeb = own(new QDateEdit(ToolBarTemps));
    edDateDeb->setObjectName(QStringLiteral("edDateDeb"));
    edDateDeb->setCalendarPopup(true);
    edDateFin = own(new QDateEdit(ToolBarTemps));
    edDateFin->setObjectName(QStringLiteral("edDateFin"));
    edDateFin->setCalendarPopup(true);
    cbConsTps = own(new QComboBox(ToolBarTemps));
    cbConsTps->setObjectName(QStringLiteral("cbConsTps"));
    cbConsTps->setMinimumWidth(180);
    imgLock = new QLabel(ToolBarTemps);
    imgLock->setObjectName(QStringLiteral("imgLock"));
    imgLock->setPixmap(ui::MenuImages::instance().icon(LockImage).pixmap(16, 16));
    imgLock->setToolTip(QStringLiteral("Temps d'un autre agent : consultation uniquement"));
    auto* refresh = new QAction(QStringLiteral("Actualiser"), ToolBarTemps);
    refresh->setObjectName(QStringLiteral("btActualiserTemps"));
    // Each widget goes in directly before the closing action, so the list's order is the order on
    // the bar from left to right. On a bar without actions that pointer is null and Qt appends
    // instead.
    for (QWidget* widget : std::initializer_list<QWidget*>{cbPeriode, edDateDeb, edDateFin, cbConsTps})
        ToolBarTemps->insertWidget(closing, widget);
    // A tool bar shows or hides its widgets through their actions.
    imgLockAction = ToolBarTemps->insertWidget(closing, imgLock);
    ToolBarTemps->insertAction(closing, refresh);
    connect(refresh, &QAction::triggered, this, [this] { RefreshTimes(); });
    // RefreshTimes itself moves the period, the dates and the adviser. m_timesFilling tells those
    // changes from the user's; without it a reload would start further reloads from inside itself.
    connect(cbPeriode, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!m_timesFilling)
            RefreshTimes();
    });
    connect(cbConsTps, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!m_timesFilling)
            RefreshTimes();
    });
    // A date changed by hand turns the period into the custom one. Otherwise the reload would hand
    // the period still selected to tallyPeriod, which could replace the date just typed. The flag
    // is held around the switch so that the period's own handler stays quiet and one change costs
    // one reload.
    for (QDateEdit* edit : {edDateDeb, edDateFin})
        connect(edit, &QDateEdit::dateChanged, this, [this](QDate) {
            if (m_timesFilling)
                return;
            m_timesFilling = true;
            cbPeriode->setCurrentIndex(int(TallyPeriod::Custom));
            m_timesFilling = false;
            RefreshTimes();
        });

    // The page: the elements over the three tabs of totals.
    auto* split = new QSplitter(Qt::Vertical, tsTime);
    gridTPS = own(listGrid(split, QStringLiteral("gridTPS"), DSGesTPS,
                           {{QStringLiteral("DATE_PLAN"), QStringLiteral("Date"), 100},
                            {QStringLiteral("LIB_ACTION_PLAN"), QStringLiteral("Act. de planning"), 150},
                            {QStringLiteral("FULL_LIB_PRG_PLAN"), QStringLiteral("Programmes I"), 330},
                            {QStringLiteral("FULL_LIB_PRG2_PLAN"), QStringLiteral("Programmes II"), 330},
                            {QStringLiteral("TPS_REEL_PLAN"), QStringLiteral("Temps réel"), 90}}));
    // Colours only the action's cell and leaves a selected cell its selection colour. The handler
    // receives no row: it reads the current record of QGesTPS and so relies on that being the row
    // drawn. A missing or null action becomes 0, which matches no case and keeps the grid's
    // background.
    gridTPS->OnGetCellParams = [this](TCustomMDBGrid*, TDBGColumn* column, TCellFont&, QColor& background,
                                      TCustomMDBGrid::DrawState state) {
        if (!column || (state & ui::CellGrid::Selected) || column->FieldName() != QLatin1String("LIB_ACTION_PLAN"))
            return;
        db::Field* action = QGesTPS->findField(QStringLiteral("NUM_ACTION_PLAN"));
        switch (action && !action->isNull() ? action->asInteger() : 0) {
        case 920001: background = colours::RDV; break;
        case 920002: background = colours::FORM; break;
        case 920003: background = colours::REU; break;
        case 920004: background = colours::AUTRE; break;
        case 920005: background = colours::REPOS; break;
        case 920006: background = colours::TRV; break;
        default: break;
        }
    };
    // The test for an empty result comes first because a double click can also land on a grid
    // without rows, where there is no element number to open.
    gridTPS->OnDblClick = [this](TCustomMDBGrid*) {
        if (QGesTPS->active() && !QGesTPS->isEmpty())
            OpenPlanElement(QGesTPS->fieldByName(QStringLiteral("NUM_PLAN"))->asInteger());
    };
    pgTps = own(new QTabWidget(split));
    pgTps->setObjectName(QStringLiteral("pgTps"));
    split->addWidget(gridTPS);
    split->addWidget(pgTps);

    tsBilan = new QWidget(pgTps);
    tsBilan->setObjectName(QStringLiteral("tsBilan"));
    auto* bilan = new QHBoxLayout(tsBilan);
    gridTotalTps = own(listGrid(
        tsBilan, QStringLiteral("gridTotalTps"), DSTotalTps,
        {{QStringLiteral("TYP"), QStringLiteral("Type")}, {QStringLiteral("REEL"), QStringLiteral("Tps réel")}}));
    chartTps = own(timeChart(tsBilan, QStringLiteral("chartTps"), DSTotalTps, QStringLiteral("TYP")));
    auto* hours = new QWidget(tsBilan);
    auto* hoursLayout = new QFormLayout(hours);
    // Adds one titled row and returns its label, still blank; RefreshTimes fills the four labels
    // from the record of the adviser shown.
    const auto hourLabel = [&](const QString& name, const QString& title) {
        auto* label = new QLabel(hours);
        label->setObjectName(name);
        hoursLayout->addRow(title, label);
        return label;
    };
    lbHeureJour = hourLabel(QStringLiteral("lbHeureJour"), QStringLiteral("Journalier :"));
    lbHeureSemaine = hourLabel(QStringLiteral("lbHeureSemaine"), QStringLiteral("Semaine :"));
    lbHeureMois = hourLabel(QStringLiteral("lbHeureMois"), QStringLiteral("Mois :"));
    lbHeureAnnee = hourLabel(QStringLiteral("lbHeureAnnee"), QStringLiteral("Année :"));
    bilan->addWidget(gridTotalTps, 2);
    bilan->addWidget(chartTps, 3);
    bilan->addWidget(hours, 1);
    pgTps->addTab(tsBilan, QStringLiteral("Bilan"));

    // Builds one programme tab and hands the grid and the chart back through the references, so
    // the members are set by the call. The tab's name also prefixes theirs: tsPrg gives tsPrgGrid
    // and tsPrgChart.
    const auto programmeTab = [&](const QString& name, TBMDBGrid*& grid, ui::BarChart*& chart, db::DataSource* source) {
        auto* tab = new QWidget(pgTps);
        tab->setObjectName(name);
        auto* layout = new QHBoxLayout(tab);
        grid = own(listGrid(
            tab, name + QStringLiteral("Grid"), source,
            {{QStringLiteral("TYPE"), QStringLiteral("Type")}, {QStringLiteral("REEL"), QStringLiteral("Tps réel")}}));
        chart = own(timeChart(tab, name + QStringLiteral("Chart"), source, QStringLiteral("TYPE")));
        layout->addWidget(grid, 2);
        layout->addWidget(chart, 3);
        return tab;
    };
    tsPrg = programmeTab(QStringLiteral("tsPrg"), gridTotalPrg, chartPrg, DSTotalPrg);
    tsPrg2 = programmeTab(QStringLiteral("tsPrg2"), gridTotalPrg2, chartPrg2, DSTotalPrg2);
    pgTps->addTab(tsPrg, QStringLiteral("Programmes I"));
    pgTps->addTab(tsPrg2, QStringLiteral("Programmes II"));
    tsTime->layout()->addWidget(split);

    // The month note is posted when the memo is left; the next load or the
    // closing commits it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget*) {
        // The signal reports every focus change of the application, hence the test on the widget
        // being left. Switching to another application leaves the memo as well and posts the note.
        // Without the editing test, leaving an untouched memo would post too.
        if (old == edNote && QNotes->active() && QNotes->isEditing())
            QNotes->post();
    });
}

// Reloads the page in a fixed order: end the old transaction, settle the period, settle the
// adviser, then open QGesTPS. The opening comes last because its beforeOpen hook reads the dates
// and the adviser straight from the controls.
void TFAM030A::RefreshTimes()
{
    const int user = Session::current().userNumber;
    m_timesFilling = true;
    try {
        // 1. Every reload starts again from what is committed.
        if (trTPS->active())
            trTPS->rollback();
        // All five are closed here, whatever the rollback did to them, so that each opens again
        // with the new parameters or, for QConsTPS, the new statement.
        for (db::Query* query : {QGesTPS, QTotalTps, QTotalPrg, QTotalPrg2, QConsTPS})
            query->close();

        // 2. The period; the first showing is the planning's, for the user.
        if (!m_timesShown)
            cbPeriode->setCurrentIndex(int(TallyPeriod::Planning));
        // The dates shown go in as starting values. When tallyPeriod returns true it has settled
        // the bounds and the edits take them; when it returns false the edits keep what they show.
        // Setting the edits fires dateChanged, which the flag mutes, so the period does not jump
        // to custom.
        QDate from = edDateDeb->date();
        QDate to = edDateFin->date();
        if (tallyPeriod(TallyPeriod(cbPeriode->currentIndex()), planDate(), m_edJour->value(), QDate::currentDate(),
                        from, to)) {
            edDateDeb->setDate(from);
            edDateFin->setDate(to);
        }

        // 3. Whose tally may be shown.
        const QVariant kept = m_timesShown ? cbConsTps->currentData() : QVariant(user);
        TFormServices* run = services();
        // With the ADMIN_TPS right the whole list of advisers is offered, otherwise only the
        // user's own row. Without form services the narrower statement applies.
        if (run && run->AllowAccess(QStringLiteral("ADMIN_TPS"), 1))
            QConsTPS->setSql(QStringList{QStringLiteral("select * from V_GEN_CONS_PLAN_AUTH_VISU"),
                                         QStringLiteral("order by ORDER_CONS,NOM_CONS,PNOM_CONS")});
        else
            QConsTPS->setSql(QStringList{QStringLiteral("select * from V_GEN_CONS_PLAN_AUTH_VISU"),
                                         QStringLiteral("where NUM_CONS=:PNUM_CONS")});
        // Only the narrower statement has this parameter, so its presence is tested rather than
        // the access right a second time.
        if (QConsTPS->hasParam(QStringLiteral("PNUM_CONS")))
            QConsTPS->setParam(QStringLiteral("PNUM_CONS"), user);
        QConsTPS->open();
        // Clearing the list loses the selection, which is why the adviser to keep was read
        // beforehand.
        cbConsTps->clear();
        for (QConsTPS->first(); !QConsTPS->eof(); QConsTPS->next())
            cbConsTps->addItem(QConsTPS->fieldByName(QStringLiteral("FULL_NOM_CONS"))->asString(),
                               QConsTPS->fieldByName(QStringLiteral("NUM_CONS"))->asInteger());
        // An adviser no longer in the list gives -1 and the first entry is taken instead. If the
        // list is empty, index 0 selects nothing, currentData stays invalid and the tally runs for
        // adviser -1.
        const int index = cbConsTps->findData(kept);
        cbConsTps->setCurrentIndex(index >= 0 ? index : 0);
        // Set only once the advisers are loaded: if a query failed before this point, the next
        // attempt starts again from the planning's period and the user's own tally.
        m_timesShown = true;

        // 4. The elements and their totals.
        QGesTPS->open();

        // The adviser's usual hours.
        const bool found = cbConsTps->currentData().isValid()
            && QConsTPS->locate(QStringLiteral("NUM_CONS"), cbConsTps->currentData());
        // Filling the list left QConsTPS past its last record, so the values are read only after
        // locate has found the adviser again. Not found, column absent or value null: the label is
        // blank.
        const auto hoursOf = [&](const char* name) {
            if (!found)
                return QString();
            db::Field* field = QConsTPS->findField(QLatin1String(name));
            return field && !field->isNull()
                ? db::ValueFormatter::formatNumber(field->value(), QStringLiteral("# ###.## H"))
                : QString();
        };
        lbHeureJour->setText(hoursOf("HEURE_DAY_CONS"));
        lbHeureSemaine->setText(hoursOf("HEURE_WEEK_CONS"));
        lbHeureMois->setText(hoursOf("HEURE_MONTH_CONS"));
        lbHeureAnnee->setText(hoursOf("HEURE_YEAR_CONS"));
    } catch (...) {
        // The flag has to fall on failure too. Left set, it would make the period, date and
        // adviser handlers ignore the user from then on.
        m_timesFilling = false;
        throw;
    }
    m_timesFilling = false;
}

// Runs from inside QGesTPS->open(), so it can still set that query's own parameters. It brings the
// captions up to date, shows or hides the lock and fills the three totals.
void TFAM030A::QGesTPSBeforeOpen()
{
    const QString first = labelParam(QStringLiteral("PLAN_LABEL_PRGI"), QStringLiteral("Programmes I"));
    const QString second = labelParam(QStringLiteral("PLAN_LABEL_PRGII"), QStringLiteral("Programmes II"));
    // Positions 2 and 3 are the two programme columns in the list given to gridTPS; a column
    // inserted before them in buildTimes would shift these numbers. The tabs are found by widget
    // instead and may be moved freely.
    gridTPS->Columns().Items(2)->Title()->SetCaption(first);
    gridTPS->Columns().Items(3)->Title()->SetCaption(second);
    pgTps->setTabText(pgTps->indexOf(tsPrg), first);
    pgTps->setTabText(pgTps->indexOf(tsPrg2), second);

    const int adviser = cbConsTps->currentData().isValid() ? cbConsTps->currentData().toInt() : -1;
    // User number 1 never sees the picture, whoever is shown. For example user 7 looking at
    // adviser 12 sees it, user 7 looking at adviser 7 does not, nor does user 1 looking at adviser
    // 12.
    const int user = Session::current().userNumber;
    // Another adviser's tally is shown for reading; the picture says so.
    imgLockAction->setVisible(adviser != user && user != 1);
    // The four queries share the same bounds and adviser; setting them in one place keeps the
    // totals in step with the list of elements.
    for (db::Query* query : {QGesTPS, QTotalTps, QTotalPrg, QTotalPrg2}) {
        query->setParam(QStringLiteral("pDateDeb"), edDateDeb->date());
        query->setParam(QStringLiteral("pDateFin"), edDateFin->date());
        query->setParam(QStringLiteral("pNumCons"), adviser);
    }
    // The totals open before the elements do. An error in one of them leaves through this hook and
    // reaches the catch in RefreshTimes.
    for (db::Query* totals : {QTotalTps, QTotalPrg, QTotalPrg2})
        totals->open();
}
