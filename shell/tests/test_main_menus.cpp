// The menus the main window builds each time they open, on a real database:
// contact sheets by request origin, follow-up types with their labels as the
// dossier lists receive them, the analysis domains by the user's rights with
// their axes and cube layouts, and the dashboards and documentation folders.

#include "shell_test_support.h"

#include "core/framework/UClassRegistry.h"
#include "core/framework/UDataAnalyserRole.h"
#include "core/framework/UDossierListRole.h"
#include "core/framework/UFollowUpDataListRole.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UMainMDI.h"
#include "core/framework/URecordKey.h"
#include "core/framework/URecordWindow.h"
#include "core/framework/UReportDispatch.h"
#include "shell/UMainMenus.h"
#include "shell/UMainRUO.h"
#include "shell/UMainRibbon.h"

#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/memtable.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>

namespace {

using shelltest::ShellEnvironment;

// Calls made on the test windows below, in order. The windows are created through the class
// registry, so a test holds no pointer to them when an item is triggered; each override appends
// one line here, and the tests compare the whole list, which also reveals a call too many.
QStringList gCalls;

// Follow-up list window registered under its own class name. Both ChangeACT and setActivite are
// recorded, so an unexpected activity change would break the exact list comparison; Search is left
// empty because the tests do not look at it.
class TFAM024E : public TFMainMDI, public TDossierListRole {
public:
    using TFMainMDI::TFMainMDI;
    void ChangeACT(const QString& mACT) override { gCalls << QStringLiteral("ChangeACT ") + mACT; }
    void setActivite(int mActivite) override { gCalls << QStringLiteral("mActivite %1").arg(mActivite); }
    void Search(const QString&, bool) override {}
};

class TFAM024H : public TFMainMDI, public TFollowUpDataListRole {
public:
    using TFMainMDI::TFMainMDI;
    // The recorded word differs from the other list window's only in letter case, ChangeAct
    // against ChangeACT. That is how a test tells which of the two windows a menu reached, so keep
    // the spellings apart.
    void ChangeAct(const QString& mACT) override { gCalls << QStringLiteral("ChangeAct ") + mACT; }
};

// A stand-in for the contact request window: its detail dataset under its name.
class TFAM016B : public TFMainMDI, public TRecordWindow {
public:
    // Builds the dataset in memory with just the fields the new contact test reads back. It is
    // open from construction on, so SetData can append to it straight away. The last letter of
    // DATE_DEB_TEl is lower case here and in the test that reads it.
    explicit TFAM016B(QWidget* parent) : TFMainMDI(parent)
    {
        QDetail = new db::MemTable(this);
        QDetail->setObjectName(QStringLiteral("QDetail"));
        for (const char* field : {"NUM_INIT_TEL", "NUM_ORIGIN_TEL", "NUM_ETAPE_TEL"})
            QDetail->addField(QString::fromLatin1(field), db::FieldType::Integer);
        QDetail->addField(QStringLiteral("DATE_DEB_TEl"), db::FieldType::DateTime);
        QDetail->open();
    }
    // Records the mode as a number and the key's field name, then leaves the dataset on an
    // appended row. That row is where the test later finds the origin, the step and the start
    // date.
    void SetData(TRUODataMode mMode, const TRecordKey& mKey, TFMainLstData*) override
    {
        gCalls << QStringLiteral("SetData %1 %2").arg(int(mMode)).arg(mKey.field);
        QDetail->append();
    }
    db::MemTable* QDetail;
};

class TFAM022C : public TFMainMDI, public TDataAnalyserRole {
public:
    using TFMainMDI::TFMainMDI;
    // The object name is part of the record because several analysers can be open at once: each
    // line shows which window received which axis or layout number.
    void BuildData(int mNumAxe) override
    {
        gCalls << QStringLiteral("BuildData %1 in %2").arg(mNumAxe).arg(objectName());
    }
    void BuildSchema(int mNumCubeDef) override
    {
        gCalls << QStringLiteral("BuildSchema %1 in %2").arg(mNumCubeDef).arg(objectName());
    }
};

// The texts of a menu's items; a submenu as "caption[items]".
QString itemsOf(const QMenu* menu)
{
    QStringList items;
    for (QAction* item : menu->actions()) {
        if (item->isSeparator())
            items << QStringLiteral("-");
        else if (item->menu())
            items << item->text() + u'[' + itemsOf(item->menu()) + u']';
        else
            items << item->text();
    }
    return items.join(u'|');
}

// Finds an item by its exact texts, one path part per menu level. For "Ventes/Par client/Données"
// the first two parts each move current into the submenu of the matching item, and the third
// returns the item itself. The first match at a level wins, and null comes back when the last part
// matches nothing. Each part before the last must name an item with a submenu, and a label
// containing a slash cannot be addressed.
QAction* itemNamed(const QMenu* menu, const QString& path)
{
    const QStringList parts = path.split(u'/');
    const QMenu* current = menu;
    for (int i = 0; i < parts.size(); ++i)
        for (QAction* item : current->actions())
            if (item->text() == parts.at(i)) {
                if (i == parts.size() - 1)
                    return item;
                current = item->menu();
                break;
            }
    return nullptr;
}

// Fixture for all the menu tests. It prepares the user, the reference rows and the registered
// window classes before the main window exists, and takes them down in the opposite direction.
// Tests insert their rows first and then open a menu, since the content is read at opening.
class MainMenusTest : public ::testing::Test {
protected:
    MainMenusTest()
    {
        gCalls.clear();
        Session::current().userNumber = 2;
        env.functions->setConsOptUser(2);
        // Categories 951 and 900 hold the contact origins and the follow-up types the tests
        // insert. Rows already in the database would otherwise appear in the menus and break the
        // exact comparisons.
        env.execute(QStringLiteral("delete from REF_SP where NUM_CAT_REF_SP in (900, 951)"));
        createAnalysisTables();
        replace<TFAM024E>("TFAM024E");
        replace<TFAM024H>("TFAM024H");
        replace<TFAM016B>("TFAM016B");
        replace<TFAM022C>("TFAM022C");
        window = std::make_unique<TFMainRUO>();
        // An empty terminator, so that whatever the main window passes to it has no effect on the
        // test process.
        window->setTerminator([](int) {});
    }
    ~MainMenusTest() override
    {
        // Order matters here. The child windows are closed first, then the pending deferred
        // deletions are delivered by hand, because no event loop runs between tests to do it. Only
        // then does the main window go, and the class names are unregistered once no window made
        // from them is left.
        TFormFactory::instance().CloseAllMDIForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window.reset();
        for (const QString& name : m_registered)
            TClassRegistry::instance().UnregisterClass(name);
        // The report dispatcher is a single instance that outlives the test, so a folder set by
        // one test must not remain for the next.
        TReportDispatch::instance().setResourcesFolder(QString());
    }

