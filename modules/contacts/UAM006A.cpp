/*
 * Runs the mail list as a chain of queries. The tabs, the year box and the direction buttons renew
 * WhereClause and search QData; when QData opens, its afterOpen handler carries the condition into
 * a grouped statement for Qdata2, and QIndivs follows the current row of Qdata2. Detail, deletion
 * and reports therefore read Qdata2, not the hidden list. FormShow fills the tabs and years before
 * it computes the first condition, because that condition is read from both controls.
 */
#include "modules/contacts/UAM006A.h"

#include "modules/contacts/UContactListColumns.h"

#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UFormServices.h"
#include "core/framework/UListSearchBuilder.h"
#include "core/framework/UMainWindowInterface.h"
#include "core/framework/UReportDispatch.h"
#include "core/framework/UReportRunner.h"
#include "core/framework/UReportWindowMenus.h"
#include "core/framework/USqlClauseScanner.h"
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

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QSplitter>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// These must stay the plain columns selected in rebuildLetters, that is, all but the count: SQL
// refuses a selected column that is neither grouped nor aggregated. A column added to one list has
// to be added to the other.
const QString TFAM006A::kGroupedColumns =
    QStringLiteral("NUM_COU, NUM_ADM_COU, DATE_COU, LIBELLE_COU, OBSERVATION_COU, TYPE_COU, NUM_CARNET_COU, "
                   "NOM_EXPEDITEUR_COU, FULL_NOM_CONS_COU, COUT_COU");

namespace {

// Register used when no tab supplies one. The constructor's statement and its first WhereClause
// hold the same number as text, so the three change together.
constexpr int kDefaultCarnet = 960001;

// Adds the columns in the order of the pairs given. That order matters to the callers, which later
// reach columns by index to colour, size or delete them.
TBMDBGrid* makeGrid(TFMainLstData* form, QWidget* parent, const QString& name, db::DataSource* source,
                    std::initializer_list<std::pair<const char*, const char*>> columns)
{
    auto* grid = form->own(new TBMDBGrid(parent));
    grid->setObjectName(name);
    for (const auto& [field, title] : columns) {
        TDBGColumn* column = grid->Columns().Add();
        column->setFieldName(QLatin1String(field));
        column->Title()->SetCaption(QString::fromUtf8(title));
        column->Title()->setTitleButton(true);
    }
    TDBGridOptions options = grid->Options();
    options += dgRowSelect;
    grid->SetOptions(options);
    grid->SetReadOnly(true);
    grid->SetRowColored(2);
    grid->SetRowColor2(QColor(248, 248, 248));
    grid->SetDataSource(source);
    return grid;
}

} // namespace

