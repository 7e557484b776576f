/*
 * Builds the main window and steers its start and end with a few flags. The first showEvent queues
 * FormShow, which gives up with exit code 1 if the configuration, the pre-login connection or the
 * login fails, and otherwise sets mRunning as its last step. From then on the menu, the
 * maintenance timer, a killed session and a lost connection all end in close(), so closeEvent
 * decides whether to refuse, whether to journal the disconnection, and when to exit. The database
 * work shares the one connection GlobalFunction->DBBrelac.
 */
#include "core/shell/UMainRUO.h"

#include "core/framework/ProductIdentity.h"
#include "core/framework/UReportFolder.h"

#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UGlobalData.h"
#include "core/framework/UGlobalFunction.h"
#include "core/framework/USessionJournal.h"
#include "core/shell/DepartmentCode.h"
#include "core/shell/UDatabaseErrorMessage.h"
#include "core/shell/ShellArguments.h"
#include "core/shell/UExceptionHandler.h"
#include "core/shell/UFormClassList.h"
#include "core/shell/UMaintenanceWatch.h"
#include "core/shell/UModules.h"
#include "core/shell/UScriptHost.h"
#include "core/shell/UShellFormServices.h"
#include "core/shell/USmartMessage.h"
#include "core/shell/USplash.h"

#include "platform/db/call_watchdog.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/os/ini_file.h"
#include "platform/os/qt_settings_store.h"
#include "platform/ui/message_service.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

TFMainRUO* FMainRUO = nullptr;

namespace {

const char* const PostalCodeSql = "Select CODE_POSTAL_ENT from APP_ENTREPRISE";
const char* const EntrepriseSql =
    "select NOM_ENT, ADRESSE_ENT, CPLT_ADRESS_ENT, CODE_POSTAL_ENT, COMMUNE_ENT from APP_ENTREPRISE";
// Both values are in milliseconds: an alert pass every two minutes, and one minute between the
// maintenance notice and the closing.
constexpr int AlertInterval = 120000;
constexpr int MaintenanceCloseDelay = 60000;

QString text(const db::Statement& statement, int column)
{
    return statement.isNull(column) ? QString() : statement.value(column).toString();
}

} // namespace

// The process's own arguments are the starting value; setArguments can replace them until FormShow
// reads them. Nothing here touches the database, so the window can be built before any connection
// exists.
TFMainRUO::TFMainRUO(QWidget* parent) : QMainWindow(parent), mArguments(QCoreApplication::arguments())
{
    setObjectName(QStringLiteral("FMainRUO"));
    setWindowTitle(QStringLiteral("Tamro"));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* banner = new QWidget(central);
    banner->setObjectName(QStringLiteral("panBanner"));
    auto* bannerLayout = new QHBoxLayout(banner);
    lbRibbonCaption = new QLabel(banner);
    lbRibbonCaption->setObjectName(QStringLiteral("lbRibbonCaption"));
    lbEnt = new QLabel(banner);
    lbEnt->setObjectName(QStringLiteral("lbEnt"));
    lbAdresseEnt = new QLabel(banner);
    lbAdresseEnt->setObjectName(QStringLiteral("lbAdresseEnt"));
    bannerLayout->addWidget(lbRibbonCaption, 1);
    auto* organisation = new QVBoxLayout;
    organisation->addWidget(lbEnt, 0, Qt::AlignRight);
    organisation->addWidget(lbAdresseEnt, 0, Qt::AlignRight);
    bannerLayout->addLayout(organisation);
    mMDITabSet = new QTabBar(central);
    mMDITabSet->setObjectName(QStringLiteral("MDITabSet"));
    // Each tab as wide as its text: one open window is not a strip across the whole window.
    mMDITabSet->setExpanding(false);
    MDIArea = new QMdiArea(central);
    MDIArea->setObjectName(QStringLiteral("MDIArea"));
    layout->addWidget(banner);
    layout->addWidget(mMDITabSet);
    layout->addWidget(MDIArea, 1);
    setCentralWidget(central);

    StatusPanel0 = new QLabel(this);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel1 = new QLabel(this);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    statusBar()->addWidget(StatusPanel0);
    statusBar()->addWidget(StatusPanel1, 1);

    TimerAlerteRUO = new QTimer(this);
    TimerAlerteRUO->setObjectName(QStringLiteral("TimerAlerteRUO"));
    TimerAlerteRUO->setInterval(AlertInterval);
    connect(TimerAlerteRUO, &QTimer::timeout, this, &TFMainRUO::TimerAlerteRUOTimer);
    tmMaintenance = new QTimer(this);
    tmMaintenance->setObjectName(QStringLiteral("tmMaintenance"));
    tmMaintenance->setInterval(MaintenanceCloseDelay);
    // One announcement gives one closing; without this the timer would fire again each minute for
    // as long as the window lived.
    tmMaintenance->setSingleShot(true);
    connect(tmMaintenance, &QTimer::timeout, this, &TFMainRUO::tmMaintenanceTimer);

    buildMenus();
    resize(1024, 700);
    // The window owns the services and the environment gets a bare pointer, which is why the
    // destructor has to clear it.
    mServices = std::make_unique<TShellFormServices>();
    TFormEnvironment::current().mainWindow = this;
    TFormEnvironment::current().services = mServices.get();
    // The callback captures this window, so the destructor replaces it with an empty one before
    // the window is gone.
    TExceptionHandler::setCloseOnError([this] { CLoseOnError(); });
    // The first window keeps the global; a second one built meanwhile does not take it over.
    if (!FMainRUO)
        FMainRUO = this;
}

