/*
 * Fills the main window's drop-down menus from the database or from a folder, just before each
 * opens. The constructor ties a build function to the aboutToShow signal of a ribbon menu. The
 * build drops the old entries, reads what it needs and adds actions that carry a row's key as
 * their data. A click hands the action back to a handler, which takes the key or the caption from
 * it and opens the matching window. Where a menu can also show an empty notice, the build has to
 * be connected first, because the notice judges the finished menu.
 */
#include "shell/UMainMenus.h"

#include "core/framework/Session.h"
#include "core/framework/UDataAnalyserRole.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UGlobalData.h"
#include "core/framework/UGlobalFunction.h"
#include "core/framework/UMainMDI.h"
#include "core/framework/UReportDispatch.h"
#include "core/framework/UReportMenu.h"
#include "shell/UMainActions.h"
#include "shell/UMainRUO.h"
#include "shell/UMainRibbon.h"

#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/ui/menu_images.h"

#include <QAction>
#include <QDateTime>
#include <QHash>
#include <QMenu>

const char* const TMainMenus::ContactOriginsSql =
    "select * from REF_SP where NUM_CAT_REF_SP=951 and VUE_REF_SP=1 order by order_ref_sp,libelle_ref_sp";
const char* const TMainMenus::DomainsSql = "select * from STAT_CUBE_DOM order by ORDER_DOM,LIBELLE_DOM";
// The axes of every domain and the layouts of every axis, each master's rows in
// the order its menu shows them.
const char* const TMainMenus::AxesSql = "select * from STAT_CUBE_AXE order by ORDER_AXE,LIBELLE_AXE";
const char* const TMainMenus::SchemasSql = "select * from STAT_CUBE_DEF order by LIB_CUBE_DEF";