TFAM006A::TFAM006A(QWidget* parent) : TFMainLstData(parent)
{
    const TFormKit kit(this);
    // Starting statement, limited to the current year. FormShow replaces it with the most recent
    // year that holds mail, when there is one.
    QData->setSql(
        QStringList{QStringLiteral("select *"), QStringLiteral("from V_GEN_COURRIER_SORTANT"),
                    QStringLiteral("where NUM_CARNET_COU=960001 and ExtractYear(DATE_COU)=ExtractYear(current_date)"),
                    QStringLiteral("order by NUM_ADM_COU DESC, NUM_COU DESC")});
    WhereClause = QStringLiteral("NUM_CARNET_COU=960001");
    gridData->hide();
    // The only link from the hidden list to the visible grids: whatever reopens QData, a search
    // included, also rebuilds the letters.
    TFormKit::addHandler(QData->events.afterOpen, [this](db::DataSet&) { QDataAfterOpenEx(); });

    QTabs = kit.query(QStringLiteral("QTabs"), trData);
    QTabs->setSql(QStringList{QStringLiteral("select NUM_REF_SP, LIBELLE_REF_SP"), QStringLiteral("from REF_SP"),
                              QStringLiteral("where NUM_CAT_REF_SP = 960"),
                              QStringLiteral("order by ORDER_REF_SP, LIBELLE_REF_SP")});
    QTabs->setReadOnly(true);
    QAnnee = kit.query(QStringLiteral("QAnnee"), trData);
    QAnnee->setSql(QStringList{QStringLiteral("select distinct ExtractYear(DATE_COU) as ANNEE"),
                               QStringLiteral("from GEN_COURRIER"), QStringLiteral("where DATE_COU is not null"),
                               QStringLiteral("order by 1 desc")});
    QAnnee->setReadOnly(true);
    // Has no statement yet; rebuildLetters writes it each time QData opens.
    Qdata2 = kit.query(QStringLiteral("Qdata2"), trData);
    Qdata2->setReadOnly(true);
    DSData2 = kit.dataSource(QStringLiteral("DSData2"), Qdata2);
    QIndivs = kit.query(QStringLiteral("QIndivs"), trData);
    QIndivs->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from V_LIA_INDIV_COURRIER"),
                                QStringLiteral("where NUM_COU = :NUM_COU"),
                                QStringLiteral("order by FULL_NOM_INDIV_COU")});
    QIndivs->setReadOnly(true);
    // The parameter :NUM_COU bears the name of a field of Qdata2, and this source ties the two, so
    // the contacts are those of the current letter.
    QIndivs->setDataSource(DSData2);
    DSIndivs = kit.dataSource(QStringLiteral("DSIndivs"), QIndivs);
    // Both events are needed: scrolling covers a move to another letter, opening covers a new
    // result, which may be empty.
    TFormKit::addHandler(Qdata2->events.afterScroll, [this](db::DataSet&) { updateTitle(); });
    TFormKit::addHandler(Qdata2->events.afterOpen, [this](db::DataSet&) { updateTitle(); });

    // The registers above the grids, the year and the direction in the search bar.
    AdvTabCarnet = own(new QTabBar(panForm));
    AdvTabCarnet->setObjectName(QStringLiteral("AdvTabCarnet"));
    AdvTabCarnet->setExpanding(false);
    auto* content = qobject_cast<QVBoxLayout*>(panForm->layout());
    // Inserted at the position of gridData, which puts the tabs above it. The splitter is inserted
    // the same way further down and so lands between the tabs and the hidden grid.
    content->insertWidget(content->indexOf(gridData), AdvTabCarnet);
    connect(AdvTabCarnet, &QTabBar::currentChanged, this, [this](int index) { AdvTabCarnetChange(index); });

    CBAnnee = own(new QComboBox(ToolBarForm));
    CBAnnee->setObjectName(QStringLiteral("CBAnnee"));
    CBAnnee->setMinimumWidth(80);
    ToolBarForm->addWidget(CBAnnee);
    // Clearing and filling the box also changes its index. The flag keeps FormShow from starting a
    // search for each of those changes.
    connect(CBAnnee, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_fillingYears)
            CBAnneeChange();
    });
    btSortant = kit.toolButton(ToolBarForm, QStringLiteral("btSortant"), QStringLiteral("Sortant"), 49);
    btEntrant = kit.toolButton(ToolBarForm, QStringLiteral("btEntrant"), QStringLiteral("Entrant"), 50);
    for (QToolButton* direction : {btSortant, btEntrant})
        direction->setCheckable(true);
    btSortant->setChecked(true);
    connect(btSortant, &QToolButton::clicked, this, [this] { btSortantClick(); });
    connect(btEntrant, &QToolButton::clicked, this, [this] { btEntrantClick(); });

    auto* split = new QSplitter(Qt::Horizontal, panForm);
    split->setObjectName(QStringLiteral("splitCourrier"));
    GridData2 = makeGrid(this, split, QStringLiteral("GridData2"), DSData2,
                         {{"NUM_COU", "N°"},
                          {"NUM_ADM_COU", "N° Administratif"},
                          {"DATE_COU", "Date"},
                          {"LIBELLE_COU", "Libellé"},
                          {"FULL_NOM_CONS_COU", "Agent"},
                          {"NOM_EXPEDITEUR_COU", "Expediteur"},
                          {"NB_INDIV", "Nb Indiv"},
                          {"COUT_COU", "Coût"}});
    GridData2->Columns()[0]->setColor(palette().color(QPalette::Button));
    GridData2->OnTitleBtnClick = [this](TCustomMDBGrid*, int, TDBGColumn* column) {
        if (column)
            GridData2TitleBtnClick(column->FieldName());
    };
    // Shows the sort state on the titles by looking the column up in the sort slots. With DATE_COU
    // in a slot whose TriDesc is true, its title gets smDown; a column found in no slot keeps the
    // marker it came with.
    GridData2->OnGetBtnParams = [this](TCustomMDBGrid*, TDBGColumn* column, TCellFont&, QColor&, TSortMarker& marker,
                                       bool) {
        for (int slot = 0; column && slot < kSortSlots; ++slot)
            if (!TriField[slot].isEmpty() && TriField[slot].compare(column->FieldName(), Qt::CaseInsensitive) == 0)
                marker = TriDesc[slot] ? smDown : smUp;
    };
    GridData2->OnDblClick = [this](TCustomMDBGrid*) { btDetailClick(); };
    // Key events of this grid, and of gridIndiv below, pass through eventFilter, which tracks the
    // Ctrl key.
    GridData2->installEventFilter(this);

    auto* panel = new QWidget(split);
    panel->setObjectName(QStringLiteral("panIndiv"));
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    lbInterlocuteurs = kit.label(panel, QStringLiteral("lbInterlocuteurs"), QStringLiteral("Interlocuteurs"));
    lbInterlocuteurs->setTextFormat(Qt::RichText);
    panelLayout->addWidget(lbInterlocuteurs);
    // ApplyModules trims this list by position: the first three columns are the ones kept without
    // the agenda module, and the third is the one dropped without the follow-up module. A new
    // column has to be placed with that in mind.
    gridIndiv = makeGrid(this, panel, QStringLiteral("gridIndiv"), DSIndivs,
                         {{"EST_SOC_INDIV_COU", " "},
                          {"FULL_NOM_INDIV_COU", "Individu"},
                          {"LIBELLE_SUIV_COU", "Suivi"},
                          {"LIB_SUIV_TPS_COU", "Action de suivi"},
                          {"LIB_ACT_TPS_COU", "Activité (suivi)"},
                          {"LIB_TAC_TPS_COU", "Tâche (suivi)"},
                          {"LIB_FISCAL_TPS_COU", "Fiscal (suivi)"},
                          {"LIB_PRG_COU", "Programme"},
                          {"LIB_ACT_PRG_COU", "Activité (programme)"},
                          {"LIB_TAC_PRG_COU", "Tâche (programme)"},
                          {"LIB_FISCAL_PRG_COU", "Fiscal (programme)"}});
    gridIndiv->Columns()[0]->SetWidth(24);
    // Paints an icon in place of the number in the first column: the value 1 gives icon 7, any
    // other value icon 3. The other columns leave at the first test, as does a closed or empty
    // contact list, where there is no field to read.
    gridIndiv->OnDrawColumnCell = [this](TCustomMDBGrid*, QPainter& canvas, const QRect& rect, int, TDBGColumn* column,
                                         TCustomMDBGrid::DrawState) {
        if (column->FieldName() != QLatin1String("EST_SOC_INDIV_COU") || !QIndivs->active() || QIndivs->isEmpty())
            return;
        canvas.fillRect(rect, column->Color());
        const int kind = QIndivs->fieldByName(QStringLiteral("EST_SOC_INDIV_COU"))->asInteger();
        TContactListColumns::paintKindIcon(canvas, rect, kind == 1 ? 7 : 3, 1);
    };
    gridIndiv->OnTitleBtnClick = [this](TCustomMDBGrid*, int, TDBGColumn* column) {
        if (column)
            gridIndivTitleBtnClick(column->FieldName());
    };
    gridIndiv->OnGetBtnParams = [this](TCustomMDBGrid*, TDBGColumn* column, TCellFont&, QColor&, TSortMarker& marker,
                                       bool) {
        for (int slot = 0; column && slot < kSortSlots; ++slot)
            if (!TriFieldI[slot].isEmpty() && TriFieldI[slot].compare(column->FieldName(), Qt::CaseInsensitive) == 0)
                marker = TriDescI[slot] ? smDown : smUp;
    };
    gridIndiv->OnDblClick = [this](TCustomMDBGrid*) { gridIndivDblClick(); };
    gridIndiv->installEventFilter(this);
    panelLayout->addWidget(gridIndiv, 1);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    content->insertWidget(content->indexOf(gridData), split, 1);
}