    // The analysis domains' tables belong to their own area; this test makes
    // them with their columns when its database has none yet.
    void createAnalysisTables()
    {
        // RDB$RELATIONS is Firebird's own list of tables. The presence of STAT_CUBE_DOM decides
        // for all three tables.
        const bool present =
            env.count(QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'STAT_CUBE_DOM'"));
        if (!present) {
            env.execute(QStringLiteral("create table STAT_CUBE_DOM (NUM_DOM integer not null primary key, "
                                       "LIBELLE_DOM varchar(50) not null, ORDER_DOM integer, DROIT_DOM varchar(15))"));
            env.execute(QStringLiteral("create table STAT_CUBE_AXE (NUM_AXE integer not null primary key, "
                                       "LIBELLE_AXE varchar(50), ORDER_AXE integer, NUM_DOM_AXE integer, "
                                       "SQL_AXE blob sub_type text)"));
            env.execute(QStringLiteral("create table STAT_CUBE_DEF (NUM_CUBE_DEF integer not null primary key, "
                                       "NUM_CUBE_AXE_DEF integer, LIB_CUBE_DEF varchar(50), "
                                       "SCHEMA_CUBE_DEF blob sub_type text)"));
            // A new table is open only to its owner until rights are granted, hence the grant to
            // USERRUO.
            for (const char* table : {"STAT_CUBE_DOM", "STAT_CUBE_AXE", "STAT_CUBE_DEF"})
                env.execute(QStringLiteral("grant all on %1 to USERRUO").arg(QLatin1String(table)));
        }
        // Emptied whether the tables were just made or already there, so a test sees only the
        // domains, axes and layouts it inserts itself.
        for (const char* table : {"STAT_CUBE_DEF", "STAT_CUBE_AXE", "STAT_CUBE_DOM"})
            env.execute(QStringLiteral("delete from %1").arg(QLatin1String(table)));
    }
    template <class Window>
    void replace(const char* className)
    {
        const QString name = QString::fromLatin1(className);
        TClassRegistry::instance().UnregisterClass(name);
        TClassRegistry::instance().RegisterClass(
            name, [](QObject* owner) -> QObject* { return new Window(qobject_cast<QWidget*>(owner)); });
        m_registered << name;
    }
    // Inserts a contact origin, always in category 951. The menu shows it only when visible is 1,
    // and sorts by order first.
    void origin(int number, const char* label, int visible, int order)
    {
        env.execute(QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP, VUE_REF_SP, "
                                   "ORDER_REF_SP) values (?, 951, ?, ?, ?)"),
                    {number, QString::fromUtf8(label), visible, order});
    }
    // The right is a QVariant so that a domain can be stored with no right at all as well as with
    // a named one.
    void domain(int number, const char* label, int order, const QVariant& right)
    {
        env.execute(QStringLiteral("insert into STAT_CUBE_DOM (NUM_DOM, LIBELLE_DOM, ORDER_DOM, DROIT_DOM) "
                                   "values (?, ?, ?, ?)"),
                    {number, QString::fromUtf8(label), order, right});
    }
    // Every axis gets the same ORDER_AXE of 0, so the order seen in the menu has to come from the
    // labels: "Par article" (12) stands before "Par client" (11).
    void axis(int number, int domainNumber, const char* label)
    {
        env.execute(QStringLiteral("insert into STAT_CUBE_AXE (NUM_AXE, NUM_DOM_AXE, LIBELLE_AXE, ORDER_AXE) "
                                   "values (?, ?, ?, 0)"),
                    {number, domainNumber, QString::fromUtf8(label)});
    }
    void schema(int number, int axisNumber, const char* label)
    {
        env.execute(QStringLiteral("insert into STAT_CUBE_DEF (NUM_CUBE_DEF, NUM_CUBE_AXE_DEF, LIB_CUBE_DEF) "
                                   "values (?, ?, ?)"),
                    {number, axisNumber, QString::fromUtf8(label)});
    }
    QMenu* menu(const char* name) { return window->ribbonParts().menu(QString::fromLatin1(name)); }
    // Emits the signal that makes the menu build itself, without showing a popup on screen. The
    // call runs directly in the same thread, so the items are there when it returns.
    void open(QMenu* popup) { QMetaObject::invokeMethod(popup, "aboutToShow"); }

