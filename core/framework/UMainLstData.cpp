/*
 * Drives a window that lists the rows of a query in a grid, where the user searches, sorts,
 * refreshes, counts or analyses them and opens one as a record. The text held by QData is the
 * state everything shares: Search, a click on a column title and the SQL panel each close QData,
 * replace its text and open it again. The handlers around that opening then bring the panel, the
 * known field names, the buttons and the cube into step. The constructor builds the widgets,
 * SetParam gives the window name that the stored search fields depend on, and FormShow applies the
 * options.
 */
#include "core/framework/UMainLstData.h"

#include "core/framework/UReportDispatch.h"
#include "core/framework/UReportWindowMenus.h"

#include "core/framework/UFormFactory.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UFormServices.h"
#include "core/framework/UListSearchBuilder.h"
#include "core/framework/UListAnalysis.h"
#include "core/framework/UListTools.h"
#include "core/framework/USqlClauseScanner.h"
#include "grid/BMDBGrid.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/os/soft_assert.h"
#include "platform/ui/message_service.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// The rows behind cbActivite: the number goes into the search request, the label into the combo,
// in the order this query gives.
const char* const kActiviteSql[] = {"select NUM_REF_SP,LIBELLE_REF_SP", "from REF_SP", "where NUM_CAT_REF_SP= 900",
                                    "order by ORDER_REF_SP, LIBELLE_REF_SP"};
// The combo's first entry. It has no row in m_activites, so choosing it leaves mActivite at -1.
const QString kAllActivities = QStringLiteral("Toutes activités...");
// In milliseconds. It serves both as the timer's first interval and as the fallback when the
// stored option is unusable.
constexpr int kDefaultSearchDelay = 600;

// Can be null, so callers test it and fall back to a default or do nothing.
TFormServices* services()
{
    return TFormKit::services();
}

// Splits the query's key field list on semicolons and skips empty pieces, so "A;B;" gives A and B
// and an empty list gives no entries.
QStringList keyFieldsOf(const db::Query& data)
{
    return data.keyFields().split(u';', Qt::SkipEmptyParts);
}

} // namespace

// The build order matters: buildMenus runs before buildToolBar, which hangs popTool and popEtats
// on its buttons, and the data sources exist before the grid that is tied to DSData.
TFMainLstData::TFMainLstData(QWidget* parent) : TFMainMDI(parent)
{
    PanBottom->hide();
    const TFormKit kit(this);
    trData = kit.transaction(QStringLiteral("trData"));
    // Ending trData without an explicit commit rolls back; RefreshData commits it on purpose
    // before it reopens the list.
    trData->setDefaultAction(db::EndAction::Rollback);
    QData = kit.query(QStringLiteral("QData"), trData);
    // These handlers write to the SQL panel's edits, the detail button and the menus, which are
    // built further down. QData must therefore not be opened before the constructor has finished.
    QData->events.beforeOpen = [this](db::DataSet&) { QDataBeforeOpen(); };
    QData->events.afterOpen = [this](db::DataSet&) { QDataAfterOpen(); };
    DSData = kit.dataSource(QStringLiteral("DSData"), QData);
    trDelete = kit.transaction(QStringLiteral("trDelete"));
    QDelete = kit.query(QStringLiteral("QDelete"), trDelete);
    trActivite = kit.transaction(QStringLiteral("trActivite"));
    QActivite = kit.query(QStringLiteral("QActivite"), trActivite);
    for (const char* line : kActiviteSql)
        QActivite->sql() << QString::fromLatin1(line);
    QActivite->events.afterOpen = [this](db::DataSet&) { QActiviteAfterOpen(); };
    // The analysis reads the list's own query unless a window points CubeQuery at another one.
    CubeQuery = QData;
    // A copy is taken here, so a default builder registered later does not reach windows already
    // constructed. A window can still set its own before it is shown.
    advancedSearch = defaultAdvancedSearch();

    tmSearch = own(new QTimer(this));
    tmSearch->setObjectName(QStringLiteral("tmSearch"));
    // Single shot with a restart on each request: a burst of typing ends in one search, after the
    // last key.
    tmSearch->setSingleShot(true);
    tmSearch->setInterval(kDefaultSearchDelay);
    connect(tmSearch, &QTimer::timeout, this, [this] { tmSearchTimer(); });

    auto* content = new QVBoxLayout(panForm);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    buildMenus();
    buildSearchBar();
    buildToolBar();
    content->addWidget(ToolBarForm);
    content->addWidget(ToolBar1);
    content->addWidget(toolBarCube);
    buildSqlPanel();
    content->addWidget(panSQL);

    gridData = own(new TBMDBGrid(panForm));
    gridData->setObjectName(QStringLiteral("gridData"));
    gridData->SetDataSource(DSData);
    gridData->SetRowsHeight(17);
    gridData->SetRowColored(2);
    gridData->SetRowColor2(QColor(248, 248, 248));
    gridData->OnTitleBtnClick = [this](TCustomMDBGrid*, int, TDBGColumn* column) {
        if (column)
            gridDataTitleBtnClick(column->FieldName());
    };
    // Draws the sort arrow of a column by looking its field up in the sort slots, ignoring case. A
    // descending slot gives smDown, an ascending one smUp, and a column in no slot keeps the
    // marker it came with.
    gridData->OnGetBtnParams = [this](TCustomMDBGrid*, TDBGColumn* column, TCellFont&, QColor&, TSortMarker& marker,
                                      bool) {
        if (!column)
            return;
        for (int slot = 0; slot < kSortSlots; ++slot)
            if (!TriField[slot].isEmpty() && TriField[slot].compare(column->FieldName(), Qt::CaseInsensitive) == 0)
                marker = TriDesc[slot] ? smDown : smUp;
    };
    gridData->OnDblClick = [this](TCustomMDBGrid*) { btDetailClick(); };
    gridData->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(gridData, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popLst->popup(gridData->mapToGlobal(at)); });
    content->addWidget(gridData, 1);
    // The window sees the keys before its controls (Ctrl held for sorting).
    installEventFilter(this);
    // The grid usually has the focus when a title is clicked, so its keys have to be watched as
    // well as the window's.
    gridData->installEventFilter(this);
    // The report menus fill themselves from the window's report folder when they open.
    TReportWindowMenus::install(this, TReportDispatch::instance());
    TListTools::install(this);
}

