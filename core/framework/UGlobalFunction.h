#pragma once
// The first data module of the main application: the one connection DBBrelac
// every window works through, the organisation's parameters and the user's
// options, rights checks, record locks, the password and file encipherment,
// the synchronisation of the server accounts with the users table, file
// transfers and stored-file packing, and the amounts in words and bank checks.
// Every service that touches the database for a caller works in a transaction
// of its own and commits it before returning; the caller's are not touched.

#include "core/framework/UUtilisateur.h"

#include "platform/net/transfer_job.h"
#include "platform/net/transfer_options.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

class QAction;
class QMenu;

namespace db {
class Database;
class Query;
class Statement;
class Transaction;
class UpdateSQL;
} // namespace db

class TGlobalFunction : public QObject {
    Q_OBJECT
public:
    explicit TGlobalFunction(QObject* parent = nullptr);
    ~TGlobalFunction() override;

    db::Database* DBBrelac;
    db::Transaction* DefaultTransac;

    // ---- connection
    // Reconnects DBBrelac under the account; false (never an exception) when refused.
    bool ConnectDataBase(const QString& username, const QString& password);
    // The server's message of the last refused ConnectDataBase (empty after a success).
    QString LastConnectError() const { return mLastConnectError; }
    // Seconds a connection attempt waits for the server's answer.
    static int connectTimeoutSeconds();
    QString GetServerName();

    // ---- parameters (APP_PARAM)
    QString GetParam(const QString& IDParam);
    // The parameter as a whole number; Default when it is absent, empty or
    // not a whole number (a warning in the log, never an error).
    int GetParamInt(const QString& IDParam, int Default);
    // An empty ObsParam leaves the label as it is.
    void SetParam(const QString& IDParam, const QString& ValueParam, const QString& ObsParam = {});

    // ---- options of the logged-in user (columns of GEN_CONSEILLER)
    // The login sets the user of the options query (pNUM_CONS).
    void setConsOptUser(int numCons) { mConsOptUser = numCons; }
    int consOptUser() const { return mConsOptUser; }
    db::Query* QConsOpt;
    db::Transaction* trConsOpt;
    bool GetOption(const QString& mFieldName);
    void SetOption(const QString& mFieldName, bool mValue);
    QString GetOptionSTR(const QString& mFieldName);
    void SetOptionSTR(const QString& mFieldName, const QString& mValue);

    // ---- rights (V_GEN_CONS_DROITS); levels 1 see, 2 modify, 3 delete
    bool AllowAccess(const QString& mFunction, int mNiveau, int mNumConseiller);
    using MenuClickHandler = std::function<void(QAction* item)>;
    // One entry per follow-up type the user may see and that is offered in
    // lists; the entry's data() is the type's NUM_REF_SP, its "imageIndex"
    // property the image of the shared menu image list.
    void LoadMenuSuivi(int mNumConseiller, QMenu* mMenu, const MenuClickHandler& onItemClick,
                       const QString& mCaptionBase, const QString& mNameBase, int mImgIndex, bool mEnabled);
    // The follow-up types a user may see (PNUM_CONS), shared with TMainData.QSuiv.
    static const char* const SuiviTypesSql;

    // ---- record locks (APP_VERROU)
    // Empty when granted, otherwise the holder as first name, blank, surname;
    // with mMsgDlg a refusal is also told to the user (LockHeldText).
    QString Lock(const QString& mIDLock, int mNumCons, const QString& mSubIDLock, bool mMsgDlg = false);
    void UnLock(const QString& mIDLock, int mNumCons, const QString& mSubIDLock);
    static const QString LockHeldText; // %1: the holder

    // ---- encipherment, under the installation's pass phrases
    QByteArray EncodedPass(const QByteArray& mPassClear);
    // The text in the workstation's code page (Windows-1252) first.
    QByteArray EncodedPass(const QString& mPassClear);
    QByteArray DecodedPass(const QString& mPassCoded);
    // The longest clear password whose enciphered form fits a column of
    // storedWidth characters: the cipher's length follows the clear length
    // alone, whatever the pass phrase (21 for the 30 characters of PASS_CONS).
    static int longestClearPassword(int storedWidth);
    // DecodedPass read back as text of the workstation's code page.
    QString DecodedPassText(const QString& mPassCoded);
    bool CryptFile(const QString& mSourceFileName);
    void DeCryptFile(const QString& mSourceFileName);
    // Converts the passwords stored by earlier versions (ENCODED_CONS not 2).
    void ReencodeUsersPass();

