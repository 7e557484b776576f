/*
 * Runs the data page of a table or view: a grid over a data set whose rows, blobs and writes go
 * through a session with a worker. An opening starts in startOpening() and ends later in opened()
 * or openFailed(); m_opening is set in between and keeps a second one from starting. Edits stay
 * cached in the data set until applyAndCommit() writes them, so refreshing, filtering, sorting and
 * emptying first settle them through CheckTransaction(). SetControls() derives what the user may
 * do from this state and is called again whenever it changes.
 */
#include "admintool/table/table_data_page.h"

#include "admintool/common/database_error_text.h"
#include "admintool/common/dataset_helpers.h"
#include "admintool/common/message_boxes.h"
#include "admintool/common/message_format.h"
#include "admintool/common/message_table.h"
#include "admintool/shell/wyn_application.h"
#include "admintool/common/system_info.h"
#include "admintool/extract/ib_utils.h"
#include "admintool/sql/settings.h"
#include "admintool/table/data_page_rules.h"
#include "admintool/table/grid_layout_file.h"
#include "admintool/table/table_data_model.h"
#include "admintool/table/table_data_session.h"
#include "admintool/table/table_data_set.h"
#include "platform/db/database_error.h"
#include "platform/db/datasource.h"
#include "platform/ui/db_navigator.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QIcon>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <ibase.h>