TFMainLstData::~TFMainLstData() = default;

// One builder shared by the whole program, kept in a function-local static so that it exists
// whenever the first caller asks. The reference returned lets a caller install or replace it.
std::function<QString(db::Query& query, bool useAliases)>& TFMainLstData::defaultAdvancedSearch()
{
    static std::function<QString(db::Query & query, bool useAliases)> builder;
    return builder;
}

QString TFMainLstData::sortLimitMessage()
{
    return QStringLiteral("Vous ne pouvez pas trier sur plus de 10 champs simultanément !");
}

// Finds an entry by object name, nested sub-menus included, in the order popTool, popLst,
// popEtats. Null when no menu has it, yet FormShow, FormClose, QDataAfterOpen and syncContextMenu
// use the result untested: the names they ask for must stay as buildMenus sets them.
QAction* TFMainLstData::menuAction(const QString& name) const
{
    for (QMenu* menu : {popTool, popLst, popEtats})
        if (QAction* action = menu->findChild<QAction*>(name))
            return action;
    return nullptr;
}

void TFMainLstData::buildMenus()
{
    const auto addMenuEntry = &TFormKit::menuEntry;
    popTool = own(new QMenu(this));
    popTool->setObjectName(QStringLiteral("popTool"));
    addMenuEntry(popTool, QStringLiteral("Exporterlaliste1"), QStringLiteral("Exporter la liste..."), 75);
    connect(addMenuEntry(popTool, QStringLiteral("Compterleslignes1"), QStringLiteral("Compter les lignes"), -1),
            &QAction::triggered, this, [this] { CompterLesLignesClick(); });
    popTool->addSeparator()->setObjectName(QStringLiteral("sepAnalys"));
    addMenuEntry(popTool, QStringLiteral("ExportationExcel1"), QStringLiteral("Exportation Excel..."), 164);
    QAction* analysis =
        addMenuEntry(popTool, QStringLiteral("Analyserlesdonnes1"), QStringLiteral("Analyser les données"), 158);
    analysis->setCheckable(true);
    // Connected to toggled, not triggered, so that code calling setChecked has the same effect as
    // the user's click. The same goes for the SQL mode and the single colour.
    connect(analysis, &QAction::toggled, this, [this](bool on) { ShowCube(on); });
    popTool->addSeparator();
    QAction* sqlMode = addMenuEntry(popTool, QStringLiteral("VoirSQL1"), QStringLiteral("Mode SQL"), 53);
    sqlMode->setCheckable(true);
    connect(sqlMode, &QAction::toggled, this, [this](bool on) { VoirSQL1Click(on); });
    popTool->addSeparator();
    QAction* single =
        addMenuEntry(popTool, QStringLiteral("acColorUnique"), QStringLiteral("Couleur unique dans la liste"), -1);
    single->setCheckable(true);
    connect(single, &QAction::toggled, this, [this](bool on) { acColorUniqueClick(on); });
    connect(addMenuEntry(popTool, QStringLiteral("paramSearch"),
                         QStringLiteral("Paramétrer l'étendue de la recherche par défaut..."), -1),
            &QAction::triggered, this, [this] { paramSearchClick(); });

    popEtats = own(new QMenu(this));
    popEtats->setObjectName(QStringLiteral("popEtats"));
    // The two sub-menus must stay in this order, here and in popLst: reportMenuPopup tells them
    // apart by position alone.
    popEtats->addMenu(QStringLiteral("Etats"))->menuAction()->setObjectName(QStringLiteral("menPopEtats"));
    popEtats->addSeparator();
    popEtats->addMenu(QStringLiteral("Etats sur liste"))
        ->menuAction()
        ->setObjectName(QStringLiteral("menPopEtatsListe"));
    addMenuEntry(popEtats, QStringLiteral("btEtat"), QStringLiteral("Plus d'états ..."), 68);
    popEtats->addSeparator()->setObjectName(QStringLiteral("sepBloc"));
    addMenuEntry(popEtats, QStringLiteral("Crerunblocdtats1"), QStringLiteral("Créer un bloc d'états..."), 69);
    addMenuEntry(popEtats, QStringLiteral("variablesdtats1"), QStringLiteral("Variables d'états"), 10);

    popLst = own(new QMenu(this));
    popLst->setObjectName(QStringLiteral("popLst"));
    QMenu* listReports = popLst->addMenu(QStringLiteral("Etats"));
    listReports->menuAction()->setObjectName(QStringLiteral("PopListeEtat"));
    listReports->menuAction()->setProperty("imageIndex", 36);
    popLst->addSeparator();
    QMenu* allReports = popLst->addMenu(QStringLiteral("Etats sur liste"));
    allReports->menuAction()->setObjectName(QStringLiteral("popListeEtatsAll"));
    allReports->menuAction()->setProperty("imageIndex", 45);
    addMenuEntry(popLst, QStringLiteral("popEtat"), QStringLiteral("Plus d'états ..."), 68);
    popLst->addSeparator();
    connect(addMenuEntry(popLst, QStringLiteral("popDetail"), QStringLiteral("Editer"), 66), &QAction::triggered, this,
            [this] { btDetailClick(); });
    connect(addMenuEntry(popLst, QStringLiteral("popRefresh"), QStringLiteral("Actualiser"), 35), &QAction::triggered,
            this, [this] { RefreshData(); });
    connect(addMenuEntry(popLst, QStringLiteral("popAdd"), QStringLiteral("Créer"), 65), &QAction::triggered, this,
            [this] { btAddClick(); });
    popLst->addSeparator();
    connect(addMenuEntry(popLst, QStringLiteral("popDel"), QStringLiteral("Supprimer"), 34), &QAction::triggered, this,
            [this] { btDelClick(); });
    // The entries are matched to the toolbar each time the menu opens, so a window that hides or
    // disables a button need not care about the context menu.
    connect(popLst, &QMenu::aboutToShow, this, [this] {
        syncContextMenu();
        reportMenuPopup(popLst);
    });
    connect(popEtats, &QMenu::aboutToShow, this, [this] { reportMenuPopup(popEtats); });
}

