/*
 * Runs the main window from its construction to the end of the application. The constructor builds
 * the widgets and the helper objects to which many methods pass their calls; the first showEvent
 * then queues FormShow, which reads the configuration, connects, logs in through the splash and
 * starts the services. From then on a timer drives the alert passes, which read appointments and
 * alerts completely before they replace the lists on show. Closing goes through closeEvent, and
 * the flags mRunning, mClosing, mCloseInProgress, mConnectionLost and mSessionKilled decide what
 * the timer and the closing steps may still do.
 */
#include "shell/UMainRUO.h"

#include "core/framework/UAlertListRole.h"
#include "core/framework/UCalendarFrameRole.h"
#include "core/framework/UPlanningRole.h"
#include "shell/UAlertItems.h"
#include "shell/UAlertNotifier.h"
#include "shell/UStart.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/grouped_list.h"

#include "core/framework/UMainLstSearch.h"
#include "core/framework/ProductIdentity.h"
#include "core/framework/UAttribTableGenerator.h"
#include "core/framework/UReportFolder.h"

#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormFactory.h"
#include "shell/UFormFactoryRuoServices.h"
#include "core/framework/UGlobalData.h"
#include "core/framework/UGlobalFunction.h"
#include "core/framework/USessionJournal.h"
#include "shell/DepartmentCode.h"
#include "shell/UDatabaseErrorMessage.h"
#include "shell/ShellArguments.h"
#include "shell/UExceptionHandler.h"
#include "shell/UFormClassList.h"
#include "shell/UMaintenanceWatch.h"
#include "shell/UModules.h"
#include "shell/UScriptHost.h"
#include "shell/UShellFormServices.h"
#include "shell/USmartMessage.h"
#include "shell/USplash.h"
#include "shell/UMainActionEffects.h"
#include "shell/UMainActions.h"
#include "shell/UMainBackup.h"
#include "shell/UMainMenus.h"
#include "shell/UMainRibbon.h"
#include "shell/UMainStyles.h"
#include "shell/UModuleOpeners.h"
#include "shell/UAppInstance.h"
#include "shell/UFormFactoryRuoServices.h"
#include "shell/UPluginHost.h"
#include "shell/UTelephony.h"
#include "shell/UUpdateCheck.h"
#include "shell/UWorkstationRegistration.h"
#include "core/framework/UPersonSearchPanelRole.h"

#include "platform/db/call_watchdog.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/os/ini_file.h"
#include "platform/os/qt_settings_store.h"
#include "platform/os/soft_assert.h"
#include "platform/ui/component_list.h"
#include "platform/ui/mdi_tab_set.h"
#include "platform/ui/menu_images.h"
#include "platform/ui/message_service.h"
#include "platform/ui/navigation_pane.h"
#include "platform/ui/ribbon.h"
#include "platform/ui/ribbon_group.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QMdiSubWindow>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QDebug>
#include <QSplitter>
#include <QToolButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

// The first window constructed puts itself here and its destructor clears it. A further window
// leaves the pointer alone at both ends.
TFMainRUO* FMainRUO = nullptr;

namespace {

const char* const PostalCodeSql = "Select CODE_POSTAL_ENT from APP_ENTREPRISE";
const char* const EntrepriseSql =
    "select NOM_ENT, ADRESSE_ENT, CPLT_ADRESS_ENT, CODE_POSTAL_ENT, COMMUNE_ENT from APP_ENTREPRISE";
// Timer intervals are in milliseconds: an alert pass every two minutes, and one minute between a
// maintenance announcement and the close.
constexpr int AlertInterval = 120000;
constexpr int MaintenanceCloseDelay = 60000;
constexpr int kSplitterHandle = 2;
constexpr int kNavigationWidth = 200;

// A NULL column reads as an empty string, so callers can join the parts of an address without
// testing each one.
QString text(const db::Statement& statement, int column)
{
    return statement.isNull(column) ? QString() : statement.value(column).toString();
}

} // namespace

// The order of the steps matters: buildRibbon has to make MainPager before the layout takes it,
// and AdjustTopPanel measures PanLeft and asks mMDITabSet for its colours, so both must exist by
// then. No database is touched here; that waits for FormShow.
TFMainRUO::TFMainRUO(QWidget* parent) : QMainWindow(parent), mArguments(QCoreApplication::arguments())
{
    setObjectName(QStringLiteral("FMainRUO"));
    setWindowTitle(QStringLiteral("Tamro"));
    // Scripts' RUO.OpenNavigator opens the web window.
    TFormFactoryRuoServices::instance().setNavigatorHandler([](const QString& mUrl) {
        // This handler captures nothing of the window, so it can stay registered after the window
        // is gone. The incoming-call handler does capture it and is withdrawn in the destructor.
        TFormFactory::instance().CreateUAM015A(true, mUrl, -1);
        return true;
    });
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildRibbon(central);
    layout->addWidget(MainPager);
    PanTop = new QWidget(central);
    PanTop->setObjectName(QStringLiteral("PanTop"));
    PanTop->setAutoFillBackground(true);
    auto* topRow = new QHBoxLayout(PanTop);
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->setSpacing(0);
    PanTopLeft = new QWidget(PanTop);
    PanTopLeft->setObjectName(QStringLiteral("PanTopLeft"));
    PanTopLeft->setAutoFillBackground(true);
    mMDITabSet = new ui::MdiTabSet(PanTop);
    mMDITabSet->setObjectName(QStringLiteral("MDITabSet"));
    topRow->addWidget(PanTopLeft);
    topRow->addWidget(mMDITabSet, 1);
    layout->addWidget(PanTop);
    mSplitter = new QSplitter(Qt::Horizontal, central);
    mSplitter->setObjectName(QStringLiteral("splitterLeft"));
    mSplitter->setHandleWidth(kSplitterHandle);
    buildNavigation(mSplitter);
    MDIArea = new QMdiArea(mSplitter);
    MDIArea->setObjectName(QStringLiteral("MDIArea"));
    mMDITabSet->setMdiArea(MDIArea);
    // Adding both panes explicitly fixes their order: navigation on the left, windows on the
    // right.
    mSplitter->addWidget(PanLeft);
    mSplitter->addWidget(MDIArea);
    // Extra width goes to the window area, so enlarging the main window leaves the navigation pane
    // as it is. The starting widths are 200 and 824.
    mSplitter->setStretchFactor(1, 1);
    mSplitter->setSizes({kNavigationWidth, 1024 - kNavigationWidth});
    layout->addWidget(mSplitter, 1);
    setCentralWidget(central);

    StatusPanel0 = new QLabel(this);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel1 = new QLabel(this);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    statusBar()->addWidget(StatusPanel0);
    statusBar()->addWidget(StatusPanel1, 1);
    StatusPanel3 = new QLabel(this);
    StatusPanel3->setObjectName(QStringLiteral("StatusPanel3"));
    statusBar()->addWidget(StatusPanel3);

    TimerAlerteRUO = new QTimer(this);
    TimerAlerteRUO->setObjectName(QStringLiteral("TimerAlerteRUO"));
    // The alert timer is prepared but not started; FormShow starts it once a user is logged in.
    TimerAlerteRUO->setInterval(AlertInterval);
    connect(TimerAlerteRUO, &QTimer::timeout, this, &TFMainRUO::TimerAlerteRUOTimer);
    tmMaintenance = new QTimer(this);
    tmMaintenance->setObjectName(QStringLiteral("tmMaintenance"));
    tmMaintenance->setInterval(MaintenanceCloseDelay);
    // Fires once per start, one minute after TurnOnMaintenanceMode has started it.
    tmMaintenance->setSingleShot(true);
    connect(tmMaintenance, &QTimer::timeout, this, &TFMainRUO::tmMaintenanceTimer);

    resize(1024, 700);
    AdjustTopPanel();
    mServices = std::make_unique<TShellFormServices>();
    mBackup = std::make_unique<TMainBackup>(*this);
    // The environment gets plain pointers to this window and to services it owns, so the
    // destructor must take them back.
    TFormEnvironment::current().mainWindow = this;
    TFormEnvironment::current().services = mServices.get();
    // Every list of the application offers the advanced search builder behind "Avancée...".
    TFMainLstSearch::offerInLists();
    TExceptionHandler::setCloseOnError([this] { CLoseOnError(); });
    // The connection is asked for through a function at the time of use instead of being fixed
    // here. It is null as long as there is no GlobalFunction.
    mTelephony = std::make_unique<TTelephony>(
        [] { return GlobalFunction ? GlobalFunction->DBBrelac : nullptr; },
        [this](int number, int kind, const QString& caption) { CreateUAM009C(number, kind, nullptr, caption, 0); });
    // Scripts reach the phone-number search as RUO.OpenIncommingCall.
    TFormFactoryRuoServices::instance().setIncomingCallHandler(
        [this](const QString& number) { return OpenIncommingCall(number); });
    if (QToolButton* button = mRibbon->button(QStringLiteral("btnAlertes")))
        connect(button, &QToolButton::clicked, this, &TFMainRUO::btnAlertesClick);
    if (!FMainRUO)
        FMainRUO = this;
}

