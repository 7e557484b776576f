/*
 * Builds the selection panel and turns the chosen domain and dates into one parameterised select
 * whose rows fill the cube. RunCube leads the way: the domain list if needed, buildQuery, a
 * background job, then the rows, the layout and the count back on the window's thread. The layout
 * commands work on the current row of QSchema, which findSchema positions or append creates, and
 * they end by committing trSchema and reloading the list. EntrepriseCube decides which domains,
 * rows and layouts are reachable, and FormShow resets it, so it has to be set after FormShow and
 * before the first RunCube.
 */
#include "modules/analysis/UAM022B.h"

#include "core/framework/Session.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UReportDispatch.h"
#include "core/framework/UReportMenu.h"
#include "modules/analysis/UfrmCube.h"
#include "platform/cube/cube_data.h"
#include "platform/cube/cube_store.h"
#include "platform/cube/layout_error.h"
#include "platform/cube/source_table_model.h"
#include "platform/cube/widgets/chart_binding.h"
#include "platform/cube/widgets/pivot_grid.h"
#include "platform/db/connection_job.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/report/report.h"
#include "platform/script/formatsettings.h"
#include "platform/ui/job_progress_dialog.h"
#include "platform/ui/message_service.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// The columns upSchema writes. NUM_CUBE comes from the generator, ID_DOM_CUBE from the beforePost
// handler, LIBELLE_CUBE from SauvegarderSousClick, and the last two from postSchema.
const QStringList kSchemaColumns = {QStringLiteral("NUM_CUBE"), QStringLiteral("ID_DOM_CUBE"),
                                    QStringLiteral("LIBELLE_CUBE"), QStringLiteral("SCHEMA_CUBE"),
                                    QStringLiteral("NIVEAU_CUBE")};

// True only for an explicit Yes; every other answer counts as a refusal, so the callers leave the
// database untouched.
bool confirmed(const QString& question)
{
    return ui::messages().show(ui::MessageKind::Confirmation, question, ui::MessageButtons::YesNo)
        == ui::MessageAnswer::Yes;
}

// The vertical layout is part of the contract: callers add through layout(), and the schema group
// casts it back to QVBoxLayout.
QGroupBox* box(const QString& title, QWidget* parent)
{
    auto* group = new QGroupBox(title, parent);
    new QVBoxLayout(group);
    return group;
}

// The lines of the planning domains, read from their view or join.
QStringList planningLines(const QStringList& from, const QString& dateColumn, const QString& userColumn,
                          const QString& dateCast, bool entreprise)
{
    QStringList sql = from;
    // Company mode reads everybody's rows, so the text holds no :NUM_CONS and buildQuery must not
    // supply that parameter.
    if (entreprise) {
        sql << QStringLiteral("where %1>=:DATE_DEB").arg(dateColumn)
            << QStringLiteral("and cast(%1 as Date)<=:DATE_FIN").arg(dateColumn);
    } else {
        // For the time domain this gives "where NUM_CONS_TPS=:NUM_CONS", then the two date bounds.
        // The cast drops the time of day from the upper bound: a start at 14:30 on the last day
        // would otherwise compare greater than that day's midnight and be left out.
        sql << QStringLiteral("where %1=:NUM_CONS").arg(userColumn)
            << QStringLiteral("and %1>=:DATE_DEB").arg(dateColumn)
            << QStringLiteral("and cast(%1 as %2)<=:DATE_FIN").arg(dateColumn, dateCast);
    }
    sql << QStringLiteral("order by %1 DESC").arg(dateColumn);
    return sql;
}

} // namespace