    // Declared before the window, so that the environment is destroyed after it.
    ShellEnvironment env;
    std::unique_ptr<TFMainRUO> window;
    QStringList m_registered;
};

TEST_F(MainMenusTest, ContactMenuOffersTheVisibleOrigins)
{
    // Courriel has order 1 and comes first. Accueil and Téléphone share order 2 and fall back to
    // their labels, so Accueil precedes Téléphone although it was inserted last. Salon has the
    // lowest order but is not visible, so it must not appear.
    origin(95101, "Téléphone", 1, 2);
    origin(95102, "Courriel", 1, 1);
    origin(95103, "Salon", 0, 0);
    origin(95104, "Accueil", 1, 2);
    QMenu* popContact = menu("popContact");
    open(popContact);
    EXPECT_EQ(itemsOf(popContact),
              QStringLiteral("Consulter mes fiches de contact|-|"
                             "Nouvelle fiche de contact \"Courriel\" ...|"
                             "Nouvelle fiche de contact \"Accueil\" ...|"
                             "Nouvelle fiche de contact \"Téléphone\" ..."));
    const QList<QAction*> items = popContact->actions();
    EXPECT_EQ(items.at(0), window->actionByName(QStringLiteral("acTel")));
    EXPECT_EQ(items.at(2)->data().toInt(), 95102);
    EXPECT_EQ(items.at(2)->property("imageIndex").toInt(), 32);
    // Opened again: rebuilt, not added to.
    open(popContact);
    // Five actions: the consultation, the separator and three origins. Appending instead of
    // rebuilding would give more.
    EXPECT_EQ(popContact->actions().size(), 5);

    // Another window's menu, without the consultation item.
    QMenu own;
    QStringList clicked;
    // With false, neither the consultation nor its separator is added, which leaves the three
    // origins. The click goes to the given callback; index 1 is Accueil, hence 95104.
    window->menus().LoadMenuContact(&own, false, [&clicked](QAction* item) { clicked << item->data().toString(); });
    ASSERT_EQ(own.actions().size(), 3);
    own.actions().at(1)->trigger();
    EXPECT_EQ(clicked, QStringList({"95104"}));
}

TEST_F(MainMenusTest, ContactMenuWithoutVisibleOriginKeepsTheConsultation)
{
    origin(95103, "Salon", 0, 0);
    QMenu* popContact = menu("popContact");
    open(popContact);
    EXPECT_EQ(itemsOf(popContact), QStringLiteral("Consulter mes fiches de contact|-"));
}

TEST_F(MainMenusTest, NewContactRequestTakesTheOriginOfTheItem)
{
    origin(95102, "Courriel", 1, 1);
    QMenu* popContact = menu("popContact");
    open(popContact);
    // One second of slack, so that a start date stored without its fraction of a second still
    // compares as not earlier.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    // Index 2 is the first origin, after the consultation and the separator.
    popContact->actions().at(2)->trigger();
    auto* request = window->findChild<TFAM016B*>();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(gCalls, QStringList({"SetData 0 NUM_APPEL_TEL"}));
    EXPECT_TRUE(request->objectName().startsWith(QStringLiteral("AM016BN"))) << request->objectName().toStdString();
    EXPECT_EQ(request->windowTitle(), QStringLiteral("Nouveau contact "));
    EXPECT_EQ(request->QDetail->fieldByName(QStringLiteral("NUM_INIT_TEL"))->value().toInt(), 950002);
    EXPECT_EQ(request->QDetail->fieldByName(QStringLiteral("NUM_ORIGIN_TEL"))->value().toInt(), 95102);
    EXPECT_EQ(request->QDetail->fieldByName(QStringLiteral("NUM_ETAPE_TEL"))->value().toInt(), 953001);
    EXPECT_GE(request->QDetail->fieldByName(QStringLiteral("DATE_DEB_TEl"))->value().toDateTime(), before);
}

TEST_F(MainMenusTest, FollowUpLabelsReachTheListsWithoutAmpersands)
{
    env.execute(QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP, VUE_REF_SP) "
                               "values (90071, 900, 'Achat & vente', 1)"));
    env.execute(QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP, VUE_REF_SP) "
                               "values (90072, 900, 'Hors liste', 0)"));
    // Both types receive the right, so only the visibility of 0 can keep 90072 out of the menus.
    // The insert gives it to each group of consultant 2, and distinct avoids a second row when a
    // group is linked twice.
    for (const char* right : {"SUIV_90071", "SUIV_90072"}) {
        // The new types' rights may already be there, not granted.
        env.execute(QStringLiteral("delete from GEN_CONS_GRP_DROITS where ID_GROUP_DR = ?"),
                    {QString::fromLatin1(right)});
        env.execute(QStringLiteral("insert into GEN_CONS_GRP_DROITS (NUM_GROUP_DR, ID_GROUP_DR, VOIR_GROUP_DR) "
                                   "select distinct NUM_GRP_LIA, ?, 1 from LIA_CONS_GRP where NUM_CONS_LIA = 2"),
                    {QString::fromLatin1(right)});
    }
    // Each case pairs a menu with the window it should reach. The label "Achat & vente" must
    // arrive without its ampersand, and the spaces on both sides of it remain, which is why the
    // expected text has two spaces.
    struct Case {
        const char* menu;
        const char* namePrefix;
        int image;
        const char* call;
    } cases[] = {{"popSuiviV3", "SuivP_", 41, "ChangeACT Achat  vente"},
                 {"popAttribV3", "DonnP_", 15, "ChangeAct Achat  vente"}};
    for (const Case& c : cases) {
        gCalls.clear();
        QMenu* popup = menu(c.menu);
        open(popup);
        open(popup);
        ASSERT_EQ(popup->actions().size(), 1) << c.menu;
        QAction* item = popup->actions().at(0);
        EXPECT_EQ(item->objectName(), QLatin1String(c.namePrefix) + QStringLiteral("90071"));
        EXPECT_EQ(item->property("imageIndex").toInt(), c.image);
        EXPECT_TRUE(item->isEnabled());
        EXPECT_TRUE(popup->updatesEnabled());
        item->trigger();
        EXPECT_EQ(gCalls, QStringList({QString::fromLatin1(c.call)})) << c.menu;
    }
}

