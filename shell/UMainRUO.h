#pragma once
// The main window of Tamro_Core. Its first showing runs the start-up: the
// installation's configuration, the application folder from the command line,
// the pre-login connection, the department code and the splash (login and
// session journal); then the status texts and timers. Closing it closes every
// module window, journals the disconnection and ends the application.
// Module windows live in its MDI area, one tab each; the ribbon offers every
// module, filtered by the user's rights and the organisation's modules.

#include "core/framework/UAlertLists.h"
#include "core/framework/UMainWindowInterface.h"
#include "shell/UFirstLaunchStep.h"
#include "shell/UHideMenus.h"
#include "shell/UMainServices.h"
#include "platform/ui/job_close_guard.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QDropEvent;
class QLabel;
class QMdiArea;
class QSplitter;
class QTabBar;
class QTimer;
class TFMainLstData;
class TFMainMDI;
class TFSplash;
class TMainActionEffects;
class TMainActions;
class TMainBackup;
class TMainMenus;
class TMainRibbon;
class TMainStyles;
class TMaintenanceWatch;
class TModuleOpeners;
class TAlertNotifier;
class TAppInstance;
class TPlanningRole;
class TPluginHost;
class TTelephony;
class TRuoPlugin;
class TShellFormServices;
class TUpdateCheck;
class TWorkstationRegistration;

namespace db {
class Database;
class Transaction;
} // namespace db

namespace ui {
class MdiTabSet;
class NavigationPane;
class Ribbon;
} // namespace ui

namespace os {
class IniFile;
class SettingsStore;
} // namespace os

// The alert lists as the main window's pass fills them.
class TMainAlertLists : public TAlertLists {
public:
    using TAlertLists::listFor;
    void setNbAlertes(int count) { mNbAlertes = count; }
    void ClearAll()
    {
        for (Items* list : {&mEch, &mAppel, &mPlan, &mFact, &mInvit, &mResa, &mDem})
            list->clear();
    }
    // Reads the user's alerts from the dispatcher in transaction, each into
    // its domain's list (the lists are not emptied first); returns how many
    // rows it read, those of a domain no list holds included.
    int read(db::Database& database, db::Transaction& transaction, int user);
};

class TFMainRUO : public QMainWindow, public TMainWindowInterface {
    Q_OBJECT
public:
    explicit TFMainRUO(QWidget* parent = nullptr);
    ~TFMainRUO() override;

    // What the start-up works with; the running program's when not set.
    void setArguments(const QStringList& arguments) { mArguments = arguments; }
    void setSettingsStore(os::SettingsStore* store) { mStore = store; }
    void setSplash(TFSplash* splash);
    // The folder of Tamro_Server.ini (the program's own folder unless a test says).
    void setProgramFolder(const QString& folder) { mProgramFolder = folder; }
    // Work the closing waits for that is no job (the backup's job is watched by itself).
    void setBackupRunning(std::function<bool()> running) { mJobs.setRunningCheck(std::move(running)); }
    // A job the closing asks about and waits for, as for the backup.
    void watchJob(job::Job* job) { mJobs.watch(job); }
    // How the application ends (QCoreApplication::exit unless a test says).
    void setTerminator(std::function<void(int)> terminator) { mTerminate = std::move(terminator); }

    // TMainWindowInterface
    QWidget* mainWidget() override { return this; }
    QMdiArea* mdiArea() override { return MDIArea; }
    QTabBar* MDITabSet() override;
    QString Lock(const QString& mIDLock, const QString& mSubIDLock, bool mMsgDlg) override;
    void UnLock(const QString& mIDLock, const QString& mSubIDLock) override;
    // Fits the ribbon to the user's rights and the organisation's modules.
    void HideMenus() override;
    QAction* actionByName(const QString& name) override;
    EtatPath getEtatPath(const QString& mClassFormName) override;
    bool AlterAttrib() override;
    void SetStatusPanel3(const QString& text) override;
    void SetAlertTimerActive(bool active) override;
    bool isClosing() const override { return mClosing; }
    const TAlertLists* alertLists() const override { return &mAlerts; }