TFMainRUO::~TFMainRUO()
{
    // The plug-ins' libraries go while the windows their frames live in still exist.
    mPluginHost.reset();
    // The handler and the close-on-error function below hold this window's pointer. Left in place,
    // they could call into a destroyed object.
    TFormFactoryRuoServices::instance().setIncomingCallHandler({});
    // Withdrawn only if this window is still the registered one, so that another window's
    // registration survives.
    if (TFormEnvironment::current().mainWindow == this) {
        TFormEnvironment::current().mainWindow = nullptr;
        TFormEnvironment::current().services = nullptr;
    }
    TExceptionHandler::setCloseOnError({});
    if (FMainRUO == this)
        FMainRUO = nullptr;
}

// MainManager comes before the ribbon, and the ribbon before the styles, menus and plug-in host,
// because each of these receives references to what was made before it. Those references have to
// stay valid for as long as the helpers are used.
void TFMainRUO::buildRibbon(QWidget* central)
{
    MainPager = new ui::Ribbon(central);
    MainManager = new TMainActions(this);
    mRibbon = std::make_unique<TMainRibbon>(MainPager, *MainManager);
    lbRibbonCaption = MainPager->captionLabel();
    lbRibbonCaption->setObjectName(QStringLiteral("lbRibbonCaption"));
    auto* organisation = new QWidget(MainPager);
    auto* organisationLayout = new QVBoxLayout(organisation);
    organisationLayout->setContentsMargins(0, 0, 0, 0);
    organisationLayout->setSpacing(0);
    lbEnt = new QLabel(organisation);
    lbEnt->setObjectName(QStringLiteral("lbEnt"));
    lbAdresseEnt = new QLabel(organisation);
    lbAdresseEnt->setObjectName(QStringLiteral("lbAdresseEnt"));
    organisationLayout->addWidget(lbEnt, 0, Qt::AlignRight);
    organisationLayout->addWidget(lbAdresseEnt, 0, Qt::AlignRight);
    MainPager->setCaptionCornerWidget(organisation);
    Quitter = MainManager->action(QStringLiteral("Quitter"));
    acJournalCons = MainManager->action(QStringLiteral("acJournalCons"));
    acPropos = MainManager->action(QStringLiteral("acPropos"));
    mEffects = std::make_unique<TMainActionEffects>(*this, *MainManager);
    mOpeners = std::make_unique<TModuleOpeners>(*this);
    mStyles = std::make_unique<TMainStyles>(*this, *mRibbon, *MainManager);
    mMenus = std::make_unique<TMainMenus>(*this, *mRibbon, *MainManager);
    mPluginHost = std::make_unique<TPluginHost>(*mRibbon);
    mPluginHost->setProgressLine([this](const QString& line) {
        // The splash is looked up when a line arrives, not when the function is set, because it is
        // usually handed over or created later.
        if (mSplash)
            mSplash->AfficheInfos(line);
    });
    // The plug-in host shows them when plug-ins add actions.
    mRibbon->group(QStringLiteral("tbDeciPlugin"))->hide();
    mRibbon->group(QStringLiteral("tbAdminPlugin"))->hide();
    connect(MainPager->applicationButton(), &QToolButton::clicked, this, &TFMainRUO::ShowHomePage);
    connect(MainPager, &ui::Ribbon::collapsed, this, &TFMainRUO::MainPagerCollaps);
    connect(MainPager, &ui::Ribbon::expanded, this, &TFMainRUO::MainPagerExpand);
}

// PanTopLeft and mMDITabSet must already exist when this is called, since a resize of the pane
// leads to AdjustTopPanel, which uses both.
void TFMainRUO::buildNavigation(QWidget* parent)
{
    PanLeft = new ui::NavigationPane(parent);
    PanLeft->setObjectName(QStringLiteral("PanLeft"));
    BarPanelAgenda = PanLeft->addPanel(QStringLiteral("BarPanelAgenda"), QStringLiteral("Agenda"),
                                       ui::MenuImages::instance().icon(80));
    BarPanelIndiv = PanLeft->addPanel(QStringLiteral("BarPanelIndiv"), QStringLiteral("Interlocuteurs"),
                                      ui::MenuImages::instance().icon(145));
    connect(PanLeft, &ui::NavigationPane::currentChanged, this, &TFMainRUO::PanLeftChange);
    connect(PanLeft, &ui::NavigationPane::resized, this, &TFMainRUO::PanLeftResize);
}

QTabBar* TFMainRUO::MDITabSet()
{
    return mMDITabSet;
}

QAction* TFMainRUO::actionByName(const QString& name)
{
    return MainManager->action(name);
}

// Works on a copy of mRights: a check set there beforehand is used, and a missing one is filled in
// from GlobalData. mRights itself does not change, so the next call starts from the same state.
void TFMainRUO::HideMenus()
{
    THideMenus::Rights rights = mRights;
    if (!rights.allowAccess)
        rights.allowAccess = [](const QString& function, int level) {
            return GlobalData->AllowAccess(function, level);
        };
    if (!rights.allowModule)
        rights.allowModule = [](const QString& module) { return GlobalData->AllowModule(module); };
    THideMenus(*mRibbon, *MainManager, mMDITabSet, PanLeft, PanLeft->indexOf(BarPanelAgenda)).apply(rights);
}

// Stores the state when the ribbon collapses in use. While ApplyRibbonState puts the stored state
// in place, mApplyingRibbonState keeps this from writing it back.
void TFMainRUO::MainPagerCollaps()
{
    if (!mApplyingRibbonState)
        GlobalData->SetOption(QStringLiteral("OPT_COLLAPS_MENU_CONS"), true);
}

void TFMainRUO::MainPagerExpand()
{
    if (!mApplyingRibbonState)
        GlobalData->SetOption(QStringLiteral("OPT_COLLAPS_MENU_CONS"), false);
}

void TFMainRUO::ApplyRibbonState()
{
    // Read back, not stored again.
    mApplyingRibbonState = true;
    // Both ribbon signals write the option, so the flag has to be up around this call.
    MainPager->setCollapsed(GlobalData->GetOption(QStringLiteral("OPT_COLLAPS_MENU_CONS")));
    mApplyingRibbonState = false;
}