namespace wyn {

namespace {

// The number of rows named to the session with each statement the page opens.
constexpr int kBlockRows = 1000;

// With an empty hint the tool tip is left alone, and Qt then shows the caption.
struct ActionRow {
    const char* name;
    const char* caption;
    const char* hint;
    // The freedesktop icon of the action; without one in the theme the tool
    // bar shows the caption.
    const char* icon = "";
};

// The first text becomes the object name of the action, by which action() finds it. A name changed
// here must be changed in the handlers, the tool bars, the popup and SetControls() as well.
constexpr ActionRow kActions[] = {
    {"acCopyObjectName", "Copy object name", "", "edit-copy"},
    {"acRecordView", "Record view...", "", "document-preview"},
    {"acRefreshData", "Refresh", "", "view-refresh"},
    {"acCommit", "Commit", "", "dialog-ok-apply"},
    {"acRollback", "Rollback", "", "edit-undo"},
    {"acBLOB", "BLOB editor...", "", "document-edit"},
    {"acNull", "Set to NULL", "", "edit-clear"},
    {"acImport", "Import data...", "", "document-import"},
    {"acExport", "Export data...", "", "document-export"},
    {"acCopyRow", "Copy row", "", "edit-copy"},
    {"acPasteRow", "Paste row", "", "edit-paste"},
    {"acEmptyTable", "Empty table", "", "edit-clear-all"},
    {"acCompress", "Compress BLOBs", "Compress BLOBs (ZLIB)", "archive-insert"},
    {"acDecompress", "Decompress BLOBs", "Decompress BLOBs (ZLIB)", "archive-extract"},
    {"acRecordCount", "Get record count", "", "view-statistics"},
    {"acFilter", "Filter", "", "view-filter"},
    {"acAutoWidth", "Auto Width", ""},
    {"acShowAllColumns", "Show all", ""},
    {"acHideAllColumns", "Hide all", ""},
    {"acToggleColVis", "Toggle visibility", ""},
    {"acStop", "Stop", "Stop", "process-stop"},
};

// Stands in when the page is given no settings, so that settings() can return a reference in
// either case.
const TSettings& defaultSettings()
{
    static const TSettings settings;
    return settings;
}

} // namespace

TTableDataPage::TTableDataPage(Services services, QWidget* parent)
    : QWidget(parent),
      m_services(std::move(services)),
      m_data(new TTableData(this)),
      m_session(new TTableDataSession(this))
{
    setObjectName(QStringLiteral("tsData"));
    m_data->setObjectName(QStringLiteral("qryData"));
    m_model = new TTableDataModel(*m_data, this);
    // A block waits for the worker, which a count may hold for long: the grid fetches once it is free.
    m_model->fetchAllowed = [this] { return !m_session->busy(); };
    // The data set has no connection of its own: further rows, blob contents and the writing of
    // cached changes are all routed through the session.
    m_data->fetcher = [this](int rows) { return m_session->fetchBlock(rows); };
    m_data->blobReader = [this](const db::BlobId& id, bool text) { return m_session->readBlob(id, text); };
    m_data->applier = [this](const QList<TRowChange>& changes) { m_session->apply(changes, m_statements); };
    m_data->events.afterPost = [this](db::DataSet&) {
        setModified(true);
        showFetchCount();
    };
    // Throwing Abort leaves the delete before the row is touched. Ctrl+Delete and the navigator
    // both pass through here, so the question is asked in one place.
    m_data->events.beforeDelete = [](db::DataSet&) {
        if (!ConfirmDlg(lc("lc_DeleteQuery")))
            throw db::Abort();
    };
    m_data->events.afterDelete = [this](db::DataSet&) { setModified(true); };
    // Scrolling can fetch rows, so the count is shown anew each time before the grid follows.
    m_data->events.afterScroll = [this](db::DataSet&) {
        showFetchCount();
        followCurrentRow();
    };
    // Written before the close because writeLayout() needs the field names of the open data set.
    m_data->events.beforeClose = [this](db::DataSet&) { writeLayout(); };

    // Comes before the widgets, as the filter button, the menus and the tool bars look their
    // actions up by name.
    buildActions();
    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("dbg"));
    m_grid->setModel(m_model);
    m_grid->horizontalHeader()->setSectionsMovable(true);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->verticalHeader()->minimumSectionSize() + 4);
    m_grid->setShowGrid(true);
    // One line per cell: wrapping lays every cell's text out again on each paint.
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Ligatures and kerning of Latin text are cosmetic; shaping every cell on every paint is not.
    QFont gridFont = m_grid->font();
    gridFont.setStyleStrategy(QFont::PreferNoShaping);
    m_grid->setFont(gridFont);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Typing searches the column (from the first row held); F2, Enter or a double click edits.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_emptyLabel = new QLabel(QStringLiteral("Table is empty"), m_grid->viewport());
    m_emptyLabel->setObjectName(QStringLiteral("lbEmpty"));
    m_emptyLabel->move(8, 8);
    m_emptyLabel->hide();
    // A table of one row under the grid that shows the type of each column. It has no scroll bars
    // of its own and copies the grid's horizontal scrolling, widths and column order.
    m_footer = new QTableWidget(1, 0);
    m_footer->setObjectName(QStringLiteral("footer"));
    m_footer->horizontalHeader()->hide();
    m_footer->verticalHeader()->hide();
    m_footer->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_footer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_footer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_footer->setFixedHeight(m_grid->verticalHeader()->defaultSectionSize() + 4);
    connect(m_grid->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer->horizontalScrollBar(),
            &QScrollBar::setValue);
    // While a new result is set up, the header also reports changes the user did not make.
    // m_layoutReady is false during that time, so they do not overwrite the stored layout.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (logical < m_footer->columnCount())
            m_footer->setColumnWidth(logical, size);
        if (m_layoutReady)
            writeLayout();
    });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
        // Makes the same move in the footer. This fits only as long as both headers had the same
        // order before.
        m_footer->horizontalHeader()->moveSection(from, to);
        rebuildColumnMenu();
        if (m_layoutReady)
            writeLayout();
    });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { sortByColumn(column); });
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Brings the enabled states up to date just before the user sees them.
        SetControls();
        m_popup->popup(m_grid->viewport()->mapToGlobal(at));
    });
    // Blob cells are not editable in the grid, so the double click that edits other cells opens
    // the editor here.
    connect(m_grid, &QTableView::doubleClicked, this, [this] {
        if (action("acBLOB")->isVisible() && action("acBLOB")->isEnabled())
            action("acBLOB")->trigger();
    });
    // The grid's row is the data set's current row, in both directions.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                // Skipped while followCurrentRow() moves the grid, otherwise the two directions
                // would call each other. Grid row 0 is record 1.
                if (!m_followingDataSet && current.isValid() && m_data->active()
                    && current.row() != m_data->currentIndex())
                    m_data->setRecNo(current.row() + 1);
                // Whether a blob can be edited depends on the column, so moving up and down within
                // one needs no new test.
                if (current.column() != previous.column() || !previous.isValid())
                    action("acBLOB")->setEnabled(blobActionAllowed());
            });
    auto* remove = new QAction(this);
    remove->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // Bound to the grid alone, so the keys do not delete a record while the focus is in the filter
    // box.
    remove->setShortcutContext(Qt::WidgetShortcut);
    m_grid->addAction(remove);
    connect(remove, &QAction::triggered, this, [this] {
        if (m_data->active() && !m_data->isEmpty() && m_data->canModify())
            m_data->remove();
    });
    connect(m_model, &QAbstractItemModel::modelReset, this,
            [this] { m_emptyLabel->setVisible(m_data->active() && m_data->isEmpty()); });

    m_navigator = new ui::DBNavigator;
    m_navigator->setObjectName(QStringLiteral("nav"));
    auto* navigatorSource = new db::DataSource(this);
    navigatorSource->setDataSet(m_data);
    m_navigator->setDataSource(navigatorSource);
    // The data set asks before every delete, the grid's and the navigator's.
    m_navigator->setConfirmDelete(false);
    // Reading the rows again is the page's Refresh, which goes through the worker.
    m_navigator->button(ui::DBNavigator::Refresh)->hide();

    m_filterBox = new QComboBox;
    m_filterBox->setObjectName(QStringLiteral("cbFilter"));
    m_filterBox->setEditable(true);
    m_filterBox->setInsertPolicy(QComboBox::NoInsert);
    m_filterBox->setMinimumWidth(250);
    m_filterBox->installEventFilter(this);
    // Pressing Return and picking an old filter both apply the text. Only the button, through its
    // action, passes true.
    connect(m_filterBox->lineEdit(), &QLineEdit::returnPressed, this, [this] { filter(false); });
    connect(m_filterBox, qOverload<int>(&QComboBox::activated), this, [this] { filter(false); });
    m_filterButton = new QToolButton;
    m_filterButton->setObjectName(QStringLiteral("btnFilter"));
    m_filterButton->setDefaultAction(action("acFilter"));

    // Must exist before buildToolBar(), which hands it to the column button.
    m_columnMenu = new QMenu(this);
    m_columnMenu->setObjectName(QStringLiteral("pmColumns"));
    buildPopup();

    // Two rows: a tool bar does not wrap its widgets, and on one row the
    // filter, its toggle and the column menu fell off a window of 800 px.
    auto* toolBar = new QToolBar;
    toolBar->setObjectName(QStringLiteral("tbData"));
    // Pictures with their captions as tips: ten captions do not fit 800 px.
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolBar->setIconSize({16, 16});
    auto* filterBar = new QToolBar;
    filterBar->setObjectName(QStringLiteral("tbFilter"));
    filterBar->setIconSize({16, 16});
    buildToolBar(toolBar, filterBar);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(filterBar);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_footer);

    connect(m_session, &TTableDataSession::opened, this, &TTableDataPage::opened);
    connect(m_session, &TTableDataSession::counted, this, [this](const QVariant& value) {
        status(1, formatMessage(lc("lc_RecCount"), double(SystemInfo::VarToIntSafe(value))));
        emit countShown();
    });
    // Once the table is emptied the data is opened again, which also resets the status texts and
    // controls.
    connect(m_session, &TTableDataSession::emptied, this, [this] { openData(); });
    // The server is gone: the tool's lost-connection path, when there is one,
    // tells it once and disconnects (this window closes with the others).
    connect(m_session, &TTableDataSession::connectionLost, this, [this](const QString& message) {
        if (!WynApplication::reportConnectionLoss(message))
            openFailed(message);
    });
    // The cursor stays busy while an opening is under way, even if the worker reports idle in
    // between; opened() or openFailed() resets it.
    connect(m_session, &TTableDataSession::busyChanged, this, [this](bool busy) {
        if (!busy && !m_opening)
            unsetCursor();
        SetControls();
    });
    SetControls();
}