// Text and parameters are built together and must stay in step, because the worker binds every
// entry of params to the prepared statement. The function reads no widget or member, so its result
// depends on its arguments alone.
std::optional<TFAM022B::DataQuery> TFAM022B::buildQuery(const QString& mDomain, bool mEntreprise, int mUserNumber,
                                                        const QDate& mDeb, const QDate& mFin)
{
    DataQuery query;
    query.params.insert(QStringLiteral("DATE_DEB"), mDeb);
    query.params.insert(QStringLiteral("DATE_FIN"), mFin);
    if (mDomain == DomainTime || mDomain == DomainExpenses) {
        const QString view =
            mDomain == DomainTime ? QStringLiteral("V_GEN_PLAN_STAT") : QStringLiteral("V_GEN_PLAN_STAT_FRAIS");
        query.sql = planningLines({QStringLiteral("select * from ") + view}, QStringLiteral("DATE_TIME_DEB_PLAN_TPS"),
                                  QStringLiteral("NUM_CONS_TPS"), QStringLiteral("DATE"), mEntreprise);
    } else if (mDomain == DomainBookings) {
        // The left join keeps a booking that has no planning row; its planning columns are then
        // null. Filter and sort use the booking's own columns, so such rows are still selected.
        query.sql = planningLines({QStringLiteral("select *"), QStringLiteral("from v_gen_plan_ressource RES"),
                                   QStringLiteral("left join v_gen_plan_stat PLANNING"),
                                   QStringLiteral("on RES.num_plan_res=PLANNING.num_plan_tps")},
                                  QStringLiteral("DATE_DEB_PLAN_RES"), QStringLiteral("NUM_CONS_RES"),
                                  QStringLiteral("Date"), mEntreprise);
    } else if ((mDomain == DomainSales || mDomain == DomainSalesLines) && mEntreprise) {
        // The sales domains have no restriction by user, which is why they are accepted in company
        // mode only. Outside it they fall to the last branch and yield no query.
        const QString view =
            mDomain == DomainSales ? QStringLiteral("V_FAC_COMMANDE") : QStringLiteral("V_FAC_COMMANDE_ARTICLES");
        query.sql =
            QStringList{QStringLiteral("select * from ") + view, QStringLiteral("where DATE_EMI_COM>=:DATE_DEB"),
                        QStringLiteral("and DATE_EMI_COM<=:DATE_FIN"), QStringLiteral("order by DATE_EMI_COM")};
    } else {
        return std::nullopt;
    }
    // Matches the :NUM_CONS placeholder that planningLines writes outside company mode. ACT_TPS,
    // ACT_FRAIS and ACT_RESS all pass the prefix test.
    if (!mEntreprise && mDomain.startsWith(QStringLiteral("ACT")))
        query.params.insert(QStringLiteral("NUM_CONS"), mUserNumber);
    return query;
}