void TFMainLstData::buildSearchBar()
{
    const TFormKit kit(this);
    ToolBarForm = own(new QToolBar(panForm));
    ToolBarForm->setObjectName(QStringLiteral("ToolBarForm"));
    lbSearch = own(new QLabel(QStringLiteral(" Rechercher : "), ToolBarForm));
    lbSearch->setFixedHeight(22);
    ToolBarForm->addWidget(lbSearch);
    edSearch = own(new QLineEdit(ToolBarForm));
    edSearch->setObjectName(QStringLiteral("edSearch"));
    // The filter sees the key releases that start a search; edSearchKeyUp is reached through it
    // and not through a signal of the edit.
    edSearch->installEventFilter(this);
    ToolBarForm->addWidget(edSearch);
    btSearch = kit.toolButton(ToolBarForm, QStringLiteral("btSearch"), QString(), 4);
    btAvancee = kit.toolButton(ToolBarForm, QStringLiteral("btAvancee"), QStringLiteral("Avancée..."), 20);
    btNoFiltre = kit.toolButton(ToolBarForm, QStringLiteral("btNoFiltre"), QStringLiteral("Annuler le filtre"), 89);
    btNoFiltre->setEnabled(false);
    // Enabled once the window has a builder to offer (FormShow).
    btAvancee->setEnabled(false);
    AdvToolBarSeparator1 = ToolBarForm->addSeparator();
    AdvToolBarSeparator1->setObjectName(QStringLiteral("AdvToolBarSeparator1"));
    cbActivite = own(new QComboBox(ToolBarForm));
    cbActivite->setObjectName(QStringLiteral("cbActivite"));
    cbActivite->setMaxVisibleItems(21);
    // As wide as its longest follow-up type, "Toutes activités..." included.
    cbActivite->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The action is kept because a toolbar shows or hides an added widget through its action;
    // ApplyModules uses it for that.
    cbActiviteAction = ToolBarForm->addWidget(cbActivite);
    connect(btSearch, &QToolButton::clicked, this, [this] { btSearchClick(); });
    connect(btNoFiltre, &QToolButton::clicked, this, [this] { btNoFiltreClick(); });
    connect(btAvancee, &QToolButton::clicked, this, [this] { btAvanceeClick(); });
    // Filling the combo would fire this for its own insertions, which is why QActiviteAfterOpen
    // blocks the signals.
    connect(cbActivite, &QComboBox::currentTextChanged, this, [this] { cbActiviteChange(); });
}