TTableDataPage::~TTableDataPage()
{
    // The data set is a child and is deleted after this destructor has run. Without its handlers
    // it can no longer call into a page that is already gone.
    m_data->events = {};
}

QAction* TTableDataPage::action(const char* name) const
{
    // Works only after buildActions() has created the actions as children of the page.
    return findChild<QAction*>(QString::fromLatin1(name));
}

const TSettings& TTableDataPage::settings() const
{
    return m_services.settings ? *m_services.settings : defaultSettings();
}

// Panel 0 shows the rows fetched and the progress of an opening, panel 1 the record count and
// error texts, panel 2 the record size. Without a status service the text is dropped.
void TTableDataPage::status(int panel, const QString& text)
{
    if (m_services.status)
        m_services.status(panel, text);
}

void TTableDataPage::buildActions()
{
    for (const ActionRow& row : kActions) {
        auto* item = new QAction(QString::fromLatin1(row.caption), this);
        item->setObjectName(QString::fromLatin1(row.name));
        if (*row.hint)
            item->setToolTip(QString::fromLatin1(row.hint));
        // An icon the theme lacks is not set, which leaves the caption visible.
        if (*row.icon && QIcon::hasThemeIcon(QString::fromLatin1(row.icon)))
            item->setIcon(QIcon::fromTheme(QString::fromLatin1(row.icon)));
    }
    action("acFilter")->setCheckable(true);
    action("acAutoWidth")->setCheckable(true);
    // The page is the context of each connection, so the handlers end with it.
    const auto on = [this](const char* name, auto handler) {
        connect(action(name), &QAction::triggered, this, handler);
    };
    on("acCopyObjectName", [this] {
        if (m_services.clipboard)
            m_services.clipboard(m_objectName);
    });
    on("acCopyFieldName2", [this] {
        const int column = m_grid->currentIndex().column();
        if (column >= 0 && column < m_data->fieldCount() && m_services.clipboard)
            m_services.clipboard(m_data->field(column)->fieldName());
    });
    on("acRecordView", [this] {
        if (m_data->active() && m_services.recordView)
            m_services.recordView(*m_data);
    });
    on("acRefreshData", [this] { openData(); });
    on("acCommit", [this] { commit(); });
    on("acRollback", [this] { rollback(); });
    on("acBLOB", [this] {
        const int column = m_grid->currentIndex().column();
        if (!m_services.hooks.blobEditor || column < 0)
            return;
        // Posted first, so the editor is not given a record that is still being edited.
        if (m_data->isEditing())
            m_data->post();
        m_services.hooks.blobEditor(*m_data, m_objectName, m_data->field(column)->fieldName());
        openData();
        setModified(false);
    });
    on("acNull", [this] { setNull(); });
    on("acImport", [this] {
        if (!m_services.hooks.importData)
            return;
        // The import gets the key columns as the comma text from setObject(). The rows are read
        // again afterwards.
        m_services.hooks.importData(m_objectName, m_primaryKeys);
        openData();
    });
    on("acExport", [this] {
        // Passes the statement now in force, so a filter and a sort order apply to the export too.
        if (m_services.hooks.exportData)
            m_services.hooks.exportData(m_objectName, m_statement);
    });
    on("acCopyRow", [this] { copyRow(); });
    on("acPasteRow", [this] { pasteRow(); });
    on("acEmptyTable", [this] { emptyTable(); });
    on("acCompress", [this] {
        if (m_services.hooks.compress)
            m_services.hooks.compress(*m_data, m_objectName);
    });
    on("acDecompress", [this] {
        if (m_services.hooks.decompress)
            m_services.hooks.decompress(*m_data, m_objectName);
    });
    on("acRecordCount", [this] { recordCount(); });
    on("acFilter", [this] { filter(true); });
    on("acAutoWidth", [this](bool on) {
        // While the columns are stretched to the window the user cannot drag their widths;
        // Interactive gives that back.
        m_grid->horizontalHeader()->setSectionResizeMode(on ? QHeaderView::Stretch : QHeaderView::Interactive);
    });
    on("acShowAllColumns", [this] {
        for (int column = 0; column < m_model->columnCount(); ++column)
            m_grid->setColumnHidden(column, false);
        // The check marks are set only when the menu is built, so it is built again after each
        // change of visibility.
        rebuildColumnMenu();
        writeLayout();
    });
    on("acHideAllColumns", [this] {
        for (int column = 0; column < m_model->columnCount(); ++column)
            m_grid->setColumnHidden(column, true);
        rebuildColumnMenu();
        writeLayout();
    });
    on("acToggleColVis", [this] {
        for (int column = 0; column < m_model->columnCount(); ++column)
            m_grid->setColumnHidden(column, !m_grid->isColumnHidden(column));
        rebuildColumnMenu();
        writeLayout();
    });
    on("acStop", [this] { stop(); });
    // The transfer windows' actions show only once their part of the tool fills them.
    const std::pair<const char*, bool> hooked[] = {
        {"acImport", bool(m_services.hooks.importData)}, {"acExport", bool(m_services.hooks.exportData)},
        {"acCompress", bool(m_services.hooks.compress)}, {"acDecompress", bool(m_services.hooks.decompress)},
        {"acBLOB", bool(m_services.hooks.blobEditor)},
    };
    // Tested once, here: a hook has to be in the services when the page is created. SetControls()
    // later changes only whether an action is enabled, never whether it is visible.
    for (const auto& [name, filled] : hooked)
        action(name)->setVisible(filled);
}

