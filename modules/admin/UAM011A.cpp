/*
 * Runs a tabbed administration window over module switches, reference lists, application
 * parameters and planning defaults. Each tab fills its own datasets or plain input controls, and
 * SaveAll gathers them: it posts open edits, applies cached updates, commits each transaction,
 * then refreshes the menus and attribute tables. The reference lists can also be applied on their
 * own, because choosing a category or leaving their page offers pending changes for saving before
 * the list is reloaded. The category and highest number remembered at each reload serve to
 * complete new rows. After a save that keeps the window open, reopen must run so the tabs show
 * what the database holds.
 */
#include "modules/admin/UAM011A.h"

#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UGlobalData.h"
#include "core/framework/UMainWindowInterface.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnCheckbox.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "modules/contacts/UfrmModules.h"
#include "platform/db/database_error.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/job/local_job.h"
#include "platform/ui/job_progress_dialog.h"
#include "platform/ui/menu_images.h"
#include "platform/ui/message_service.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QDateEdit>
#include <QGroupBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace {

QWidget* namedPage(QWidget* parent, const QString& name)
{
    auto* page = new QWidget(parent);
    page->setObjectName(name);
    return page;
}

// The key is bound as a parameter, and a count of 0 means the parameter has no row. It goes
// through GlobalData without a test, so the caller must have checked that pointer first.
bool paramExists(const QString& key)
{
    return GlobalData->GetSQLIntResult(QStringLiteral("select count(*) from APP_PARAM where ID_PARAM = :ID_PARAM"),
                                       QVariantMap{{QStringLiteral("ID_PARAM"), key}})
        > 0;
}

// One column of the reference grid. Titles are UTF-8 literals with accents, so they have to be
// converted with fromUtf8, while the field names are plain ASCII.
struct RefColumn {
    const char* field;
    const char* title;
    bool readOnly;
};

// The order here is the order on screen, and buildReferenceGrid relies on it: counting from 0,
// VUE_REF_SP is column 5, the one turned into a check box. Inserting a column before it means
// changing that index as well.
const RefColumn RefColumns[] = {
    {"LOCK_REF_SP", " ", true},           {"ORDER_REF_SP", "Ordre", false},     {"NUM_REF_SP", "N°", true},
    {"LIBELLE_REF_SP", "Libelle", false}, {"OBS_REF_SP", "Obs.", false},        {"VUE_REF_SP", "Vue états", false},
    {"DATE_CRE_REF_SP", "Créé", true},    {"DATE_MOD_REF_SP", "Modifié", true},
};

// Shared by the insert and the update statement, so a column added here is written by both.
// NUM_CAT_REF_SP is written although the grid does not show it; IBRefBeforePost fills it in.
const QStringList RefColumnsWritten = {QStringLiteral("DATE_CRE_REF_SP"), QStringLiteral("DATE_MOD_REF_SP"),
                                       QStringLiteral("LIBELLE_REF_SP"),  QStringLiteral("NUM_CAT_REF_SP"),
                                       QStringLiteral("NUM_REF_SP"),      QStringLiteral("OBS_REF_SP"),
                                       QStringLiteral("ORDER_REF_SP"),    QStringLiteral("VUE_REF_SP")};

// These are columns of the table REF_PLAN_FRAIS_CONS, not of the view the list is read from. The
// three columns that identify a row are included, so a changed start date is written too; the row
// is then found by its OLD_ values.
const QStringList ExpenseColumnsWritten = {QStringLiteral("DATE_DEB_PFC"), QStringLiteral("DATE_FIN_PFC"),
                                           QStringLiteral("DEFAULT_PFC"), QStringLiteral("NUM_CONS_PFC"),
                                           QStringLiteral("NUM_FRAIS_PFC")};