TFAM022B::TFAM022B(QWidget* parent) : TFMainMDI(parent)
{
    PanBottom->hide();
    const TFormKit kit(this);
    trData = kit.transaction(QStringLiteral("trData"));
    trSchema = kit.transaction(QStringLiteral("trSchema"));
    QSchema = kit.query(QStringLiteral("QSchema"), trSchema);
    QSchema->setKeyFields(QStringLiteral("NUM_CUBE"));
    // The key is drawn when the row is posted, so SauvegarderSousClick can append a row without
    // giving it a number.
    QSchema->setGenerator(QStringLiteral("NUM_CUBE"), QStringLiteral("INC_NUM_CUBE"), db::GeneratorMode::OnPost);
    upSchema = kit.updateSql(QStringLiteral("upSchema"));
    upSchema->setTableStatements(QStringLiteral("STAT_CUBE_SCHEMA"), {QStringLiteral("NUM_CUBE")}, kSchemaColumns);
    QSchema->setUpdateObject(upSchema);
    // Runs for new and replaced layouts alike, so a stored layout belongs to the domain selected
    // at the moment of posting and no caller has to set it.
    QSchema->events.beforePost = [this](db::DataSet& dataSet) {
        dataSet.fieldByName(QStringLiteral("ID_DOM_CUBE"))->setValue(currentDomain());
    };
    trDomaine = kit.transaction(QStringLiteral("trDomaine"));
    QDomaine = kit.query(QStringLiteral("QDomaine"), trDomaine);

    auto* content = new QVBoxLayout(panForm);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    ToolBarDomaine = own(new QToolBar(panForm));
    ToolBarDomaine->setObjectName(QStringLiteral("ToolBarDomaine"));
    ToolBarDomaine->setWindowTitle(QStringLiteral("Domaine"));
    btFermerCube = kit.toolButton(ToolBarDomaine, QStringLiteral("btFermerCube"), QStringLiteral("Fermer"), 121);
    connect(btFermerCube, &QToolButton::clicked, this, [this] { closeWindow(); });
    btEtats = kit.toolButton(ToolBarDomaine, QStringLiteral("btEtats"), QStringLiteral("Etats"), 68);
    popEtats = own(new QMenu(this));
    popEtats->setObjectName(QStringLiteral("popEtats"));
    btEtats->setMenu(popEtats);
    btEtats->setPopupMode(QToolButton::InstantPopup);
    // The entries are rebuilt at each opening. Clearing comes first, or the same reports would be
    // listed again below the earlier ones.
    connect(popEtats, &QMenu::aboutToShow, this, [this] {
        TReportDispatch& dispatch = TReportDispatch::instance();
        TReportMenu::clearEntries(popEtats);
        dispatch.LoadTreeReport(popEtats, dispatch.resourcesFolder() + QStringLiteral("Etats/Cube/"), false, 0, 68,
                                [](QAction* entry) { TReportDispatch::instance().ClickTreeReport(entry); });
    });
    content->addWidget(ToolBarDomaine);

    auto* body = new QHBoxLayout;
    content->addLayout(body, 1);
    auto* left = own(new QWidget(panForm));
    left->setObjectName(QStringLiteral("panLeft"));
    left->setFixedWidth(240);
    auto* leftLayout = new QVBoxLayout(left);
    lbTitle = kit.label(left, QStringLiteral("lbTitle"), QStringLiteral("Modèles d'analyses communs"));
    QFont bold = lbTitle->font();
    bold.setBold(true);
    lbTitle->setFont(bold);
    lbHint = kit.label(left, QStringLiteral("lbHint"),
                       QStringLiteral("Choisissez vos critères de sélection ci dessous et cliquez sur \"Appliquer la "
                                      "sélection\" pour générer votre grille d'analyse."));
    lbHint->setWordWrap(true);
    leftLayout->addWidget(lbTitle);
    leftLayout->addWidget(lbHint);

    QGroupBox* period = box(QStringLiteral(" Période"), left);
    dtDeb = own(new QDateEdit(period));
    dtDeb->setObjectName(QStringLiteral("dtDeb"));
    dtFin = own(new QDateEdit(period));
    dtFin->setObjectName(QStringLiteral("dtFin"));
    for (QDateEdit* date : {dtDeb, dtFin}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        period->layout()->addWidget(date);
    }
    leftLayout->addWidget(period);

    QGroupBox* schema = box(QStringLiteral(" Schéma"), left);
    auto* schemaRow = new QHBoxLayout;
    cbSchema = own(new QComboBox(schema));
    cbSchema->setObjectName(QStringLiteral("cbSchema"));
    // The first entry carries -1, the value currentSchema also returns for an empty selection, so
    // both mean that no stored layout is wanted.
    cbSchema->addItem(NoSchema, -1);
    popSchema = own(new QMenu(this));
    popSchema->setObjectName(QStringLiteral("popSchema"));
    acSauvegarder = TFormKit::menuEntry(popSchema, QStringLiteral("acSauvegarder"), QStringLiteral("Sauvegarder"));
    acSauvegarderSous = TFormKit::menuEntry(popSchema, QStringLiteral("acSauvegarderSous"),
                                            QStringLiteral("Sauvegarder le schéma affiché sous..."));
    acSupprimer = TFormKit::menuEntry(popSchema, QStringLiteral("acSupprimer"), QStringLiteral("Supprimer"));
    connect(acSauvegarder, &QAction::triggered, this, [this] { SauvegarderClick(); });
    connect(acSauvegarderSous, &QAction::triggered, this, [this] { SauvegarderSousClick(); });
    connect(acSupprimer, &QAction::triggered, this, [this] { SupprimerClick(); });
    connect(popSchema, &QMenu::aboutToShow, this, [this] {
        // Replacing or deleting needs a chosen layout.
        acSauvegarder->setEnabled(currentSchema() != -1);
        acSupprimer->setEnabled(currentSchema() != -1);
    });
    btSchema = own(new QToolButton(schema));
    btSchema->setObjectName(QStringLiteral("btSchema"));
    btSchema->setText(QStringLiteral("..."));
    btSchema->setMenu(popSchema);
    btSchema->setPopupMode(QToolButton::InstantPopup);
    schemaRow->addWidget(cbSchema, 1);
    schemaRow->addWidget(btSchema);
    // The cast relies on box() having installed a QVBoxLayout; plain QLayout offers no addLayout.
    static_cast<QVBoxLayout*>(schema->layout())->addLayout(schemaRow);
    leftLayout->addWidget(schema);
    // Wide enough for the schema chooser to show its first choice whole in
    // this font, which is wider than the one the panel's width was made for.
    const QMargins margins = leftLayout->contentsMargins();
    // Measured after the combo and its button are in the row, since the size hint depends on them.
    // With a hint of 250 and margins of 9 and 9 the panel becomes 268 wide; with a hint of 200 the
    // sum is 218 and 240 is kept.
    left->setFixedWidth(std::max(240, schema->sizeHint().width() + margins.left() + margins.right()));

    QGroupBox* domain = box(QStringLiteral(" Domaine"), left);
    cbDomaine = own(new QComboBox(domain));
    cbDomaine->setObjectName(QStringLiteral("cbDomaine"));
    domain->layout()->addWidget(cbDomaine);
    // A new domain changes only the list of layouts. The cube keeps its rows until btAppliquer
    // starts RunCube.
    connect(cbDomaine, &QComboBox::currentIndexChanged, this, [this] { loadSchemas(); });
    leftLayout->addWidget(domain);

    QGroupBox* result = box(QStringLiteral(" Résultat"), left);
    btAppliquer = kit.button(result, QStringLiteral("btAppliquer"), QStringLiteral("Appliquer la sélection"), -1);
    connect(btAppliquer, &QPushButton::clicked, this, [this] { RunCube(); });
    lbResult = kit.label(result, QStringLiteral("lbResult"), ResultText + u'0');
    lbResult->setWordWrap(true);
    result->layout()->addWidget(btAppliquer);
    result->layout()->addWidget(lbResult);
    leftLayout->addWidget(result);
    leftLayout->addStretch(1);
    body->addWidget(left);

    pgCube = own(new QTabWidget(panForm));
    pgCube->setObjectName(QStringLiteral("pgCube"));
    // frmCube has to exist first: the chart page is built on its CubeSlice, and the source model
    // further down on its CubeData, so the three tabs show the same cube.
    frmCube = own(new TfrmCube(pgCube));
    frmGraph = own(new TfrmCubeGraph(*frmCube->CubeSlice, pgCube));
    frmGraph->ChartCube->setMarksVisible(false);
    frmCube->CubeGrid->setChartBinding(frmGraph->ChartCube);
    // applyChosenSchema returns to this layout when none is chosen or a stored one cannot be read,
    // so it is kept here, before any load or stored layout touches the grid.
    frmCube->keepDefaultLayout();
    gridSource = own(new QTableView(pgCube));
    gridSource->setObjectName(QStringLiteral("gridSource"));
    sourceModel = new cube::SourceTableModel(*frmCube->CubeData, this);
    gridSource->setModel(sourceModel);
    gridSource->verticalHeader()->setDefaultSectionSize(18);
    pgCube->addTab(frmCube, QStringLiteral("Cube"));
    pgCube->addTab(frmGraph, QStringLiteral("Graphique"));
    pgCube->addTab(gridSource, QStringLiteral("Source"));
    body->addWidget(pgCube, 1);
}