TFMainRUO::~TFMainRUO()
{
    // The environment is cleared only if it still points here, so a window that has since taken
    // its place keeps its entry.
    if (TFormEnvironment::current().mainWindow == this) {
        TFormEnvironment::current().mainWindow = nullptr;
        TFormEnvironment::current().services = nullptr;
    }
    TExceptionHandler::setCloseOnError({});
    if (FMainRUO == this)
        FMainRUO = nullptr;
}

void TFMainRUO::buildMenus()
{
    // The ribbon comes later; a plain menu holds what the window needs now.
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Fichier"));
    acJournalCons = file->addAction(QStringLiteral("Journal des connexions"));
    acJournalCons->setObjectName(QStringLiteral("acJournalCons"));
    connect(acJournalCons, &QAction::triggered, this, &TFMainRUO::acJournalConsExecute);
    file->addSeparator();
    Quitter = file->addAction(QStringLiteral("&Quitter"));
    Quitter->setObjectName(QStringLiteral("Quitter"));
    Quitter->setStatusTip(QStringLiteral("Quitter l'application"));
    connect(Quitter, &QAction::triggered, this, &TFMainRUO::QuitterExecute);
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Aide"));
    acAbout = help->addAction(QStringLiteral("A propos..."));
    acAbout->setObjectName(QStringLiteral("acAbout"));
    connect(acAbout, &QAction::triggered, this, &TFMainRUO::acAboutExecute);
}

void TFMainRUO::setSplash(TFSplash* splash)
{
    mSplash = splash;
}

// A store given through setSettingsStore is used and stays the caller's. Otherwise the user's
// store is created on the first call, owned by mOwnStore, and returned by later calls through
// mStore.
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
    // Qt sends a show event each time the window is shown again, for instance after hide(), so the
    // flag keeps the start-up to the first.
    if (mShown)
        return;
    mShown = true;
    // The start-up runs from the event loop, once the window is on screen.
    QTimer::singleShot(0, this, [this] {
        try {
            FormShow();
        } catch (...) {
            // Exceptions must not pass through Qt's event loop, so they are handled here and the
            // application ends with code 1.
            TExceptionHandler::handle(std::current_exception());
            endApplication(1);
        }
    });
}

// QCoreApplication::exit only asks the event loop to stop and then returns, so callers must still
// return by themselves after this call.
void TFMainRUO::endApplication(int code)
{
    mEnding = true;
    mRunning = false;
    if (mTerminate)
        mTerminate(code);
    else
        QCoreApplication::exit(code);
}

// Fills the session from the program's folder, the user's settings and the command line. Returns
// false when the command line names no application folder; FormShow then shows the launcher text
// and ends.
bool TFMainRUO::readConfiguration()
{
    Session& session = Session::current();
    session.resourcesFolder.clear();
    // The folder gets its final slash here so that file names can simply be appended: "C:/Tamro"
    // becomes "C:/Tamro/" and then "C:/Tamro/Tamro_Server.ini".
    session.programFolder =
        (mProgramFolder.isEmpty() ? QCoreApplication::applicationDirPath() : mProgramFolder) + QLatin1Char('/');
    session.serverIniFile = session.programFolder + QStringLiteral("Tamro_Server.ini");
    mServerIni = std::make_unique<os::IniFile>(session.serverIniFile);
    const QString number = store().readString(QStringLiteral("DB"));
    // A missing or non-numeric value gives 0. The number then picks the keys below: "2" reads
    // Pathperso2 and Aliasperso2, 0 reads Pathperso0 and Aliasperso0.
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
    // The file is optional: without it the session keeps the installation settings it already has.
    if (QFile::exists(installation))
        session.installation = InstallationSettings::load(installation);
    // Set before FormShow opens the pre-login connection, so the limit read from the installation
    // is already in place for it.
    db::CallWatchdog::setDefaultLimitSeconds(session.installation.serverCallTimeLimit);
    return true;
}