void TFAM006A::FormShow()
{
    TFMainLstData::FormShow();
    // A path set before the form is shown is kept.
    ReportPath = ReportPath.isEmpty() ? QStringLiteral("Etats/Courrier/") : ReportPath;
    ParamName = QStringLiteral("V_NUM_COU");
    ParamFieldName = QStringLiteral("NUM_COU");
    ParamName2 = QStringLiteral("V_NUM_INDIV");
    ParamFieldName2 = QStringLiteral("NUM_INDIV_COU");
    mCurrentView = QStringLiteral("V_GEN_COURRIER_SORTANT");

    // Without form services every right counts as refused: both buttons are disabled and the panel
    // is hidden. Right 3 governs deletion, 2 adding, and 1 the whole content.
    TFormServices* s = TFormKit::services();
    setToolVisible(btDel, true);
    btDel->setEnabled(s && s->AllowAccess(QStringLiteral("FIC_COURRIER"), 3));
    btAdd->setEnabled(s && s->AllowAccess(QStringLiteral("FIC_COURRIER"), 2));
    if (!s || !s->AllowAccess(QStringLiteral("FIC_COURRIER"), 1))
        panForm->hide();

    {
        // Adding and removing tabs changes the current index, and each change would run a search.
        // The blocker lasts until the closing brace, so the choice of the first tab is silent too.
        const QSignalBlocker quiet(AdvTabCarnet);
        while (AdvTabCarnet->count() > 0)
            AdvTabCarnet->removeTab(0);
        QTabs->close();
        QTabs->open();
        for (QTabs->first(); !QTabs->eof(); QTabs->next()) {
            const int tab = AdvTabCarnet->addTab(ui::MenuImages::instance().icon(5),
                                                 QTabs->fieldByName(QStringLiteral("LIBELLE_REF_SP"))->asString());
            // The register number travels as tab data; currentCarnet reads it back, and the label
            // serves for display only.
            AdvTabCarnet->setTabData(tab, QTabs->fieldByName(QStringLiteral("NUM_REF_SP"))->asInteger());
        }
        QTabs->first();
        AdvTabCarnet->setCurrentIndex(0);
    }

    // The most recent year holding mail, chosen without a search of its own.
    m_fillingYears = true;
    CBAnnee->clear();
    CBAnnee->addItem(AllYears);
    QAnnee->close();
    QAnnee->open();
    QAnnee->fetchAll();
    for (QAnnee->first(); !QAnnee->eof(); QAnnee->next())
        CBAnnee->addItem(QString::number(QAnnee->fieldByName(QStringLiteral("ANNEE"))->asInteger()));
    // Entry 0 is "Toutes" and the years follow in descending order, so with 2024 and 2023 entry 1
    // is 2024. If no letter has a date, the box stays on "Toutes".
    if (CBAnnee->count() > 1)
        CBAnnee->setCurrentIndex(1);
    m_fillingYears = false;
    // Called by hand because the box's handler was silenced while it was filled.
    applyYearAndRegister();
    if (CBAnnee->count() > 1) {
        // Reopening QData on the new condition is also what fills the letters grid, through
        // afterOpen.
        QData->close();
        QData->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from ") + mCurrentView,
                                  QStringLiteral("where ") + WhereClause,
                                  QStringLiteral("order by NUM_ADM_COU DESC, NUM_COU DESC")});
        QData->open();
    }
    mFieldAct = QStringLiteral("NUM_ACT_COU");
    // After the report menus' own handler, connected when the window was made.
    if (!m_secondChooserConnected) {
        // The form can be shown more than once; a second connection would open the file chooser
        // twice for one click.
        m_secondChooserConnected = true;
        for (QAction* more : {menuAction(QStringLiteral("btEtat")), menuAction(QStringLiteral("popEtat"))})
            if (more)
                connect(more, &QAction::triggered, this, [this] { btEtatCourrierClick(); });
    }
}