    // ---- server accounts (administrator of Tamro_Admin.ini)
    // Keeps the server's accounts in step with the users table. It needs the
    // server administrator's password, which only the administrators' group
    // may read: without it the login's synchronisation (UserModified < 0) is
    // skipped, and the users form's (the user saved) asks the administrator
    // to type it; typed wrong or cancelled, nothing is synchronised.
    void AlterUsersFB(bool ForceModify, int UserModified);
    // Asks for the administrator's password; false when none was typed.
    static bool askServerAdministratorPassword();
    // Whether the administrator's account can be used without asking: his
    // file was read, his password typed, or the database is a local file
    // (the embedded engine checks no password).
    bool administratorAvailable() const;
    static inline const QString AdministratorPasswordTitle = QStringLiteral("Administrateur du serveur");
    static QString administratorPasswordPrompt(const QString& user);
    void GetRegisteredUsers(QList<TUtilisateur>& list);
    void CreateUser(const QString& mUserName, const QString& mFirstName, const QString& mLastName,
                    const QString& mPassWord);
    void ModifyUser(const QString& mUserName, const QString& mFirstName, const QString& mLastName,
                    const QString& mPassWord);
    void DeleteUser(const QString& mUserName);
    // A new attachment to the application's database under the installation's
    // administrator account (with the application's character set when asked):
    // for the account synchronisation and the structure changes. Where this
    // workstation cannot read his password, the administrator is asked for
    // it; one refused by the server is not kept.
    std::unique_ptr<db::Database> connectAsAdministrator(bool withCharacterSet) const;
    // The parameter lines of that attachment, for a connection made elsewhere (a worker's).
    static QStringList administratorParams(bool withCharacterSet);

    // ---- transfers and stored files
    bool UploadFtpFile(const QString& mFileName, const QString& mHost, const QString& mBasePath, const QString& mUser,
                       const QString& mPassword);
    bool DownloadFtpFile(const QString& mFileName, const QString& mHost, const QString& mBasePath, const QString& mUser,
                         const QString& mPassword);
    bool DeleteFtpFile(const QString& mFileName, const QString& mHost, const QString& mBasePath, const QString& mUser,
                       const QString& mPassword);
    bool DownloadHttpFile(const QString& mURL, const QString& mFileName);
    static QString FileFormat(qint64 mValue);
    QString LoadFile(const QString& mFileName, const QString& mPathServer, qint64 mID);
    void ExtractFile(const QString& mFilePath, const QString& mPathServer, qint64 mID);
    // Proxy of the server ini file's PROXY section (IP, PORT, USER, enciphered
    // PASS). Each transfer runs as a job (transferStarted), the windows
    // repainting meanwhile; its cancel, or a progress handler answering false,
    // stops the transfer, which then raises net::NetError (Cancelled). The
    // handler is told done and total bytes on the transfer's own thread.
    net::TransferOptions transferOptions();
    using TransferProgress = std::function<bool(qint64 done, qint64 total)>;
    void setTransferProgress(TransferProgress progress) { mTransferProgress = std::move(progress); }

    // ---- amounts in French words and bank checks
    static QString IntToLetter(qint64 N);
    static QString FloatToLetter(double N, int digits);
    static QString CurrencyToLetter(double N);
    static int ValeurRIB(const QString& Etab, const QString& Guichet, const QString& Compte);
    static bool CheckIBAN(const QString& iban);
    static int CalculateDigits(const QString& iban);
    static QString ChangeAlpha(const QString& input);

signals:
    // A transfer begins; a window may follow it (ui::JobProgressDialog) until it ends.
    void transferStarted(job::Job* transfer);

private:
    void requireOptionColumn(const QString& mFieldName) const;
    void openConsOpt();
    void postConsOpt();
    void runAsAdministrator(const QString& sql, bool ignoreErrors);
    void grantApplicationRole(const QString& mUserName);
    QStringList userDefinitionClauses(const QString& mFirstName, const QString& mLastName) const;
    QString accountServer() const;
    QStringList adminServiceParams() const;
    static QString remoteFolderOf(const QString& mFileName, const QString& mBasePath);
    void runTransfer(const QString& text, const net::TransferJob::Transfer& transfer);
    void startLockTransaction();
    void keepLock(const QString& mIDLock, const QString& mSubIDLock);
    static QString storedName(const QString& mPathServer, qint64 mID);

    int mConsOptUser = 0;
    QString mLastConnectError;
    TransferProgress mTransferProgress;
    db::UpdateSQL* mConsOptUpdate;
    db::Transaction* trDroits;
    std::unique_ptr<db::Statement> QDroits;
    db::Transaction* trSuiv;
    db::Transaction* trVerrou;
    db::Transaction* trUsers;
    // One transaction a held lock, open while the lock is held: its row in
    // APP_VERROU_VIE tells the server the holder lives (by "ID|SUB").
    std::map<QString, std::unique_ptr<db::Transaction>> m_lockKeepers;
};

// The instance the main block creates first; null before and after.
extern TGlobalFunction* GlobalFunction;