    // The start-up; true when the user is logged in and the window works.
    bool FormShow();
    bool running() const { return mRunning; }
    bool ending() const { return mEnding; }

    void QuitterExecute();
    void CLoseOnError();
    void ShowEntrepriseName();
    void TurnOnMaintenanceMode(bool NoWait);
    void tmMaintenanceTimer();
    // Every two minutes: the alert pass, then the application closes when
    // another login has killed this session; nothing while closing.
    void TimerAlerteRUOTimer();
    void acJournalConsExecute();
    void acAboutExecute();

    // The ribbon's collapsed state is the user's option OPT_COLLAPS_MENU_CONS.
    void MainPagerCollaps();
    void MainPagerExpand();
    void ApplyRibbonState();
    // The person search panel loads the first time it is shown.
    void PanLeftChange(int index);
    void PanLeftResize();
    void AdjustTopPanel();
    // The application's look by its number (TMainStyles); saved as the user's option when asked.
    void SetRUOStyle(int numStyle, bool EnregStyle);
    void SetRUOClassicStyle();
    TMainStyles& styles() { return *mStyles; }
    // The menus built each time they open (TMainMenus).
    TMainMenus& menus() { return *mMenus; }
    // The side panels of the navigation bar (the calendar's and the person search's).
    void setCalendarFrame(QWidget* frame);
    void setIndivFrame(QWidget* frame);
    QWidget* indivFrame() const { return mFrameIndiv; }

    // The shared openers of module windows (TModuleOpeners).
    TFMainMDI* CreateUAM009C(int mNumIndiv, int mTypIndiv, TFMainLstData* mParentForm, const QString& mCaption,
                             int mSEQ_INDIV) override;
    TFMainMDI* CreateUAM024F(int mNumSuivi, TFMainLstData* mParentForm, const QString& mCaption,
                             int mActivite) override;
    TFMainMDI* CreateUAM024E(const QString& mACT, int mActNum);
    TFMainMDI* CreateUAM024H(const QString& mACT);
    void CreateUAM024M(int mACT, const QStringList& list, const QString& view, const QString& mWhere) override;
    TFMainMDI* CreateUAM006B(int mNumCou, TFMainLstData* mParentForm, const QString& mCaption,
                             const QString& mTypeCourrier, int mNumCarnet) override;
    TFMainMDI* CreateUAM038B(int mNumRes, TFMainLstData* mParentForm, const QString& mCaption, bool mCarnet) override;
    TFMainMDI* CreateUAM030A() override;
    // The planning window brought to one appointment, booking or invitation.
    // Each reads its element first; one deleted since it was listed is said
    // so and the planning does not move.
    void ShowOnPLanning(int mNumPlan) override;
    void ShowONRessource(int mNumResPlan) override;
    void ShowDispoInvitPlanning(int mNumPlan, int mNumCons) override;
    static inline const QString ElementGoneText = QStringLiteral("Cet élément n'existe plus dans le planning.");
    void LoadMenuContact(QMenu* mMenu, bool ShowFiches, const std::function<void(QAction*)>& mOnCLick) override;
    TFMainMDI* CreateUAM001A(const QString& mReportName);
    int CreateUAM002E(const QString& mType);
    void CreateUAM022A();
    void ShowHomePage();
    // The home page the alert pass writes to; none while it is closed.
    TFMainMDI* homePage() const;
    void LoadQuickMenu() {}

    // Shared services (TMainServices).
    int GetIconIndex(const QString& Extension, unsigned Attribus, QString& TypeFichier) override;
    QIcon systemIcon(int index) override;
    QIcon systemIcon(int index) const { return mMainServices.icon(index); }
    void PostAllQuery(QObject* mForm) { TMainServices::PostAllQuery(mForm); }
    bool DragAcceptIndiv(const QDropEvent* event) const { return TMainServices::DragAcceptIndiv(event); }