// The agenda panel becomes the frame's parent and so owns it from here on. The alert passes find
// the calendar through mFrameCalendar and skip it when it is missing or lacks the calendar role.
void TFMainRUO::setCalendarFrame(QWidget* frame)
{
    mFrameCalendar = frame;
    frame->setParent(BarPanelAgenda);
    BarPanelAgenda->layout()->addWidget(frame);
}

void TFMainRUO::setIndivFrame(QWidget* frame)
{
    mFrameIndiv = frame;
    frame->setParent(BarPanelIndiv);
    BarPanelIndiv->layout()->addWidget(frame);
}

// The person panel is loaded the first time its page is opened, which keeps that query out of the
// start-up. The frame's tag records it: 0 means not loaded, 1 loaded.
void TFMainRUO::PanLeftChange(int index)
{
    if (index < 0 || PanLeft->panel(index) != BarPanelIndiv || !mFrameIndiv)
        return;
    if (ui::ComponentList::tagOf(mFrameIndiv) != 0)
        return;
    auto* panel = dynamic_cast<TPersonSearchPanelRole*>(mFrameIndiv.data());
    TAMRO_ASSERT(panel, qCritical() << "the person side panel lacks its role"; return );
    panel->setCurrentView(QStringLiteral("V_GEN_ADRESSE"));
    panel->Load();
    // Set after Load, so that a load ending in an exception leaves the tag at 0 and the next
    // change of page tries again.
    ui::ComponentList::setTag(mFrameIndiv, 1);
}

void TFMainRUO::PanLeftResize()
{
    AdjustTopPanel();
}

void TFMainRUO::AdjustTopPanel()
{
    // The corner above the navigation pane is as wide as the pane plus the splitter handle, so the
    // window tabs begin exactly above the window area: a pane of 200 gives 202.
    PanTopLeft->setFixedWidth(PanLeft->width() + kSplitterHandle);
    const QString sheet = QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2);")
                              .arg(mMDITabSet->tabBackground().name(), mMDITabSet->tabBackgroundEnd().name());
    // The object names in the selector keep the gradient to these two panels; a bare style would
    // pass down to the tab set inside them.
    PanTop->setStyleSheet(QStringLiteral("QWidget#PanTop, QWidget#PanTopLeft { %1 }").arg(sheet));
}

void TFMainRUO::SetRUOStyle(int numStyle, bool EnregStyle)
{
    mStyles->SetRUOStyle(numStyle, EnregStyle);
}

void TFMainRUO::SetRUOClassicStyle()
{
    mStyles->SetRUOClassicStyle();
}

TFMainMDI* TFMainRUO::CreateUAM009C(int mNumIndiv, int mTypIndiv, TFMainLstData* mParentForm, const QString& mCaption,
                                    int mSEQ_INDIV)
{
    return mOpeners->CreateUAM009C(mNumIndiv, mTypIndiv, mParentForm, mCaption, mSEQ_INDIV);
}

TFMainMDI* TFMainRUO::CreateUAM024F(int mNumSuivi, TFMainLstData* mParentForm, const QString& mCaption, int mActivite)
{
    return mOpeners->CreateUAM024F(mNumSuivi, mParentForm, mCaption, mActivite);
}

TFMainMDI* TFMainRUO::CreateUAM024E(const QString& mACT, int mActNum)
{
    return mOpeners->CreateUAM024E(mACT, mActNum);
}

TFMainMDI* TFMainRUO::CreateUAM024H(const QString& mACT)
{
    return mOpeners->CreateUAM024H(mACT);
}

void TFMainRUO::CreateUAM024M(int mACT, const QStringList& list, const QString& view, const QString& mWhere)
{
    mOpeners->CreateUAM024M(mACT, list, view, mWhere);
}

TFMainMDI* TFMainRUO::CreateUAM006B(int mNumCou, TFMainLstData* mParentForm, const QString& mCaption,
                                    const QString& mTypeCourrier, int mNumCarnet)
{
    return mOpeners->CreateUAM006B(mNumCou, mParentForm, mCaption, mTypeCourrier, mNumCarnet);
}

TFMainMDI* TFMainRUO::CreateUAM038B(int mNumRes, TFMainLstData* mParentForm, const QString& mCaption, bool mCarnet)
{
    return mOpeners->CreateUAM038B(mNumRes, mParentForm, mCaption, mCarnet);
}

TFMainMDI* TFMainRUO::CreateUAM030A()
{
    return mOpeners->CreateUAM030A();
}

void TFMainRUO::LoadMenuContact(QMenu* mMenu, bool ShowFiches, const std::function<void(QAction*)>& mOnCLick)
{
    menus().LoadMenuContact(mMenu, ShowFiches, mOnCLick);
}

TFMainMDI* TFMainRUO::CreateUAM001A(const QString& mReportName)
{
    return mOpeners->CreateUAM001A(mReportName);
}

int TFMainRUO::CreateUAM002E(const QString& mType)
{
    return mOpeners->CreateUAM002E(mType);
}

void TFMainRUO::CreateUAM022A()
{
    mOpeners->CreateUAM022A();
}

void TFMainRUO::ShowHomePage()
{
    mOpeners->ShowHomePage();
}

TFMainMDI* TFMainRUO::homePage() const
{
    return mOpeners->homePage();
}

int TFMainRUO::GetIconIndex(const QString& Extension, unsigned Attribus, QString& TypeFichier)
{
    return mMainServices.GetIconIndex(Extension, Attribus, TypeFichier);
}

QIcon TFMainRUO::systemIcon(int index)
{
    return mMainServices.icon(index);
}

// A splash handed over before FormShow is the one used. Without it, FormShow creates its own.
void TFMainRUO::setSplash(TFSplash* splash)
{
    mSplash = splash;
}

// A store already set in mStore is used as it is. Otherwise the user's settings store is created
// at the first call and kept in mOwnStore, so the returned reference stays valid between calls.
os::SettingsStore& TFMainRUO::store()
{
    if (!mStore) {
        mOwnStore = ProductIdentity::userSettingsStore();
        mStore = mOwnStore.get();
    }
    return *mStore;
}

void TFMainRUO::RegisterFiches()
{
    // The windows come from the modules' registration units; the class list
    // decides which of them may be opened by name.
    TClassRegistry& registry = TClassRegistry::instance();
    TModules::RegisterForms(registry);
    TFormClassList::RegisterComponents(registry);
}

void TFMainRUO::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (mShown)
        return;
    // Qt sends a show event each time the window is shown again. The flag is set before the
    // start-up is queued, so a second event cannot queue it twice.
    mShown = true;
    // The start-up runs from the event loop, once the window is on screen.
    QTimer::singleShot(0, this, [this] {
        // An exception must not leave a function called by the event loop. It is reported here,
        // and the application ends with code 1 instead of staying open half started.
        try {
            FormShow();
        } catch (...) {
            TExceptionHandler::handle(std::current_exception());
            endApplication(1);
        }
    });
}

// mRunning is cleared before the exit is asked for, so an alert tick that still arrives finds
// nothing to do. A function set in mTerminate takes the place of leaving the event loop.
void TFMainRUO::endApplication(int code)
{
    mEnding = true;
    mRunning = false;
    if (mTerminate)
        mTerminate(code);
    else
        QCoreApplication::exit(code);
}