// The order of steps matters: the configuration gives the database path, the connection serves the
// department code and the splash, and the login in the splash fills the user data that the status
// texts and the alert timer rely on. Each failing step ends the application and returns false
// before the next one runs.
bool TFMainRUO::FormShow()
{
    BalloonAlert = false;
    RegisterFiches();
    // Left over from an update.
    QFile::remove(QCoreApplication::applicationDirPath() + QStringLiteral("/restart"));
    // The process's number formats (a point for decimals) are set by TMainBlock before this window exists.
    StatusPanel0->setText(QStringLiteral(" V 4.2"));
    if (!readConfiguration()) {
        ui::messages().error(LauncherOnlyText);
        endApplication(1);
        return false;
    }
    NbAlertes = 0;
    Session& session = Session::current();
    // An open connection is closed first, as the new database name counts for the next connect.
    GlobalFunction->DBBrelac->disconnect();
    GlobalFunction->DBBrelac->setDatabaseName(session.databasePath);
    // This account only opens the database for the steps before the login; the user is identified
    // later, in the splash.
    if (!GlobalFunction->ConnectDataBase(session.installation.preLoginUser, session.installation.preLoginPassword)) {
        const QString text = TDatabaseErrorMessage::startupFailureText(PreLoginFailedText, session.databasePath,
                                                                       GlobalFunction->LastConnectError());
        // Written before the message box, so the text is already on standard error while the box
        // waits for an answer.
        TDatabaseErrorMessage::writeToStandardError(text);
        ui::messages().warning(text);
        endApplication(1);
        return false;
    }
    // A missing key reads as false and so counts as a first launch; database 2 looks at AL2.
    if (!mServerIni->readBool(QStringLiteral("SERVER"), QStringLiteral("AL%1").arg(session.databaseNumber), false))
        RunFirstLaunch();
    deriveDepartmentCode();

    // A splash given through setSplash is used as it is; otherwise one is created as a child of
    // this window, which deletes it.
    if (!mSplash) {
        mSplash = new TFSplash(this);
    }
    mMaintenance = new TMaintenanceWatch(GlobalFunction->DBBrelac, this);
    connect(mMaintenance, &TMaintenanceWatch::maintenanceAnnounced, this, [this] { TurnOnMaintenanceMode(false); });
    mSplash->setArguments(mArguments);
    mSplash->setMaintenanceWatch(mMaintenance);
    mSplash->setShowEntrepriseName([this] { ShowEntrepriseName(); });
    mSplash->setImmediateMaintenance([this] { TurnOnMaintenanceMode(true); });
    // The same splash serves twice: here for the login, and in closeEvent, with true, for the
    // disconnection.
    mSplash->setClosing(false);
    // Blocks until the splash ends, so the callbacks set above can run before the outcome is read.
    mSplash->exec();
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
    // Started only after the login, because each pass looks up the session number.
    TimerAlerteRUO->start();
    LoadCalendarPanel();
    TScriptHost::instance().Load_FS_Class();
    ApplyRibbonState();
    HideMenus();
    ShowHomePage();
    LoadQuickMenu();
    StartTelephony();
    LoadAlertesEx();
    CheckForUpdate();
    BackupAuto();
    // Set after the other steps: until then an alert pass returns at once and a close skips the
    // disconnection journal.
    mRunning = true;
    emit startedUp();
    return true;
}