// Covers a window destroyed while a load is still running. The job is a child of the window, so
// its work has to end before the base destructor deletes it.
TFAM022B::~TFAM022B()
{
    if (m_job) {
        m_job->requestCancel();
        m_job->waitForFinished();
    }
}

// The painters hold the widgets weakly: a report prepared after the window
// closed prints empty objects rather than reading freed widgets.
void TFAM022B::publishReportPictures(report::Report& report)
{
    report.publishPicture(GridPicture,
                          [grid = QPointer<cube::PivotGrid>(frmCube->CubeGrid)](QPainter& painter, const QRectF& rect) {
                              // The grid paints in whole pixels, and toAlignedRect rounds
                              // outwards: a rectangle from x 0.5 with width 10 becomes x 0 with
                              // width 11, so no edge is cut. The chart takes the fractional
                              // rectangle as it is.
                              if (grid)
                                  grid->paintTo(painter, rect.toAlignedRect());
                          });
    report.publishPicture(
        ChartPicture,
        [chart = QPointer<cube::ChartBinding>(frmGraph->ChartCube)](QPainter& painter, const QRectF& rect) {
            if (chart)
                chart->paintTo(painter, rect);
        });
}

// Starts in the user's own mode with the current calendar year, 1 January to 31 December. The
// decimal separator must be set before a load, because RunCube copies it for the worker.
void TFAM022B::FormShow()
{
    EntrepriseCube = false;
    const int year = QDate::currentDate().year();
    dtDeb->setDate(QDate(year, 1, 1));
    dtFin->setDate(QDate(year, 12, 31));
    frmCube->CubeData->setDecimalSeparator(script::FormatSettings::processDefaults().decimalSeparator);
}