void TFMainLstData::buildToolBar()
{
    const TFormKit kit(this);
    ToolBar1 = own(new QToolBar(panForm));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    btTool = kit.toolButton(ToolBar1, QStringLiteral("btTool"), QStringLiteral("Outils..."), 13);
    btTool->setToolTip(QStringLiteral("Exporter..."));
    btTool->setMenu(popTool);
    btTool->setPopupMode(QToolButton::InstantPopup);
    btClose = kit.toolButton(ToolBar1, QStringLiteral("btClose"), QStringLiteral("Fermer"), 121);
    btDel = kit.toolButton(ToolBar1, QStringLiteral("btDel"), QStringLiteral("Suppr."), 34);
    btAdd = kit.toolButton(ToolBar1, QStringLiteral("btAdd"), QStringLiteral("Créer"), 65);
    btRefresh = kit.toolButton(ToolBar1, QStringLiteral("btRefresh"), QStringLiteral("Actualiser"), 35);
    btDetail = kit.toolButton(ToolBar1, QStringLiteral("btDetail"), QStringLiteral("&Editer"), 66);
    btEtats = kit.toolButton(ToolBar1, QStringLiteral("btEtats"), QStringLiteral("Etats"), 68);
    btEtats->setMenu(popEtats);
    btEtats->setPopupMode(QToolButton::InstantPopup);
    connect(btClose, &QToolButton::clicked, this, [this] { closeWindow(); });
    connect(btDel, &QToolButton::clicked, this, [this] { btDelClick(); });
    connect(btAdd, &QToolButton::clicked, this, [this] { btAddClick(); });
    connect(btRefresh, &QToolButton::clicked, this, [this] { RefreshData(); });
    connect(btDetail, &QToolButton::clicked, this, [this] { btDetailClick(); });

    toolBarCube = own(new QToolBar(panForm));
    toolBarCube->setObjectName(QStringLiteral("toolBarCube"));
    btGrille = kit.toolButton(toolBarCube, QStringLiteral("btGrille"), QStringLiteral("Grille"), 15);
    btCube = kit.toolButton(toolBarCube, QStringLiteral("btCube"), QStringLiteral("Cube"), 158);
    btGraph = kit.toolButton(toolBarCube, QStringLiteral("btGraph"), QStringLiteral("Graphique"), 97);
    for (QToolButton* button : {btGrille, btCube, btGraph}) {
        button->setCheckable(true);
        // Auto-exclusive buttons with the same parent act as one group, so checking one releases
        // the other two.
        button->setAutoExclusive(true);
    }
    btGrille->setChecked(true);
    connect(btGrille, &QToolButton::clicked, this, [this] { btGrilleClick(); });
    connect(btCube, &QToolButton::clicked, this, [this] { btCubeClick(); });
    connect(btGraph, &QToolButton::clicked, this, [this] { btGraphClick(); });
    toolBarCube->hide();
}

void TFMainLstData::buildSqlPanel()
{
    panSQL = own(new QWidget(panForm));
    panSQL->setObjectName(QStringLiteral("panSQL"));
    auto* grid = new QGridLayout(panSQL);
    // Pointers to the members themselves, so that the loop creates the four edits and stores them.
    // Their order is the order of the statement's lines: select, from, where, order by.
    QLineEdit** lines[] = {&edSELECT, &edFrom, &edWhere, &edOrder};
    const char* names[] = {"edSELECT", "edFrom", "edWhere", "edOrder"};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(QStringLiteral("#%1").arg(i + 1), panSQL), i, 0);
        *lines[i] = own(new QLineEdit(panSQL));
        (*lines[i])->setObjectName(QString::fromLatin1(names[i]));
        grid->addWidget(*lines[i], i, 1);
    }
    edSELECT->setReadOnly(true);
    edFrom->setReadOnly(true);
    const TFormKit kit(this);
    btExecuteSQL = kit.button(panSQL, QStringLiteral("btExecuteSQL"), QStringLiteral("&Execute SQL"), 123);
    btCopySQL = kit.button(panSQL, QStringLiteral("btCopySQL"), QStringLiteral("Copier script"), 86);
    grid->addWidget(btExecuteSQL, 0, 2);
    grid->addWidget(btCopySQL, 1, 2);
    connect(btExecuteSQL, &QPushButton::clicked, this, [this] { btExecuteSQLClick(); });
    connect(btCopySQL, &QPushButton::clicked, this, [this] { btCopySQLClick(); });
    panSQL->hide();
}

// The base class comes first because the search fields are looked up under the name it sets.
// Opening QActivite refills the combo and puts mActivite back to -1, so this is done before the
// list is loaded.
void TFMainLstData::SetParam(const QString& mName, const QString& mCaption_, int mImgIndex, bool mApplyStyle,
                             bool DoRefreshData)
{
    TFMainMDI::SetParam(mName, mCaption_, mImgIndex, mApplyStyle, DoRefreshData);
    // The stored search fields are kept under the window name, known only now.
    loadSearchFields();
    QActivite->close();
    QActivite->open();
    QActivite->first();
    if (DoRefreshData)
        RefreshData();
    mCaption = mCaption_;
    ToolBarForm->setWindowTitle(QStringLiteral("  ") + captionOf(mCaption_).chopped(1));
}

// Applies the stored options each time the window is shown. Without services the timer, the
// colours and the menu entries stay as they were built.
void TFMainLstData::FormShow()
{
    if (formClassName() != QStringLiteral("TFAM018B"))
        setHelpKeyword(QStringLiteral("TFMainLstData"));
    // The focus goes to the search box only when it can take it, as a window may hide or disable
    // the box or its bar.
    if (edSearch->isVisible() && edSearch->isEnabled() && ToolBarForm->isVisible())
        edSearch->setFocus();
    if (TFormServices* s = services()) {
        optFrappe = s->GetParam(QStringLiteral("OPT_RECH_FRAPPE")) == QStringLiteral("OUI");
        // A missing or malformed delay keeps the form's own.
        const int delay = s->GetParamInt(QStringLiteral("OPT_TIME_FRAPPE"), kDefaultSearchDelay);
        // A negative delay falls back to 600 ms; 0 is accepted and makes the search run as soon as
        // the event loop is free.
        tmSearch->setInterval(delay >= 0 ? delay : kDefaultSearchDelay);
        // If this changes the check mark, toggled fires and acColorUniqueClick recolours the grid,
        // so no separate call is needed.
        menuAction(QStringLiteral("acColorUnique"))->setChecked(s->GetOption(QStringLiteral("OPT_LST_COLOR_CONS")));
        menuAction(QStringLiteral("paramSearch"))->setEnabled(s->AllowAccess(QStringLiteral("ADMIN"), 2));
    }
    optFilter = true;
    // Read again here because FormClose empties the list; a window closed and shown again would
    // otherwise search on every column.
    loadSearchFields();
    // Tested this late so that a builder set by the window after construction still counts.
    btAvancee->setEnabled(bool(advancedSearch));
    ApplyModules();
}