// The tree reports its key releases, which QTreeWidget has no signal for.
class KeyReleaseWatcher : public QObject {
public:
    // The watcher belongs to the parent given, so passing the watched tree itself makes both
    // disappear together and the callback cannot outlive the tree.
    KeyReleaseWatcher(QObject* parent, std::function<void()> released)
        : QObject(parent),
          m_released(std::move(released))
    {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Holding an arrow key down produces a stream of auto-repeated releases. Skipping them
        // means the callback, which queries the database, runs once when the key is really let go.
        if (event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
            m_released();
        // The event is only observed: handing it to the base class lets the tree process the key
        // as usual.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_released;
};

// Applies the format to each column name and joins the results with commas. Every %1 in the format
// is replaced, so columns A and B with "%1 = :%1" give "A = :A, B = :B", and with ":%1" they give
// ":A, :B".
QString joinedParams(const QStringList& columns, const QString& format)
{
    QStringList parts;
    for (const QString& column : columns)
        parts << format.arg(column);
    return parts.join(QStringLiteral(", "));
}

} // namespace

// The build order matters: each data method runs before the page that shows it, since the grids
// are handed DSRef and DSFrais while they are built. The page-change handler is connected last,
// because adding the first tab already emits currentChanged and the handler uses those datasets.
TFAM011A::TFAM011A(QWidget* parent) : TRUOForm(parent)
{
    setObjectName(QStringLiteral("FAM011A"));
    setWindowTitle(QStringLiteral("AM011-A : Gestion des référentiels du logiciel"));
    const TFormKit kit(this);
    lbHeader = kit.label(this, QStringLiteral("lbHeader"), HeaderText);

    pgRef = own(new QTabWidget(this));
    pgRef->setObjectName(QStringLiteral("pgRef"));
    pgRef->setTabPosition(QTabWidget::West);
    tsModules = namedPage(pgRef, QStringLiteral("tsModules"));
    tsRef = namedPage(pgRef, QStringLiteral("tsRef"));
    tsOptions = namedPage(pgRef, QStringLiteral("tsOptions"));
    tsPlanning = namedPage(pgRef, QStringLiteral("tsPlanning"));
    pgRef->addTab(tsModules, QStringLiteral("Modules"));
    pgRef->addTab(tsRef, QStringLiteral("Référentiels"));
    pgRef->addTab(tsOptions, QStringLiteral("Options "));
    pgRef->addTab(tsPlanning, QStringLiteral("Planning"));
    // One image per page, in tab order. The loop below runs over the page count, so a new tab
    // needs its image here or the array is read past its end.
    const int pageImages[] = {159, 8, 111, 80};
    for (int page = 0; page < pgRef->count(); ++page)
        pgRef->setTabIcon(page, ui::MenuImages::instance().icon(pageImages[page]));
    FrameModules = own(new TfrmModules(tsModules));
    FrameModules->setObjectName(QStringLiteral("FrameModules"));
    (new QVBoxLayout(tsModules))->addWidget(FrameModules);
    buildReferenceData();
    buildReferenceGrid();
    buildOptionsPage();
    buildExpenseData();
    buildPlanningPage();
    // The signal comes after the switch and carries only the new page, so mPage remembers the one
    // being left. Going from page 1 to page 3, exchange returns 1 and stores 3: page 1 is wound up
    // first, then page 3 is loaded if it is the planning page.
    connect(pgRef, &QTabWidget::currentChanged, this, [this](int page) {
        const int left = std::exchange(mPage, page);
        pgRefChanging(left);
        if (pgRef->widget(page) == tsPlanning)
            pgRefChange();
    });

    btFermer = kit.button(this, QStringLiteral("btFermer"), QStringLiteral("&Annuler"), 121);
    btOK = kit.button(this, QStringLiteral("btOK"), QStringLiteral("&Ok"), 120);
    btEnregForm = kit.button(this, QStringLiteral("btEnregForm"), QStringLiteral("&Enregistrer"), 51);
    connect(btFermer, &QPushButton::clicked, this, [this] { btFermerClick(); });
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btEnregForm, &QPushButton::clicked, this, [this] { btEnregFormClick(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbHeader);
    layout->addWidget(pgRef, 1);
    layout->addLayout(TFormKit::buttonRow({btFermer, btOK, btEnregForm}));
    resize(760, 560);
}

TFAM011A::~TFAM011A() = default;

// Sets up the editable list of one category. The event handlers here carry the rules for locked
// rows and for numbering, so they hold whichever way the dataset is edited, by the grid, the
// context menu or code.
void TFAM011A::buildReferenceData()
{
    const TFormKit kit(this);
    trRef = kit.transaction(QStringLiteral("trRef"));
    IBRef = kit.query(QStringLiteral("IBRef"), trRef);
    IBRef->setSql(QStringList{QStringLiteral("select * from REF_SP"),
                              QStringLiteral("where NUM_CAT_REF_SP=:pNUM_CAT_REF_SP"),
                              QStringLiteral("order by ORDER_REF_SP,LIBELLE_REF_SP")});
    // Posted rows stay in memory until offerToApplyReferences or saveSettings applies them, which
    // is what allows cancelUpdates to give them up.
    IBRef->setCachedUpdates(true);
    // LOCK_REF_SP marks the rows the application relies on: this window never writes it.
    UpdRef = kit.updateSql(QStringLiteral("UpdRef"));
    UpdRef->setInsertSQL(
        QStringLiteral("insert into REF_SP (%1) values (%2)")
            .arg(RefColumnsWritten.join(QStringLiteral(", ")), joinedParams(RefColumnsWritten, QStringLiteral(":%1"))));
    // The row is located by the number it had when it was read, since NUM_REF_SP is itself among
    // the columns being set.
    UpdRef->setModifySQL(QStringLiteral("update REF_SP set %1 where NUM_REF_SP = :OLD_NUM_REF_SP")
                             .arg(joinedParams(RefColumnsWritten, QStringLiteral("%1 = :%1"))));
    UpdRef->setDeleteSQL(QStringLiteral("delete from REF_SP where NUM_REF_SP = :OLD_NUM_REF_SP"));
    IBRef->setUpdateObject(UpdRef);
    IBRef->events.afterOpen = [this](db::DataSet&) { IBRefAfterOpen(); };
    IBRef->events.beforePost = [this](db::DataSet&) { IBRefBeforePost(); };
    IBRef->events.beforeEdit = [this](db::DataSet&) { IBRefBeforeEdit(); };
    IBRef->events.beforeDelete = [this](db::DataSet&) { IBRefBeforeDelete(); };
    // A new row starts unlocked, otherwise the edit rules would refuse typing in it. The category
    // is deliberately left null here: IBRefBeforePost takes a null category as the sign that the
    // row still needs its number.
    IBRef->events.onNewRecord = [](db::DataSet& rows) {
        rows.fieldByName(QStringLiteral("LOCK_REF_SP"))->setValue(0);
        rows.fieldByName(QStringLiteral("ORDER_REF_SP"))->setValue(0);
        rows.fieldByName(QStringLiteral("VUE_REF_SP"))->setValue(1);
    };
    DSRef = kit.dataSource(QStringLiteral("DSRef"), IBRef);
}

// Builds the category tree on the left, and on the right the grid and its legend stacked with a
// prompt. TreeRefClick shows either the grid or the prompt, depending on the category chosen.
void TFAM011A::buildReferenceGrid()
{
    DBGridRef = own(new TBMDBGrid(tsRef));
    DBGridRef->setObjectName(QStringLiteral("DBGridRef"));
    for (const RefColumn& column : RefColumns) {
        TDBGColumn* added = DBGridRef->Columns().Add();
        added->setFieldName(QLatin1String(column.field));
        added->Title()->SetCaption(QString::fromUtf8(column.title));
        added->SetReadOnly(column.readOnly);
    }
    // A check box toggles by a click: the grid switches its in-place editing off while in that column.
    TDBGColumn* reports = DBGridRef->Columns()[5];
    reports->Checkbox()->setValueTrue(1);
    reports->Checkbox()->setValueFalse(0);
    reports->Checkbox()->setActive(true);
    DBGridRef->OnColExit = [this](TCustomMDBGrid*) { DBGridRefColExit(); };
    // The lock column holds a number, so its cells are painted by hand with a padlock instead.
    DBGridRef->OnDrawColumnCell = [this](TCustomMDBGrid*, QPainter& canvas, const QRect& rect, int, TDBGColumn* column,
                                         TCustomMDBGrid::DrawState) { drawLockCell(canvas, rect, column); };
    DBGridRef->SetDataSource(DSRef);
    TreeRef = own(new QTreeWidget(tsRef));
    TreeRef->setObjectName(QStringLiteral("TreeRef"));
    TreeRef->setHeaderHidden(true);
    connect(TreeRef, &QTreeWidget::itemClicked, this, [this] { TreeRefClick(); });
    // Moving through the tree with the arrow keys changes the current item without a click, so key
    // releases lead to the same handler as clicks.
    TreeRef->installEventFilter(new KeyReleaseWatcher(TreeRef, [this] { TreeRefKeyUp(); }));
    lbCategory = new QLabel(tsRef);
    lbCategory->setObjectName(QStringLiteral("lbCategory"));
    lbCategory->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The category's label and its note, one line each.
    lbCategory->setMinimumHeight(2 * lbCategory->fontMetrics().lineSpacing() + 4);
    lbChoose = new QLabel(QStringLiteral("Choisir un référentiel \r\ndans la liste de gauche"), tsRef);
    lbChoose->setObjectName(QStringLiteral("lbChoose"));
    lbChoose->setAlignment(Qt::AlignCenter);
    // "Enregistrer les modifications" is the category choice run again on the same category.
    pnlRefBottom = new QWidget(tsRef);
    pnlRefBottom->setObjectName(QStringLiteral("pnlRefBottom"));
    auto* bottom = new QHBoxLayout(pnlRefBottom);
    auto* padlock = new QLabel(pnlRefBottom);
    padlock->setObjectName(QStringLiteral("imgLegendLock"));
    padlock->setPixmap(ui::MenuImages::instance().icon(kPadlockImage).pixmap(16, 16));
    bottom->addWidget(padlock);
    bottom->addWidget(new QLabel(QStringLiteral("Elément vérouillé"), pnlRefBottom));
    bottom->addStretch(1);
    btEnreg = TFormKit(this).button(pnlRefBottom, QStringLiteral("btEnreg"),
                                    QStringLiteral("Enregistrer les modifications"), 51);
    bottom->addWidget(btEnreg);
    connect(btEnreg, &QPushButton::clicked, this, [this] { TreeRefClick(); });
    auto* deleteRow = new QAction(QStringLiteral("Supprimer"), DBGridRef);
    deleteRow->setObjectName(QStringLiteral("Supprimer1"));
    connect(deleteRow, &QAction::triggered, this, [this] { Supprimer1Click(); });
    DBGridRef->addAction(deleteRow);
    DBGridRef->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* right = new QVBoxLayout;
    right->addWidget(lbCategory);
    right->addWidget(DBGridRef, 1);
    right->addWidget(pnlRefBottom);
    right->addWidget(lbChoose, 1);
    auto* layout = new QHBoxLayout(tsRef);
    layout->addWidget(TreeRef, 1);
    layout->addLayout(right, 3);
    // No category is chosen yet, so only the prompt is visible until TreeRefClick finds one that
    // holds rows.
    DBGridRef->hide();
    pnlRefBottom->hide();
}

// Reads the categories into a plain list inside a short transaction of its own, then builds the
// tree from that list in two passes, so no cursor or transaction stays open while the items are
// created.
void TFAM011A::loadCategoryTree()
{
    TreeRef->clear();
    // A copy of the columns the tree needs, so that the rows can be gone over twice after the
    // query is closed.
    struct Category {
        int number, master, icon;
        QString label, note;
    };
    QList<Category> categories;
    {
        db::Transaction transaction(TFormKit::runDatabase());
        transaction.start();
        db::Query QCatTreeview(TFormKit::runDatabase(), &transaction);
        // Category 900 is kept out of the tree. A category that names it as its master would find
        // no parent item and so appear at the top level.
        QCatTreeview.setSql(QStringList{QStringLiteral("select * from REF_CATEGORIE_SP"),
                                        QStringLiteral("where NUM_CAT not in (900)"),
                                        QStringLiteral("order by MASTER_CAT,ICON_CAT,LIBELLE_CAT")});
        QCatTreeview.open();
        for (; !QCatTreeview.eof(); QCatTreeview.next())
            categories.append({QCatTreeview.fieldByName(QStringLiteral("NUM_CAT"))->asInteger(),
                               QCatTreeview.fieldByName(QStringLiteral("MASTER_CAT"))->asInteger(),
                               QCatTreeview.fieldByName(QStringLiteral("ICON_CAT"))->asInteger(),
                               QCatTreeview.fieldByName(QStringLiteral("LIBELLE_CAT"))->asString(),
                               QCatTreeview.fieldByName(QStringLiteral("OBS_CAT"))->asString()});
        QCatTreeview.close();
        // The transaction has only read, so there is nothing to commit.
        transaction.rollback();
    }
    QHash<int, QTreeWidgetItem*> items;
    for (const Category& category : categories) {
        auto* item = new QTreeWidgetItem(QStringList{category.label});
        // The item carries its category in three roles that TreeRefClick reads back: the number at
        // UserRole, the icon at UserRole + 1 and the note at UserRole + 2. Both places must agree
        // on these offsets.
        item->setData(0, Qt::UserRole, category.number);
        item->setData(0, Qt::UserRole + 1, category.icon);
        item->setData(0, Qt::UserRole + 2, category.note);
        items.insert(category.number, item);
    }
    // A category's parent may come after it in the order, so the links are made once all exist.
    for (const Category& category : categories) {
        // Master 0 means a top-level category. A master that was not loaded also gives a null
        // parent, so the category shows at the top level instead of disappearing from the tree.
        QTreeWidgetItem* parent = category.master == 0 ? nullptr : items.value(category.master);
        if (parent)
            parent->addChild(items.value(category.number));
        else
            TreeRef->addTopLevelItem(items.value(category.number));
    }
}

// Finishes with the current list, then shows and loads the category selected in the tree. Clicks,
// key releases, the button under the grid and leaving the page all end here, so it must also work
// when the category has not changed, in which case it amounts to save and reload.
void TFAM011A::TreeRefClick()
{
    // An edit still open is posted first so that it counts among the pending updates the next call
    // asks about.
    if (IBRef->active() && IBRef->isEditing())
        IBRef->post();
    // This has to come before openCategory, which closes the list and with it drops whatever was
    // not applied.
    offerToApplyReferences();
    QTreeWidgetItem* item = TreeRef->currentItem();
    if (!item)
        return;
    // Only a category of icon 2 holds rows; the others group categories.
    const bool holdsRows = item->data(0, Qt::UserRole + 1).toInt() == 2;
    DBGridRef->setVisible(holdsRows);
    pnlRefBottom->setVisible(holdsRows);
    lbChoose->setVisible(!holdsRows);
    lbCategory->setText(item->text(0) + QStringLiteral("\n") + item->data(0, Qt::UserRole + 2).toString());
    // Grouping categories are opened too, though their grid is hidden, so mCategory and the loaded
    // list stay in step with the tree.
    openCategory(item->data(0, Qt::UserRole).toInt());
}

// Any key released in the tree reloads the list, whether or not the selection moved.
void TFAM011A::TreeRefKeyUp()
{
    TreeRefClick();
}

// Draws the lock column for each cell: a cleared background, and a padlock on top if the row is
// locked.
void TFAM011A::drawLockCell(QPainter& canvas, const QRect& rect, TDBGColumn* column)
{
    if (column->FieldName() != QLatin1String("LOCK_REF_SP"))
        return;
    // The fill covers the cell before the lock is tested, so an unlocked row shows an empty cell
    // and not its 0.
    canvas.fillRect(rect, column->Color());
    db::Field* lock = column->Field();
    if (!lock || lock->asInteger() != 1)
        return;
    // The icon is a square of at most 16 pixels, shrunk to fit low rows, and centred horizontally.
    // In a cell 30 wide and 20 high it is 16 wide and starts 7 pixels in; in one 12 high it is 12
    // wide and starts 9 in.
    const int side = qMin(16, rect.height());
    const QRect image(rect.left() + (rect.width() - side) / 2, rect.top(), side, side);
    ui::MenuImages::instance().icon(kPadlockImage).paint(&canvas, image);
}

// Ends the edit of a locked row as soon as one of its two editable columns is left.
// IBRefBeforeEdit judges the column only when an edit begins, so without this post the row would
// stay in edit mode and the next column, which is protected, could be typed in.
void TFAM011A::DBGridRefColExit()
{
    db::Field* focused = DBGridRef->SelectedField();
    if (!focused || !IBRef->active() || !IBRef->isEditing())
        return;
    const QString column = focused->fieldName();
    const bool locked = IBRef->fieldByName(QStringLiteral("LOCK_REF_SP"))->asInteger() == 1;
    if (locked && (column == QLatin1String("ORDER_REF_SP") || column == QLatin1String("VUE_REF_SP")))
        IBRef->post();
}

// Asks once for all pending changes of the list and, on Yes, applies and commits them. Any other
// answer returns without touching them, and the caller goes on to reload.
void TFAM011A::offerToApplyReferences()
{
    if (!IBRef->active() || !IBRef->updatesPending())
        return;
    if (ui::messages().show(ui::MessageKind::Confirmation, QStringLiteral("Appliquer les modifications ?"),
                            ui::MessageButtons::YesNoCancel)
        != ui::MessageAnswer::Yes)
        return; // lost when the list reloads
    // If the database refuses a row, the cached changes are dropped before the error goes on to
    // the caller; kept, they would be offered again and fail again at the next choice of a
    // category.
    try {
        IBRef->applyUpdates();
    } catch (...) {
        IBRef->cancelUpdates();
        throw;
    }
    // Ends the transaction as well; openCategory starts a new one before it reads.
    trRef->commit();
}

// Winds up the page being left. The reference page goes through its full save question; from the
// other pages, open edits of expenses and modules are merely posted, and the modules then wait for
// saveSettings to be applied.
void TFAM011A::pgRefChanging(int leftPage)
{
    if (pgRef->widget(leftPage) == tsRef) {
        TreeRefClick();
        return;
    }
    postExpenses();
    if (FrameModules->QModules->active() && FrameModules->QModules->isEditing())
        FrameModules->QModules->post();
}

// Does nothing when the list is closed or not being edited, so it can be called from any page,
// even before the planning page has been opened.
void TFAM011A::postExpenses()
{
    if (QFrais->active() && QFrais->isEditing())
        QFrais->post();
}

// Loads the planning page's expense lists in a new transaction. Rows posted earlier were already
// written inside trPlan, so the commit here makes them permanent before the reload.
void TFAM011A::pgRefChange()
{
    if (trPlan->active())
        trPlan->commit();
    trPlan->ensureStarted();
    // The types are opened before the coefficients because the TYPE_FRAIS column of QFrais looks
    // its label up in this dataset.
    QRefFrais->close();
    QRefFrais->open();
    QFrais->close();
    QFrais->open();
    QFrais->fetchAll();
    QFrais->first();
}

// Removes the current row from the cached list only; the database is changed when the updates are
// applied. The refusal itself comes from IBRefBeforeDelete.
void TFAM011A::Supprimer1Click()
{
    // A locked row refuses the deletion silently (the application's handler ignores the abort).
    if (IBRef->active() && !IBRef->isEmpty())
        IBRef->remove();
}

// Loads the rows of one category, and is the one place where the list's transaction is renewed for
// reading. Pending changes must have been offered for saving before the call.
void TFAM011A::openCategory(int category)
{
    // Remembered for IBRefBeforePost, which stamps it on the rows added to this list.
    mCategory = category;
    IBRef->close();
    // The list is read afresh each time, applied changes or not: what another
    // administrator committed meanwhile shows (changes left unapplied are lost
    // with the reload, as the question said).
    if (trRef->active())
        trRef->rollback();
    trRef->ensureStarted();
    IBRef->setParam(QStringLiteral("pNUM_CAT_REF_SP"), category);
    IBRef->open();
}

// Finds the highest number in the loaded list by going through all of it, then returns to the
// first row. Numbers 233001, 233004 and 233002 leave 233004 in mMaxNumRef; an empty category
// leaves 0.
void TFAM011A::IBRefAfterOpen()
{
    IBRef->fieldByName(QStringLiteral("NUM_REF_SP"))->setDisplayFormat(QStringLiteral("### ###"));
    mMaxNumRef = 0;
    for (IBRef->first(); !IBRef->eof(); IBRef->next())
        mMaxNumRef = std::max(mMaxNumRef, IBRef->fieldByName(QStringLiteral("NUM_REF_SP"))->asInteger());
    IBRef->first();
}

// Completes a row before it is stored in the cache: missing numbers become 0 and a new row gets
// its category and its number. A row that already has a category keeps both, so an edit does not
// renumber it.
void TFAM011A::IBRefBeforePost()
{
    // An emptied order is stored as 0 rather than null. The lock is set only for the tests of this
    // window, as it is not among the columns written.
    for (const char* column : {"LOCK_REF_SP", "ORDER_REF_SP"}) {
        db::Field* field = IBRef->fieldByName(QLatin1String(column));
        if (field->isNull())
            field->setValue(0);
    }
    db::Field* category = IBRef->fieldByName(QStringLiteral("NUM_CAT_REF_SP"));
    if (!category->isNull())
        return;
    category->setValue(mCategory);
    // The number handed out becomes the new highest, so a second row added before any reload asks
    // for a number starting from the first one and not from the same point again.
    mMaxNumRef = newReferenceNumber(mCategory, mMaxNumRef);
    IBRef->fieldByName(QStringLiteral("NUM_REF_SP"))->setValue(mMaxNumRef);
}

int TFAM011A::newReferenceNumber(int category, int highestLoaded)
{
    // The number comes from the database's counter of the category, after
    // what this list holds and what others committed or were handed: two
    // administrators adding rows at once never share one. The first row of
    // an empty category opens its own thousand (233000 for category 233).
    db::Database* database = TFormKit::runDatabase();
    // The reservation has a transaction of its own, committed at once, so it does not depend on
    // trRef. If the new row is given up later, its number stays used and a gap remains.
    db::Transaction reserve(database);
    // These settings let the statement see what others have committed, and make it wait for a
    // competing reservation to finish instead of failing on the conflict.
    reserve.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    reserve.start();
    // Stays 0 if the statement returns no row. The inner block closes and destroys the statement
    // before the transaction is committed.
    int number = 0;
    {
        db::Statement next(database, &reserve);
        next.prepare(QLatin1String(NewNumberSql));
        next.setParam(QStringLiteral("P_NUM_CAT"), category);
        next.setParam(QStringLiteral("P_LOADED"), highestLoaded);
        next.execute();
        if (next.fetch())
            number = next.value(0).toInt();
        next.close();
    }
    reserve.commit();
    return number;
}

// Decides whether an edit may start, from the column selected in the grid. An Abort here leaves
// the dataset in browse mode. In a locked row only the order and the report switch pass; in any
// other row everything passes except the lock itself.
void TFAM011A::IBRefBeforeEdit()
{
    db::Field* focused = DBGridRef->SelectedField();
    // With no column selected the name is empty, which matches neither exception, so a locked row
    // is refused and an unlocked one accepted.
    const QString column = focused ? focused->fieldName() : QString();
    if (column == QLatin1String("LOCK_REF_SP"))
        throw db::Abort();
    const bool locked = IBRef->fieldByName(QStringLiteral("LOCK_REF_SP"))->asInteger() == 1;
    if (locked && column != QLatin1String("ORDER_REF_SP") && column != QLatin1String("VUE_REF_SP"))
        throw db::Abort();
}

// Locked rows cannot be removed, whatever column is selected, unlike edits, which allow two
// columns.
void TFAM011A::IBRefBeforeDelete()
{
    if (IBRef->fieldByName(QStringLiteral("LOCK_REF_SP"))->asInteger() == 1)
        throw db::Abort();
}

// Builds the options tab from a table of panels. The first item of each row is the parameter's key
// in APP_PARAM, and loadOptions hides the row if that key is missing there, so a new option needs
// both an entry here and a row in the database.
void TFAM011A::buildOptionsPage()
{
    using K = OptionKind;
    const QList<OptionPanel> panels = {
        {"Editeur de texte RTF",
         nullptr,
         {{"FONT_NAME", K::Text, "Police par défaut de l'éditeur : "},
          {"FONT_SIZE", K::RightAligned, "Taille de police par défaut : "}}},
        {"Réseau & Communications",
         "( Nécessite une installation sur serveur )",
         {{"ETH_PROXY_HOST", K::DigitsAndDots, "Adresse du proxy de connexion à internet : "},
          {"ETH_ALERT_MAIL", K::YesNo, "Activer la transmission des alertes par mails : "},
          {"ETH_SMTP_HOST", K::Text, "Adresse du serveur SMTP : "},
          {"ETH_SMTP_PORT", K::DigitsAndDots, "Port : "},
          {"ETH_SMTP_USER", K::Text, "Nom d'utilisateur : "},
          {"ETH_SMTP_PASS", K::Masked, "Mot de passe : "}}},
        {"Performances du système",
         nullptr,
         {{"ENV_CITRIX", K::YesNo, "Environnement CITRIX / TSE : "},
          {"OPT_ENREG_REG", K::YesNo, "Enregistrer le logiciel sur le poste client : "},
          {"OPT_RECH_FRAPPE", K::YesNo, "Recherches sur liste au cours de la frappe : "},
          {"OPT_TIME_FRAPPE", K::RightAligned, "Temps de latence recherche à la frappe (ms) : "},
          {"OPT_REFRESH_LISTE", K::YesNo, "Rafraichissement automatique des listes : "}}},
        {"Validation des individus",
         nullptr,
         {{"VALIDATION_INDIV", K::YesNo, "La création d'individus est soumise à validation : "}}},
        {"Stockage des fichiers",
         nullptr,
         {{"FTP_ACTIF", K::YesNo, "Activer le stockage via un serveur ftp : "},
          {"FTP_HOST", K::Text, "Host du serveur ftp :"},
          {"FTP_BASE", K::Text, "Chemin de base sur le serveur :"},
          {"FTP_USER", K::Text, " Nom d'utilisateur :"},
          {"FTP_PASS", K::Masked, "Mot de passe :"}}},
        {"Mises à jour du logiciel",
         nullptr,
         {{"OPT_MAJ_AUTO", K::YesNo, "Rechercher automatiquement les mises à jours : "}}},
    };

    // Created without a parent because the scroll area takes ownership of it in setWidget.
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(
        new QLabel(QStringLiteral("Déployez un panneau pour accèder au détail de sa configuration"), content));
    for (const OptionPanel& panel : panels)
        addOptionPanel(layout, panel);
    layout->addStretch(1);

    auto* scroll = new QScrollArea(tsOptions);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto* pageLayout = new QVBoxLayout(tsOptions);
    pageLayout->addWidget(scroll);
}

// Adds one folding panel: a header button and, under it, a form with a label and a control per
// option. The header's checked state is the open state, and the toggled handler keeps the arrow
// and the form in line with it.
void TFAM011A::addOptionPanel(QVBoxLayout* layout, const OptionPanel& panel)
{
    auto* header = new QToolButton(layout->parentWidget());
    // "Réseau & Communications" is a title, not a shortcut.
    header->setText(QString::fromUtf8(panel.title).replace(QLatin1Char('&'), QStringLiteral("&&")));
    header->setCheckable(true);
    header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header->setArrowType(Qt::RightArrow);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* body = new QWidget(layout->parentWidget());
    auto* form = new QFormLayout(body);
    // The note is optional and a null pointer means there is none.
    if (panel.note)
        form->addRow(new QLabel(QString::fromUtf8(panel.note), body));
    for (const OptionRow& row : panel.rows) {
        auto* label = new QLabel(QString::fromUtf8(row.label), body);
        QWidget* control = makeOptionControl(body, row);
        form->addRow(label, control);
        // Control and label are registered together so that loadOptions can hide both; hiding the
        // control alone would leave its label standing in the form.
        mOptionControls.append({control, label});
    }
    connect(header, &QToolButton::toggled, body, [header, body](bool open) {
        header->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        body->setVisible(open);
    });
    // The header starts unchecked, so no toggled signal comes to hide the form and it has to be
    // done by hand.
    body->setVisible(false);
    layout->addWidget(header);
    layout->addWidget(body);
    mPanelHeaders.append(header);
}

// Creates the input that suits the option's kind. The last branch serves all the text kinds: a
// plain line edit to which alignment, a character filter or masking is added.
QWidget* TFAM011A::makeOptionControl(QWidget* parent, const OptionRow& row)
{
    QWidget* control = nullptr;
    if (row.kind == OptionKind::Date) {
        auto* date = new QDateEdit(parent);
        date->setCalendarPopup(true);
        control = date;
    } else if (row.kind == OptionKind::YesNo) {
        auto* combo = new QComboBox(parent);
        // Yes/no options offer these two words, not a check box, so the control's value is a text.
        combo->addItems({QStringLiteral("OUI"), QStringLiteral("NON")});
        control = combo;
    } else {
        auto* edit = new QLineEdit(parent);
        if (row.kind == OptionKind::RightAligned)
            edit->setAlignment(Qt::AlignRight);
        if (row.kind == OptionKind::DigitsAndDots)
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), edit));
        if (row.kind == OptionKind::Masked)
            edit->setEchoMode(QLineEdit::Password);
        control = edit;
    }
    // The object name ties the control to its parameter: loadOptions checks it against the
    // database and optionControl searches by it. Renaming the control would cut that link.
    control->setObjectName(QLatin1String(row.key));
    return control;
}