db::DataSet* TFAM006A::reportDataSet() const
{
    return Qdata2;
}

TFAM006A::CourrierReport TFAM006A::courrierReport() const
{
    // Letter 125 gives the id "Courrier_125", the caption "Courrier 125" and the value "125" for
    // V_NUM_COU. With no current letter the number is an empty string.
    const QString number =
        Qdata2->active() && !Qdata2->isEmpty() ? Qdata2->fieldByName(QStringLiteral("NUM_COU"))->asString() : QString();
    return {QStringLiteral("Courrier_") + number, QStringLiteral("Courrier ") + number, QStringLiteral("V_NUM_COU"),
            number};
}

void TFAM006A::btEtatCourrierClick()
{
    if (!Qdata2->active() || Qdata2->isEmpty())
        return;
    // A cancelled dialog returns an empty string, and then no report is run.
    const QString chosen =
        QFileDialog::getOpenFileName(this, QString(), ReportPath, TReportWindowMenus::templateFilter());
    if (!chosen.isEmpty())
        runCourrierReport(chosen);
}

void TFAM006A::runCourrierReport(const QString& templateFile)
{
    const CourrierReport report = courrierReport();
    TReportDispatch::instance().runner().CreateReport(report.id, templateFile, report.caption, report.paramName,
                                                      report.paramValue, QString(), QString(), QString(), false,
                                                      nullptr, false);
}

