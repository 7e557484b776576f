/*
 * Fills a two-tab panel for one person's dossiers: a tree grouping the current and the ended ones,
 * each read from its own database view, and an embedded desk frame. SetSuivi switches to another
 * person; it stores the number, has setQueries rebuild and bind the SQL, then has LoadSuivi read
 * it. Both queries share trSuivi, which is committed before each new reading. Tab changes, the
 * refresh button and the extended-view box lead back to the same loading code. Sorting and column
 * widths are worked out here too, from values stored on the items and from the list's width.
 */
#include "modules/contacts/UFrmSuivi.h"

#include "core/framework/Session.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UFormServices.h"
#include "core/framework/UMainWindowInterface.h"
#include "modules/contacts/UFrmBureau.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/component_list.h"
#include "platform/ui/grouped_list.h"
#include "platform/ui/menu_images.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QResizeEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// What a header click sorts by: the number as a number, the dates as dates,
// every other column by its text. The groups keep their order (current
// dossiers, then ended ones) whichever the direction.
constexpr int kSortRole = Qt::UserRole + 1;

class SortedItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Groups are compared by the rank LoadSuivi gave them, rows by the column the list is sorted
    // on. In a descending sort the reversed answer for groups is a valid order only while no two
    // groups have the same rank.
    bool operator<(const QTreeWidgetItem& other) const override
    {
        const QTreeWidget* list = treeWidget();
        if (!parent()) {
            const bool before = data(0, kSortRole).toInt() < other.data(0, kSortRole).toInt();
            // A descending sort reverses every comparison: give it the reverse.
            return list && list->header()->sortIndicatorOrder() == Qt::DescendingOrder ? !before : before;
        }
        const int column = list ? list->sortColumn() : 0;
        const QVariant mine = data(column, kSortRole);
        const QVariant theirs = other.data(column, kSortRole);
        // LoadSuivi stores a sort value on the number and the two dates; other columns have none
        // on either side and go on to the text comparison. A value missing on one side only would
        // count as 0.
        if (mine.isValid() || theirs.isValid())
            return mine.toLongLong() < theirs.toLongLong();
        return QString::localeAwareCompare(text(column), other.text(column)) < 0;
    }
};

// Created on the first call and then shared by every TFrmSuivi, whose kit is built on it.
ui::ComponentList& unlisted()
{
    static ui::ComponentList list;
    return list;
}

// Returns the SQL as separate lines. The extended form adds the dossiers of groups and companies
// linked to the person, then those of people linked to it when the number is itself a group or
// company; only links whose SEQ column is 0 count. The conditions are joined by "or" without
// parentheses, so an "and" appended at the end would bind to the last one alone. The same named
// parameter then appears five times.
QStringList dossierQuery(const QString& view, bool extended)
{
    QStringList sql{QStringLiteral("select * from ") + view, QStringLiteral("where NUM_INDIV_SUIV = :pNUM_INDIV")};
    if (extended)
        sql << QStringLiteral("or NUM_INDIV_SUIV in (select NUM_GRP_LIA from LIA_INDIV_GROUP")
            << QStringLiteral("  where NUM_INDIV_LIA = :pNUM_INDIV and SEQ_INDIV_LIA = 0)")
            << QStringLiteral("or NUM_INDIV_SUIV in (select NUM_INDIV_LIA from LIA_INDIV_GROUP")
            << QStringLiteral("  where NUM_GRP_LIA = :pNUM_INDIV and SEQ_GRP_LIA = 0)")
            << QStringLiteral("or NUM_INDIV_SUIV in (select NUM_SOC_LIA from LIA_INDIV_SOC")
            << QStringLiteral("  where NUM_INDIV_LIA = :pNUM_INDIV and SEQ_INDIV_LIA = 0)")
            << QStringLiteral("or NUM_INDIV_SUIV in (select NUM_INDIV_LIA from LIA_INDIV_SOC")
            << QStringLiteral("  where NUM_SOC_LIA = :pNUM_INDIV and SEQ_SOC_LIA = 0)");
    return sql;
}

QToolButton* toolButton(QWidget* parent, const QString& name, const QString& text, const QString& hint, int image)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(hint.isEmpty() ? text : hint);
    button->setIcon(ui::MenuImages::instance().icon(image));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    return button;
}

// With no form services installed, a module counts as inactive, so HideMenus hides the tabs that
// depend on it.
bool moduleActive(const char* module)
{
    TFormServices* services = TFormKit::services();
    return services && services->ModuleActive(QLatin1String(module));
}