// Builds the general planning options as group boxes, using the same rows and the same register of
// controls as the options tab, so loading and hiding need no special case for this page.
void TFAM011A::buildPlanningPage()
{
    using K = OptionKind;
    pgPlanning = new QTabWidget(tsPlanning);
    pgPlanning->setObjectName(QStringLiteral("pgPlanning"));
    auto* general = new QWidget(pgPlanning);
    general->setObjectName(QStringLiteral("tsPlanGeneral"));
    pgPlanning->addTab(general, QStringLiteral("Général"));
    auto* generalLayout = new QVBoxLayout(general);
    const QList<QPair<const char*, QList<OptionRow>>> groups = {
        {" Horaires de l'entreprise ",
         {{"PLAN_AM_DEBUT", K::RightAligned, "Heure matinée début : "},
          {"PLAN_AM_FIN", K::RightAligned, "Heure matinée fin : "},
          {"PLAN_PM_DEBUT", K::RightAligned, "Heure après midi début : "},
          {"PLAN_PM_FIN", K::RightAligned, "Heure après midi fin : "}}},
        {" Verrouillage du planning ",
         {{"PLAN_DATE_LOCK", K::Date, "Date de verouillage du planning : "},
          {"BLOQUE_FRAIS", K::YesNo, "Bloquer les coefficients de frais : "}}},
        {" Options", {{"PLAN_ACT_DEFAULT", K::RightAligned, "Type d'élément par défaut à la création : "}}},
        {" Dénominations des temps de travaux ",
         {{"PLAN_LABEL_PRGI", K::RightAligned, "Dénomination de l'entrée PRG I :"},
          {"PLAN_LABEL_PRGII", K::RightAligned, "Dénomination de l'entrée PRG II : "}}},
    };
    for (const auto& [title, rows] : groups) {
        auto* group = new QGroupBox(QString::fromUtf8(title), general);
        auto* form = new QFormLayout(group);
        for (const OptionRow& row : rows) {
            auto* label = new QLabel(QString::fromUtf8(row.label), group);
            QWidget* control = makeOptionControl(group, row);
            form->addRow(label, control);
            mOptionControls.append({control, label});
        }
        // The group is recognised by its full title, spaces included. Changing the title in the
        // table above without changing it here would make the explanation and the button vanish.
        if (QString::fromUtf8(title) == QStringLiteral(" Verrouillage du planning ")) {
            form->addRow(new QLabel(QStringLiteral("Il est possible d'attribuer des exceptions au verouillage du "
                                                   "planning\r\nsur les fiches des agents concernés.\r\nCliquez "
                                                   "sur le bouton suivant pour retirer toutes les exceptions en "
                                                   "place :"),
                                    group));
            btSuppDateLock = TFormKit(this).button(group, QStringLiteral("btSuppDateLock"),
                                                   QStringLiteral("Lever les exceptions"), 121);
            connect(btSuppDateLock, &QPushButton::clicked, this, [this] { btSuppDateLockClick(); });
            form->addRow(btSuppDateLock);
        }
        if (QString::fromUtf8(title) == QStringLiteral(" Options"))
            form->addRow(new QLabel(QStringLiteral("(cf. référentiel général)"), group));
        generalLayout->addWidget(group);
    }
    generalLayout->addStretch(1);
    // Called after the general page has been added, which makes the expenses the second tab.
    buildExpensePage();
    (new QVBoxLayout(tsPlanning))->addWidget(pgPlanning);
}