void TFMainLstData::FormClose()
{
    LstSearchField.clear();
    if (TFormServices* s = services())
        s->SetOption(QStringLiteral("OPT_LST_COLOR_CONS"), menuAction(QStringLiteral("acColorUnique"))->isChecked());
}

// Shows the activity combo and its separator only when the follow-up module is active. Without
// services the module counts as inactive and both are hidden.
void TFMainLstData::ApplyModules()
{
    TFormServices* s = services();
    const bool suivis = s && s->ModuleActive(QStringLiteral("ID_SUIVIS"));
    cbActiviteAction->setVisible(suivis);
    AdvToolBarSeparator1->setVisible(suivis);
}

// The fields are stored as one semicolon-separated value under "SEARCH_" and the window's object
// name. No services or an empty value leaves the list empty, which searchFields takes as no
// restriction.
void TFMainLstData::loadSearchFields()
{
    LstSearchField.clear();
    if (TFormServices* s = services())
        LstSearchField = s->GetParam(QStringLiteral("SEARCH_") + objectName()).split(u';', Qt::SkipEmptyParts);
}

// Keeps the stored names that the query really returns, as recorded at its last opening. With
// "NOM;VILLE" stored and only NOM in the query, the search runs on NOM alone. When nothing is
// stored or nothing matches, it takes the grid's columns.
QStringList TFMainLstData::searchFields() const
{
    QStringList fields;
    for (const QString& name : LstSearchField)
        if (m_dataFieldNames.contains(name, Qt::CaseInsensitive))
            fields << name;
    if (!fields.isEmpty())
        return fields;
    TDBGGridColumns& columns = gridData->Columns();
    for (int i = 0; i < columns.Count(); ++i) {
        TDBGColumn* column = columns[i];
        db::Field* field = column->Field();
        // A lookup field's value comes from another dataset, so the list's own statement has no
        // such column to search. A column without a field is kept.
        if (field && field->isLookup())
            continue;
        fields << column->FieldName();
    }
    return fields;
}

// With NoWait false this only stores the condition and restarts the timer, whose tick comes back
// here with NoWait true. The immediate form rebuilds the statement and reopens the list. The box's
// text and the activity are read at that moment, so a delayed search uses what they hold when it
// runs.
void TFMainLstData::Search(const QString& whereSearch, bool NoWait)
{
    // Cancels a pending delayed search, so that an immediate one is not followed by a second with
    // an older condition.
    tmSearch->stop();
    MyWhereSearch = whereSearch;
    if (!NoWait) {
        tmSearch->start();
        return;
    }
    ++m_searchCount;
    showFilterState(whereSearch);
    TListSearchRequest request;
    request.fields = searchFields(); // before closing: the grid's columns go with the fields
    QData->close();
    // The base is the text now in QData, so an ordering chosen by a title click or a statement run
    // from the panel is what the builder starts from.
    request.baseStatement = QData->sqlText();
    request.useAliases = UseAliases;
    request.sqlAliases = SQLAliases;
    request.searchText = edSearch->text();
    request.activite = mActivite;
    request.fieldAct = mFieldAct;
    request.whereClause = WhereClause;
    request.whereSearch = whereSearch;
    QData->setSql(TListSearchBuilder::build(request));
    QData->open();
}

void TFMainLstData::showFilterState(const QString& whereSearch)
{
    // A text in the box filters the list as much as an advanced condition does.
    btNoFiltre->setEnabled(!whereSearch.isEmpty() || !edSearch->text().isEmpty());
}

// Clearing the box starts no search by itself, as searches follow key releases, so it is run here
// at once. The chosen activity is left in place.
void TFMainLstData::btNoFiltreClick()
{
    edSearch->clear();
    Search(QString(), true);
}

void TFMainLstData::tmSearchTimer()
{
    tmSearch->stop();
    Search(MyWhereSearch, true);
}

// Enter searches at once, whatever the options. Other keys start a delayed search, and only when
// searching while typing is on. Both pass an empty condition, so typing in the box drops an
// advanced condition set earlier.
void TFMainLstData::edSearchKeyUp(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        Search(QString(), true);
    else if (optFrappe)
        Search(QString(), false);
}

// An empty condition, as from a cancelled dialog, leaves the list as it is. Otherwise the
// condition is combined with the text still in the search box, which Search reads itself.
void TFMainLstData::btAvanceeClick()
{
    if (!advancedSearch)
        return;
    const QString condition = advancedSearch(*QData, UseAliases);
    if (condition.isEmpty())
        return;
    Search(condition, true);
}

