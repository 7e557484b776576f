/*
 * Builds and fills the database properties dialog and runs the size calculation behind its
 * Calculate button. ShowDatabaseProperties creates the window, calls load to fill the pages from
 * the data module, and only then shows it. DatabasePropertiesText words most of what is shown, and
 * the methods here fetch the facts and fill the lists. Calculate reads the statistics in a job on
 * another thread, and its result comes back through showSizes. Both size lists share one sort
 * column and direction.
 */
#include "admintool/server/dlg_db_info.h"

#include "admintool/common/list_item_comparer.h"
#include "admintool/common/message_boxes.h"
#include "admintool/common/message_format.h"
#include "admintool/common/message_table.h"
#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/server/dlg_db_prefs.h"
#include "platform/db/client_version.h"
#include "platform/db/services.h"
#include "platform/job/thread_job.h"
#include "platform/ui/job_progress_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace wyn {

namespace {

// RDB$FILES holds secondary and shadow files but not the primary file, which is why loadFiles puts
// the connection's own file name first.
const char* const kFilesSql = "select RDB$FILE_NAME FROM RDB$FILES ORDER BY RDB$FILE_SEQUENCE, RDB$SHADOW_NUMBER";
const char* const kCharsetSql = "SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE";
// Views are left out by their source text; the ids are the keys by which the operation counts are
// matched to names.
const char* const kTableIdsSql =
    "SELECT RDB$RELATION_ID, RDB$RELATION_NAME FROM RDB$RELATIONS WHERE (RDB$VIEW_SOURCE IS NULL)";
// Data pages are what the sizes are made of; system relations and record versions as the tool always asks.
constexpr int kStatisticsOptions =
    db::Services::DataPages | db::Services::SystemRelations | db::Services::RecordVersions;

// The destructor restores the cursor, so it also comes back when loading throws. Qt keeps override
// cursors on a stack, and a copy of this object would take one off too many, hence no copying.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

QTreeWidget* makeList(const QString& name, const QStringList& columns, QWidget* parent)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setHeaderLabels(columns);
    return list;
}

QStringList rowTexts(const QTreeWidgetItem* item)
{
    QStringList texts;
    for (int column = 0; column < item->columnCount(); ++column)
        texts << item->text(column);
    return texts;
}

} // namespace

// Only the widgets are made here. The lists stay empty until load is called, which needs the data
// module and may throw.
TdlgDBInfo::TdlgDBInfo(const DatabaseDialogContext& context, QWidget* parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("dlgDBInfo"));
    setWindowTitle(QStringLiteral("Database Properties"));
    build();
}

// Done in the destructor's body, the job ends while the members and child widgets still exist; the
// base classes would delete it as a child only later.
TdlgDBInfo::~TdlgDBInfo()
{
    // A calculation still running is cancelled and waited for by its own end.
    delete m_calculation.data();
}