// Sets up the reference coefficients and the list of expense types that names them. The rows are
// read from a view but written to the table REF_PLAN_FRAIS_CONS by the statements below.
void TFAM011A::buildExpenseData()
{
    const TFormKit kit(this);
    trPlan = kit.transaction(QStringLiteral("trPlan"));
    QRefFrais = kit.query(QStringLiteral("QRefFrais"), trPlan);
    QRefFrais->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from ref_sp"),
                                  QStringLiteral("where num_cat_ref_sp=%1").arg(kExpenseCategory),
                                  QStringLiteral("order by order_ref_sp,libelle_ref_sp")});
    DSRefFrais = kit.dataSource(QStringLiteral("DSRefFrais"), QRefFrais);
    // The organisation's reference coefficients are the supervisor's.
    QFrais = kit.query(QStringLiteral("QFrais"), trPlan);
    QFrais->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from V_REF_PLAN_FRAIS_CONS"),
                               QStringLiteral("where NUM_CONS_PFC=1"),
                               QStringLiteral("order by LIB_FRAIS_PFC,DATE_DEB_PFC")});
    QFrais->setCachedUpdates(true);
    // A column computed from the types: NUM_FRAIS_PFC of the row is matched with NUM_REF_SP in
    // QRefFrais, and that row's LIBELLE_REF_SP is shown. It is not among the columns written.
    QFrais->addField(QStringLiteral("TYPE_FRAIS"), db::FieldType::String, 50, db::FieldKind::Lookup)
        ->setLookup(QRefFrais, QStringLiteral("NUM_FRAIS_PFC"), QStringLiteral("NUM_REF_SP"),
                    QStringLiteral("LIBELLE_REF_SP"));
    // An expense row has no number of its own, so start date, NUM_CONS_PFC and type together
    // identify it. The values from before the edit are used, since any of the three may be among
    // the changes.
    const QString key = QStringLiteral("DATE_DEB_PFC = :OLD_DATE_DEB_PFC and NUM_CONS_PFC = :OLD_NUM_CONS_PFC "
                                       "and NUM_FRAIS_PFC = :OLD_NUM_FRAIS_PFC");
    UpdFrais = kit.updateSql(QStringLiteral("UpdFrais"));
    UpdFrais->setInsertSQL(QStringLiteral("insert into REF_PLAN_FRAIS_CONS (%1) values (%2)")
                               .arg(ExpenseColumnsWritten.join(QStringLiteral(", ")),
                                    joinedParams(ExpenseColumnsWritten, QStringLiteral(":%1"))));
    UpdFrais->setModifySQL(QStringLiteral("update REF_PLAN_FRAIS_CONS set %1 where %2")
                               .arg(joinedParams(ExpenseColumnsWritten, QStringLiteral("%1 = :%1")), key));
    QFrais->setUpdateObject(UpdFrais);
    QFrais->events.afterOpen = [](db::DataSet& rows) {
        rows.fieldByName(QStringLiteral("DEFAULT_PFC"))->setDisplayFormat(QStringLiteral("0.000"));
    };
    QFrais->events.beforePost = [this](db::DataSet&) { QFraisBeforePost(); };
    // The reference is written by insert and update only: a type that ends gets an end date.
    QFrais->events.beforeDelete = [](db::DataSet&) { throw db::Abort(); };
    // Each row is written at once, within trPlan, which the save commits.
    QFrais->setApplyEachPost(true);
    DSFrais = kit.dataSource(QStringLiteral("DSFrais"), QFrais);
}