void TTableDataPage::buildToolBar(QToolBar* toolBar, QToolBar* filterBar)
{
    for (const char* name : {"acRecordView", "acRefreshData", "acCommit", "acRollback", "acBLOB", "acImport",
                             "acExport", "acCopyRow", "acPasteRow", "acEmptyTable"})
        toolBar->addAction(action(name));
    toolBar->addWidget(m_navigator);
    filterBar->addWidget(new QLabel(QStringLiteral("Filter ")));
    // The filter takes the row's free width, down to its minimum.
    m_filterBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    filterBar->addWidget(m_filterBox);
    filterBar->addWidget(m_filterButton);
    filterBar->addAction(action("acRecordCount"));
    auto* columns = new QToolButton;
    columns->setObjectName(QStringLiteral("btnColumns"));
    columns->setToolTip(QStringLiteral("Set column visibility"));
    columns->setText(QStringLiteral("Columns"));
    columns->setPopupMode(QToolButton::InstantPopup);
    columns->setMenu(m_columnMenu);
    filterBar->addWidget(columns);
    filterBar->addAction(action("acStop"));
}

void TTableDataPage::buildPopup()
{
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("pmData"));
    // A "-" stands for a separator.
    for (const char* name : {"acCopyObjectName",
                             "acCopyFieldName2",
                             "-",
                             "acRecordView",
                             "acRefreshData",
                             "-",
                             "acCommit",
                             "acRollback",
                             "-",
                             "acBLOB",
                             "-",
                             "acNull",
                             "-",
                             "acImport",
                             "acExport",
                             "-",
                             "acCopyRow",
                             "acPasteRow",
                             "-",
                             "acCompress",
                             "acDecompress",
                             "-",
                             "acRecordCount",
                             "-",
                             "acFilter",
                             "-",
                             "acAutoWidth"})
        name[0] == '-' ? (void)m_popup->addSeparator() : m_popup->addAction(action(name));
}