void TdlgDBInfo::build()
{
    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));

    auto* general = new QWidget(pages);
    lvFiles = makeList(QStringLiteral("lvFiles"), {QStringLiteral("Filename")}, general);
    // A double click copies the file name to the clipboard.
    connect(lvFiles, &QTreeWidget::itemDoubleClicked, this, [](QTreeWidgetItem* item) {
        if (item)
            QApplication::clipboard()->setText(item->text(0));
    });
    lbGeneral = new QListWidget(general);
    lbGeneral->setObjectName(QStringLiteral("lbGeneral"));
    lbPrefs = new QListWidget(general);
    lbPrefs->setObjectName(QStringLiteral("lbPrefs"));
    auto* generalLayout = new QVBoxLayout(general);
    generalLayout->addWidget(lvFiles, 1);
    generalLayout->addWidget(lbGeneral, 3);
    generalLayout->addWidget(lbPrefs, 1);
    pages->addTab(general, QStringLiteral(" General "));

    statisticsPages = new QTabWidget(pages);
    statisticsPages->setObjectName(QStringLiteral("statisticsPages"));
    tvCounts = new QTreeWidget(statisticsPages);
    tvCounts->setObjectName(QStringLiteral("tvCounts"));
    tvCounts->setHeaderHidden(true);
    statisticsPages->addTab(tvCounts, QStringLiteral(" Counts "));
    auto* sizes = new QWidget(statisticsPages);
    lvDataSizes =
        makeList(QStringLiteral("lvDataSizes"),
                 {QStringLiteral("Table"), QStringLiteral("Size [B]"), QStringLiteral("Record count")}, sizes);
    lvDataSizes->setColumnWidth(0, 220);
    lvDataSizes->setColumnWidth(1, 120);
    lvSpace = makeList(QStringLiteral("lvSpace"), {QStringLiteral("Data"), QStringLiteral("Size [B]")}, sizes);
    // Both headers lead to the same slot, so a click in either list sorts the two of them.
    for (QTreeWidget* list : {lvDataSizes, lvSpace}) {
        list->header()->setSectionsClickable(true);
        connect(list->header(), &QHeaderView::sectionClicked, this, &TdlgDBInfo::sortBy);
    }
    btnCalculate = new QPushButton(QStringLiteral("Calculate"), sizes);
    btnCalculate->setObjectName(QStringLiteral("btnCalculate"));
    connect(btnCalculate, &QPushButton::clicked, this, &TdlgDBInfo::Calculate);
    lvSpace->setColumnWidth(0, 220);
    auto* sizesLayout = new QVBoxLayout(sizes);
    sizesLayout->addWidget(lvDataSizes, 3);
    sizesLayout->addWidget(lvSpace, 1);
    sizesLayout->addWidget(btnCalculate, 0, Qt::AlignRight);
    statisticsPages->addTab(sizes, QStringLiteral(" Data sizes "));
    pages->addTab(statisticsPages, QStringLiteral(" Statistics "));

    lvUsers = makeList(QStringLiteral("lvUsers"), {QStringLiteral("Username"), QStringLiteral("Usage")}, pages);
    pages->addTab(lvUsers, QStringLiteral(" Connected users "));

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    btnSetPrefs = new QPushButton(QStringLiteral("Set Preferences..."), this);
    btnSetPrefs->setObjectName(QStringLiteral("btnSetPrefs"));
    connect(btnSetPrefs, &QPushButton::clicked, this, &TdlgDBInfo::setPreferences);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnSetPrefs);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addLayout(buttons);
    resize(520, 480);
}

// A query without rows gives an empty text, so callers need no check of their own.
QString TdlgDBInfo::systemText(const QString& sql)
{
    const QueryRows rows = m_context.dataModule->systemQuery().select(sql);
    return rows.empty() ? QString() : rows.text(0, 0);
}

void TdlgDBInfo::load()
{
    loadFiles();
    loadGeneral();
    refreshPreferences();
    loadCounts();
    loadUsers();
    // The sizes stay at question marks until Calculate has run, because reading the statistics can
    // take long.
    showSpace(DatabasePropertiesText::emptySpace(m_context.dataModule->IBDB->info(), m_context.numberFormat));
}

void TdlgDBInfo::loadFiles()
{
    lvFiles->clear();
    // The names as the server reports them: a Linux path must stay a Linux path.
    QStringList names{m_context.dataModule->IBDB->info().fileName};
    const QueryRows rows = m_context.dataModule->systemQuery().select(QString::fromLatin1(kFilesSql));
    // Rows without a file name are skipped, so they leave no blank lines in the list.
    for (size_t row = 0; row < rows.rows.size(); ++row)
        if (!rows.text(row, 0).isEmpty())
            names << rows.text(row, 0);
    for (const QString& name : names)
        new QTreeWidgetItem(lvFiles, {name});
}