// Fills the session from the program folder, the user's store, the server file and the command
// line. The result is false when the command line names no application folder, and FormShow then
// refuses to start.
bool TFMainRUO::readConfiguration()
{
    Session& session = Session::current();
    session.resourcesFolder.clear();
    session.programFolder =
        (mProgramFolder.isEmpty() ? QCoreApplication::applicationDirPath() : mProgramFolder) + QLatin1Char('/');
    session.serverIniFile = session.programFolder + QStringLiteral("Tamro_Server.ini");
    mServerIni = std::make_unique<os::IniFile>(session.serverIniFile);
    // The number picks the database entries in the server file: "2" reads Pathperso2 and
    // Aliasperso2. A missing or unreadable number counts as 0.
    const QString number = store().readString(QStringLiteral("DB"));
    session.databaseNumber = number.isEmpty() ? 0 : number.toInt();
    session.databasePath =
        mServerIni->readString(QStringLiteral("SERVER"), QStringLiteral("Pathperso%1").arg(session.databaseNumber));
    session.databaseAlias =
        mServerIni->readString(QStringLiteral("SERVER"), QStringLiteral("Aliasperso%1").arg(session.databaseNumber));
    const ShellArguments arguments = ShellArguments::parse(mArguments);
    if (!arguments.hasApplicationFolder)
        return false;
    session.setApplicationFolder(arguments.applicationFolder);
    const QString installation = InstallationSettings::pathBeside(session.serverIniFile);
    // The installation file is optional. Without it the session keeps the settings it has, and the
    // call time limit is taken from them just the same.
    if (QFile::exists(installation))
        session.installation = InstallationSettings::load(installation);
    db::CallWatchdog::setDefaultLimitSeconds(session.installation.serverCallTimeLimit);
    return true;
}

// The start-up goes on for the outcome Continue alone; with another outcome FormShow ends the
// application.
bool TFMainRUO::RunFirstLaunch()
{
    return TFirstLaunchStep::run(*GlobalFunction, *mServerIni, Session::current().databaseNumber, this,
                                 mFirstLaunchRunner)
        == TFirstLaunchStep::Outcome::Continue;
}

// Goes through the start-up in a fixed order. A step that fails ends the application with code 1
// and returns false, so nothing after it runs. mRunning becomes true at the very end, and until
// then the alert timer ignores its ticks and a close runs no closing splash.
bool TFMainRUO::FormShow()
{
    BalloonAlert = false;
    // Registration has to come first, because the test for the home page just below asks the
    // registry.
    RegisterFiches();
    // Without the home page's window the home button would do nothing at all.
    const bool homePage = TClassRegistry::instance().IsRegistered(QStringLiteral("TFStart"));
    MainPager->applicationButton()->setEnabled(homePage);
    MainPager->applicationButton()->setToolTip(
        homePage ? QStringLiteral("Accueil") : QStringLiteral("Accueil : la page d'accueil n'est pas installée"));
    // Left over from an update.
    QFile::remove(QCoreApplication::applicationDirPath() + QStringLiteral("/restart"));
    // The process's number formats (a point for decimals) are set by TMainBlock before this window exists.
    StatusPanel0->setText(QStringLiteral(" V 4.2"));
    if (!readConfiguration()) {
        ui::messages().error(LauncherOnlyText);
        endApplication(1);
        return false;
    }
    // The default look until the user's own is known.
    SetRUOStyle(7, false);
    mAlerts.setNbAlertes(0);
    Session& session = Session::current();
    // An open connection is dropped before its database name is changed.
    GlobalFunction->DBBrelac->disconnect();
    GlobalFunction->DBBrelac->setDatabaseName(session.databasePath);
    // This first connection uses the installation's account, not the user's own. It is needed
    // before the login, since the first-launch step and the department code already work with the
    // database.
    if (!GlobalFunction->ConnectDataBase(session.installation.preLoginUser, session.installation.preLoginPassword)) {
        const QString text = TDatabaseErrorMessage::startupFailureText(PreLoginFailedText, session.databasePath,
                                                                       GlobalFunction->LastConnectError());
        TDatabaseErrorMessage::writeToStandardError(text);
        ui::messages().warning(text);
        endApplication(1);
        return false;
    }
    if (!RunFirstLaunch()) {
        endApplication(1);
        return false;
    }
    // Reads the company's postal code, so it has to follow a successful connection.
    deriveDepartmentCode();

    if (!mSplash) {
        mSplash = new TFSplash(this);
    }
    // The watch is created before the splash runs because the splash is given it. An announcement
    // made later gives the user a delay, whereas the splash's own hook passes true and stops at
    // once.
    mMaintenance = new TMaintenanceWatch(GlobalFunction->DBBrelac, this);
    connect(mMaintenance, &TMaintenanceWatch::maintenanceAnnounced, this, [this] { TurnOnMaintenanceMode(false); });
    mSplash->setArguments(mArguments);
    mSplash->setMaintenanceWatch(mMaintenance);
    mSplash->setShowEntrepriseName([this] { ShowEntrepriseName(); });
    mSplash->setImmediateMaintenance([this] { TurnOnMaintenanceMode(true); });
    mSplash->setLoadPlugins([this] { LoadPlugins(); });
    mSplash->setClosing(false);
    // Blocks until the login has succeeded or been given up. The functions set above are called
    // from inside it, so they have to be in place by now.
    mSplash->exec();
    // Without a login the watch is stopped before the application ends, as the window will not go
    // through its normal work.
    if (mSplash->outcome() != TFSplash::Outcome::LoggedIn) {
        if (mMaintenance)
            mMaintenance->StopWatchMaintenance();
        endApplication(1);
        return false;
    }
    if (GlobalData->GetParam(QStringLiteral("OPT_ENREG_REG")) == QLatin1String("OUI"))
        RegisterWorkstation();
    StatusPanel1->setText(QStringLiteral("Utilisateur : ") + session.userFullName);
    setWindowTitle(QStringLiteral("Connecté à ") + session.databaseAlias);
    // The timer's first tick comes two minutes from now. The first alert pass is the direct
    // LoadAlertesEx call further down.
    TimerAlerteRUO->start();
    LoadCalendarPanel();
    TScriptHost::instance().Load_FS_Class();
    ApplyRibbonState();
    mMainServices.LoadSystemIcons();
    // Rights are known only after the login, so the menus are cut down here, before the home page
    // opens.
    HideMenus();
    ShowHomePage();
    LoadQuickMenu();
    StartTelephony();
    // Runs after ShowHomePage, because the pass ends by writing the alert summary into the home
    // page if one is open.
    LoadAlertesEx();
    CheckForUpdate();
    BackupAuto();
    // From here on alert ticks are acted on, and a close runs the closing splash.
    mRunning = true;
    emit startedUp();
    return true;
}

void TFMainRUO::BackupAuto()
{
    mBackup->BackupAuto();
}

// The signal goes out before the backup starts, so listeners hear of the request even if the
// backup then fails.
void TFMainRUO::BackupNow()
{
    emit backupRequested();
    mBackup->BackupNow();
}

// Takes the postal code from the first company row. A missing row and a NULL column are treated
// alike: the user is told, and the start-up goes on. The code derived is kept in the session and
// also written to the server file.
void TFMainRUO::deriveDepartmentCode()
{
    db::Database* database = GlobalFunction->DBBrelac;
    db::Transaction transaction(database);
    transaction.start();
    QString postalCode;
    {
        // The block ends the statement before the commit of the transaction it uses.
        db::Statement query(database, &transaction);
        query.prepare(QLatin1String(PostalCodeSql));
        query.execute();
        if (query.fetch())
            postalCode = text(query, 0);
    }
    transaction.commit();
    if (postalCode.isEmpty())
        ui::messages().information(DepartmentCode::MissingPostalCodeMessage);
    Session::current().departmentCode = DepartmentCode::fromPostalCode(postalCode);
    mServerIni->writeString(QStringLiteral("server"), QStringLiteral("pelmor"), Session::current().departmentCode);
}