// Sets what the page shows without opening it. The key text is kept as given for the import and
// split into trimmed names for the column colours.
void TTableDataPage::setObject(const QString& objectName, bool isTable, const QString& primaryKeys)
{
    m_objectName = objectName;
    m_isTable = isTable;
    m_primaryKeys = primaryKeys;
    // Only tables can be edited; the rows of a view are read-only.
    m_data->setReadOnly(!isTable);
    QStringList keys = primaryKeys.split(QLatin1Char(','));
    for (QString& key : keys)
        key = key.trimmed();
    keys.removeAll(QString());
    m_model->setPrimaryKeys(keys);
    // A statement already built for this object is kept with its filter and sort order. One that
    // belongs to another object is replaced by the plain statement.
    if (!TDataPageRules::startsWithPlainStatement(m_statement, objectName))
        m_statement = TDataPageRules::plainStatement(objectName);
}

void TTableDataPage::setLayoutPlace(const QString& fileName, const QString& section)
{
    m_layoutFile = fileName;
    m_layoutSection = section;
}

// Opens the session on first need and again after it was closed. Without a connection it throws,
// so callers must call it before changing state that would have to be undone.
void TTableDataPage::ensureSession()
{
    if (m_session->isOpen())
        return;
    QString database;
    QStringList params;
    QString charset;
    if (!m_services.connection || !m_services.connection(database, params, charset))
        throw db::DatabaseError(QStringLiteral("No active connection"));
    m_data->setCharset(charset.isEmpty() ? QStringLiteral("NONE") : charset);
    // This line runs again each time the session is reopened. The unique connection keeps one
    // failure from being reported several times.
    connect(m_session, &TTableDataSession::failed, this, &TTableDataPage::openFailed, Qt::UniqueConnection);
    m_session->open(database, params);
}

// Returns false when the caller must leave the data open. Cached changes, a row being edited and
// the page's own flag each count as unsettled.
bool TTableDataPage::settleEditsBeforeClosing()
{
    if (!m_data->active() || !(m_modified || m_data->updatesPending() || m_data->isEditing()))
        return true;
    // Closing the data would drop the cached edits without a word: the user settles them first.
    return CheckTransaction(m_services.caption ? m_services.caption() : m_objectName);
}

// Reads everything again under the current filter text. The work is handed to filter(), whose own
// check for edits passes at once because the data is closed by then.
void TTableDataPage::openData()
{
    if (m_opening || !settleEditsBeforeClosing())
        return;
    if (m_data->active())
        m_data->close();
    m_model->setExtendBlob(settings().ExtendBLOB);
    if (!TDataPageRules::startsWithPlainStatement(m_statement, m_objectName))
        m_statement = TDataPageRules::plainStatement(m_objectName);
    status(1, QString());
    filter(false);
}

// With byAction false the text in the box is applied; with true the button was pressed, and
// nextFiltered() decides from the old filter and state whether filtering goes on or off.
void TTableDataPage::filter(bool byAction)
{
    if (m_opening || !settleEditsBeforeClosing())
        return;
    const QString text = m_filterBox->currentText().trimmed();
    m_filtered = TDataPageRules::nextFiltered(text, byAction, m_filter, m_filtered);
    // An empty m_filter means no filter, so the statement is built without one when filtering is
    // off.
    m_filter = m_filtered ? text : QString();
    const QString statement = TDataPageRules::filteredStatement(m_statement, m_filter);
    action("acFilter")->setChecked(m_filtered);
    if (m_data->active())
        m_data->close();
    // Kept so that openFailed() can go back to the last statement if the server refuses the new
    // one.
    m_savedStatement = m_statement;
    m_statement = statement;
    startOpening(statement, true);
}

// Starts the opening and returns at once. restoreOnFailure tells openFailed() that
// m_savedStatement holds the statement to return to.
void TTableDataPage::startOpening(const QString& sql, bool restoreOnFailure)
{
    // First, because it can throw: the page is then not left marked as opening with a busy cursor.
    ensureSession();
    m_restoreOnFailure = restoreOnFailure;
    m_opening = true;
    // Holds back the writing of the layout until afterOpen() has restored the stored one.
    m_layoutReady = false;
    setCursor(Qt::BusyCursor);
    status(0, lc("lc_Working"));
    m_session->openStatement(sql, kBlockRows);
    SetControls();
}

void TTableDataPage::opened(const TDataOpening& opening)
{
    // Cleared before the data set opens, as its events update the controls and must find the page
    // idle.
    m_opening = false;
    unsetCursor();
    // The result must be handed over before open(), which builds the fields from it.
    m_data->setOpening(opening);
    m_data->open();
    afterOpen();
    // A filter enters the list only after the server has accepted it, and only once.
    if (m_filtered && !m_filter.isEmpty() && m_filterBox->findText(m_filter) < 0)
        m_filterBox->addItem(m_filter);
    action("acFilter")->setChecked(m_filtered);
    if (settings().AutoRecCount)
        recordCount();
    SetControls();
    emit dataOpened(true);
}