namespace {

constexpr int kContactImage = 32;
constexpr int kSuiviImage = 41;
constexpr int kDonneeImage = 15;
constexpr int kDomainImage = 159;
constexpr int kAxisImage = 54;
constexpr int kDataImage = 15;
constexpr int kSchemaImage = 158;
constexpr int kDashboardImage = 77;
constexpr int kDocumentationImage = 68;

// The image number is kept as a property beside the icon, since a QIcon cannot tell which number
// it was made from.
void setImage(QAction* item, int image)
{
    item->setProperty("imageIndex", image);
    item->setIcon(ui::MenuImages::instance().icon(image));
}

QString text(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

// The tag becomes the action's data, from which the click handlers read the row's key. The lambda
// holds its own copy of onClick, so the caller's handler may go out of scope, and the connection
// ends with the item. With an empty handler the item is added but not connected.
QAction* addItem(QMenu* menu, const QString& caption, const QVariant& tag, int image,
                 const TMainMenus::ClickHandler& onClick)
{
    QAction* item = menu->addAction(caption);
    item->setData(tag);
    setImage(item, image);
    if (onClick)
        QObject::connect(item, &QAction::triggered, item, [item, onClick] { onClick(item); });
    return item;
}

// Removes the items from index first on, with the submenus they open.
void removeItemsFrom(QMenu* menu, int first)
{
    // The list is a copy, so taking actions out of the menu does not shift the positions still to
    // come. With five entries and first at 3, positions 3 and 4 go and 0 to 2 stay.
    const QList<QAction*> items = menu->actions();
    for (int i = first; i < items.size(); ++i) {
        QAction* item = items.at(i);
        menu->removeAction(item);
        // A submenu owns the action that opens it, so deleting the submenu removes both. An action
        // that belongs to another object, such as a shared one, is taken out of the menu but not
        // deleted.
        if (QMenu* sub = item->menu(); sub && sub->parent() == menu)
            delete sub;
        else if (item->parent() == menu)
            delete item;
    }
}

// A menu being rebuilt does not repaint half-filled, and paints again however the build ends.
class MenuUpdate {
public:
    explicit MenuUpdate(QMenu* menu) : m_menu(menu) { m_menu->setUpdatesEnabled(false); }
    ~MenuUpdate() { m_menu->setUpdatesEnabled(true); }
    MenuUpdate(const MenuUpdate&) = delete;
    MenuUpdate& operator=(const MenuUpdate&) = delete;

private:
    QMenu* m_menu;
};

// Menus add accelerator marks to captions: the label is the caption without any "&".
QString labelOf(const QAction* item)
{
    QString label = item->text();
    label.remove(u'&');
    return label;
}

db::Database* database()
{
    return GlobalFunction->DBBrelac;
}

} // namespace

TMainMenus::TMainMenus(TFMainRUO& main, TMainRibbon& ribbon, TMainActions& actions)
    : m_main(main),
      m_ribbon(ribbon),
      m_actions(actions)
{
    // A name the ribbon does not know is passed over without a connection. Qt calls the slots of
    // one signal in the order they were connected, which puts a build before the notice that
    // inspects its result. With m_main as context, the connections end when the window is
    // destroyed.
    auto onShow = [this](const char* name, std::function<void()> build) {
        if (QMenu* menu = m_ribbon.menu(QString::fromLatin1(name)))
            QObject::connect(menu, &QMenu::aboutToShow, &m_main, std::move(build));
    };
    onShow("popContact", [this] {
        LoadMenuContact(m_ribbon.menu(QStringLiteral("popContact")), true,
                        [this](QAction* item) { CreateContactClick(item); });
    });
    // A menu that finds nothing to list says so, instead of opening as an empty strip.
    auto sayWhenEmpty = [this](const char* name, const QString& notice) {
        return [this, name, notice] { showEmptyNotice(m_ribbon.menu(QString::fromLatin1(name)), notice); };
    };
    onShow("popSuiviV3", [this] { LoadMenuSuivi(); });
    onShow("popSuiviV3", sayWhenEmpty("popSuiviV3", NoFollowUpTypeText));
    onShow("popAttribV3", [this] { LoadMenuAttrib(); });
    onShow("popAttribV3", sayWhenEmpty("popAttribV3", NoFollowUpTypeText));
    onShow("popAnalyseurs", [this] { BuildMenuAnalyseur(nullptr); });
    onShow("popTableaux", [this] { LoadMenuTableaux(); });
    onShow("popTableaux", sayWhenEmpty("popTableaux", NoDashboardText));
    onShow("popDocuments", [this] { LoadMenuDocuments(); });
}

// The previous notice goes first, so that it does not count as an entry in the second loop. One
// visible item that is not a separator is enough to leave the menu without a notice; a menu
// holding just separators gets one.
void TMainMenus::showEmptyNotice(QMenu* menu, const QString& notice)
{
    if (!menu)
        return;
    for (QAction* item : menu->actions())
        if (item->objectName() == QLatin1String(kEmptyNoticeName)) {
            menu->removeAction(item);
            // The action leaves the menu at once but is destroyed from the event loop, after the
            // signal that led here has been dealt with.
            item->deleteLater();
        }
    for (QAction* item : menu->actions())
        if (!item->isSeparator() && item->isVisible())
            return;
    QAction* item = menu->addAction(notice);
    item->setObjectName(QLatin1String(kEmptyNoticeName));
    item->setParent(menu);
    item->setEnabled(false);
}

// Rebuilds the list from nothing at each call, so the same menu can be passed again and again.
// ShowFiches puts the shared acTel action and a separator above the request origins.
void TMainMenus::LoadMenuContact(QMenu* mMenu, bool ShowFiches, const ClickHandler& mOnCLick)
{
    TReportMenu::clearEntries(mMenu);
    if (ShowFiches) {
        mMenu->addAction(m_actions.action(QStringLiteral("acTel")));
        mMenu->addSeparator();
    }
    db::Transaction transaction(database());
    transaction.start();
    {
        // The inner block destroys the statement before the transaction it reads in is committed.
        db::Statement origins(database(), &transaction);
        origins.prepare(QLatin1String(ContactOriginsSql));
        origins.execute();
        while (origins.fetch())
            addItem(mMenu, ContactItemText.arg(text(origins.value(QStringLiteral("LIBELLE_REF_SP")))),
                    origins.value(QStringLiteral("NUM_REF_SP")).toLongLong(), kContactImage, mOnCLick);
    }
    transaction.commit();
}

// Opens a new contact window and presets its record. The origin is the NUM_REF_SP value that
// LoadMenuContact stored in the clicked item, and the start is the current moment. When no window
// could be created, nothing is set.
void TMainMenus::CreateContactClick(QAction* Sender)
{
    TFMainMDI* window = GlobalData->CreateDetData(QStringLiteral("TFAM016B"), -1, QStringLiteral("NUM_APPEL_TEL"),
                                                  nullptr, QStringLiteral("AM016B"), QStringLiteral("Nouveau contact"),
                                                  95, true, true, 0, QString());
    if (!window)
        return;
    // The request record belongs to the window; its dataset is found by its name.
    if (auto* detail = window->findChild<db::DataSet*>(QStringLiteral("QDetail"))) {
        detail->fieldByName(QStringLiteral("NUM_INIT_TEL"))->setValue(950002);
        detail->fieldByName(QStringLiteral("NUM_ORIGIN_TEL"))->setValue(Sender->data());
        detail->fieldByName(QStringLiteral("NUM_ETAPE_TEL"))->setValue(953001);
        detail->fieldByName(QStringLiteral("DATE_DEB_TEl"))->setValue(QDateTime::currentDateTime());
    }
    // The fields were changed after the window had been created, so it is drawn again with the new
    // values.
    window->repaint();
}

// Shared by the follow-up menu and the data menu, which differ in menu name, name prefix, image
// and click handler. The loader lists the types for the logged-in user; afterwards each top-level
// action gets the image and its imageIndex property, whatever the loader gave it.
void TMainMenus::fillFollowUps(const char* menuName, const char* namePrefix, int image, const ClickHandler& onClick)
{
    QMenu* menu = m_ribbon.menu(QString::fromLatin1(menuName));
    if (!menu)
        return;
    MenuUpdate update(menu);
    menu->clear();
    GlobalFunction->LoadMenuSuivi(Session::current().userNumber, menu, onClick, QString(),
                                  QString::fromLatin1(namePrefix), image, true);
    for (QAction* item : menu->actions())
        setImage(item, image);
}

void TMainMenus::LoadMenuSuivi()
{
    fillFollowUps("popSuiviV3", "SuivP_", kSuiviImage, [this](QAction* item) { MenuSuiv_Click(item); });
}

void TMainMenus::LoadMenuAttrib()
{
    fillFollowUps("popAttribV3", "DonnP_", kDonneeImage, [this](QAction* item) { MenuDonn_Click(item); });
}

// The type is passed on by its caption and not by a number, which is why the accelerator marks
// have to go first: "&Visite" is passed as "Visite".
void TMainMenus::MenuSuiv_Click(QAction* Sender)
{
    m_main.CreateUAM024E(labelOf(Sender), 0);
}

void TMainMenus::MenuDonn_Click(QAction* Sender)
{
    m_main.CreateUAM024H(labelOf(Sender));
}

// A caller's own menu is filled as it stands: it is not emptied first, nor tidied when the build
// fails. With a null AOwner the ribbon's menu is rebuilt behind its first three entries, which
// stay in place.
void TMainMenus::BuildMenuAnalyseur(QMenu* AOwner)
{
    if (AOwner) {
        buildAnalyser(AOwner);
        return;
    }
    QMenu* menu = m_ribbon.menu(QStringLiteral("popAnalyseurs"));
    MenuUpdate update(menu);
    removeItemsFrom(menu, kAnalyserFixedItems);
    try {
        buildAnalyser(menu);
    } catch (...) {
        // The menu still opens with its fixed items once the error is reported.
        removeItemsFrom(menu, kAnalyserFixedItems);
        throw;
    }
}

namespace {

struct DetailRow {
    QVariant key;
    QString label;
};

// The detail rows of every master at once, each master's in the query's order:
// one round trip per table instead of one per master row, since the menu is
// built again at every opening.
QHash<qint64, QList<DetailRow>> readDetails(db::Database* database, db::Transaction* transaction, const char* sql,
                                            const QString& masterField, const QString& keyField,
                                            const QString& labelField)
{
    // Rows are grouped by master in the order they are read: masters 1, 2, 1 give key 1 the first
    // and third rows and key 2 the second. A master without rows has no key here, and the reader
    // then gets an empty list for it.
    QHash<qint64, QList<DetailRow>> rows;
    db::Statement details(database, transaction);
    details.prepare(QLatin1String(sql));
    details.execute();
    while (details.fetch()) {
        const QVariant master = details.value(masterField);
        // A row without its master belongs to no menu entry.
        if (master.isNull())
            continue;
        rows[master.toLongLong()].append({details.value(keyField), text(details.value(labelField))});
    }
    details.close();
    return rows;
}

} // namespace

// Joins three tables in memory: a domain's NUM_DOM finds its axes, and an axis key finds its
// layouts. The two detail tables are read whole before the loop over the domains, so that loop
// needs no further query. A domain without axes still gets its submenu, with nothing in it.
void TMainMenus::buildAnalyser(QMenu* owner)
{
    // A check set in allowAccess replaces the logged-in user's rights; without one, GlobalData is
    // asked.
    const auto mayAccess = allowAccess ? allowAccess : [](const QString& right, int level) {
        return GlobalData->AllowAccess(right, level);
    };
    const ClickHandler onData = [this](QAction* item) { ClickMenuAnalyseurDonnees(item); };
    const ClickHandler onSchema = [this](QAction* item) { ClickMenuAnalyseurSchema(item); };
    db::Transaction transaction(database());
    transaction.start();
    {
        const QHash<qint64, QList<DetailRow>> axes =
            readDetails(database(), &transaction, AxesSql, QStringLiteral("NUM_DOM_AXE"), QStringLiteral("NUM_AXE"),
                        QStringLiteral("LIBELLE_AXE"));
        const QHash<qint64, QList<DetailRow>> schemas =
            readDetails(database(), &transaction, SchemasSql, QStringLiteral("NUM_CUBE_AXE_DEF"),
                        QStringLiteral("NUM_CUBE_DEF"), QStringLiteral("LIB_CUBE_DEF"));
        db::Statement domains(database(), &transaction);
        domains.prepare(QLatin1String(DomainsSql));
        domains.execute();
        while (domains.fetch()) {
            // A domain with no right named is open to everyone. Otherwise level 1 of that right is
            // needed, and a refusal skips the domain with all its axes.
            const QString right = text(domains.value(QStringLiteral("DROIT_DOM")));
            if (!right.isEmpty() && !mayAccess(right, 1))
                continue;
            QMenu* domainMenu = owner->addMenu(text(domains.value(QStringLiteral("LIBELLE_DOM"))));
            setImage(domainMenu->menuAction(), kDomainImage);
            const QVariant domain = domains.value(QStringLiteral("NUM_DOM"));
            for (const DetailRow& axis : axes.value(domain.toLongLong())) {
                QMenu* axisMenu = domainMenu->addMenu(axis.label);
                setImage(axisMenu->menuAction(), kAxisImage);
                // This entry carries the axis key, while those below the separator carry a layout
                // key. Each kind therefore needs its own handler, as the number alone does not
                // tell which table it belongs to.
                addItem(axisMenu, QStringLiteral("Données"), axis.key, kDataImage, onData);
                axisMenu->addSeparator();
                for (const DetailRow& schema : schemas.value(axis.key.toLongLong()))
                    addItem(axisMenu, schema.label, schema.key, kSchemaImage, onSchema);
            }
        }
        domains.close();
    }
    transaction.commit();
}

namespace {

// The result is null when no window was created and also when the window lacks the analyser role.
// Both click handlers test it and then do nothing.
TDataAnalyserRole* openAnalyser(const QAction* item)
{
    TFMainMDI* window = GlobalData->CreateLstData(QStringLiteral("TFAM022C"),
                                                  QStringLiteral("FAM022CAXE") + TFormFactory::instance().NewFen(),
                                                  item->text(), kSchemaImage, true, true, true);
    return dynamic_cast<TDataAnalyserRole*>(window);
}

} // namespace

void TMainMenus::ClickMenuAnalyseurDonnees(QAction* Sender)
{
    if (TDataAnalyserRole* analyser = openAnalyser(Sender))
        analyser->BuildData(Sender->data().toInt());
}

void TMainMenus::ClickMenuAnalyseurSchema(QAction* Sender)
{
    if (TDataAnalyserRole* analyser = openAnalyser(Sender))
        analyser->BuildSchema(Sender->data().toInt());
}

// The dashboards have no fixed entries to keep, unlike the documents menu. When the folder yields
// nothing, the second function connected to this menu adds the notice.
void TMainMenus::LoadMenuTableaux()
{
    QMenu* menu = m_ribbon.menu(QString::fromLatin1(TReportDispatch::kDashboardsMenu));
    TReportMenu::clearEntries(menu);
    TReportDispatch& dispatch = TReportDispatch::instance();
    dispatch.LoadTreeReport(menu, dispatch.resourcesFolder() + QStringLiteral("Tableaux de bord"), false, 0,
                            kDashboardImage);
}

// The first three entries stay and what follows them is read again from the folder, so files added
// since the last opening appear.
void TMainMenus::LoadMenuDocuments()
{
    QMenu* menu = m_ribbon.menu(QStringLiteral("popDocuments"));
    removeItemsFrom(menu, kDocumentsFixedItems);
    TReportDispatch& dispatch = TReportDispatch::instance();
    dispatch.LoadTreeReport(menu, dispatch.resourcesFolder() + QStringLiteral("Aide/Tamro"), false, 0,
                            kDocumentationImage);
}