// The splash calls this through the function FormShow gives it, so the name can be shown during
// the login. If the table has no row, the labels keep their text.
void TFMainRUO::ShowEntrepriseName()
{
    db::Database* database = GlobalFunction->DBBrelac;
    db::Transaction trEntreprise(database);
    trEntreprise.start();
    {
        db::Statement QEntreprise(database, &trEntreprise);
        QEntreprise.prepare(QLatin1String(EntrepriseSql));
        QEntreprise.execute();
        if (QEntreprise.fetch()) {
            lbEnt->setText(text(QEntreprise, 0));
            // The five columns become one line: "1 rue Haute", "Bat. B", "01000" and "Bourg" give
            // "1 rue Haute Bat. B, 01000 Bourg".
            lbAdresseEnt->setText(text(QEntreprise, 1) + QLatin1Char(' ') + text(QEntreprise, 2) + QStringLiteral(", ")
                                  + text(QEntreprise, 3) + QLatin1Char(' ') + text(QEntreprise, 4));
            if (mSplash)
                mSplash->lbEnt->setText(text(QEntreprise, 0));
        }
    }
    trEntreprise.commit();
    FormResize();
}

void TFMainRUO::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TFMainRUO::FormResize()
{
    // The layout keeps both organisation labels right-aligned.
}

// The lock is taken in the name of the logged-in user. UnLock builds its request from the session
// in the same way, so the user number must not change between the two calls.
QString TFMainRUO::Lock(const QString& mIDLock, const QString& mSubIDLock, bool mMsgDlg)
{
    return GlobalFunction->Lock(mIDLock, Session::current().userNumber, mSubIDLock, mMsgDlg);
}

void TFMainRUO::UnLock(const QString& mIDLock, const QString& mSubIDLock)
{
    GlobalFunction->UnLock(mIDLock, Session::current().userNumber, mSubIDLock);
}

TMainWindowInterface::EtatPath TFMainRUO::getEtatPath(const QString& mClassFormName)
{
    return TReportFolder::getEtatPath(mClassFormName);
}

bool TFMainRUO::AlterAttrib()
{
    return TAttribTableGenerator::AlterAttrib(*this, *GlobalFunction);
}

void TFMainRUO::SetStatusPanel3(const QString& text)
{
    StatusPanel3->setText(text);
    // Repaints at once, so the text is seen even while a long operation keeps the event loop from
    // running.
    statusBar()->repaint();
}

void TFMainRUO::SetAlertTimerActive(bool active)
{
    if (active)
        TimerAlerteRUO->start();
    else
        TimerAlerteRUO->stop();
}

void TFMainRUO::QuitterExecute()
{
    close();
}

// The steps go from those that can still refuse to those that cannot be undone: running jobs are
// asked first, then the windows are closed, then the closing splash runs, and plug-ins and jobs
// end last. The database has to stay connected until the splash has finished.
void TFMainRUO::closeEvent(QCloseEvent* event)
{
    // A second close request while this one waits changes nothing.
    if (mCloseInProgress) {
        event->ignore();
        return;
    }
    // No flag has been changed yet, so a refusal leaves the application working as before.
    if (!mJobs.confirmClose()) {
        event->ignore();
        return;
    }
    // Closing windows and running the splash can let further events in. mCloseInProgress turns
    // away a nested close, and mClosing keeps the alert timer from doing a pass or starting again.
    mCloseInProgress = true;
    mClosing = true;
    mBackup->applicationClosing();
    try {
        TFormFactory::instance().CloseAllMDIForm();
    } catch (...) {
        // A window that fails to close cancels the whole close. Both flags are reset, otherwise
        // each later attempt would be ignored and no alert pass would run again; the exception
        // then goes on to be reported.
        mClosing = false;
        mCloseInProgress = false;
        event->ignore();
        throw;
    }
    TimerAlerteRUO->stop();
    if (mMaintenance)
        mMaintenance->StopWatchMaintenance();
    // The closing splash is left out when the start-up never finished, when the connection was
    // lost and when another login ended this session. In the last case the journal entry is
    // already closed.
    const bool journalled = mRunning && !mConnectionLost && !mSessionKilled;
    if (journalled && GlobalFunction->DBBrelac->connected() && mSplash) {
        mSplash->setClosing(true);
        mSplash->exec();
    }
    UnLoadPlugins();
    // Background jobs are waited for before the close is accepted, so none is left running while
    // the application is torn down.
    mJobs.waitForJobs();
    mRunning = false;
    event->accept();
    endApplication(0);
}

// Called when an error has made the connection unusable. The flag is set first, because closeEvent
// reads it to leave out the steps that need the server. Failures of the next two steps are
// swallowed so that close is reached in any case.
void TFMainRUO::CLoseOnError()
{
    mConnectionLost = true;
    try {
        GlobalFunction->DBBrelac->disconnect();
    } catch (...) {
        // The attachment is dead; nothing more to tell the server.
    }
    try {
        TFormFactory::instance().CloseAllMDIForm();
    } catch (...) {}
    close();
}

// NoWait tells the two callers apart: the splash passes true during the login, and the maintenance
// watch passes false while the user is working.
void TFMainRUO::TurnOnMaintenanceMode(bool NoWait)
{
    if (NoWait) {
        // At start-up the application ends at once: a corner notice would vanish with it
        // unseen, so the user is told in a box before it closes.
        ui::messages().information(TSmartMessage::MaintenanceNowPlain);
        GlobalFunction->DBBrelac->disconnect();
        return; // the splash ends the application
    }
    // Starting a timer that is already running begins its interval again, so a repeated
    // announcement gives a full minute once more.
    tmMaintenance->start();
    TSmartMessage::showMessage(TSmartMessage::MaintenanceSoon, 50000);
    MainPager->setCaptionText(MaintenanceCaption);
    MainPager->setCaptionBold(true);
    MainPager->setCaptionColours(Qt::black, QColor(0xFF, 0xBB, 0x6E), QColor(0xFE, 0xE1, 0x7A));
}

void TFMainRUO::tmMaintenanceTimer()
{
    tmMaintenance->stop();
    TSmartMessage::showMessage(TSmartMessage::MaintenanceNow, 7000);
    // Goes through closeEvent like a close by the user, so running jobs are still asked before
    // anything ends.
    close();
}

// A tick is dropped while the window is closing, before the start-up has finished or when there is
// no connection. For the length of a pass the timer is stopped, so a slow pass cannot have the
// next tick fall inside it.
void TFMainRUO::TimerAlerteRUOTimer()
{
    if (mClosing || !mRunning || !GlobalFunction->DBBrelac->connected())
        return;
    TimerAlerteRUO->stop();
    try {
        LoadAlertesEx(false);
    } catch (...) {
        // The next pass retries two minutes later.
        if (!mClosing)
            TimerAlerteRUO->start();
        throw;
    }
    // runAlertPass has just set KillSession from the journal. mSessionKilled has to be set before
    // close, since closeEvent reads it to decide on the closing splash.
    if (KillSession) {
        // The login that killed this session has already closed it in the journal.
        mSessionKilled = true;
        close();
        return;
    }
    // Something during the pass may have started a close, which has stopped the timer for good; it
    // must not be started again then.
    if (!mClosing)
        TimerAlerteRUO->start();
}