void TFAM006A::ApplyModules()
{
    TFMainLstData::ApplyModules();
    TFormServices* s = TFormKit::services();
    // Deletes from the end so that the remaining indexes stay valid: of eleven columns, the last
    // eight go. Columns are deleted, not hidden, so nothing here brings them back.
    if (!s || !s->ModuleActive(QStringLiteral("ID_AGENDA")))
        while (gridIndiv->Columns().Count() > 3)
            gridIndiv->Columns().Delete(gridIndiv->Columns().Count() - 1);
    // Index 2 is LIBELLE_SUIV_COU, which the agenda trimming above leaves in place.
    if ((!s || !s->ModuleActive(QStringLiteral("ID_SUIVIS"))) && gridIndiv->Columns().Count() > 2)
        gridIndiv->Columns().Delete(2);
}

QString TFAM006A::yearCondition() const
{
    bool whole = false;
    // "Toutes" fails the conversion and gives no condition. For a year the text is rebuilt from
    // the converted integer, so what the box contains is never copied into the SQL.
    const int year = CBAnnee->currentText().toInt(&whole);
    // Only a checked number enters the statement.
    if (!whole || CBAnnee->currentText() == AllYears)
        return {};
    return QStringLiteral(" ExtractYear(DATE_COU) = ") + QString::number(year);
}

int TFAM006A::currentCarnet() const
{
    // With no tabs the current index is -1 and tabData returns an invalid variant, hence the
    // fallback.
    const QVariant tab = AdvTabCarnet->tabData(AdvTabCarnet->currentIndex());
    return tab.isValid() ? tab.toInt() : kDefaultCarnet;
}