// Column widths as shares of kWhole, in column order. The nine parts add up to 974 of 1076, so
// about a tenth of the list's width is left free.
constexpr int kParts[] = {30, 64, 150, 150, 100, 90, 90, 150, 150};
constexpr int kWhole = 1076;

} // namespace

TFrmSuivi::TFrmSuivi(QWidget* parent, db::Database* database) : QFrame(parent)
{
    setObjectName(QStringLiteral("FrmSuivi"));
    // Without a database from the caller, the panel and its desk frame both work on the
    // application's running one.
    db::Database* base = database ? database : TFormKit::runDatabase();
    const TFormKit kit(this, unlisted(), base);
    trSuivi = kit.transaction(QStringLiteral("trSuivi"));
    QSuiviEnCours = kit.query(QStringLiteral("QSuiviEnCours"), trSuivi);
    QSuiviPasse = kit.query(QStringLiteral("QSuiviPasse"), trSuivi);
    QSuiviEnCours->setReadOnly(true);
    QSuiviPasse->setReadOnly(true);

    pgCTRL = new QTabWidget(this);
    pgCTRL->setObjectName(QStringLiteral("pgCTRL"));
    tsSuivis = new QWidget;
    tsSuivis->setObjectName(QStringLiteral("tsSuivis"));
    tsBureau = new QWidget;
    tsBureau->setObjectName(QStringLiteral("tsBureau"));
    pgCTRL->addTab(tsSuivis, QStringLiteral("Dossiers"));
    pgCTRL->addTab(tsBureau, ui::MenuImages::instance().icon(2), QStringLiteral("Eléments du bureau"));

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(2, 2, 2, 2);
    btRefresh = toolButton(tsSuivis, QStringLiteral("btRefresh"), QStringLiteral("Actualiser"),
                           QStringLiteral("Rafraichir"), 35);
    btCollapse = toolButton(tsSuivis, QStringLiteral("btCollapse"), QStringLiteral("Tous contracter"), QString(), 148);
    btExpand = toolButton(tsSuivis, QStringLiteral("btExpand"), QStringLiteral("Tous déplier"), QString(), 39);
    chkExtended = new QCheckBox(QStringLiteral("Vue étendue"), tsSuivis);
    chkExtended->setObjectName(QStringLiteral("chkExtended"));
    // Ticked before its toggled signal is connected, so this doesn't start a load.
    chkExtended->setChecked(true);
    bar->addWidget(btRefresh);
    bar->addWidget(btCollapse);
    bar->addWidget(btExpand);
    bar->addWidget(chkExtended);
    bar->addStretch();

    lstSuivi = new QTreeWidget(tsSuivis);
    lstSuivi->setObjectName(QStringLiteral("lstSuivi"));
    lstSuivi->setColumnCount(ColumnCount);
    lstSuivi->setHeaderLabels({QStringLiteral("Type"), QStringLiteral("N°"), QStringLiteral("Individu"),
                               QStringLiteral("Type de suivi"), QStringLiteral("N° Admin."),
                               QStringLiteral("Date de début"), QStringLiteral("Date de fin"), QStringLiteral("Agent"),
                               QStringLiteral("Détail"), QStringLiteral("TB")});
    lstSuivi->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstSuivi->setColumnHidden(Kind, true);
    // The widths are the resize rule's, none stretched nor held to a minimum.
    lstSuivi->header()->setStretchLastSection(false);
    // In a narrow list the computed widths get very small: at 300 pixels the first column gets 30
    // * 300 / 1076 = 8, which a larger minimum would override.
    lstSuivi->header()->setMinimumSectionSize(1);
    lstSuivi->installEventFilter(this);
    // Sorted on a header click only: the rows first come in the database's order.
    lstSuivi->header()->setSectionsClickable(true);
    lstSuivi->header()->setSortIndicatorShown(true);
    lstSuivi->header()->setSortIndicator(-1, Qt::AscendingOrder);
    connect(lstSuivi->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        const Qt::SortOrder order =
            lstSuivi->sortColumn() == column && lstSuivi->header()->sortIndicatorOrder() == Qt::AscendingOrder
            ? Qt::DescendingOrder
            : Qt::AscendingOrder;
        sortBy(column, order);
    });
    auto* suivis = new QVBoxLayout(tsSuivis);
    suivis->setContentsMargins(0, 0, 0, 0);
    suivis->setSpacing(0);
    suivis->addLayout(bar);
    suivis->addWidget(lstSuivi);

    frmBureau = new TFrmBureau(tsBureau, base);
    frmBureau->setObjectName(QStringLiteral("frmBureau"));
    frmBureau->lstPlan->headerItem()->setText(TFrmBureau::Suivi, QStringLiteral("Dossier"));
    auto* desk = new QVBoxLayout(tsBureau);
    desk->setContentsMargins(0, 0, 0, 0);
    desk->addWidget(frmBureau);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pgCTRL);

    // Reads chkExtended, so the box must exist by now. The queries only receive their SQL here;
    // LoadSuivi opens them.
    setQueries();
    // Connected after the tabs were added, because adding the first tab already changes the
    // current one and would trigger a load.
    connect(pgCTRL, &QTabWidget::currentChanged, this, [this] { pgCTRLChange(); });
    connect(btRefresh, &QToolButton::clicked, this, [this] { LoadSuivi(); });
    connect(btCollapse, &QToolButton::clicked, lstSuivi, &QTreeWidget::collapseAll);
    connect(btExpand, &QToolButton::clicked, lstSuivi, &QTreeWidget::expandAll);
    connect(chkExtended, &QCheckBox::toggled, this, [this] {
        setQueries();
        LoadSuivi();
    });
    connect(lstSuivi, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { lstSuiviDblClick(item); });
}

