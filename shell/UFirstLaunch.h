#pragma once
// The first-launch wizard: the organisation's name and address and the first
// user of the application, a member of the supervisor group with a server
// account of his own. Four pages moved through with the buttons; nothing is
// written before "&Terminer", and then everything goes in one call of
// P_APP_FIRST_LAUNCH, the only write the pre-login account may make here.
// Abandoning the wizard ends the application (the caller does it when
// abandoned() is true).

#include "core/framework/URuoForm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TGlobalFunction;

namespace db {
class Database;
}
namespace os {
class IniFile;
}

class TFFirstLaunch : public TRUOForm {
    Q_OBJECT
public:
    // functions gives the pre-login connection (DBBrelac), the cipher and the
    // server accounts; serverIni receives AliasPerso<N>.
    TFFirstLaunch(TGlobalFunction& functions, os::IniFile& serverIni, int databaseNumber, QWidget* parent = nullptr);

    enum Page { PageWelcome = 0, PageCompany = 1, PageSupervisor = 2, PageEnd = 3 };

    bool FModeWizard = false;
    bool FComplete = false;
    // The user said Yes to leaving: the application is to end.
    bool abandoned() const { return mAbandoned; }
    // The user the wizard made, once complete.
    int newUser() const { return mNewUser; }
    // His password in the stored form, for the closing question's write.
    QString storedPassword() const { return mStoredPassword; }

    void btPrevClick();
    void btNextClick();
    void btFinishClick();
    void btCancelClick();
    // Whether the move between pages is allowed (with its warning when not).
    bool PagerChanging(int fromPage, int toPage);
    void PagerChange();
    void edPnomExit();

    QTabWidget* Pager;
    QLineEdit* edRaison;
    QLineEdit* edADRESSE_ENT;
    QLineEdit* edCPLT_ADRESS_ENT;
    QLineEdit* edCODE_POSTAL_ENT;
    QLineEdit* edCOMMUNE_ENT;
    QLineEdit* edMAIL_COURRIER_ENT;
    QLineEdit* edWEB_COURRIER_ENT;
    QLineEdit* edTEL_COURRIER_ENT;
    QLineEdit* edFAX_COURRIER_ENT;
    QLineEdit* edNom;
    QLineEdit* edPnom;
    QLineEdit* edPass1;
    QLineEdit* edPass2;
    QLineEdit* edMAIL_CONS;
    QLineEdit* edNUM_TEL_CONS;
    QPushButton* btPrev;
    QPushButton* btNext;
    QPushButton* btFinish;
    QPushButton* btCancel;

    static inline const QString CompanyMissingText =
        QStringLiteral("Veuillez saisir au minimum la raison sociale de votre entreprise");
    static inline const QString NamesMissingText = QStringLiteral("Veuillez saisir un nom et un prénom.");
    static inline const QString PasswordMissingText = QStringLiteral("Veuillez saisir un mot de passe.");
    static inline const QString PasswordMismatchText = QStringLiteral("Les deux mots de passe ne correspondent pas.");
    // The width of the stored, enciphered password (PASS_CONS, P_PASS_CONS).
    static constexpr int StoredPasswordWidth = 30;
    // The boxes' hint: how long a password may be, and why.
    static QString passwordLengthText();
    // Followed by the server's reason; the next login makes the missing account.
    static inline const QString AccountNotMadeText =
        QStringLiteral("Votre entreprise et votre compte utilisateur sont enregistrés, mais le serveur de base de "
                       "données n'a pas créé votre compte de connexion : il sera créé à la prochaine connexion.\r\n\r\n"
                       "Raison : ");
    static inline const QString LeaveQuestionText =
        QStringLiteral("Etes-vous certain de vouloir quitter cette assistant ?");

public slots:
    void done(int result) override;

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildWelcomePage();
    QWidget* buildCompanyPage();
    QWidget* buildSupervisorPage();
    QWidget* buildEndPage();
    QLineEdit* lineEdit(const QString& name, int maxLength);
    void goToPage(int page);
    void setButtonsFor(int page);
    void saveAll();

    TGlobalFunction& mFunctions;
    os::IniFile& mServerIni;
    int mDatabaseNumber;
    int mNewUser = 0;
    QString mStoredPassword;
    bool mAbandoned = false;
};