// Watches the window, the grid and the search box. It only takes note of the keys and leaves the
// event to the base class, so the widgets still receive them.
bool TFMainLstData::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(event)->modifiers() & Qt::ControlModifier)
            FCtrlState = true;
    } else if (event->type() == QEvent::KeyRelease) {
        // Any key's release clears the flag, even with Ctrl still down; gridDataTitleBtnClick
        // therefore also asks for the current keyboard modifiers.
        FCtrlState = false;
        if (watched == edSearch) {
            auto* key = static_cast<QKeyEvent*>(event);
            // A key held down sends repeated releases; only the real one at the end starts a
            // search.
            if (!key->isAutoRepeat())
                edSearchKeyUp(key->key());
        }
    }
    return TFMainMDI::eventFilter(watched, event);
}

// Reopens the list and puts the user back where they were: first on the record named in
// m_recordToKeep, else on the bookmarked row. The place and the activity are read before the
// commit and the reopening, while the old rows are still there.
void TFMainLstData::RefreshData()
{
    // Taken and emptied in one step, so the record is sought by this refresh only and a later one
    // goes back to the bookmark.
    const TRecordKey record = std::exchange(m_recordToKeep, TRecordKey());
    const db::Bookmark place = QData->active() ? QData->bookmark() : db::Bookmark();
    const QString activiteText = cbActivite->currentText();
    const int activite = mActivite;
    if (trData->active())
        trData->commit();
    // A window that has no statement yet has nothing to open; the transaction has been committed
    // all the same.
    if (QData->sqlText().trimmed().isEmpty())
        return;
    QData->open();
    if (!activiteText.isEmpty()) {
        // The text goes first: when it changes, cbActiviteChange runs and sets mActivite from the
        // label. The saved number is then written over that result.
        cbActivite->setCurrentText(activiteText);
        mActivite = activite;
    }
    // Without key fields the bookmark matches every column, and so misses a
    // row the record window changed: its key finds it.
    if (locateRecord(record))
        return;
    if (!place.isNull())
        QData->gotoBookmark(place);
}

// Moves to the row with this key and tells whether it was found. A key that is empty or still new,
// a closed query or a missing key column gives false, and RefreshData then uses its bookmark. The
// second key field counts only if the query returns it; otherwise the first one decides alone.
bool TFMainLstData::locateRecord(const TRecordKey& mKey)
{
    if (mKey.isEmpty() || mKey.isNew() || !QData->active() || !QData->findField(mKey.field))
        return false;
    if (!mKey.field2.isEmpty() && QData->findField(mKey.field2))
        return QData->locate(mKey.field + u';' + mKey.field2, QVariantList{mKey.value, mKey.value2});
    return QData->locate(mKey.field, mKey.value);
}

// Copies the statement about to run into the panel, one line per edit. A statement of three lines
// leaves edOrder empty instead of showing the previous ordering.
void TFMainLstData::QDataBeforeOpen()
{
    QLineEdit* lines[] = {edSELECT, edFrom, edWhere, edOrder};
    for (int i = 0; i < 4; ++i)
        lines[i]->setText(i < QData->sql().size() ? QData->sql().at(i) : QString());
}

void TFMainLstData::QDataAfterOpen()
{
    // Kept apart from the dataset so that searchFields can still check names while QData is
    // closed.
    m_dataFieldNames.clear();
    for (db::Field* field : QData->fields())
        m_dataFieldNames << field->fieldName();
    // Without rows there is no record to edit, so the button and its menu entry are both disabled.
    const bool rows = !QData->isEmpty();
    btDetail->setEnabled(rows);
    menuAction(QStringLiteral("popDetail"))->setEnabled(rows);
    // The analysis follows the list's searches and sorts.
    if (Cube && CubeQuery)
        Cube->LoadDataCube(CubeQuery);
}

// Rebuilds the combo and the label-to-number list together, leaving out types the user has no
// access to. Type 12, for instance, is checked under "SUIV_12"; without services nothing is left
// out.
void TFMainLstData::QActiviteAfterOpen()
{
    m_activites.clear();
    // Adding the first entry to an empty combo already changes its text. With the signals blocked
    // cbActiviteChange does not run, so mActivite is set by hand at the end.
    const QSignalBlocker quiet(cbActivite);
    cbActivite->clear();
    cbActivite->addItem(kAllActivities);
    TFormServices* s = services();
    QActivite->disableControls();
    for (QActivite->first(); !QActivite->eof(); QActivite->next()) {
        const int number = QActivite->fieldByName(QStringLiteral("NUM_REF_SP"))->asInteger();
        if (s && !s->AllowAccess(QStringLiteral("SUIV_") + QString::number(number), 1))
            continue;
        const QString label = QActivite->fieldByName(QStringLiteral("LIBELLE_REF_SP"))->asString();
        m_activites.append({number, label});
        cbActivite->addItem(label);
    }
    QActivite->enableControls();
    cbActivite->setCurrentText(kAllActivities);
    mActivite = -1;
}

// Turns the chosen label into the number the next Search will use; it does not search itself. -1
// stands for no particular activity: the first entry, an unknown label or a closed QActivite. If
// two types share a label, the first one wins.
void TFMainLstData::cbActiviteChange()
{
    mActivite = -1;
    if (!QActivite->active())
        return;
    for (const auto& entry : m_activites)
        if (entry.second == cbActivite->currentText()) {
            mActivite = entry.first;
            return;
        }
}