// Reads the postal code of the first APP_ENTREPRISE row and keeps the derived code in the session
// and in the server's ini file. An empty code brings a message but does not stop the start-up.
void TFMainRUO::deriveDepartmentCode()
{
    db::Database* database = GlobalFunction->DBBrelac;
    db::Transaction transaction(database);
    transaction.start();
    QString postalCode;
    {
        // The statement's scope ends before the commit of the transaction it uses.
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

// Handed to the splash as a callback, so the name can appear there and in the banner together.
// With no row the labels keep their text.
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
            // Columns 1 to 4 follow the order in EntrepriseSql: "12 rue Haute", "Bat. B", "75001"
            // and "Paris" give "12 rue Haute Bat. B, 75001 Paris".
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

// The lock is taken in the name of the session's user, so it needs a login first, and UnLock must
// be given the same two identifiers to release it.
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

void TFMainRUO::QuitterExecute()
{
    close();
}

// Runs in a fixed order: ask about running jobs, close the module windows, journal the
// disconnection, wait for the jobs, exit with code 0. The question comes first so that a refusal
// leaves every window open.
void TFMainRUO::closeEvent(QCloseEvent* event)
{
    // A second close request while this one waits changes nothing.
    if (mCloseInProgress) {
        event->ignore();
        return;
    }
    if (!mJobs.confirmClose()) {
        event->ignore();
        return;
    }
    mCloseInProgress = true;
    // Set before the module windows close, so that code asking isClosing() meanwhile gets true.
    mClosing = true;
    try {
        TFormFactory::instance().CloseAllMDIForm();
    } catch (...) {
        // Both flags go back, otherwise the window would stay open and ignore each later attempt
        // to close it.
        mClosing = false;
        mCloseInProgress = false;
        event->ignore();
        throw;
    }
    // The splash below runs its own event loop, in which this timer could still fire and start
    // another pass.
    TimerAlerteRUO->stop();
    if (mMaintenance)
        mMaintenance->StopWatchMaintenance();
    // The disconnection is journalled only for a session that finished its start-up, still has its
    // connection and was not killed. It has to be worked out before mRunning is reset below.
    const bool journalled = mRunning && !mConnectionLost && !mSessionKilled;
    if (journalled && GlobalFunction->DBBrelac->connected() && mSplash) {
        mSplash->setClosing(true);
        mSplash->exec();
    }
    UnLoadPlugins();
    // Comes before the exit so that a backup or another watched job can finish rather than be cut
    // off.
    mJobs.waitForJobs();
    mRunning = false;
    event->accept();
    endApplication(0);
}

// Called by the exception handler when the connection is beyond use. The flag is set first because
// closeEvent, reached through close() at the end, reads it to leave out the journal.
void TFMainRUO::CLoseOnError()
{
    mConnectionLost = true;
    try {
        GlobalFunction->DBBrelac->disconnect();
    } catch (...) {
        // The attachment is dead; nothing more to tell the server.
    }
    // A window that fails to close without its database must not keep the code from reaching
    // close().
    try {
        TFormFactory::instance().CloseAllMDIForm();
    } catch (...) {}
    close();
}

// Two cases: with NoWait, used during the splash, the connection is dropped at once; without it,
// used by the maintenance watch, the user gets a minute's notice and a caption in the banner.
void TFMainRUO::TurnOnMaintenanceMode(bool NoWait)
{
    if (NoWait) {
        TSmartMessage::showMessage(TSmartMessage::MaintenanceNow, 7000);
        GlobalFunction->DBBrelac->disconnect();
        return; // the splash ends the application
    }
    // Starting a timer that is already running begins its minute again, so a repeated announcement
    // puts the closing off and does not add a second one.
    tmMaintenance->start();
    TSmartMessage::showMessage(TSmartMessage::MaintenanceSoon, 50000);
    lbRibbonCaption->setText(MaintenanceCaption);
    lbRibbonCaption->setStyleSheet(QStringLiteral(
        "QLabel { font-weight: bold; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFD9AA, "
        "stop:0.5 #FFBB6E, stop:0.51 #FEAE42, stop:1 #FEE17A); }"));
}

// Goes through close() like the Quitter action, so running jobs, module windows and the journal
// get the same treatment.
void TFMainRUO::tmMaintenanceTimer()
{
    tmMaintenance->stop();
    TSmartMessage::showMessage(TSmartMessage::MaintenanceNow, 7000);
    close();
}

// Does nothing before the start-up has finished or while the database is disconnected, as the
// journal could not be read then.
void TFMainRUO::TimerAlerteRUOTimer()
{
    if (!mRunning || !GlobalFunction->DBBrelac->connected())
        return;
    TSessionJournal journal(GlobalFunction->DBBrelac);
    if (journal.isKilled(Session::current().sessionNumber)) {
        // The login that killed this session has already closed it in the journal.
        mSessionKilled = true;
        close();
    }
}

void TFMainRUO::acJournalConsExecute()
{
    // The window is asked for by its class name as text, so renaming the class means changing this
    // string as well; the compiler will not notice a mismatch.
    TFormFactory::instance().CreateLstData(QStringLiteral("TFAM012D"), QStringLiteral("FAM012D"),
                                           QStringLiteral("AM012-D:Journal des connexions"), 15, true, true, false);
}

void TFMainRUO::acAboutExecute()
{
    TFormFactory::instance().CreateModal(QStringLiteral("TFAbout"));
}