TFrmSuivi::~TFrmSuivi()
{
    // LoadSuivi leaves without a commit after filling the list, so the transaction can still be
    // active here.
    if (trSuivi->active())
        trSuivi->commit();
}

// Closes both queries before replacing their SQL and binds the person again afterwards. They stay
// closed, so a caller that wants the list to follow must call LoadSuivi next.
void TFrmSuivi::setQueries()
{
    const bool extended = chkExtended->isChecked();
    QSuiviEnCours->close();
    QSuiviPasse->close();
    QSuiviEnCours->setSql(dossierQuery(QStringLiteral("V_GEN_SUIV_EN_COURS"), extended));
    QSuiviPasse->setSql(dossierQuery(QStringLiteral("V_GEN_SUIV_PASSE"), extended));
    QSuiviEnCours->setParam(QStringLiteral("pNUM_INDIV"), m_numIndiv);
    QSuiviPasse->setParam(QStringLiteral("pNUM_INDIV"), m_numIndiv);
}

void TFrmSuivi::SetSuivi(int mNumIndiv)
{
    if (trSuivi->active())
        trSuivi->commit();
    // Must be set before setQueries, which binds this number to both queries.
    m_numIndiv = mNumIndiv;
    setQueries();
    frmBureau->SetIndiv(mNumIndiv, false);
    LoadSuivi();
    pgCTRLChange();
}

// Shows the tabs whose modules are active; one of four modules is enough for the desk. Returns
// false when neither tab remains.
bool TFrmSuivi::HideMenus()
{
    const bool dossiers = moduleActive("ID_SUIVIS");
    const bool desk = moduleActive("ID_PROSPE") || moduleActive("ID_CONTACT") || moduleActive("ID_AGENDA")
        || moduleActive("ID_VENTE");
    pgCTRL->setTabVisible(pgCTRL->indexOf(tsSuivis), dossiers);
    pgCTRL->setTabVisible(pgCTRL->indexOf(tsBureau), desk);
    // Moves to the desk when the dossier tab is hidden; if that changes the current tab,
    // pgCTRLChange opens the desk's query.
    if (!dossiers && desk)
        pgCTRL->setCurrentWidget(tsBureau);
    return dossiers || desk;
}

void TFrmSuivi::pgCTRLChange()
{
    if (pgCTRL->currentWidget() == tsSuivis)
        LoadSuivi();
    else if (pgCTRL->currentWidget() == tsBureau)
        frmBureau->OpenQuery();
}