// Slots NOM ascending and VILLE descending give "order by NOM,VILLE desc", each name passed
// through quoteIdentifier. The comma depends on the slot's index, so slot 0 must be filled
// whenever another one is; the title click keeps it that way.
QString TFMainLstData::sortLine() const
{
    QString line = QStringLiteral(" order by ");
    for (int slot = 0; slot < kSortSlots; ++slot) {
        if (TriField[slot].isEmpty())
            continue;
        line += (slot == 0 ? QStringLiteral(" ") : QStringLiteral(","))
            + TListSearchBuilder::quoteIdentifier(TriField[slot]);
        if (TriDesc[slot])
            line += QStringLiteral(" desc");
    }
    return line;
}

// A plain click sorts on one column, and a second click on it reverses the direction. With Ctrl a
// new column is added behind the others, and one already sorted is reversed in its place. So NOM,
// then Ctrl with VILLE, then Ctrl with NOM gives NOM desc, VILLE; a plain click on VILLE then
// leaves VILLE alone, ascending.
void TFMainLstData::gridDataTitleBtnClick(const QString& fieldName)
{
    // Slots fill from 0 upwards, so a name at index 9 means ten columns are in use.
    if (!TriField[9].isEmpty()) {
        ui::messages().warning(sortLimitMessage());
        return;
    }
    const bool ctrl = FCtrlState || (QApplication::keyboardModifiers() & Qt::ControlModifier);
    // Done before the column is looked up: one that was sorted second or later is then no longer
    // found and starts afresh in slot 0.
    if (!ctrl)
        for (int slot = 1; slot < kSortSlots; ++slot) {
            TriField[slot].clear();
            TriDesc[slot] = false;
        }
    QData->close();
    QString rest;
    QString ordering;
    // The old ordering is cut off first, as the new one is appended whole from the slots.
    TListSearchBuilder::splitOrderBy(QData->sqlText(), rest, ordering);
    int found = -1;
    for (int slot = 0; slot < kSortSlots && found < 0; ++slot)
        if (TriField[slot] == fieldName)
            found = slot;
    if (found >= 0) {
        TriDesc[found] = !TriDesc[found];
    } else if (ctrl) {
        for (int slot = 0; slot < kSortSlots; ++slot)
            if (TriField[slot].isEmpty()) {
                TriField[slot] = fieldName;
                TriDesc[slot] = false;
                break;
            }
    } else {
        TriField[0] = fieldName;
        TriDesc[0] = false;
    }
    QStringList lines;
    // Dropping blank lines keeps the line positions: with select, from and where on one line each,
    // the ordering comes fourth and shows up in edOrder.
    for (const QString& line : rest.split(u'\n'))
        if (!line.trimmed().isEmpty())
            lines << line;
    lines << sortLine();
    QData->setSql(lines);
    QData->open();
}

void TFMainLstData::VoirSQL1Click(bool show)
{
    panSQL->setVisible(show);
}

// Runs the four lines as they stand in the panel. The result stays in QData, so later searches and
// sorts build on it.
void TFMainLstData::btExecuteSQLClick()
{
    QData->close();
    QData->setSql(QStringList{edSELECT->text(), edFrom->text(), edWhere->text(), edOrder->text()});
    QData->open();
    btNoFiltre->setEnabled(false);
}

void TFMainLstData::btCopySQLClick()
{
    QApplication::clipboard()->setText(QData->sqlText());
}

void TFMainLstData::paramSearchClick()
{
    TFormServices* s = services();
    if (!s)
        return;
    const QString id = QStringLiteral("SEARCH_") + objectName();
    const std::optional<QString> answer = ui::messages().input(
        QStringLiteral("Champs de recherche par défaut"),
        QStringLiteral("Indiquez la liste des champs à utiliser (séparateur=';' - vide='tous')"), s->GetParam(id));
    // A cancelled dialog gives no value and changes nothing, while an empty answer is stored and
    // means all fields.
    if (answer)
        s->SetParam(id, *answer);
    loadSearchFields();
}

void TFMainLstData::CompterLesLignesClick()
{
    // Fetches every row first, so that the count covers the whole result and not just what the
    // grid has loaded. On a long list this takes time.
    QData->fetchAll();
    ui::messages().information(QStringLiteral("La grille contient ") + QString::number(QData->recordCount())
                               + QStringLiteral(" lignes"));
}

// 0 turns the alternate row colour off, 2 restores the setting made in the constructor.
void TFMainLstData::acColorUniqueClick(bool single)
{
    gridData->SetRowColored(single ? 0 : 2);
    gridData->update();
}