void TFAM006A::applyYearAndRegister()
{
    // The year goes with the register into the list's fixed condition, so
    // that every search of the list form (box, activity, filter cleared,
    // advanced search) carries it.
    mAnnee = yearCondition();
    // The year condition starts with a space, so " and" joins directly: "NUM_CARNET_COU=960001 and
    // ExtractYear(DATE_COU) = 2024". For all years only the register part remains.
    WhereClause = QStringLiteral("NUM_CARNET_COU=") + QString::number(currentCarnet());
    if (!mAnnee.isEmpty())
        WhereClause += QStringLiteral(" and") + mAnnee;
}

void TFAM006A::AdvTabCarnetChange(int)
{
    applyYearAndRegister();
    // The search takes its fields from the open list's columns: it closes the list itself.
    Search(QString(), true);
}

void TFAM006A::CBAnneeChange()
{
    // The condition has to be renewed before the search, which would otherwise run with the
    // previous year.
    applyYearAndRegister();
    Search(QString(), true);
}

void TFAM006A::swapView(const QString& view)
{
    // Set before QData opens, since the open triggers rebuildLetters, which selects from
    // mCurrentView.
    mCurrentView = view;
    QData->close();
    const QString sql = QData->sqlText();
    // Keeps the statement from its "where" on, or from its "order by" if it has no condition, and
    // puts a new "SELECT * FROM" before it. Both views must therefore offer the columns named in
    // that tail and in the letters statement.
    int rest = TSqlClauseScanner::findWhere(sql);
    if (rest < 0)
        rest = TSqlClauseScanner::findOrderBy(sql);
    QData->setSql(QStringLiteral("SELECT *\nFROM ") + view + (rest >= 0 ? u'\n' + sql.mid(rest) : QString()));
    // Opened once on the new view, so that the search finds its columns.
    QData->open();
    applyYearAndRegister();
    Search(QString(), true);
}

void TFAM006A::btSortantClick()
{
    // A click on a checkable button toggles it, so a click on the direction already chosen would
    // uncheck it. Setting both states by hand keeps exactly one of them down.
    btSortant->setChecked(true);
    btEntrant->setChecked(false);
    swapView(QStringLiteral("V_GEN_COURRIER_SORTANT"));
}

void TFAM006A::btEntrantClick()
{
    btEntrant->setChecked(true);
    btSortant->setChecked(false);
    swapView(QStringLiteral("V_GEN_COURRIER_ENTRANT"));
}

void TFAM006A::QDataAfterOpenEx()
{
    if (!QAnnee->active())
        QAnnee->open();
    rebuildLetters();
}

void TFAM006A::rebuildLetters()
{
    // The condition is read at the statement's own level, so that a search
    // text or a literal holding "where" or "order by" stays in it, with its case.
    const QString sql = QData->sqlText();
    // The sort is cut off first, so that what is taken from "where" to the end is the condition
    // alone, keyword included. Without a "where" the line stays empty and all letters of the view
    // are grouped.
    const int order = TSqlClauseScanner::findOrderBy(sql);
    const QString body = order >= 0 ? sql.left(order) : sql;
    const int where = TSqlClauseScanner::findWhere(body);
    const QString condition = where >= 0 ? body.mid(where).trimmed() : QString();
    Qdata2->close();
    // A letter with three contact rows becomes one row with NB_INDIV 3. The condition applies
    // before the grouping, so a search that matches one of the three shows 1, while the contacts
    // panel, which filters on NUM_COU alone, still lists all three. The count skips nulls, so a
    // letter without a contact shows 0.
    Qdata2->setSql(QStringList{QStringLiteral("select NUM_COU, NUM_ADM_COU, DATE_COU, LIBELLE_COU, OBSERVATION_COU, "
                                              "TYPE_COU, NUM_CARNET_COU, NOM_EXPEDITEUR_COU, count(NUM_INDIV_COU) as "
                                              "NB_INDIV, FULL_NOM_CONS_COU, COUT_COU"),
                               QStringLiteral("from ") + mCurrentView, condition,
                               QStringLiteral("group by ") + kGroupedColumns,
                               QStringLiteral("order by NUM_ADM_COU DESC, NUM_COU DESC")});
    // The copied condition holds the same named parameters as QData, and their values must be set
    // before the open.
    for (const QString& name : Qdata2->paramNames())
        Qdata2->setParam(name, QData->param(name));
    Qdata2->open();
    if (db::Field* cost = Qdata2->findField(QStringLiteral("COUT_COU")))
        cost->setDisplayFormat(QStringLiteral("# ##0.00 €"));
    // Reopened so that the panel takes up the letter now current in Qdata2.
    QIndivs->close();
    QIndivs->open();
    updateTitle();
}