void TFrmSuivi::LoadSuivi()
{
    const TFormKit::CursorOverride cursor(Qt::BusyCursor);
    // Lets pending repaints through before the list is frozen. User input stays queued, so a click
    // on the refresh button can't start a second load inside this one.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Ends the previous reading, so the queries reopen in a new transaction instead of the one
    // used for the last load.
    if (trSuivi->active())
        trSuivi->commit();
    // Turns painting back on however the function is left; if a query throws, the list would
    // otherwise stay frozen.
    struct PaintingSuspended {
        QTreeWidget* list;
        ~PaintingSuspended() { list->setUpdatesEnabled(true); }
    } suspended{lstSuivi};
    lstSuivi->setUpdatesEnabled(false);
    lstSuivi->clear();
    QFont bold = lstSuivi->font();
    bold.setBold(true);
    const auto fill = [&](db::Query* query, const QString& caption, int image) {
        query->close();
        query->open();
        query->fetchAll();
        query->first();
        // An empty result returns before the group is created, so no caption appears without rows
        // under it.
        if (query->eof())
            return;
        auto* group = new SortedItem(lstSuivi);
        // The new group is already counted, so the ranks are 1 and 2, or 1 alone when only one
        // query has rows. The comparison reads the rank from column 0, so Icon must be that
        // column.
        group->setData(Icon, kSortRole, lstSuivi->topLevelItemCount());
        group->setText(Icon, caption);
        group->setFont(Icon, bold);
        group->setFirstColumnSpanned(true);
        // Enabled but not selectable: a group is a caption, not a dossier.
        group->setFlags(Qt::ItemIsEnabled);
        const auto date = [query](const char* name) {
            const db::Field* field = query->fieldByName(QLatin1String(name));
            return field->isNull() ? QString() : field->asDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
        };
        // An empty date sorts before every date.
        const auto day = [query](const char* name) {
            const db::Field* field = query->fieldByName(QLatin1String(name));
            // Day numbers sort by time where the displayed text would not: as text, 02/01/2024
            // comes before 15/12/2023, but their day numbers are 2460312 and 2460294.
            return field->isNull() ? QVariant(qint64(0)) : QVariant(field->asDateTime().date().toJulianDay());
        };
        for (; !query->eof(); query->next()) {
            const auto text = [query](const char* name) { return query->fieldByName(QLatin1String(name))->asString(); };
            auto* item = new SortedItem(group);
            item->setIcon(Icon, ui::MenuImages::instance().icon(image));
            item->setData(Icon, Qt::UserRole, image);
            item->setText(Numero, text("NUM_SUIV"));
            item->setText(Individu, text("NOM_INDIV_SUIV"));
            item->setText(TypeSuivi, text("LIB_ACT_SUIV"));
            item->setText(Admin, text("NUM_ADM_SUIV"));
            item->setText(Debut, date("DATE_DEB_SUIV"));
            item->setText(Fin, date("DATE_FIN_SUIV"));
            item->setText(Agent, text("NOM_CONS_SUIV"));
            // Marks the row as a dossier for lstSuiviDblClick; groups leave this column empty.
            item->setText(Kind, QStringLiteral("SUIV"));
            // Kept as a number because as text "10" would sort before "9".
            item->setData(Numero, kSortRole, query->fieldByName(QStringLiteral("NUM_SUIV"))->asLargeInt());
            item->setData(Debut, kSortRole, day("DATE_DEB_SUIV"));
            item->setData(Fin, kSortRole, day("DATE_FIN_SUIV"));
        }
    };
    // The order of these two calls sets the ranks, and so keeps current dossiers above ended ones
    // in every sort.
    fill(QSuiviEnCours, QStringLiteral("Suivis en cours"), 41);
    fill(QSuiviPasse, QStringLiteral("Suivis terminés"), 18);
    lstSuivi->expandAll();
    lstSuivi->setColumnHidden(Kind, true);
}

void TFrmSuivi::sortBy(int column, Qt::SortOrder order)
{
    // SortedItem reads the column and direction back from the header, so the indicator has to be
    // right before items are compared.
    lstSuivi->header()->setSortIndicator(column, order);
    lstSuivi->sortItems(column, order);
}

void TFrmSuivi::lstSuiviDblClick(QTreeWidgetItem* item)
{
    // Double-clicking a group only folds or unfolds it; just the rows marked SUIV open a dossier.
    if (!item || item->text(Kind) != QLatin1String("SUIV"))
        return;
    const TFormKit::CursorOverride cursor;
    const int number = item->text(Numero).toInt();
    if (TMainWindowInterface* main = TFormEnvironment::current().mainWindow)
        main->CreateUAM024F(number, nullptr, QString::number(number), -1);
}

// Multiplies before dividing, since part / kWhole alone would be 0 in integers. A width of 538,
// half of kWhole, gives 15, 32, 75, 75, 50, 45, 45, 75 and 75; fractions are dropped, so the total
// never exceeds the list.
QList<int> TFrmSuivi::columnWidths(int listWidth)
{
    QList<int> widths;
    for (int part : kParts)
        widths << part * listWidth / kWhole;
    return widths;
}

void TFrmSuivi::applyWidths()
{
    const QList<int> widths = columnWidths(lstSuivi->width());
    for (int column = 0; column < widths.size(); ++column)
        lstSuivi->setColumnWidth(column, widths[column]);
}

bool TFrmSuivi::eventFilter(QObject* watched, QEvent* event)
{
    // Recomputes the widths at each resize of the list, including the one it gets when first laid
    // out. The event is then passed on, so the list still handles its own resizing.
    if (watched == lstSuivi && event->type() == QEvent::Resize)
        applyWidths();
    return QFrame::eventFilter(watched, event);
}