// Stops the load first, then ends the transactions that are still open. Layouts are committed as
// they are saved, so the rollback loses none of them. With trDomaine inactive, the next RunCube
// reads the domain list again.
void TFAM022B::FormClose()
{
    if (m_job) {
        m_job->requestCancel();
        m_job->waitForFinished();
    }
    for (db::Transaction* transaction : {trData, trSchema, trDomaine})
        if (transaction->active())
            transaction->rollback();
}

QString TFAM022B::currentDomain() const
{
    return cbDomaine->currentData().toString();
}

// An empty combo has no current data, which is reported as -1, like the NoSchema entry.
int TFAM022B::currentSchema() const
{
    const QVariant key = cbSchema->currentData();
    return key.isValid() ? key.toInt() : -1;
}

QStringList TFAM022B::schemaLabels() const
{
    QStringList labels;
    for (int i = 0; i < cbSchema->count(); ++i)
        labels << cbSchema->itemText(i);
    return labels;
}

// Fills cbDomaine for the current mode and then the layouts of its first domain. RunCube takes an
// active trDomaine as the sign that this has been done, so a later change of EntrepriseCube does
// not refresh the list by itself.
void TFAM022B::loadDomains()
{
    if (trDomaine->active())
        trDomaine->rollback();
    QStringList sql{QStringLiteral("select *"), QStringLiteral("from STAT_CUBE_DOMAINE")};
    // Outside company mode only the activity domains are offered, in line with buildQuery, which
    // gives no sales query there.
    if (!EntrepriseCube)
        sql << QStringLiteral("where ID_DOM like 'ACT%'");
    sql << QStringLiteral("order by ID_DOM,ORDER_DOM");
    QDomaine->close();
    QDomaine->setSql(sql);
    QDomaine->open();
    QDomaine->fetchAll();
    {
        // Clearing and refilling would each change the current index and set off loadSchemas on a
        // half-built list. The signals stay blocked, and one explicit call follows once the list
        // is complete.
        const QSignalBlocker quiet(cbDomaine);
        cbDomaine->clear();
        for (QDomaine->first(); !QDomaine->eof(); QDomaine->next())
            cbDomaine->addItem(QDomaine->fieldByName(QStringLiteral("LIBELLE_DOM"))->asString(),
                               QDomaine->fieldByName(QStringLiteral("ID_DOM"))->asString());
        cbDomaine->setCurrentIndex(cbDomaine->count() > 0 ? 0 : -1);
    }
    loadSchemas();
}