void TFAM006A::updateTitle()
{
    if (!Qdata2->active() || Qdata2->isEmpty()) {
        lbInterlocuteurs->setText(QStringLiteral("Interlocuteurs"));
        return;
    }
    // The label shows rich text, so the number is escaped; a "<" or "&" in it would otherwise be
    // read as markup.
    lbInterlocuteurs->setText(QStringLiteral("<B>Détails du courrier n° ")
                              + Qdata2->fieldByName(QStringLiteral("NUM_ADM_COU"))->asString().toHtmlEscaped()
                              + QStringLiteral("<B>"));
}

void TFAM006A::btAddClick()
{
    // A new letter passes -1 in place of a number, with the direction, "E" for incoming or "S" for
    // outgoing, and the register taken from what the list shows.
    if (TMainWindowInterface* main = TFormEnvironment::current().mainWindow)
        main->CreateUAM006B(-1, this, QStringLiteral("Nouveau courrier"),
                            btEntrant->isChecked() ? QStringLiteral("E") : QStringLiteral("S"), currentCarnet());
}

void TFAM006A::btDetailClick()
{
    if (!Qdata2->active() || Qdata2->isEmpty())
        return;
    const int number = Qdata2->fieldByName(QStringLiteral("NUM_COU"))->asInteger();
    if (TMainWindowInterface* main = TFormEnvironment::current().mainWindow)
        main->CreateUAM006B(number, this, QStringLiteral("Courrier N°") + QString::number(number), QString(),
                            kDefaultCarnet);
}

void TFAM006A::gridIndivDblClick()
{
    if (!QIndivs->active() || QIndivs->isEmpty())
        return;
    // A row can have no contact number; there is then no record to open.
    db::Field* contact = QIndivs->fieldByName(QStringLiteral("NUM_INDIV_COU"));
    if (contact->isNull())
        return;
    if (TMainWindowInterface* main = TFormEnvironment::current().mainWindow)
        main->CreateUAM009C(contact->asInteger(),
                            QIndivs->fieldByName(QStringLiteral("EST_SOC_INDIV_COU"))->asInteger(), nullptr,
                            QIndivs->fieldByName(QStringLiteral("FULL_NOM_INDIV_COU"))->asString(), 0);
}

void TFAM006A::btDelClick()
{
    if (!Qdata2->active() || Qdata2->isEmpty())
        return;
    if (!ui::messages().confirm(DeleteQuestion))
        return;
    const int number = Qdata2->fieldByName(QStringLiteral("NUM_COU"))->asInteger();
    // A transaction already running is reused rather than started again.
    if (!trDelete->active())
        trDelete->start();
    bool deleted = false;
    try {
        QDelete->close();
        QDelete->setSql(QStringLiteral("delete from GEN_COURRIER where NUM_COU = :NUM_COU"));
        QDelete->setParam(QStringLiteral("NUM_COU"), number);
        QDelete->execSQL();
        deleted = true;
    } catch (...) {
        // Committed whatever happened, then the refusal reaches the handler.
        if (trDelete->active())
            trDelete->commit();
        throw;
    }
    if (trDelete->active())
        trDelete->commit();
    // Reached only after the commit, so that the list's own transaction, trData, can see the
    // deletion. A failed statement has already left through the rethrow.
    if (deleted)
        RefreshData();
}