// Handles every failure of the session. One that is not an opening's is only reported. A character
// set mismatch is explained; a refused filter is dropped and the data opened without it; any other
// failed opening is reported as it came.
void TTableDataPage::openFailed(const QString& message)
{
    unsetCursor();
    // The page is idle again whatever failed: no "Working..." is left standing.
    if (m_data->active())
        showFetchCount();
    else
        status(0, QString());
    if (!m_opening) {
        // Any other task's failure: the count, Empty table.
        status(1, message);
        ErrorDlg(message);
        return;
    }
    // Cleared before the dialogs below, which let other events run, and before the second attempt.
    m_opening = false;
    QString database;
    QStringList params;
    QString charset;
    // Asks for the connection's character set again to judge the message. An empty cause means the
    // failure has nothing to do with it.
    const QString charsetCause = m_services.connection && m_services.connection(database, params, charset)
        ? TDataPageRules::characterSetCause(message, charset)
        : QString();
    if (!charsetCause.isEmpty()) {
        // No filter is to blame: the rows cannot be read on this connection.
        status(1, charsetCause);
        ErrorDlg(charsetCause);
        SetControls();
        emit dataOpened(false);
        return;
    }
    // Only a filter the user typed can be wrong; another failure is told as it is.
    if (m_restoreOnFailure && m_filtered && !m_filter.isEmpty() && m_session->isOpen()) {
        ErrorDlg(lc("lc_BadFilter"));
        m_filtered = false;
        m_filter.clear();
        action("acFilter")->setChecked(false);
        m_statement = m_savedStatement;
        // The second attempt passes false, so if it fails too the error is reported and no third
        // one is started.
        startOpening(m_statement, false);
        return;
    }
    if (m_restoreOnFailure) {
        // Without this, the next refresh would build on the statement that has just failed.
        m_statement = m_savedStatement;
        ErrorDlg(message);
    }
    status(1, message);
    SetControls();
    emit dataOpened(false);
}

// The order matters. The model is reset first so that the grid has its columns, and the footer
// gets as many, because applying the layout moves the sections of both. Footer texts and column
// menu follow, since they copy the widths, visibility and order just restored.
void TTableDataPage::afterOpen()
{
    setModified(false);
    showFetchCount();
    m_model->reload();
    m_footer->setColumnCount(m_data->fieldCount());
    TGridLayoutFile::apply(*m_grid, fieldNames(), TGridLayoutFile::read(m_layoutFile, m_layoutSection));
    m_sortFields = TDataPageRules::sortFieldsOf(m_statement);
    QHash<QString, int> markers;
    QStringList required;
    for (db::Field* field : m_data->fields()) {
        // A marker of 0 means the column is not part of the sort order and gets no arrow.
        if (const int marker = TDataPageRules::sortMarkerOf(m_sortFields, field->fieldName()))
            markers.insert(field->fieldName(), marker);
        const int column = field->columnIndex();
        // A field with a negative index has no column in the result, so nothing is known of its
        // nulls. Columns that refuse null are coloured as required.
        if (column >= 0 && !m_data->layout().column(column).nullable)
            required << field->fieldName();
    }
    m_model->setSortMarkers(markers);
    m_model->setRequired(required);
    fillFooter();
    rebuildColumnMenu();
    // From here on a change of width or order is the user's own and is stored.
    m_layoutReady = true;
    status(2, QStringLiteral("Record size: %1 B").arg(m_data->messageSize()));
    m_emptyLabel->setVisible(m_data->isEmpty());
}

QStringList TTableDataPage::fieldNames() const
{
    QStringList names;
    for (db::Field* field : m_data->fields())
        names << field->fieldName();
    return names;
}

void TTableDataPage::fillFooter()
{
    const db::RowLayout& layout = m_data->layout();
    for (int column = 0; column < m_data->fieldCount(); ++column) {
        const int index = m_data->field(column)->columnIndex();
        QString text;
        if (index >= 0) {
            const db::ColumnInfo& info = layout.column(index);
            text = IBUtils::GetXSQLVarTypeText(info.sqlType, int(info.length), info, 3);
        }
        // The table widget owns its items and deletes the one it replaces, so refilling does not
        // pile them up.
        m_footer->setItem(0, column, new QTableWidgetItem(text));
        m_footer->setColumnWidth(column, m_grid->columnWidth(column));
        m_footer->setColumnHidden(column, m_grid->isColumnHidden(column));
    }
}

void TTableDataPage::followCurrentRow()
{
    const int row = m_data->currentIndex();
    // The data set may stand on a row the model has not announced yet; the grid cannot select it
    // and stays where it is.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // Keeps the user's column. Without a current cell the column is -1 and becomes 0.
    const int column = std::max(m_grid->currentIndex().column(), 0);
    // Tells the handler of currentChanged that this move came from the data set and must not be
    // sent back.
    m_followingDataSet = true;
    m_grid->setCurrentIndex(m_model->index(row, column));
    m_followingDataSet = false;
}