// Reads the layouts of the current domain and level and keeps the selection where it can. The
// rollback drops anything not yet committed in trSchema, so callers that changed a row must commit
// before calling this.
void TFAM022B::loadSchemas()
{
    // Taken before the combo is cleared, as the number would be lost afterwards.
    const int chosen = currentSchema();
    if (trSchema->active())
        trSchema->rollback();
    QSchema->close();
    QSchema->setSql(
        QStringList{QStringLiteral("select * from STAT_CUBE_SCHEMA"),
                    EntrepriseCube ? QStringLiteral("where NIVEAU_CUBE= 1") : QStringLiteral("where NIVEAU_CUBE= 2"),
                    QStringLiteral("and ID_DOM_CUBE=:ID_DOM"), QStringLiteral("order by LIBELLE_CUBE")});
    QSchema->setParam(QStringLiteral("ID_DOM"), currentDomain());
    QSchema->open();
    QSchema->fetchAll();
    const QSignalBlocker quiet(cbSchema);
    cbSchema->clear();
    cbSchema->addItem(NoSchema, -1);
    for (QSchema->first(); !QSchema->eof(); QSchema->next())
        cbSchema->addItem(QSchema->fieldByName(QStringLiteral("LIBELLE_CUBE"))->asString(),
                          QSchema->fieldByName(QStringLiteral("NUM_CUBE"))->asInteger());
    // Looks for the former number in the new list. A layout that was deleted or belongs to another
    // domain is not found, and the choice falls back to entry 0, NoSchema. A chosen -1 finds entry
    // 0 directly.
    const int index = cbSchema->findData(chosen);
    cbSchema->setCurrentIndex(index >= 0 ? index : 0);
}