// Builds the tab with the reference coefficients and the two buttons that copy them to the agents,
// either the selected row alone or all of them.
void TFAM011A::buildExpensePage()
{
    tsFrais = new QWidget(pgPlanning);
    tsFrais->setObjectName(QStringLiteral("tsFrais"));
    pgPlanning->addTab(tsFrais, QStringLiteral("Référentiel des frais"));
    dbgFrais = own(new TBMDBGrid(tsFrais));
    dbgFrais->setObjectName(QStringLiteral("dbgFrais"));
    const std::pair<const char*, const char*> columns[] = {{"TYPE_FRAIS", "Type de frais"},
                                                           {"DEFAULT_PFC", "Coef. par défaut"},
                                                           {"DATE_DEB_PFC", "Date début"},
                                                           {"DATE_FIN_PFC", "Date fin"}};
    for (const auto& [field, title] : columns) {
        TDBGColumn* added = dbgFrais->Columns().Add();
        added->setFieldName(QLatin1String(field));
        added->Title()->SetCaption(QString::fromUtf8(title));
    }
    // The two options are added to the ones the grid already has, so its defaults stay in force.
    TDBGridOptions options = dbgFrais->Options();
    options += dgTabs;
    options += dgAutoFitColumns;
    dbgFrais->SetOptions(options);
    dbgFrais->SetDataSource(DSFrais);
    const TFormKit kit(this);
    btCoefAll = kit.button(tsFrais, QStringLiteral("btCoefAll"),
                           QStringLiteral("Appliquer le coefficient sélectionné actuellement à tous les agents"),
                           TFormKit::kNoImage);
    btAllCoefAll = kit.button(tsFrais, QStringLiteral("btAllCoefAll"),
                              QStringLiteral("Appliquer tous les coefficients de référence à tous les agents"),
                              TFormKit::kNoImage);
    connect(btCoefAll, &QPushButton::clicked, this, [this] { btCoefAllClick(); });
    connect(btAllCoefAll, &QPushButton::clicked, this, [this] { btAllCoefAllClick(); });
    auto* layout = new QVBoxLayout(tsFrais);
    layout->addWidget(dbgFrais, 1);
    layout->addWidget(new QLabel(
        QStringLiteral("Une fois ces coefficients de référence mis à jour, que souhaitez vous faire  ? :"), tsFrais));
    layout->addWidget(btCoefAll);
    layout->addWidget(btAllCoefAll);
}

