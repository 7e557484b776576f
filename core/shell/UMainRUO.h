#pragma once
// The main window of Tamro_Core. Its first showing runs the start-up: the
// installation's configuration, the application folder from the command line,
// the pre-login connection, the department code and the splash (login and
// session journal); then the status texts and timers. Closing it closes every
// module window, journals the disconnection and ends the application.
// Module windows live in its MDI area, one tab each.

#include "core/framework/UMainWindowInterface.h"
#include "platform/ui/job_close_guard.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMdiArea;
class QTabBar;
class QTimer;
class TFSplash;
class TMaintenanceWatch;
class TShellFormServices;

namespace os {
class IniFile;
class SettingsStore;
} // namespace os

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
    // Whether the online backup is still running (none until the backup is wired in).
    void setBackupRunning(std::function<bool()> running) { mJobs.setRunningCheck(std::move(running)); }
    // A job the closing asks about and waits for, as for the backup.
    void watchJob(job::Job* job) { mJobs.watch(job); }
    // How the application ends (QCoreApplication::exit unless a test says).
    void setTerminator(std::function<void(int)> terminator) { mTerminate = std::move(terminator); }

    // TMainWindowInterface
    QWidget* mainWidget() override { return this; }
    QMdiArea* mdiArea() override { return MDIArea; }
    QTabBar* MDITabSet() override { return mMDITabSet; }
    QString Lock(const QString& mIDLock, const QString& mSubIDLock, bool mMsgDlg) override;
    void UnLock(const QString& mIDLock, const QString& mSubIDLock) override;
    void HideMenus() override {}
    EtatPath getEtatPath(const QString& mClassFormName) override;
    bool AlterAttrib() override;
    void SetStatusPanel3(const QString& text) override;
    void SetAlertTimerActive(bool active) override;
    bool isClosing() const override { return mClosing; }

    // The start-up; true when the user is logged in and the window works.
    bool FormShow();
    bool running() const { return mRunning; }
    bool ending() const { return mEnding; }

    void QuitterExecute();
    void CLoseOnError();
    void ShowEntrepriseName();
    void TurnOnMaintenanceMode(bool NoWait);
    void tmMaintenanceTimer();
    // The alert pass: for now the kill flag of this session.
    void TimerAlerteRUOTimer();
    void acJournalConsExecute();
    void acAboutExecute();

    // Steps of the start-up and the shut-down whose windows come later; each
    // does nothing yet and is called where its step stands.
    void RunFirstLaunch() {} // TFFirstLaunch when AL<N> is not set
    void RegisterWorkstation() {} // AssocICO, EnregLocalRUO when OPT_ENREG_REG is "OUI"
    void LoadCalendarPanel() {} // mFrameCalendar.Load, ShowEvent
    void ApplyRibbonState() {} // OPT_COLLAPS_MENU_CONS
    void ShowHomePage() {} // "TFStart"
    void LoadQuickMenu() {}
    void StartTelephony() {} // AppInstance and the "ruo:" lines when TEL_IP_ACTIF is "OUI"
    void LoadAlertesEx() {}
    void CheckForUpdate() {}
    void BackupAuto() {}
    void UnLoadPlugins() {}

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
    QAction* acAbout;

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

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildMenus();
    bool readConfiguration();
    void deriveDepartmentCode();
    void endApplication(int code);
    os::SettingsStore& store();
    void FormResize();

    QTabBar* mMDITabSet;
    QStringList mArguments;
    QString mProgramFolder;
    os::SettingsStore* mStore = nullptr;
    std::unique_ptr<os::SettingsStore> mOwnStore;
    std::unique_ptr<os::IniFile> mServerIni;
    std::unique_ptr<TShellFormServices> mServices;
    TFSplash* mSplash = nullptr;
    TMaintenanceWatch* mMaintenance = nullptr;
    std::function<void(int)> mTerminate;
    // The closing asks while the backup or a watched job runs, then waits for them.
    ui::JobCloseGuard mJobs{BackupRunningText};
    bool mCloseInProgress = false;
    bool mShown = false;
    bool mRunning = false;
    bool mEnding = false;
    bool mClosing = false;
    bool mConnectionLost = false;
    bool mSessionKilled = false;
    bool BalloonAlert = false;
    int NbAlertes = 0;
};

// The instance the main block creates; null before and after.
extern TFMainRUO* FMainRUO;