    // Services whose own work comes with later parts; each does nothing yet.
    // Starts the online backup (TMainBackup); backupRequested() tells listeners first.
    void BackupNow();
    TMainBackup& backup() { return *mBackup; }
    void setTrayIconVisible(bool visible);
    void DownloadNewVersion();
    // The check CheckForUpdate makes; a test gives its own before calling it.
    void setUpdateCheck(std::unique_ptr<TUpdateCheck> check);
    TUpdateCheck* updateCheck() const { return mUpdateCheck.get(); }

    // The plug-in host (TPluginHost): loaded by the splash after the login,
    // unloaded by the closing.
    void LoadPlugins();
    bool LoadPlugin(const QString& chemin);
    void UnLoadPlugins();
    void CreateUAM004A(TRuoPlugin* Sender, QWidget* mFrame, const QString& mCaption);
    void CloseUAM004A(TRuoPlugin* Sender, QWidget* mFrame);
    void ReceptPluginMessage(TRuoPlugin* Sender, const QString& mIdentMsg, const QString& mValMsg);
    void acPluginListExecute();
    void ShowRuoForm(QWidget* form, const QString& className) override;
    TPluginHost& pluginHost() { return *mPluginHost; }

    // The telephony lines (TTelephony) and the single instance (TAppInstance).
    void RuoProtocol(const QString& mParams);
    void AppInstanceCmdLineReceived(const QStringList& CmdLine);
    bool OpenIncommingCall(const QString& mNumTel);
    TAppInstance* AppInstance = nullptr; // none before the start-up's telephony step

    // Where the rights and modules come from (the logged-in user's unless a test says).
    void setRights(THideMenus::Rights rights) { mRights = std::move(rights); }
    TMainActionEffects& actionEffects() { return *mEffects; }
    TMainRibbon& ribbonParts() { return *mRibbon; }

    // Steps of the start-up and the shut-down whose windows come later; each
    // does nothing yet and is called where its step stands.
    // TFFirstLaunch when AL<N> is not set; false when the user abandoned it.
    bool RunFirstLaunch();
    void setFirstLaunchRunner(TFirstLaunchStep::WizardRunner runner) { mFirstLaunchRunner = std::move(runner); }
    void RegisterWorkstation(); // AssocICO, EnregLocalRUO when OPT_ENREG_REG is "OUI"
    // The registry helpers (EcritRegistre, LitRegistreString, DeleteRegistre) on the desktop's stores.
    TWorkstationRegistration& registration();
    // The calendar panel styled, on today, its marks read.
    void LoadCalendarPanel();
    // The single instance and this start's own "ruo:" lines when TEL_IP_ACTIF is "OUI".
    void StartTelephony();
    // The alert pass: the kill flag, the appointments, the alerts, the summary
    // and their display. A pass asked for while one runs is run once right
    // after it, so passes never nest and the last one decides the counts. A
    // pass that fails leaves the lists and counts of the last good one.
    void LoadAlertesEx(bool mHtml = false) override;
    void CheckForUpdate();
    void BackupAuto();

    // The display steps of the alert pass.
    void RefreshAllListAlertes();
    void RefreshListPlanning(QWidget* mPlanning);
    static void ClearListAlerte(QList<QStringList>& list) { list.clear(); }
    void btnAlertesClick();
    // How new alerts are signalled (the desktop's sound and tray unless a test says).
    void setAlertNotifier(std::unique_ptr<TAlertNotifier> notifier);
    TAlertNotifier& alertNotifier();
    const TMainAlertLists& alerts() const { return mAlerts; }

    // The user's appointments of today, of the rest of this week and later.
    QList<QStringList> ListAujourdhui;
    QList<QStringList> ListSemaine;
    QList<QStringList> ListAvenir;
    // The alerts read by the pass under way; 0 between passes.
    int NbPrevAlertes = 0;
    int NbAlertes() const { return mAlerts.NbAlertes(); }
    // The last pass's summary, shown on the home page.
    QString ResumeAlerte;
    // Set by each pass from this session's journal row.
    bool KillSession = false;

    static inline const QString NoAlertSummary = QStringLiteral("Vous n'avez aucune alerte en cours actuellement.");
    static inline const QString NoAlertCaption = QStringLiteral("Vous n'avez pas d'alertes en cours");