namespace {

// The appointments of one user from today to thirty days ahead. The sort by start gives the order
// inside each of the three lists, because runAlertPass only appends to them.
const QStringList AppointmentsSql = {
    QStringLiteral("select NUM_PLAN,DATE_TIME_DEB_PLAN,DATE_TIME_FIN_PLAN,NUM_ACTION_PLAN,"),
    QStringLiteral("extractdate(DATE_TIME_DEB_PLAN) DATE_DEB_PLAN,"),
    QStringLiteral("extracttime(DATE_TIME_DEB_PLAN) TIME_DEB_PLAN,"),
    QStringLiteral("extractDate(DATE_TIME_FIN_PLAN) DATE_FIN_PLAN,"),
    QStringLiteral("extracttime(DATE_TIME_FIN_PLAN) TIME_FIN_PLAN,"),
    QStringLiteral("libelle_plan,"),
    QStringLiteral("NOM_INDIV_PLAN,"),
    QStringLiteral("PNOM_INDIV_PLAN,"),
    QStringLiteral("RDV_EXT_PLAN,"),
    QStringLiteral("RDV_EXT_LIEU_PLAN"),
    QStringLiteral("from V_GEN_PLANNING_PUBLIC"),
    QStringLiteral("where NUM_CONS_PLAN=:NUM_CONS"),
    QStringLiteral("and DATE_TIME_DEB_PLAN>=extractdate(CURRENT_DATE)"),
    QStringLiteral("and DATE_TIME_DEB_PLAN<=extractdate(CURRENT_DATE + 30)"),
    QStringLiteral("order by DATE_TIME_DEB_PLAN"),
};

// Sorted by domain, and within a domain by the latest show date. TMainAlertLists::read keeps this
// order when it distributes the rows.
const QStringList AlertsSql = {
    QStringLiteral("select *"),
    QStringLiteral("from P_VIEW_APP_MSG_ALERT_EC(:NUM_CONS)"),
    QStringLiteral("order by LIBELLE_DOMAINE_ALERT,DATE_SHOW_ALERT DESC"),
};

// The alert columns after the image, in the item's order.
const char* const AlertColumns[] = {
    "DATE_SHOW_ALERT",         "DATE_ECHEANCE_ALERT", "FULL_NOM_CONS_ORIGIN_ALERT", "FULL_NOM_CONS_ALERT",
    "FULL_NOM_INDIV_ALERT",    "MESSAGE_ALERT",       "ORIGIN_DOMAINE_ALERT",       "NUM_ALERT",
    "FULL_HTML_MESSAGE_ALERT", "ORIGIN_NUM_ALERT",    "ORIGIN_NUM_FICHE_ALERT",     "NUM_CONS_ALERT"};

// The domains whose procedure failed in the dispatcher, as it leaves them in
// the attachment's context.
const char* const FailedDomainsSql = "select RDB$GET_CONTEXT('USER_SESSION', 'ALERT_DOMAINS_FAILED') from RDB$DATABASE";

// The user's name is escaped because the result is HTML: a name with "&" or an angle bracket is
// shown as it is written and cannot break the layout.
QString noAlertHtml(const QString& userName)
{
    return QStringLiteral("<FONT size=9px><IMG src=\"idx:58\"><b>Mes alertes</b><br/>") + QString(40, QLatin1Char('_'))
        + QStringLiteral("<br/><br/><i>Bonjour ") + userName.toHtmlEscaped() + QStringLiteral("<br/><br/>")
        + QStringLiteral("Vous n'avez aucune alerte en cours actuellement</i><br/><ul></FONT>");
}

} // namespace

// Lets one pass run at a time. A request made during a pass just sets mAlertPassPending, so three
// requests in one pass cause a single further pass. That repeat uses the mHtml of the call that
// began the loop, not of the one that asked.
void TFMainRUO::LoadAlertesEx(bool mHtml)
{
    // Nothing to read before the login's connection or after it was lost (the
    // loss itself closes the application).
    if (!GlobalFunction || !GlobalFunction->DBBrelac->connected() || Session::current().userNumber <= 0)
        return;
    if (mAlertPassRunning) {
        // Asked from inside a pass (a window the pass refreshed): run once after it.
        mAlertPassPending = true;
        return;
    }
    mAlertPassRunning = true;
    try {
        do {
            mAlertPassPending = false;
            runAlertPass(mHtml);
        } while (mAlertPassPending);
    } catch (...) {
        // Without this reset a failed pass would leave the guard up, and later calls would return
        // without reading anything.
        mAlertPassRunning = false;
        mAlertPassPending = false;
        throw;
    }
    mAlertPassRunning = false;
}

// Has two halves. The first reads appointments, alerts and failed domains in one read transaction
// into local variables; the second moves them into the window and refreshes what shows them. An
// exception in the first half leaves the lists on show untouched. The session check comes first
// and sets KillSession for the timer.
void TFMainRUO::runAlertPass(bool mHtml)
{
    db::Database* database = GlobalFunction->DBBrelac;
    const Session& session = Session::current();
    KillSession = TSessionJournal(database).isKilled(session.sessionNumber);

    // Read whole before anything is shown, so that a failing pass leaves the last good one.
    QList<QStringList> today;
    QList<QStringList> week;
    QList<QStringList> later;
    TMainAlertLists alerts;
    int count = 0;
    QString failedDomains;
    {
        db::Transaction transaction(database);
        // A read-only transaction that sees committed rows and does not wait for a lock, so a pass
        // neither holds up other users nor hangs on them.
        transaction.setParams({"read_committed", "rec_version", "nowait", "read"});
        transaction.start();
        // One date serves all rows, so a pass that runs over midnight does not sort its
        // appointments by two different days.
        const QDate now = QDate::currentDate();
        {
            db::Query QPlanning(database, &transaction);
            QPlanning.setSql(AppointmentsSql);
            QPlanning.setParam(QStringLiteral("NUM_CONS"), session.userNumber);
            QPlanning.open();
            // The fields are looked up once; they follow the query's current row, so the loop can
            // read them again after each next.
            db::Field* numPlan = QPlanning.fieldByName(QStringLiteral("NUM_PLAN"));
            db::Field* start = QPlanning.fieldByName(QStringLiteral("DATE_TIME_DEB_PLAN"));
            db::Field* end = QPlanning.fieldByName(QStringLiteral("DATE_TIME_FIN_PLAN"));
            db::Field* action = QPlanning.fieldByName(QStringLiteral("NUM_ACTION_PLAN"));
            db::Field* startDate = QPlanning.fieldByName(QStringLiteral("DATE_DEB_PLAN"));
            db::Field* libelle = QPlanning.fieldByName(QStringLiteral("LIBELLE_PLAN"));
            db::Field* nom = QPlanning.fieldByName(QStringLiteral("NOM_INDIV_PLAN"));
            db::Field* prenom = QPlanning.fieldByName(QStringLiteral("PNOM_INDIV_PLAN"));
            db::Field* outside = QPlanning.fieldByName(QStringLiteral("RDV_EXT_PLAN"));
            db::Field* place = QPlanning.fieldByName(QStringLiteral("RDV_EXT_LIEU_PLAN"));
            for (; !QPlanning.eof(); QPlanning.next()) {
                alertitems::Appointment appointment;
                appointment.numPlan = numPlan->asString();
                appointment.start = start->value().toDateTime();
                appointment.end = end->value().toDateTime();
                appointment.numAction = action->value();
                appointment.libelle = libelle->asString();
                appointment.nom = nom->asString();
                appointment.prenom = prenom->asString();
                appointment.rdvExt = outside->value();
                appointment.lieu = place->asString();
                appointment.startDateText = startDate->asString();
                const QStringList item = alertitems::appointmentItem(appointment, now);
                // The start date alone chooses the list. An appointment that runs over several
                // days appears once, under the day it begins.
                switch (alertitems::bucketOf(startDate->value().toDate(), now)) {
                case alertitems::Bucket::Today: today << item; break;
                case alertitems::Bucket::ThisWeek: week << item; break;
                case alertitems::Bucket::Later: later << item; break;
                }
            }
        }
        // Reads in the same transaction as the appointments. The result counts every row returned,
        // including alerts whose domain has no list here.
        count = alerts.read(*database, transaction, session.userNumber);
        {
            // Asked after the alerts, because it is their procedure that leaves the names of the
            // failed domains behind. NULL means none was recorded.
            db::Statement failed(database, &transaction);
            failed.prepare(QLatin1String(FailedDomainsSql));
            failed.execute();
            if (failed.fetch() && !failed.isNull(0))
                failedDomains = failed.value(0).toString();
        }
        transaction.commit();
    }
    if (!failedDomains.isEmpty())
        qWarning().noquote() << "alert domains failed, their alerts are missing:" << failedDomains;

    ListAujourdhui = std::move(today);
    ListSemaine = std::move(week);
    ListAvenir = std::move(later);
    // The new object knows nothing of the last pass, so the earlier count is carried over before
    // the old one is replaced. RefreshAllListAlertes compares it with NbPrevAlertes, which at this
    // point holds the count just read.
    alerts.setNbAlertes(mAlerts.NbAlertes());
    mAlerts = std::move(alerts);
    NbPrevAlertes = count;
    if (count > 0)
        ResumeAlerte =
            QStringLiteral("Vous avez actuellement ") + QString::number(count) + QStringLiteral(" alertes en cours.");
    else if (!mHtml)
        ResumeAlerte = NoAlertSummary;
    else
        ResumeAlerte = noAlertHtml(session.userFullName);

    RefreshAllListAlertes();
    RefreshListPlanning(mFrameCalendar);
    if (auto* calendar = dynamic_cast<TCalendarFrameRole*>(mFrameCalendar.data()))
        calendar->ShowEvent();
    // The planning is read again only when it is the active window and the application is in
    // front. A planning in the background is left alone and costs no query.
    if (QMdiSubWindow* active = MDIArea->activeSubWindow(); active && isActiveWindow())
        if (auto* planning = dynamic_cast<TPlanningRole*>(active->widget()))
            planning->RefreshPlan();
}