TEST_F(MainMenusTest, AnalysisMenuFollowsTheRightsOfTheDomains)
{
    domain(1, "Ventes", 2, QString());
    domain(2, "Secret", 1, QStringLiteral("ANALYSE_SECRET"));
    domain(3, "Vide", 3, QVariant());
    domain(4, "Permis", 4, QStringLiteral("ANALYSE_OK"));
    axis(11, 1, "Par client");
    axis(12, 1, "Par article");
    axis(21, 2, "Salaires");
    axis(41, 4, "Tout");
    schema(111, 11, "Top clients");
    schema(112, 11, "Evolution");
    schema(211, 21, "Masse");
    // Replaces the rights check: only ANALYSE_OK at level 1 passes. Secret is refused and drops
    // out with its axis and layout, while Ventes and Vide name no right and stay. Vide has no axis
    // and still gets an empty submenu.
    window->menus().allowAccess = [](const QString& right, int level) {
        return level == 1 && right == QLatin1String("ANALYSE_OK");
    };
    QMenu* popAnalyseurs = menu("popAnalyseurs");
    open(popAnalyseurs);
    open(popAnalyseurs);
    EXPECT_EQ(itemsOf(popAnalyseurs),
              QStringLiteral("Moteur de requêtes|-|Créer ou modifier des domaines d'analyse...|"
                             "Ventes[Par article[Données|-]|Par client[Données|-|Evolution|Top clients]]|"
                             "Vide[]|Permis[Tout[Données|-]]"));
    EXPECT_TRUE(popAnalyseurs->updatesEnabled());
    QAction* data = itemNamed(popAnalyseurs, QStringLiteral("Ventes/Par client/Données"));
    ASSERT_NE(data, nullptr);
    // "Données" carries the axis number, 11, while a layout item carries its own number, 111.
    // These are the values handed to BuildData and BuildSchema below.
    EXPECT_EQ(data->data().toInt(), 11);
    EXPECT_EQ(data->property("imageIndex").toInt(), 15);
    QAction* top = itemNamed(popAnalyseurs, QStringLiteral("Ventes/Par client/Top clients"));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->data().toInt(), 111);
    EXPECT_EQ(top->property("imageIndex").toInt(), 158);
    EXPECT_EQ(itemNamed(popAnalyseurs, QStringLiteral("Ventes"))->property("imageIndex").toInt(), 159);
    EXPECT_EQ(itemNamed(popAnalyseurs, QStringLiteral("Ventes/Par client"))->property("imageIndex").toInt(), 54);

    // Every click opens another analyser.
    data->trigger();
    data->trigger();
    top->trigger();
    ASSERT_EQ(gCalls.size(), 3);
    const QList<TFAM022C*> analysers = window->findChildren<TFAM022C*>();
    ASSERT_EQ(analysers.size(), 3);
    QStringList names;
    for (TFAM022C* analyser : analysers)
        names << analyser->objectName();
    // Three names must remain after removing duplicates, so each click gave its window a name of
    // its own. Only the fixed start of the name is compared in the calls.
    names.removeDuplicates();
    EXPECT_EQ(names.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(gCalls.at(i).startsWith(i < 2 ? QStringLiteral("BuildData 11 in FAM022CAXE")
                                                  : QStringLiteral("BuildSchema 111 in FAM022CAXE")))
            << gCalls.at(i).toStdString();
    }
    EXPECT_EQ(analysers.first()->windowTitle(), QStringLiteral("Données "));
}