void TdlgDBInfo::loadGeneral()
{
    Tdm_wyn_Main& dataModule = *m_context.dataModule;
    DatabasePropertiesText::GeneralFacts facts;
    facts.info = dataModule.IBDB->info();
    facts.localComputerName = m_context.localComputerName;
    facts.userName = dataModule.IBDB->param(QStringLiteral("user_name"));
    // Both the way to run a service and the service object are needed. Without either one
    // facts.serverProps stays empty, and the general lines fall back to the version the database
    // itself reports.
    if (m_context.useService && m_context.serverProps) {
        try {
            // Read into a local and handed over only when all three values are there, so a failure
            // halfway leaves no half-filled properties.
            DatabasePropertiesText::ServerProps props;
            m_context.useService(*m_context.serverProps, dataModule.ActiveConnection, [&](db::Services& service) {
                props.version = service.serverVersion();
                props.implementation = service.implementation();
                props.serviceVersion = service.serviceVersion();
            });
            facts.serverProps = props;
        } catch (const std::exception&) {
            // Without the server's properties the database's own version text is shown.
        }
    }
    try {
        const db::ClientVersion client = db::ClientVersion::current();
        facts.clientDescription = client.description();
        facts.clientProduct = client.product;
        facts.clientVersion = client.version;
    } catch (const std::exception&) {
        // The client library answered the connection; its text only is missing.
    }
    // Unlike the two reads above, this query is not guarded: a failure here leaves load, and the
    // dialog is not shown.
    facts.defaultCharset = systemText(QString::fromLatin1(kCharsetSql));
    lbGeneral->clear();
    lbGeneral->addItems(DatabasePropertiesText::generalLines(facts, m_context.numberFormat));
}

void TdlgDBInfo::refreshPreferences()
{
    lbPrefs->clear();
    lbPrefs->addItems(DatabasePropertiesText::preferenceLines(m_context.dataModule->IBDB->info()));
}

void TdlgDBInfo::loadCounts()
{
    // Counts come with relation ids only, so the names are fetched first and passed along as a
    // map.
    QMap<int, QString> tableNames;
    const QueryRows rows = m_context.dataModule->systemQuery().select(QString::fromLatin1(kTableIdsSql));
    for (size_t row = 0; row < rows.rows.size(); ++row)
        tableNames.insert(int(rows.number(row, 0)), rows.text(row, 1));
    tvCounts->clear();
    const db::DatabaseInfo info = m_context.dataModule->IBDB->info();
    for (const DatabasePropertiesText::CountRoot& root : DatabasePropertiesText::countRoots(info, tableNames)) {
        auto* node = new QTreeWidgetItem(tvCounts, {root.text});
        for (const QString& child : root.children)
            new QTreeWidgetItem(node, {child});
    }
}

void TdlgDBInfo::loadUsers()
{
    lvUsers->clear();
    try {
        const QStringList attached = m_context.dataModule->IBDB->info().attachedUsers;
        // The tab shows the number of attachments, not of users: one user attached three times
        // gives 3 here and a single row with usage 3.
        pages->setTabText(pages->indexOf(lvUsers), formatMessage(lc("lc_ConnectedUsers"), qint64(attached.size())));
        for (const auto& user : DatabasePropertiesText::connectedUsers(attached))
            new QTreeWidgetItem(lvUsers, {user.name, QString::number(user.usage)});
    } catch (const std::exception&) {
        // The page stays as it was: the users are a courtesy.
    }
}

void TdlgDBInfo::showSpace(const DatabasePropertiesText::Space& space)
{
    lvSpace->clear();
    new QTreeWidgetItem(lvSpace, {lc("lc_Database"), space.database});
    new QTreeWidgetItem(lvSpace, {lc("lc_TableData"), space.tableData});
    new QTreeWidgetItem(lvSpace, {lc("lc_OtherStuff"), space.otherStuff});
    // The table list is emptied as well, so the two lists always belong to the same calculation;
    // emptySpace brings no rows and leaves it blank.
    lvDataSizes->clear();
    for (const DatabasePropertiesText::SpaceRow& row : space.rows)
        new QTreeWidgetItem(lvDataSizes, {row.table, row.size, row.records});
}

void TdlgDBInfo::showSizes(const QList<StatisticsSizeParser::Row>& rows)
{
    // The database information is asked for again, so that the total fits the statistics just read
    // and not the moment the dialog was opened.
    showSpace(DatabasePropertiesText::space(m_context.dataModule->IBDB->info(), rows, m_context.numberFormat));
    // New rows arrive in the order of the report and are put into the chosen order. The three
    // lines of the space list keep their own order until a header is clicked.
    sortList(lvDataSizes);
}