// Turns each alert row into texts in the order of AlertColumns and adds the item to the list of
// its domain. The caller owns the transaction and commits it.
int TMainAlertLists::read(db::Database& database, db::Transaction& transaction, int user)
{
    db::Query QAlertes(&database, &transaction);
    QAlertes.setSql(AlertsSql);
    QAlertes.setParam(QStringLiteral("NUM_CONS"), user);
    QAlertes.open();
    QList<db::Field*> fields;
    for (const char* column : AlertColumns)
        fields << QAlertes.fieldByName(QString::fromLatin1(column));
    db::Field* domain = QAlertes.fieldByName(QStringLiteral("ORIGIN_DOMAINE_ALERT"));
    // A single moment is used for all rows, so items of one pass are judged against the same time.
    const QDateTime moment = QDateTime::currentDateTime();
    int count = 0;
    for (; !QAlertes.eof(); QAlertes.next()) {
        QStringList texts;
        for (db::Field* field : fields)
            texts << field->asString();
        // Counted before the list is looked for, so an alert of an unknown domain still appears in
        // the total shown to the user.
        ++count;
        // The first column is DATE_SHOW_ALERT, which is why the first field gives the item's date.
        // The domain is trimmed so that padding blanks do not prevent a match.
        if (Items* list = listFor(domain->asString().trimmed()))
            *list << alertitems::alertItem(fields.first()->value().toDate(), texts, moment);
    }
    return count;
}

// Compares the new count N with P from the pass before. From 2 to 3 plays Notifier.wav and shows
// balloon and button; from 2 to 1 plays Avertir.wav and removes the tray icon; from 2 to 2 changes
// nothing; 0 hides the button. The home page gets the summary in each case.
void TFMainRUO::RefreshAllListAlertes()
{
    const int N = NbPrevAlertes;
    const int P = mAlerts.NbAlertes();
    QToolButton* button = mRibbon->button(QStringLiteral("btnAlertes"));
    const QString folder = Session::current().resourcesFolder;
    if (N > P) {
        alertNotifier().playSound(QDir(folder).filePath(QStringLiteral("system/Notifier.wav")));
        // The balloon is on unless the parameter says NON, so an installation that never set it
        // gets one.
        if (GlobalData->GetParam(QStringLiteral("OPT_TASK_ICON_ALERT")) != QLatin1String("NON")) {
            setTrayIconVisible(true);
            alertNotifier().showBalloon(QStringLiteral("Tamro"),
                                        QStringLiteral("Vous avez une nouvelle alerte dans Tamro"), 20000);
            BalloonAlert = true;
        }
        if (button) {
            button->setIcon(ui::MenuImages::instance().icon(78));
            const QString caption =
                QStringLiteral("Vous avez une nouvelle alerte (") + QString::number(N) + QStringLiteral(" en cours)");
            button->setText(caption);
            button->setToolTip(caption);
            // Only a rise brings the button up. A fall changes its text but does not show it, so a
            // button the user has clicked away stays hidden.
            button->show();
        }
    } else if (N > 0 && N < P) {
        alertNotifier().playSound(QDir(folder).filePath(QStringLiteral("system/Avertir.wav")));
        setTrayIconVisible(false);
        if (button) {
            const QString caption =
                QStringLiteral("Vous avez une nouvelle alerte (") + QString::number(N) + QStringLiteral(" en cours )");
            button->setText(caption);
            button->setToolTip(caption);
        }
    } else if (N == 0) {
        if (button) {
            button->hide();
            button->setText(NoAlertCaption);
            button->setToolTip(NoAlertCaption);
        }
    }
    // N becomes the count the next pass compares with, and NbPrevAlertes goes back to 0. Call this
    // once after each pass: a second call without a new count would take N as 0 and hide the
    // button.
    mAlerts.setNbAlertes(N);
    NbPrevAlertes = 0;
    if (auto* home = qobject_cast<TFStart*>(homePage()))
        home->ShowAlerteMessage(ResumeAlerte);
}

// Puts the three appointment lists into the calendar's event list. A widget that is null or lacks
// the calendar role is passed over.
void TFMainRUO::RefreshListPlanning(QWidget* mPlanning)
{
    auto* calendar = dynamic_cast<TCalendarFrameRole*>(mPlanning);
    ui::GroupedList* events = calendar ? calendar->lstEvents() : nullptr;
    if (!events)
        return;
    static const QStringList titles = {QStringLiteral("Aujourd'hui"), QStringLiteral("Cette semaine"),
                                       QStringLiteral("A venir")};
    const QList<QStringList>* lists[] = {&ListAujourdhui, &ListSemaine, &ListAvenir};
    events->beginUpdate();
    // The groups are made once and then reused. With one group present, the loop adds the second
    // and third titles, so titles and lists must stay in the same order.
    while (events->groupCount() < 3)
        events->addGroup(titles.at(events->groupCount()));
    for (int i = 0; i < 3; ++i) {
        QTreeWidgetItem* group = events->group(i);
        events->clearGroup(group);
        for (const QStringList& item : *lists[i])
            events->addItem(group, item);
    }
    events->endUpdate();
    events->setPreviewVisible(true);
}