void TTableDataPage::showFetchCount()
{
    status(0, formatMessage(lc("lc_FetchCount"), m_data->recordCount()));
}

void TTableDataPage::rebuildColumnMenu()
{
    // Deletes the entries the menu owns. The three fixed actions belong to the page and survive.
    m_columnMenu->clear();
    for (const char* name : {"acShowAllColumns", "acHideAllColumns", "acToggleColVis"})
        m_columnMenu->addAction(action(name));
    m_columnMenu->addSeparator();
    QHeaderView* header = m_grid->horizontalHeader();
    // Goes by visual position, so the menu lists the columns in the order the user sees.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        // The header can still have columns of an earlier result when this is called.
        if (logical >= m_data->fieldCount())
            continue;
        QAction* item = m_columnMenu->addAction(m_data->field(logical)->fieldName());
        item->setCheckable(true);
        item->setChecked(!m_grid->isColumnHidden(logical));
        // The logical index is captured because it stays the same when columns are dragged. The
        // footer is hidden and shown along with the grid.
        connect(item, &QAction::triggered, this, [this, logical](bool visible) {
            m_grid->setColumnHidden(logical, !visible);
            m_footer->setColumnHidden(logical, !visible);
            writeLayout();
        });
    }
}

void TTableDataPage::writeLayout()
{
    // Field names are the keys of the layout, so nothing is written without open data, nor when
    // the setting is off or no place was given.
    if (!settings().PersistentGridLayout || !m_data->active() || m_layoutFile.isEmpty() || m_layoutSection.isEmpty())
        return;
    TGridLayoutFile::write(m_layoutFile, m_layoutSection, TGridLayoutFile::of(*m_grid, fieldNames()));
}

void TTableDataPage::setModified(bool modified)
{
    // Set before SetControls(), which reads it to enable Commit and Rollback.
    m_modified = modified;
    SetControls();
    if (m_services.modifiedChanged)
        m_services.modifiedChanged(modified);
}

// Counts the rows of the current statement, filter included. The number arrives later through
// counted, and until then the grid fetches no rows.
void TTableDataPage::recordCount()
{
    ensureSession();
    setCursor(Qt::BusyCursor);
    status(1, lc("lc_Working"));
    m_session->countRows(TDataPageRules::countStatement(m_statement));
}

bool TTableDataPage::blobActionAllowed() const
{
    const int column = m_grid->currentIndex().column();
    if (!m_data->active() || m_data->isEmpty() || column < 0 || column >= m_data->fieldCount())
        return false;
    const db::FieldType type = m_data->field(column)->dataType();
    return type == db::FieldType::Blob || type == db::FieldType::Memo;
}

void TTableDataPage::applyAndCommit()
{
    // Writes the cached changes through the session. If this throws, nothing is committed and the
    // modified flag stays set.
    m_data->applyUpdates();
    try {
        m_session->commit(true);
    } catch (const db::DatabaseError& error) {
        // What became of the edits is the server's secret now: kept, they
        // would be offered for writing a second time.
        if (error.kind() == db::DatabaseError::Kind::CommitInterrupted) {
            m_data->cancelUpdates();
            setModified(false);
        }
        // Passed on so that the caller tells the user. After other errors the edits are still
        // cached and can be committed again.
        throw;
    }
    // Reached only when both the writing and the commit went through.
    setModified(false);
}

void TTableDataPage::commit()
{
    // Without a connected service the connection is taken to be there.
    if (m_services.connected && !m_services.connected())
        return;
    if (!m_data->active())
        return;
    applyAndCommit();
}

void TTableDataPage::rollback()
{
    if (m_services.connected && !m_services.connected())
        return;
    if (!m_data->active())
        return;
    // Remembers the place by number. Cancelling only drops the cached changes, so the data stays
    // open; the rows up to that number are then held again before going back.
    const int row = m_data->recNo();
    m_data->cancelUpdates();
    setModified(false);
    if (row > 0) {
        m_data->ensureRows(row);
        m_data->setRecNo(row);
    }
}

// Settles pending edits and returns whether the caller may go on. It is false only when a commit
// failed in a way that keeps the edits. Refusing the question drops them and returns true.
bool TTableDataPage::CheckTransaction(const QString& caption)
{
    if (m_services.connected && !m_services.connected())
        return true;
    if (!m_session->isOpen())
        return true;
    const bool pending = m_modified || (m_data->active() && (m_data->updatesPending() || m_data->isEditing()));
    // A running open or count is not waited for: the test would queue behind it.
    if (!m_session->busy() && (pending || m_session->transactionActive()) && m_session->closeIfLost()) {
        // Nothing can be written on an attachment the server ended: the
        // edits go, and the user is told rather than kept in the window.
        if (pending) {
            m_data->cancelUpdates();
            setModified(false);
            ErrorDlg(TTableDataSession::editsLostText());
        }
        return true;
    }
    if (!pending) {
        // Nothing to write, but a transaction is still open: it is ended here, unless an opening
        // is using it. The argument is true while the open data has rows left to fetch.
        if (m_session->transactionActive() && !m_opening)
            m_session->commit(m_data->active() && !m_data->allRowsFetched());
        return true;
    }
    if (ConfirmDlg(formatMessage(lc("lc_TranQuery3"), caption) + QStringLiteral("\r\n") + lc("lc_TranExpl"))) {
        try {
            applyAndCommit();
        } catch (const db::DatabaseError& error) {
            // The error is shown here and not thrown, since the caller only needs to know whether
            // it may continue.
            ErrorDlg(databaseErrorText(error));
            // An interrupted commit leaves nothing to settle: the window may close.
            return error.kind() == db::DatabaseError::Kind::CommitInterrupted;
        }
        return true;
    }
    m_data->cancelUpdates();
    setModified(false);
    return true;
}