// Fills in what identifies the row. NUM_CONS_PFC is forced to 1 because the list reads only those
// rows; with another value the row would be missing after the next reload.
void TFAM011A::QFraisBeforePost()
{
    QFrais->fieldByName(QStringLiteral("NUM_CONS_PFC"))->setValue(1);
    // An empty start date becomes the current date and time. Left null, it would keep later
    // updates from finding the row, as a comparison with null does not match in SQL.
    db::Field* start = QFrais->fieldByName(QStringLiteral("DATE_DEB_PFC"));
    if (start->isNull())
        start->setValue(QDateTime::currentDateTime());
}

// Runs one statement in a transaction of its own and commits it. That transaction is separate from
// trPlan, so callers save first for the procedure to work on the coefficients just typed. If the
// statement fails, the error leaves before the commit. The keys of params must be the parameter
// names used in the SQL.
void TFAM011A::runExpenseProcedure(const QString& sql, const QVariantMap& params)
{
    db::Transaction trSQL(TFormKit::runDatabase());
    trSQL.start();
    db::Query update(TFormKit::runDatabase(), &trSQL);
    update.setSql(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        update.setParam(it.key(), it.value());
    update.execSQL();
    trSQL.commit();
}

// Copies the selected coefficient to all agents after confirmation. Errors are left to go up to
// the caller here, whereas btAllCoefAllClick reports database errors itself.
void TFAM011A::btCoefAllClick()
{
    if (!QFrais->active() || QFrais->isEmpty())
        return;
    postExpenses();
    // The label and the type are taken from the selected row now, because the reload at the end
    // goes back to the first row.
    const QString label = QFrais->fieldByName(QStringLiteral("LIB_FRAIS_PFC"))->asString();
    const int type = QFrais->fieldByName(QStringLiteral("NUM_FRAIS_PFC"))->asInteger();
    const QString question = QStringLiteral("Souhaitez vous appliquer comme valeur par défaut les \r\nfrais de type \"")
        + label + QStringLiteral("\" à tous les agents ?") + QStringLiteral("\r\n\r\n")
        + QStringLiteral("Attention, les coefficients personnalisé des agents seront remplacés ");
    if (!ui::messages().confirm(question))
        return;
    // Saves the whole window, not just this coefficient, and commits it, so that the procedure
    // sees the new value from its own transaction.
    SaveAll();
    runExpenseProcedure(QStringLiteral("execute procedure P_FRAIS_UPDATE_ITEM(:P_NUM_FRAIS)"),
                        {{QStringLiteral("P_NUM_FRAIS"), type}});
    reopen();
}

// Resets the coefficients of all agents to the reference ones. Saving and copying share one try
// block, so a database error in either gives the same message and the copy does not run after a
// failed save.
void TFAM011A::btAllCoefAllClick()
{
    if (!ui::messages().confirm(
            QStringLiteral("Souhaitez vous appliquer comme valeur par défaut ces \r\ncoefficients à tous les Agents "
                           "?\r\n\r\nAttention, les coefficients personnalisés des agents seront réinitialisés")))
        return;
    try {
        SaveAll();
        runExpenseProcedure(QStringLiteral("execute procedure P_FRAIS_UPDATE_ALL"), {});
    } catch (const db::DatabaseError&) {
        // The administrator is told, and finds the window as the database now holds it.
        ui::messages().information(QStringLiteral("Echec !"));
        reopen();
        return;
    }
    // Outside the try block, so an error while reloading is not reported as a failure of an update
    // that has already been committed.
    reopen();
    ui::messages().information(QStringLiteral("Mise à jour effectuée !"));
}

// Clears the lock date of every row in gen_conseiller, as the statement has no condition. It is
// committed at once, apart from the window's other changes, so closing with btFermer does not
// bring the dates back.
void TFAM011A::btSuppDateLockClick()
{
    db::Transaction trSQL(TFormKit::runDatabase());
    trSQL.start();
    db::Query clearLocks(TFormKit::runDatabase(), &trSQL);
    clearLocks.setSql(QStringLiteral("update gen_conseiller set DATE_PLAN_LOCK_CONS = null"));
    clearLocks.execSQL();
    trSQL.commit();
}

// Searches the controls of both the options and the planning page, hidden ones included. An
// unknown key gives a null pointer, which the caller has to expect.
QWidget* TFAM011A::optionControl(const QString& key) const
{
    for (const auto& [control, label] : mOptionControls)
        if (control->objectName() == key)
            return control;
    return nullptr;
}

// Brings the window to its starting state from the database, and is used again by reopen after a
// save. The expense lists are not loaded here; pgRefChange does that when their page is entered.
void TFAM011A::FormShow()
{
    loadCategoryTree();
    DBGridRef->hide();
    pnlRefBottom->hide();
    lbChoose->show();
    // The tree has just been rebuilt and nothing is selected in it, so the previous category's
    // list is closed until another choice is made.
    IBRef->close();
    FrameModules->trModules->ensureStarted();
    FrameModules->QModules->close();
    FrameModules->QModules->open();
    loadOptions();
    collapseOptionPanels();
}

// Shows only the options whose parameter exists, then has GlobalData fill in the form. Each
// control costs one query.
void TFAM011A::loadOptions()
{
    // This test must stay ahead of the loop, since paramExists uses the pointer directly.
    if (!GlobalData)
        return;
    for (const auto& [control, label] : mOptionControls) {
        const bool exists = paramExists(control->objectName());
        control->setHidden(!exists);
        label->setHidden(!exists);
    }
    GlobalData->LoadParams(this);
}

// Unchecking an open header emits toggled, and the handler from addOptionPanel then folds the form
// and turns the arrow. Headers already closed emit nothing.
void TFAM011A::collapseOptionPanels()
{
    for (QToolButton* header : mPanelHeaders)
        header->setChecked(false);
}

// Runs saveSettings as a job with a progress window and returns only when it has ended. A failure
// comes out of here as an exception, so code placed after the call can count on the save having
// succeeded.
void TFAM011A::SaveAll()
{
    // Rebuilding the attribute tables takes a while: the work shows its progress window.
    job::LocalJob rebuild([this](job::Progress& progress) { saveSettings(progress); });
    connect(&rebuild, &job::Job::progressChanged, this,
            [this](qint64 done, qint64 total) { emit saveProgressed(int(done), int(total)); });
    ui::JobProgressDialog progressWindow(&rebuild, RebuildText, this);
    // With no minimum delay the window appears at once, even if the save turns out to be short.
    progressWindow.setMinimumDuration(0);
    const TFormKit::CursorOverride wait;
    // exec reports a failure by its result, so the error the job kept has to be raised again here;
    // otherwise btOKClick would close the window after a save that failed.
    if (!rebuild.exec())
        rebuild.rethrowError();
}

// Writes everything in a fixed order: references, parameters, expenses, modules, then menus and
// attribute tables. The transactions are committed one after the other, so an error halfway leaves
// the earlier parts saved and the later ones not.
void TFAM011A::saveSettings(job::Progress& progress)
{
    progress.setText(RebuildText);
    progress.setProgress(0, kRebuildSteps);
    // Rows still being typed are posted before anything is applied; applyUpdates deals with posted
    // rows.
    if (IBRef->active() && IBRef->isEditing())
        IBRef->post();
    postExpenses();
    // References and expenses are both applied before trRef is committed, so a refused expense row
    // stops the save while the references can still be rolled back.
    if (IBRef->active())
        IBRef->applyUpdates();
    if (QFrais->active())
        QFrais->applyUpdates();
    if (trRef->active())
        trRef->commit();
    // The parameter saver writes only existing keys, so a hidden control is never written.
    if (GlobalData)
        GlobalData->SaveParams(this);
    if (trPlan->active())
        trPlan->commit();
    // The menus follow the module switches, so these are committed before the menus are filtered.
    if (FrameModules->QModules->active()) {
        if (FrameModules->QModules->isEditing())
            FrameModules->QModules->post();
        FrameModules->QModules->applyUpdates();
    }
    if (FrameModules->trModules->active())
        FrameModules->trModules->commit();
    // Without a main window the settings are saved all the same, and only the refresh of the menus
    // and the attribute rebuild are left out.
    TMainWindowInterface* main = TFormEnvironment::current().mainWindow;
    if (main)
        main->HideMenus();
    progress.setProgress(1, kRebuildSteps);
    progress.setProgress(2, kRebuildSteps);
    // Comes after all the commits, so the rebuild starts from settings that are already in the
    // database.
    if (main)
        main->AlterAttrib();
    progress.setProgress(kRebuildSteps, kRebuildSteps);
}

// FormShow reloads everything but the expenses, so these are reloaded separately, whichever page
// is in front. Unsaved edits should have been dealt with before, as the lists are closed and read
// again.
void TFAM011A::reopen()
{
    FormShow();
    pgRefChange();
}

// If SaveAll throws, accept is not reached and the window stays open with the error shown to the
// user's side of the call.
void TFAM011A::btOKClick()
{
    SaveAll();
    accept();
}

// Leads to done with a result other than Accepted, which is where the pending changes are dropped.
void TFAM011A::btFermerClick()
{
    reject();
}

// Saves and stays open; the reload makes further edits start from what was stored.
void TFAM011A::btEnregFormClick()
{
    SaveAll();
    reopen();
}

// Takes care of the ways of closing that do not save. The cached changes of the references and the
// modules are cancelled first, then their transactions are rolled back; after btOKClick both were
// already committed by SaveAll and this part is skipped.
void TFAM011A::done(int result)
{
    // What was applied and committed stays; the rest is given up.
    if (result != QDialog::Accepted) {
        // The checks are nested because the transaction can be active while its list is closed,
        // for instance after FormShow, and cancelUpdates is meant for an open list.
        if (trRef->active()) {
            if (IBRef->active())
                IBRef->cancelUpdates();
            trRef->rollback();
        }
        if (FrameModules->trModules->active()) {
            if (FrameModules->QModules->active())
                FrameModules->QModules->cancelUpdates();
            FrameModules->trModules->rollback();
        }
    }
    TRUOForm::done(result);
}
