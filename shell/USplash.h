#pragma once
// The splash of the main application. Shown modally twice at most: at start
// its one timer event connects under the pre-login account, arms the
// maintenance watch, refuses a database whose version is not 420, runs the
// login, journals the connection, reconnects under the user's own server
// account and records the program's version row; at shut-down (closing flag
// set) the same event writes the disconnection row and disconnects.

#include "core/framework/URuoForm.h"

#include <QStringList>

#include <functional>

class QLabel;
class QTimer;
class TFAM012A;
class TDirectoryBind;
class TMaintenanceWatch;

class TFSplash : public TRUOForm {
    Q_OBJECT
public:
    explicit TFSplash(QWidget* parent = nullptr);

    enum class Outcome { NotRun, LoggedIn, ApplicationEnds, Disconnected };
    Outcome outcome() const { return mOutcome; }

    static constexpr int StartDelay = 3000;

    // The closing flag: the next showing runs the closing path.
    void setClosing(bool closing) { mClosing = closing; }
    bool closing() const { return mClosing; }
    void setArguments(const QStringList& arguments) { mArguments = arguments; }
    void setMaintenanceWatch(TMaintenanceWatch* watch) { mMaintenance = watch; }
    // Called on the login dialog before it is shown (tests give their store).
    void setLoginPreparer(std::function<void(TFAM012A&)> preparer) { mPrepareLogin = std::move(preparer); }
    // TFMainRUO.ShowEntrepriseName and TurnOnMaintenanceMode(true).
    void setShowEntrepriseName(std::function<void()> show) { mShowEntrepriseName = std::move(show); }
    void setImmediateMaintenance(std::function<void()> turnOn) { mImmediateMaintenance = std::move(turnOn); }

    // The directory a directory login binds to (OpenLDAP unless a test says).
    void setDirectoryBind(TDirectoryBind* directory) { mDirectory = directory; }

    // The user's style and the plug-ins come with their own windows; these steps do nothing yet.
    void SetRUOStyle(int style) { Q_UNUSED(style); }
    // TFMainRUO.LoadPlugins, run after the login (nothing when not set).
    void setLoadPlugins(std::function<void()> load) { mLoadPlugins = std::move(load); }
    void LoadPlugins()
    {
        if (mLoadPlugins)
            mLoadPlugins();
    }

    void AfficheInfos(const QString& infos);
    void TmoTimer();
    void CloseNow();

    QLabel* lbVersion;
    QLabel* lbInfo;
    QLabel* lbEnt;
    QLabel* labelBrelac;
    QTimer* Tmo;

    static QString versionMismatchText(const QString& storedVersion);
    static inline const QString ConnectionFailedText = QStringLiteral(
        "Echec de la connexion au serveur Brelac\r\rl'application ne peut pas démarrer !\r\rvérifiez que la machine "
        "hébergeant la base de données Brelac est démarrée et que les connexions réseaux sont disponibles.");
    static inline const QString DirectoryRefusedText = QStringLiteral("Utilisateur ou mot de passe incorrect !");
    static inline const QString UserAccountRefusedText = QStringLiteral(
        "Impossible de se connecter à la base de données avec cet utilisateur\r\nutilisateur ou mot de passe refusé");
    // Where the server administrator's password cannot be read, the user's
    // server account is not made or updated at the login: only the
    // administrator can.
    static inline const QString AskAdministratorText = QStringLiteral(
        "Votre compte sur le serveur de bases de données n'existe pas ou n'est pas à jour, et ce poste ne peut pas "
        "le créer : demandez à l'administrateur d'enregistrer votre fiche utilisateur.");
    // The refusal of the user's own account, with the way out when the accounts could not be kept in step here.
    static QString userAccountRefusedText(bool administratorKnown);

protected:
    void FormShow() override;
    void showEvent(QShowEvent* event) override;

private:
    void startPath();
    void closingPath();
    bool connectPreLogin();
    QString storedDatabaseVersion(bool& found);
    bool runLoginDialog();
    bool runDirectoryLogin();
    bool directoryLoginChosen() const;
    void writeProgramVersion();
    void endApplication();

    bool mClosing = false;
    Outcome mOutcome = Outcome::NotRun;
    QStringList mArguments;
    TMaintenanceWatch* mMaintenance = nullptr;
    TDirectoryBind* mDirectory = nullptr;
    std::function<void(TFAM012A&)> mPrepareLogin;
    std::function<void()> mShowEntrepriseName;
    std::function<void()> mImmediateMaintenance;
    std::function<void()> mLoadPlugins;
};

// The instance the main block creates; null before and after.
extern TFSplash* FSplash;