void TTableDataPage::emptyTable()
{
    if (!settleEditsBeforeClosing() || !ConfirmDlg(lc("lc_EmptyTable")))
        return;
    // Comes after the question, so a refusal changes nothing.
    ensureSession();
    if (m_data->active())
        m_data->close();
    setCursor(Qt::BusyCursor);
    status(1, lc("lc_Working"));
    // The statement has no condition: rows hidden by a filter are deleted too. A table name cannot
    // be a parameter, so it is quoted to keep its case and special characters.
    m_session->executeAlone(QStringLiteral("delete from %1").arg(IBUtils::QuoteIdentifier(m_objectName)));
}

void TTableDataPage::copyRow()
{
    // The buffer belongs to the page and not to the data, so a copied row can still be pasted
    // after a refresh.
    if (m_data->active())
        m_copyBuffer = DataSetHelpers::RecordToVariant(*m_data, QString(), QString());
}

void TTableDataPage::pasteRow()
{
    if (!m_data->active() || m_copyBuffer.isEmpty())
        return;
    // Appended first, because the values are written into the current record.
    m_data->append();
    DataSetHelpers::VariantToRecord(m_copyBuffer, *m_data, QString());
}

void TTableDataPage::setNull()
{
    const int column = m_grid->currentIndex().column();
    if (!m_data->active() || column < 0 || column >= m_data->fieldCount())
        return;
    // The grid's cell decides which record is meant, so the data set is moved there if it stands
    // elsewhere.
    if (m_grid->currentIndex().row() + 1 != m_data->recNo())
        m_data->setRecNo(m_grid->currentIndex().row() + 1);
    m_data->edit();
    m_data->field(column)->clear();
    // Posting only caches the change; it reaches the server with the next commit.
    m_data->post();
}

void TTableDataPage::sortByColumn(int column)
{
    if (column < 0 || column >= m_data->fieldCount() || m_opening || !settleEditsBeforeClosing())
        return;
    // Read before the close, while the data set still has its fields.
    const QString name = m_data->field(column)->fieldName();
    if (m_data->active())
        m_data->close();
    // Built from the statement in force, so an active filter survives the sorting.
    m_statement = TDataPageRules::sortedStatement(m_statement, name);
    startOpening(m_statement, false);
}

void TTableDataPage::stop()
{
    m_session->cancel();
}

void TTableDataPage::connectionLost()
{
    // Nothing can be written any more: the edits go without a question.
    if (m_data->active()) {
        // Cancelled before the close, so no cached change is left to write. The session is
        // abandoned and not closed, as the server can no longer answer.
        m_data->cancelUpdates();
        setModified(false);
        m_data->close();
    }
    m_opening = false;
    m_session->abandon();
    unsetCursor();
    SetControls();
}

// Asks nothing about pending edits: whoever calls it settles them first through
// CheckTransaction().
void TTableDataPage::closeData()
{
    if (m_data->active())
        m_data->close();
    m_session->close();
}

// Only reads the state and sets the actions, so it can be called at any time after buildActions().
void TTableDataPage::SetControls()
{
    const bool open = m_data->active();
    for (const char* name : {"acCopyRow", "acPasteRow", "acNull", "acRecordView", "acImport", "acExport"})
        action(name)->setEnabled(open);
    // A view's values are not stored in it: there is nothing to compress.
    for (const char* name : {"acCompress", "acDecompress"})
        action(name)->setEnabled(open && m_isTable);
    // A count or Empty table holds the worker: what waits for it stays off meanwhile.
    const bool busy = m_session->busy();
    action("acRefreshData")->setEnabled(!m_opening && !busy);
    // A row still being edited and not yet posted does not count, as only posted changes can be
    // applied.
    const bool edits = m_modified && open && m_data->updatesPending() && !busy;
    action("acCommit")->setEnabled(edits);
    action("acRollback")->setEnabled(edits);
    action("acBLOB")->setEnabled(blobActionAllowed());
    action("acEmptyTable")->setEnabled(m_isTable && !m_opening && !busy);
    // Stop is the counterpart of the others: it is available exactly while the worker is busy.
    action("acStop")->setEnabled(m_session->busy());
}

} // namespace wyn
