#pragma once
// The login dialog: the database chooser (another database restarts the
// application on it through the Launcher), the user list, the password, the
// remember-me box on the user settings store, the 'E' row of a refused
// password, the takeover of the user's other open sessions and the session
// values of the logged-in user. In directory mode it only collects a user
// name and a password for the splash to check. "LOGIN" user password on the
// command line logs the matching user in by itself 250 ms after showing.

#include "core/framework/URuoForm.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace os {
class IniFile;
class SettingsStore;
} // namespace os

class TFAM012A : public TRUOForm {
    Q_OBJECT
public:
    explicit TFAM012A(QWidget* parent = nullptr);
    ~TFAM012A() override;

    // What the dialog works with; the running program's when not set.
    void setArguments(const QStringList& arguments) { mArguments = arguments; }
    void setSettingsStore(os::SettingsStore* store) { mStore = store; }
    void setServerIni(os::IniFile* ini) { mServerIni = ini; }
    using LauncherStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
    void setLauncherStarter(LauncherStarter starter) { mStartLauncher = std::move(starter); }
    // The automatic login's delay (250 ms).
    void setClickDelay(int milliseconds);

    void SetModeLDAP();
    bool ModeLDAP = false;
    QString UserName;
    QString UserPass;

    void Button1Click();
    void btFermerClick();
    void cbBaseCloseUp();
    void tmClickTimer();
    // Selects the user of the list by number; false when not listed.
    bool selectUser(int numCons);
    int selectedUser() const;

    QLabel* lbConnect;
    QLabel* lbDemo;
    QComboBox* cbBase;
    QComboBox* JvDBLookupCombo1;
    QLineEdit* EdUser;
    QLineEdit* edPass;
    QCheckBox* cbMemo;
    QPushButton* Button1;
    QPushButton* btFermer;
    QTimer* tmClick;

    static inline const QString WelcomeText =
        QStringLiteral("Bienvenue, saisissez votre nom d'utilisateur \r\net votre  mot de passe pour vous connecter");
    static inline const QString DirectoryWelcomeText =
        QStringLiteral("Bienvenue, saisissez vos identifiants LDAP\r\npour vous connecter");
    static inline const QString WrongPasswordText = QStringLiteral("Mot de passe érroné, veuillez réessayer");

    // The login list gives the numbers and names only; a password check that
    // matches fills in the rest (PASS_CONS is then the stored form of what
    // was typed).
    struct UserRow {
        int NUM_CONS = 0;
        QString NOM_CONS;
        QString PNOM_CONS;
        QString PASS_CONS;
        QString NICKNAME_CONS;
        QString USER_EXTRANET_CONS;
        QString PASS_EXTRANET_CONS;
        QString USER_INTERNET_CONS;
        QString PASS_INTERNET_CONS;
        QString USER_RODUV_CONS;
        QString PASS_RODUV_CONS;
        // Given by a matching password check, for the session's journal rows.
        QString LOGIN_TOKEN;
        QString CALC_FULL_NOM_CONS() const { return NOM_CONS + QLatin1Char(' ') + PNOM_CONS; }
    };
    const QList<UserRow>& users() const { return mUsers; }
    // The session values of a logged-in user (also those of a directory login).
    static void SetSessionValues(const UserRow& user);
    // Whether the user's stored password is storedPassword, compared on the
    // server; when it is, checked holds his session values.
    static bool checkStoredPassword(int numCons, const QString& storedPassword, UserRow& checked);

    // The directory user name kept between runs.
    static QString ldapUserFile();

public slots:
    void done(int result) override;

protected:
    void FormShow() override;

private:
    enum class CloseAction { Free, None };
    void fillDatabaseChooser();
    void openUsers();
    void restoreRememberedUser();
    void automaticLogin();
    void selectRegistryDatabase();
    const UserRow* currentRow() const;
    static bool checkPassword(const UserRow& user, const QString& typed, UserRow& checked);
    os::SettingsStore& store();
    os::IniFile& serverIni();

    CloseAction mCloseAction = CloseAction::Free;
    int mDB = 0;
    QList<UserRow> mUsers;
    QStringList mArguments;
    bool mArgumentsSet = false;
    os::SettingsStore* mStore = nullptr;
    std::unique_ptr<os::SettingsStore> mOwnStore;
    os::IniFile* mServerIni = nullptr;
    std::unique_ptr<os::IniFile> mOwnIni;
    LauncherStarter mStartLauncher;
};