    TMaintenanceWatch* maintenanceWatch() const { return mMaintenance; }
    static void RegisterFiches();

    QMdiArea* MDIArea;
    QLabel* lbEnt;
    QLabel* lbAdresseEnt;
    QLabel* lbRibbonCaption;
    QLabel* StatusPanel0;
    QLabel* StatusPanel1;
    QLabel* StatusPanel3;
    QTimer* TimerAlerteRUO;
    QTimer* tmMaintenance;
    QAction* Quitter;
    QAction* acJournalCons;
    QAction* acPropos;
    ui::Ribbon* MainPager;
    TMainActions* MainManager;
    ui::NavigationPane* PanLeft;
    QWidget* BarPanelAgenda;
    QWidget* BarPanelIndiv;
    QWidget* PanTop;
    QWidget* PanTopLeft;

    static inline const QString LauncherOnlyText =
        QStringLiteral("Veuillez utilisez le lanceur pour ouvrir cette application.");
    static inline const QString PreLoginFailedText =
        QStringLiteral("Impossible de se connecter à la base de données, contactez votre support technique\r\n\r\n"
                       "l'application va se fermer");
    static inline const QString BackupRunningText =
        QStringLiteral("Une sauvegarde est en cours, quitter tout de meme ?");
    static inline const QString MaintenanceCaption = QStringLiteral(
        "Tamro va entrer en mode maintenance, merci d'enregistrer vos travaux en cours et de quitter l'application");

signals:
    // The start-up has ended with the user logged in and the window working.
    void startedUp();
    // The backup dialog asked for an online backup now.
    void backupRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildRibbon(QWidget* central);
    void buildNavigation(QWidget* central);
    bool readConfiguration();
    void deriveDepartmentCode();
    void endApplication(int code);
    os::SettingsStore& store();
    void FormResize();

    ui::MdiTabSet* mMDITabSet;
    QSplitter* mSplitter;
    std::unique_ptr<TMainRibbon> mRibbon;
    std::unique_ptr<TMainActionEffects> mEffects;
    std::unique_ptr<TModuleOpeners> mOpeners;
    std::unique_ptr<TMainStyles> mStyles;
    std::unique_ptr<TMainMenus> mMenus;
    std::unique_ptr<TPluginHost> mPluginHost;
    std::unique_ptr<TTelephony> mTelephony;
    TMainServices mMainServices;
    THideMenus::Rights mRights;
    QPointer<QWidget> mFrameCalendar;
    QPointer<QWidget> mFrameIndiv;
    QStringList mArguments;
    QString mProgramFolder;
    os::SettingsStore* mStore = nullptr;
    std::unique_ptr<os::SettingsStore> mOwnStore;
    std::unique_ptr<os::IniFile> mServerIni;
    std::unique_ptr<TShellFormServices> mServices;
    std::unique_ptr<TUpdateCheck> mUpdateCheck;
    TFirstLaunchStep::WizardRunner mFirstLaunchRunner;
    std::unique_ptr<TWorkstationRegistration> mRegistration;
    std::unique_ptr<TMainBackup> mBackup;
    TFSplash* mSplash = nullptr;
    TMaintenanceWatch* mMaintenance = nullptr;
    std::function<void(int)> mTerminate;
    // The closing asks while the backup or a watched job runs, then waits for them.
    ui::JobCloseGuard mJobs{BackupRunningText};
    bool mApplyingRibbonState = false;
    bool mCloseInProgress = false;
    bool mShown = false;
    bool mRunning = false;
    bool mEnding = false;
    bool mClosing = false;
    bool mConnectionLost = false;
    bool mSessionKilled = false;
    void runAlertPass(bool mHtml);
    // The planning window when it is the active one after its opener.
    TPlanningRole* activePlanning();
    bool BalloonAlert = false;
    TMainAlertLists mAlerts;
    std::unique_ptr<TAlertNotifier> mNotifier;
    bool mAlertPassRunning = false;
    bool mAlertPassPending = false;
};

// The instance the main block creates; null before and after.
extern TFMainRUO* FMainRUO;