void TdlgDBInfo::Calculate()
{
    // One calculation at a time, and none when the context offers no way to run a service.
    if (m_calculation || !m_context.useService)
        return;
    // Shared by the job, which fills it, and the finished handler, which reads the rows, so it
    // lives until both have let go of it.
    auto parser = std::make_shared<StatisticsSizeParser>();
    // Connection, path and service function are copied here, on the window's thread, so the job
    // needs neither the data module nor the dialog's context while it runs.
    const TIBConnection connection = m_context.dataModule->ActiveConnection;
    const QString path = connection.Filename;
    const DatabaseDialogContext::ServiceUse useService = m_context.useService;
    auto* calculation = new job::ThreadJob(
        [parser, connection, path, useService](job::Progress& progress) {
            // A service of the job's own: the dialog's components stay on the window's thread.
            db::Services statistics;
            useService(statistics, connection, [&](db::Services& service) {
                service.streamDatabaseStatistics(path, kStatisticsOptions, [&](const QString& line) {
                    // Cancelling is looked for at each line of the report, so a request takes
                    // effect when the next line arrives.
                    progress.checkCancelled();
                    // The progress text is set only when the line has moved the parser on to
                    // another table, not for each of the many lines in between.
                    const QString before = parser->currentTable();
                    parser->addLine(line);
                    if (parser->currentTable() != before)
                        progress.setText(parser->currentTable());
                });
            });
        },
        this);
    m_calculation = calculation;
    btnCalculate->setEnabled(false);
    // Connected before the job starts, so that even a very short run is not missed. With the
    // dialog as context the handler runs on the window's thread, where widgets may be touched.
    connect(calculation, &job::Job::finished, this,
            [this, parser, calculation](job::Job::Status status, const QString& message) {
                btnCalculate->setEnabled(true);
                // The job is still sending its signal at this point; deleting it directly would
                // destroy the sender in the middle of the call.
                calculation->deleteLater();
                // A cancelled run matches neither branch: the lists keep what they showed and no
                // message appears.
                if (status == job::Job::Status::Succeeded)
                    showSizes(parser->rows());
                else if (status == job::Job::Status::Failed)
                    ErrorDlg(message);
            });
    ui::JobProgressDialog::follow(calculation, btnCalculate->text(), this);
    calculation->start();
}

void TdlgDBInfo::sortBy(int column)
{
    // A second click on the same column turns the direction round, and another column starts
    // ascending. Clicking Size twice therefore puts the largest table on top.
    if (column == m_sortColumn)
        m_sortAscending = !m_sortAscending;
    else {
        m_sortColumn = column;
        m_sortAscending = true;
    }
    sortList(lvDataSizes);
    sortList(lvSpace);
}

void TdlgDBInfo::sortList(QTreeWidget* list)
{
    QList<QTreeWidgetItem*> items;
    // Taking an item out hands its ownership to this method until addTopLevelItems gives it back.
    // Taking from the front keeps the present order, which the stable sort preserves for equal
    // rows.
    while (list->topLevelItemCount() > 0)
        items << list->takeTopLevelItem(0);
    const QLocale locale = QLocale::system();
    std::stable_sort(items.begin(), items.end(), [&](QTreeWidgetItem* first, QTreeWidgetItem* second) {
        const QStringList a = rowTexts(first);
        const QStringList b = rowTexts(second);
        // The rows are compared by their displayed text, so the number format must be the one the
        // sizes were written with, or they would not be read back as numbers.
        const int order = ListItemComparer::CompareListItems(&a, &b, m_sortColumn, m_context.numberFormat, locale);
        // Descending asks for order > 0 and does not negate the ascending answer. Equal rows then
        // give false both ways, as std::stable_sort requires.
        return m_sortAscending ? order < 0 : order > 0;
    });
    list->addTopLevelItems(items);
}

void TdlgDBInfo::setPreferences()
{
    try {
        ShowDatabasePreferences(m_context, this);
    } catch (...) {
        // What did change is shown before the failure reaches the user.
        refreshPreferences();
        throw;
    }
    // Only the preference lines are read again; the other pages keep what load put there.
    refreshPreferences();
}

void ShowDatabaseProperties(const DatabaseDialogContext& context, QWidget* parent,
                            const std::function<void(TdlgDBInfo&)>& beforeShow)
{
    TdlgDBInfo dialog(context, parent);
    {
        // The block ends the wait cursor before the dialog is shown, since exec returns only when
        // it is closed.
        WaitCursor wait;
        dialog.load();
    }
    // The hook is optional and gets the dialog filled but not yet visible.
    if (beforeShow)
        beforeShow(dialog);
    dialog.exec();
}

} // namespace wyn