// Keeps the sort as parallel slots of field and direction, then rewrites the last line of the
// statement. From DATE_COU ascending, a second click gives DATE_COU desc, Ctrl and a click on
// LIBELLE_COU adds it as a second key, and a plain click on NUM_COU leaves NUM_COU alone.
void TFAM006A::sortQuery(db::Query* query, QString* fields, bool* desc, bool ctrl, const QString& fieldName)
{
    // Slots are filled from 0 without gaps, so a field in slot 9 means that ten are in use.
    // Nothing has been changed yet at this point.
    if (!fields[9].isEmpty()) {
        ui::messages().warning(sortLimitMessage());
        return;
    }
    // Done before the lookup: a field that was only a secondary key is no longer found, and starts
    // afresh as the ascending main key.
    if (!ctrl)
        for (int slot = 1; slot < kSortSlots; ++slot) {
            fields[slot].clear();
            desc[slot] = false;
        }
    int found = -1;
    for (int slot = 0; slot < kSortSlots && found < 0; ++slot)
        if (fields[slot] == fieldName)
            found = slot;
    if (found >= 0) {
        desc[found] = !desc[found];
    } else if (ctrl) {
        for (int slot = 0; slot < kSortSlots; ++slot)
            if (fields[slot].isEmpty()) {
                fields[slot] = fieldName;
                desc[slot] = false;
                break;
            }
    } else {
        fields[0] = fieldName;
        desc[0] = false;
    }
    QStringList order;
    for (int slot = 0; slot < kSortSlots; ++slot)
        if (!fields[slot].isEmpty())
            order << TListSearchBuilder::quoteIdentifier(fields[slot])
                    + (desc[slot] ? QStringLiteral(" desc") : QString());
    // The last line is taken to be the "order by" and nothing else. The statements set for Qdata2
    // and QIndivs end that way, and so does the one written here; a condition on that line would
    // be lost.
    QStringList lines = query->sql();
    query->close();
    if (!lines.isEmpty())
        lines.removeLast();
    lines << QStringLiteral(" order by ") + order.join(u',');
    // Taken before setSql replaces the statement, then given back to the parameters that still
    // exist, so that the reopened query keeps its search values or its letter number.
    const QHash<QString, QVariant> kept = [&] {
        QHash<QString, QVariant> values;
        for (const QString& name : query->paramNames())
            values.insert(name, query->param(name));
        return values;
    }();
    query->setSql(lines);
    for (auto it = kept.begin(); it != kept.end(); ++it)
        if (query->paramNames().contains(it.key()))
            query->setParam(it.key(), it.value());
    query->open();
}

void TFAM006A::GridData2TitleBtnClick(const QString& fieldName)
{
    const bool ctrl = FCtrlState || (QApplication::keyboardModifiers() & Qt::ControlModifier);
    sortQuery(Qdata2, TriField, TriDesc, ctrl, fieldName);
    // The new order brings another letter to the top, so the contacts are read again.
    QIndivs->close();
    QIndivs->open();
}

void TFAM006A::gridIndivTitleBtnClick(const QString& fieldName)
{
    const bool ctrl = FCtrlStateI || (QApplication::keyboardModifiers() & Qt::ControlModifier);
    sortQuery(QIndivs, TriFieldI, TriDescI, ctrl, fieldName);
}

bool TFAM006A::eventFilter(QObject* watched, QEvent* event)
{
    // A key pressed with Ctrl held raises the flag that gridIndivTitleBtnClick reads, and any key
    // release lowers it. The event is then handed to the list form, whose answer decides whether
    // it goes further.
    if (event->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(event)->modifiers() & Qt::ControlModifier)
            FCtrlStateI = true;
    } else if (event->type() == QEvent::KeyRelease) {
        FCtrlStateI = false;
    }
    return TFMainLstData::eventFilter(watched, event);
}