// With no alert left, the click just takes the button away. Otherwise it opens the alert list,
// reads the alerts afresh and then has that list show them.
void TFMainRUO::btnAlertesClick()
{
    setTrayIconVisible(false);
    QToolButton* button = mRibbon->button(QStringLiteral("btnAlertes"));
    if (mAlerts.NbAlertes() == 0) {
        if (button)
            button->hide();
        return;
    }
    TFMainMDI* opened =
        TFormFactory::instance().CreateLstData(QStringLiteral("TFAM039A"), QStringLiteral("FAM039A"),
                                               QStringLiteral("AM039-A: Alertes"), 78, true, true, false);
    // Hidden before the new pass and not after it, because a pass that finds more alerts shows the
    // button again.
    if (button)
        button->hide();
    LoadAlertesEx(false);
    if (auto* manager = dynamic_cast<TAlertListRole*>(opened))
        manager->RefreshListAlertes();
}

void TFMainRUO::setTrayIconVisible(bool visible)
{
    alertNotifier().setTrayVisible(visible);
    if (!visible)
        BalloonAlert = false;
}

void TFMainRUO::setAlertNotifier(std::unique_ptr<TAlertNotifier> notifier)
{
    mNotifier = std::move(notifier);
}

// The desktop notifier is made at the first use, unless setAlertNotifier has supplied another. Its
// function brings the window to the front; showNormal is kept for a minimised window, so a
// maximised one keeps its size.
TAlertNotifier& TFMainRUO::alertNotifier()
{
    if (!mNotifier)
        mNotifier = std::make_unique<TDesktopAlertNotifier>(ui::MenuImages::instance().icon(78), [this] {
            if (isMinimized())
                showNormal();
            raise();
            activateWindow();
        });
    return *mNotifier;
}

// The splash calls this through a function set in FormShow. The context is filled from the session
// at that moment, so the user number and folders have to be known by then. With no look stored, 7
// is used, the same style FormShow applies at the start.
void TFMainRUO::LoadPlugins()
{
    TPluginHost::Context context;
    context.connection = GlobalFunction ? GlobalFunction->DBBrelac : nullptr;
    context.resourcesFolder = Session::current().resourcesFolder;
    context.userNumber = Session::current().userNumber;
    // The look the splash applied: the user's option, 2007 Luna when unset.
    const QString look = GlobalData ? GlobalData->GetOptionSTR(QStringLiteral("OPT_STYLE_CONS")) : QString();
    context.look = look.isEmpty() ? 7 : look.toInt();
    mPluginHost->LoadPlugins(context);
}

bool TFMainRUO::LoadPlugin(const QString& chemin)
{
    return mPluginHost->LoadPlugin(chemin);
}

void TFMainRUO::UnLoadPlugins()
{
    mPluginHost->UnLoadPlugins();
}

void TFMainRUO::CreateUAM004A(TRuoPlugin* Sender, QWidget* mFrame, const QString& mCaption)
{
    mPluginHost->CreateUAM004A(Sender, mFrame, mCaption);
}

void TFMainRUO::CloseUAM004A(TRuoPlugin* Sender, QWidget* mFrame)
{
    mPluginHost->CloseUAM004A(Sender, mFrame);
}

void TFMainRUO::ReceptPluginMessage(TRuoPlugin* Sender, const QString& mIdentMsg, const QString& mValMsg)
{
    mPluginHost->ReceptPluginMessage(Sender, mIdentMsg, mValMsg);
}

void TFMainRUO::acPluginListExecute()
{
    mPluginHost->acPluginListExecute();
}

void TFMainRUO::ShowRuoForm(QWidget* form, const QString& className)
{
    // The destructor releases the plug-in host before the rest of the window, so a late call can
    // find none.
    if (mPluginHost)
        mPluginHost->ShowRuoForm(form, className);
}

// Made at the first call and then kept. The folder and the database path are copied from the
// session at that time, so the first call has to come after the configuration has been read;
// parameters are asked for when they are needed.
TWorkstationRegistration& TFMainRUO::registration()
{
    if (!mRegistration) {
        TWorkstationRegistration::Environment environment;
        environment.getParam = [](const QString& idParam) { return GlobalData->GetParam(idParam); };
        environment.userStore = &store();
        environment.resourcesFolder = Session::current().resourcesFolder;
        environment.databasePath = Session::current().databasePath;
        mRegistration = std::make_unique<TWorkstationRegistration>(std::move(environment));
    }
    return *mRegistration;
}

void TFMainRUO::RegisterWorkstation()
{
    registration().AssocICO();
    registration().EnregLocalRUO();
}

void TFMainRUO::setUpdateCheck(std::unique_ptr<TUpdateCheck> check)
{
    mUpdateCheck = std::move(check);
}

// A checker supplied beforehand through setUpdateCheck is used as it is; otherwise one is made
// from the session's settings and kept for DownloadNewVersion. The button shows only when the
// check reports a new version, and without that button no check is made.
void TFMainRUO::CheckForUpdate()
{
    if (!mUpdateCheck) {
        TUpdateCheck::Hooks hooks;
        hooks.allowAccess = [](const QString& function, int level) { return GlobalData->AllowAccess(function, level); };
        hooks.getParam = [](const QString& idParam) { return GlobalData->GetParam(idParam); };
        hooks.download = [](const QString& url, const QString& fileName) {
            return GlobalFunction->DownloadHttpFile(url, fileName);
        };
        hooks.openWithDesktop = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
        hooks.closeMainWindow = [this] { close(); };
        const Session& session = Session::current();
        mUpdateCheck =
            std::make_unique<TUpdateCheck>(session.installation.updateSite, session.resourcesFolder, std::move(hooks));
    }
    if (QToolButton* button = mRibbon->button(QStringLiteral("btNewVersion")))
        button->setVisible(mUpdateCheck->CheckForUpdate());
}

void TFMainRUO::DownloadNewVersion()
{
    // Before CheckForUpdate has run there may be no checker, and the request then does nothing.
    if (mUpdateCheck)
        mUpdateCheck->acGetNewVersionExecute(actionByName(QStringLiteral("acGetNewVersion")));
}

// The listener is created once, even when telephony is off, and setActive then follows the
// parameter, so a second call can switch it either way. Its name comes from the database number.
void TFMainRUO::StartTelephony()
{
    const bool active = GlobalData->GetParam(QStringLiteral("TEL_IP_ACTIF")) == QLatin1String("OUI");
    if (!AppInstance) {
        AppInstance = new TAppInstance(TAppInstance::serverName(Session::current().databaseNumber), this);
        connect(AppInstance, &TAppInstance::CmdLineReceived, this, [this](const QStringList& CmdLine) {
            // The user is on the phone: the window comes to the front before the script runs.
            if (isMinimized())
                showMaximized();
            raise();
            activateWindow();
            AppInstanceCmdLineReceived(CmdLine);
        });
    }
    AppInstance->setActive(active);
    // This process may itself have been started with a call on its command line, so its own
    // arguments take the same path as those received from another instance.
    if (active)
        mTelephony->AppInstanceCmdLineReceived(mArguments);
}

void TFMainRUO::RuoProtocol(const QString& mParams)
{
    mTelephony->RuoProtocol(mParams);
}

// Both the listener's signal and a direct call end up here, so a command line is interpreted in
// one place, in mTelephony.
void TFMainRUO::AppInstanceCmdLineReceived(const QStringList& CmdLine)
{
    mTelephony->AppInstanceCmdLineReceived(CmdLine);
}

bool TFMainRUO::OpenIncommingCall(const QString& mNumTel)
{
    return mTelephony->OpenIncommingCall(mNumTel);
}

void TFMainRUO::acJournalConsExecute()
{
    TFormFactory::instance().CreateLstData(QStringLiteral("TFAM012D"), QStringLiteral("FAM012D"),
                                           QStringLiteral("AM012-D:Journal des connexions"), 15, true, true, false);
}

void TFMainRUO::acAboutExecute()
{
    TFormFactory::instance().CreateModal(QStringLiteral("TFAbout"));
}