TEST_F(MainMenusTest, AnalysisMenuOfAnotherWindowIsNotCleared)
{
    domain(1, "Ventes", 1, QString());
    QMenu home;
    home.addAction(QStringLiteral("Fixe"));
    // A menu passed in keeps its own items and receives only the domains after them, without the
    // three fixed entries of the main window's menu.
    window->menus().BuildMenuAnalyseur(&home);
    EXPECT_EQ(itemsOf(&home), QStringLiteral("Fixe|Ventes[]"));
}

TEST_F(MainMenusTest, DatabaseErrorLeavesTheFixedItemsAndTheMenuUsable)
{
    domain(1, "Ventes", 1, QString());
    domain(2, "Achats", 2, QStringLiteral("ANALYSE_ACHAT"));
    axis(11, 1, "Par client");
    QMenu* popAnalyseurs = menu("popAnalyseurs");
    open(popAnalyseurs);
    // Three fixed items plus Ventes. Achats needs a right that is not granted here, so it is
    // absent.
    ASSERT_EQ(popAnalyseurs->actions().size(), 4);
    const QString fixedItems = QStringLiteral("Moteur de requêtes|-|Créer ou modifier des domaines d'analyse...");
    // The rights are read from the database while the first domain is already in the menu.
    window->menus().allowAccess = [](const QString&, int) -> bool {
        throw db::DatabaseError(QStringLiteral("connexion perdue"));
    };
    // Called directly rather than through the signal, because Qt does not support exceptions
    // passing through a signal's slots. Null stands for the main window's own menu. Ventes needs
    // no right and is already added when Achats triggers the check, so finding only the fixed
    // items shows that the partial content was removed.
    EXPECT_THROW(window->menus().BuildMenuAnalyseur(nullptr), db::DatabaseError);
    EXPECT_TRUE(popAnalyseurs->updatesEnabled());
    EXPECT_EQ(itemsOf(popAnalyseurs), fixedItems);
    // A table that cannot be read.
    window->menus().allowAccess = {};
    env.execute(QStringLiteral("drop table STAT_CUBE_DEF"));
    EXPECT_THROW(window->menus().BuildMenuAnalyseur(nullptr), db::DatabaseError);
    EXPECT_TRUE(popAnalyseurs->updatesEnabled());
    EXPECT_EQ(itemsOf(popAnalyseurs), fixedItems);
}