// Starts a load and returns without waiting for it; the cube changes only in the finished handler.
// A load still running is cancelled and waited for, so two never run together.
void TFAM022B::RunCube()
{
    if (!trDomaine->active())
        loadDomains();
    if (trData->active())
        trData->rollback();
    const QString domain = currentDomain();
    const std::optional<DataQuery> query =
        buildQuery(domain, EntrepriseCube, Session::current().userNumber, dtDeb->date(), dtFin->date());
    // A domain the window does not know leaves the cube on its rows.
    if (!query)
        return;
    if (m_job) {
        m_job->requestCancel();
        m_job->waitForFinished();
    }
    const QString sql = query->sql.join(u'\n');
    const QVariantMap params = query->params;
    QHash<QString, QString> captions;
    for (const auto& [key, caption] : captionTable(domain))
        captions.insert(key, caption);
    const QChar separator = frmCube->CubeData->decimalSeparator();
    // Each run has its own store, shared by the worker and the finished handler. It outlives this
    // function, and an earlier run cannot write into it.
    auto store = std::make_shared<cube::CubeStore>();
    // The rows go from the statement into the cube's columns on the worker's
    // attachment: no dataset holds them on the way, and a cancel stops the
    // statement itself.
    const auto work = [sql, params, captions, separator, store](db::Database& database, job::Progress&) {
        db::Transaction transaction(&database);
        transaction.setParams(
            {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
        // Covers an exception in prepare, execute or load: the transaction then ends by rollback,
        // which costs nothing as it only reads.
        transaction.setDefaultAction(db::EndAction::Rollback);
        transaction.start();
        {
            // The inner block destroys the statement and the temporary cube before the transaction
            // they read through is rolled back.
            db::Statement statement(&database, &transaction);
            statement.prepare(sql);
            for (auto it = params.begin(); it != params.end(); ++it)
                statement.setParam(it.key(), it.value());
            statement.execute();
            cube::CubeData data;
            data.setCaptions(captions);
            data.setDecimalSeparator(separator);
            data.load(statement);
            *store = data.store();
        }
        transaction.rollback();
    };
    db::Database* database = trData->database();
    // The job gets the database name and parameters rather than the window's connection, so the
    // load does not share trData's connection with the GUI thread.
    m_job = new db::ConnectionJob(database->databaseName(), database->params(), work, this);
    db::ConnectionJob* job = m_job;
    // Connected before start(), so even a very short load is not missed. With the window as
    // context the handler runs on its thread and is dropped if the window goes. It captures job
    // itself, since m_job may already point to a later load.
    connect(job, &job::Job::finished, this, [this, job, store](job::Job::Status status, const QString& message) {
        if (status == job::Job::Status::Succeeded) {
            // The order matters: the layout arranges the fields of the new rows, so the rows go in
            // first. The layout used is the one selected when the load ends.
            frmCube->CubeData->load(std::move(*store));
            applyChosenSchema();
            lbResult->setText(ResultText + QString::number(frmCube->CubeData->rowCount()));
        } else if (status == job::Job::Status::Failed) {
            ui::messages().show(ui::MessageKind::Error, message, ui::MessageButtons::Ok);
        }
        // A cancelled load keeps the cube as it was.
        job->deleteLater();
    });
    ui::JobProgressDialog::follow(job, QStringLiteral("Chargement du cube"), this);
    job->start();
}

// Gives the freshly loaded cube either its default layout or the stored text of the chosen one.
void TFAM022B::applyChosenSchema()
{
    const int chosen = currentSchema();
    QString text;
    if (chosen != -1 && findSchema(chosen))
        text = QSchema->fieldByName(QStringLiteral("SCHEMA_CUBE"))->asString();
    try {
        if (chosen == -1)
            frmCube->applyDefaultLayout();
        else
            frmCube->loadLayoutText(text);
    } catch (const cube::LayoutError&) {
        // Never a half-applied slice: the cube starts again from its default layout.
        frmCube->applyDefaultLayout();
        ui::messages().warning(SchemaLoadError);
    }
}

// Makes the wanted layout the current row of QSchema, which the callers then read, edit or remove.
// False means the row is not in the list for this domain and level, and they must not touch the
// current row.
bool TFAM022B::findSchema(int number)
{
    if (!QSchema->active())
        loadSchemas();
    return QSchema->locate(QStringLiteral("NUM_CUBE"), number);
}

// Expects QSchema to be in append or edit state. Post comes first and triggers the beforePost
// handler; the commit must precede loadSchemas, whose rollback would otherwise discard the new
// row.
void TFAM022B::postSchema(int mLevel)
{
    QSchema->fieldByName(QStringLiteral("NIVEAU_CUBE"))->setValue(mLevel);
    QSchema->fieldByName(QStringLiteral("SCHEMA_CUBE"))->setValue(frmCube->layoutText());
    QSchema->post();
    trSchema->commit();
    loadSchemas();
}

// Stores the displayed layout as a new row. The combo keeps its earlier selection afterwards,
// because loadSchemas looks for the number that was chosen before.
void TFAM022B::SauvegarderSousClick()
{
    if (!confirmed(QStringLiteral("Souhaitez-vous enregistrer votre schéma actuel comme un nouveau modèle commun ?")))
        return;
    // When the input returns no value, the layout is stored under DefaultName.
    const QString name =
        ui::messages()
            .input(QStringLiteral("Enregister le schéma actuel sous..."), QStringLiteral("Nom"), DefaultName)
            .value_or(DefaultName);
    if (!QSchema->active())
        loadSchemas();
    QSchema->append();
    QSchema->fieldByName(QStringLiteral("LIBELLE_CUBE"))->setValue(name);
    postSchema(level());
}

// Overwrites the layout text of the chosen row and keeps its number and name. A row that can no
// longer be found ends the command before anything is edited.
void TFAM022B::SauvegarderClick()
{
    const int chosen = currentSchema();
    if (chosen == -1)
        return;
    if (!confirmed(QStringLiteral("Souhaitez-vous remplacer le modèle commun intitulé \"") + cbSchema->currentText()
                   + QStringLiteral("\" par votre schéma actuel ?")))
        return;
    if (!findSchema(chosen))
        return;
    QSchema->edit();
    postSchema(level());
}

// Removes the chosen row for everyone who shares it, hence the question naming it. After the
// reload its number is gone, so the combo returns to NoSchema.
void TFAM022B::SupprimerClick()
{
    const int chosen = currentSchema();
    if (chosen == -1)
        return;
    if (!confirmed(QStringLiteral("Souhaitez-vous supprimer le modèle commun intitulé \"") + cbSchema->currentText()
                   + QStringLiteral("\" ?")))
        return;
    if (!findSchema(chosen))
        return;
    QSchema->remove();
    trSchema->commit();
    loadSchemas();
}