// Creates the analysis frames on first use, and only if a factory is registered. Showing just
// brings up the bar with the three view buttons; the grid stays until the user picks another view.
// Without frames the bar still appears, and its buttons do nothing.
void TFMainLstData::ShowCube(bool Value)
{
    if (!Cube && TListAnalysis::factory()) {
        const TListAnalysisFrames frames = TListAnalysis::factory()(panForm);
        Cube = frames.cube;
        CubeGraph = frames.graph;
        // Relies on the constructor having given panForm a vertical box layout; another kind of
        // layout there would make this cast invalid.
        auto* content = static_cast<QVBoxLayout*>(panForm->layout());
        for (QWidget* frame : {static_cast<QWidget*>(Cube), CubeGraph}) {
            if (!frame)
                continue;
            // The frames share the grid's place and stretch, so they start hidden and the view
            // buttons show one of the three at a time.
            frame->hide();
            content->addWidget(frame, 1);
        }
        if (Cube)
            Cube->setDefaultFolders(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    }
    toolBarCube->setVisible(Value);
    if (Value)
        return;
    // The bar that carries "Grille" goes away: the grid comes back with it.
    if (Cube)
        Cube->hide();
    if (CubeGraph)
        CubeGraph->hide();
    gridData->show();
    // setChecked does not emit clicked, so btGrilleClick does not run; that is why the frames were
    // hidden and the grid shown above.
    btGrille->setChecked(true);
}

void TFMainLstData::btGrilleClick()
{
    if (!Cube)
        return;
    gridData->show();
    Cube->hide();
    if (CubeGraph)
        CubeGraph->hide();
}

// Reloads the cube at each click, so it matches the rows now in CubeQuery. QDataAfterOpen does the
// same whenever the list is reopened.
void TFMainLstData::btCubeClick()
{
    if (!Cube)
        return;
    gridData->hide();
    Cube->show();
    if (CubeQuery)
        Cube->LoadDataCube(CubeQuery);
    if (CubeGraph)
        CubeGraph->hide();
}

// The cube is loaded here too although it stays hidden, since this view can be picked without
// passing through the cube.
void TFMainLstData::btGraphClick()
{
    if (!Cube)
        return;
    gridData->hide();
    Cube->hide();
    if (CubeQuery)
        Cube->LoadDataCube(CubeQuery);
    if (CubeGraph)
        CubeGraph->show();
}

void TFMainLstData::reportMenuPopup(QMenu* menu)
{
    // The first sub-menu holds the single-record reports, the second the list reports.
    QList<QMenu*> trees;
    for (QAction* action : menu->actions())
        if (action->menu())
            trees << action->menu();
    // Positions 0 and 1 are read below, so a menu with fewer than two sub-menus is left alone.
    if (trees.size() < 2)
        return;
    // Emptied at each opening so that entries do not pile up; without a loader both stay empty.
    for (QMenu* tree : trees)
        tree->clear();
    if (loadReportTrees)
        loadReportTrees(*trees.at(0), *trees.at(1));
}

// Gives each context entry the visibility and state of its button on the bar.
void TFMainLstData::syncContextMenu()
{
    const QPair<const char*, QToolButton*> pairs[] = {
        {"popDetail", btDetail}, {"popRefresh", btRefresh}, {"popAdd", btAdd}, {"popDel", btDel}, {"popEtat", btEtats}};
    for (const auto& pair : pairs) {
        QAction* entry = menuAction(QString::fromLatin1(pair.first));
        // A button can be hidden through its action or directly, so both are checked. isVisibleTo
        // asks whether it would show if ToolBar1 did, so a hidden bar does not empty the menu.
        entry->setVisible(isToolVisible(pair.second) && pair.second->isVisibleTo(ToolBar1));
        entry->setEnabled(pair.second->isEnabled());
    }
}

// Finds the action under which a bar holds the button. Only ToolBarForm and ToolBar1 are searched,
// so the view buttons of toolBarCube give null.
QAction* TFMainLstData::toolAction(QToolButton* button) const
{
    for (QToolBar* bar : {ToolBarForm, ToolBar1})
        for (QAction* action : bar->actions())
            if (bar->widgetForAction(action) == button)
                return action;
    return nullptr;
}

// Goes through the action because a toolbar decides by it which widgets to show. A button from
// elsewhere is logged and ignored.
void TFMainLstData::setToolVisible(QToolButton* button, bool visible)
{
    QAction* action = toolAction(button);
    TAMRO_ASSERT(action, qWarning() << "not a button of the list's bars:" << button; return );
    action->setVisible(visible);
}

bool TFMainLstData::isToolVisible(QToolButton* button) const
{
    const QAction* action = toolAction(button);
    return action && action->isVisible();
}

db::DataSet* TFMainLstData::reportDataSet() const
{
    return QData;
}

// Builds the key of the current row, or an empty one when the list is closed or has no rows. With
// no names given it uses the query's first two key fields: "A;B" gives field A and field2 B, and
// any further ones are ignored. Once mKeyField is given, a second field is used only if the caller
// names it.
TRecordKey TFMainLstData::CurrentRecordKey(const QString& mKeyField, const QString& mKeyField2) const
{
    if (!QData->active() || QData->isEmpty())
        return {};
    const QStringList keyFields = keyFieldsOf(*QData);
    const QString field = mKeyField.isEmpty() ? keyFields.value(0) : mKeyField;
    const QString field2 = mKeyField.isEmpty() && mKeyField2.isEmpty() ? keyFields.value(1) : mKeyField2;
    if (field.isEmpty())
        return {};
    // A missing column is the dataset's own field-not-found error.
    TRecordKey key(field, QData->fieldByName(field)->value());
    if (!field2.isEmpty()) {
        key.field2 = field2;
        // The second key value is read as an integer, so a second key field has to be numeric.
        key.value2 = QData->fieldByName(field2)->asInteger();
    }
    return key;
}

// Opens the record window through the factory and passes this list along as its parent form. An
// empty key, such as CurrentRecordKey gives for an empty list, opens nothing and returns null, so
// callers must test the result.
TFMainMDI* TFMainLstData::OpenRecord(const QString& mClassName, const TRecordKey& mKey, const QString& mName,
                                     const QString& mCaption, int mImgIndex)
{
    if (mKey.isEmpty())
        return nullptr;
    return TFormFactory::instance().CreateDetData(mClassName, mKey, this, mName, mCaption, mImgIndex);
}