TEST_F(MainMenusTest, DashboardsAndDocumentationFromTheirFolders)
{
    const QString resources = env.folder.filePath(QStringLiteral("Ressources")) + u'/';
    TReportDispatch::instance().setResourcesFolder(resources);
    QMenu* popTableaux = menu("popTableaux");
    QMenu* popDocuments = menu("popDocuments");
    // The folders do not exist yet. The dashboards menu then holds a single disabled text, and the
    // documentation menu keeps its fixed items.
    open(popTableaux);
    open(popDocuments);
    EXPECT_EQ(itemsOf(popTableaux), TMainMenus::NoDashboardText);
    EXPECT_FALSE(popTableaux->actions().first()->isEnabled());
    EXPECT_EQ(itemsOf(popDocuments), QStringLiteral("A propos...|Aide en ligne du logiciel|-"));

    QDir().mkpath(resources + QStringLiteral("Tableaux de bord/Ventes"));
    QDir().mkpath(resources + QStringLiteral("Aide/Tamro"));
    // The files stay empty because only their names and places matter: the menus show the name
    // without its extension.
    for (const char* file :
         {"Tableaux de bord/Activité.fr3", "Tableaux de bord/Ventes/Chiffre.fr3", "Aide/Tamro/Guide.pdf"}) {
        QFile report(resources + QString::fromUtf8(file));
        ASSERT_TRUE(report.open(QIODevice::WriteOnly));
    }
    open(popTableaux);
    open(popTableaux);
    open(popDocuments);
    open(popDocuments);
    // Folders come before files, so Ventes precedes Activité despite the alphabet. The disabled
    // text from the first opening must be gone, and opening twice must not double the items.
    EXPECT_EQ(itemsOf(popTableaux), QStringLiteral("Ventes[Chiffre]|Activité"));
    EXPECT_EQ(itemsOf(popDocuments), QStringLiteral("A propos...|Aide en ligne du logiciel|-|Guide"));
    EXPECT_EQ(itemNamed(popTableaux, QStringLiteral("Activité"))->property("imageIndex").toInt(), 77);
    EXPECT_EQ(popTableaux->objectName(), QLatin1String(TReportDispatch::kDashboardsMenu));
}

} // namespace
