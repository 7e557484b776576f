/*
 * Serves the rest of the program over one shared connection, DBBrelac: parameters, user options,
 * rights, record locks, encipherment, server accounts and file transfers. ConnectDataBase has to
 * succeed before the calls that use this connection can work, while passphrases and administrator
 * settings come from the current Session. Options, rights, follow-up menus, locks and password
 * conversion have separate transactions, so ending one to get fresh data leaves the others alone.
 * Account changes run over short administrator connections of their own, and transfers go through
 * runTransfer, which raises a worker's failure again in the caller.
 */
#include "core/framework/UGlobalFunction.h"

#include "core/framework/UParamValue.h"
#include "core/framework/UCurrentUser.h"

#include "core/framework/ServerAccountName.h"
#include "core/framework/Session.h"

#include "platform/crypto/crypto_error.h"
#include "platform/crypto/file_cipher.h"
#include "platform/crypto/password_cipher.h"
#include "platform/crypto/vigenere_coder.h"
#include "platform/crypto/zip_archive.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/services.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/report/thread_prepare_job.h"
#include "platform/net/ftp_client.h"
#include "platform/net/http_client.h"
#include "platform/net/net_error.h"
#include "platform/os/ini_file.h"
#include "platform/text/amount_in_words.h"
#include "platform/text/bank_account_check.h"
#include "platform/text/code_page.h"
#include "platform/ui/message_service.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

#include <vector>

// The constructor points this at the newest instance, and the destructor resets it only if it
// still points at the instance being destroyed.
TGlobalFunction* GlobalFunction = nullptr;

namespace {

// The cast gives the bound key its own length of 1000 characters instead of the column's, so an
// overlong key is simply not found rather than refused as too long.
const char* const ParamValueSql = "select VALUE_PARAM from APP_PARAM where ID_PARAM = cast(:ID_PARAM as varchar(1000))";
const char* const ParamExistsSql = "select ID_PARAM from APP_PARAM where ID_PARAM = :ID_PARAM";
// Only the key is inserted; SetParam fills in the value, and the label if there is one, with the
// updates below in the same transaction.
const char* const ParamInsertSql = "insert into APP_PARAM (ID_PARAM) values (:ID_PARAM)";
const char* const ParamValueUpdateSql = "UPDATE APP_PARAM SET VALUE_PARAM = :VALUE_PARAM WHERE ID_PARAM = :ID_PARAM";
const char* const ParamLabelUpdateSql = "UPDATE APP_PARAM SET NOM_PARAM = :NOM_PARAM WHERE ID_PARAM = :ID_PARAM";

// The option columns of QConsOpt; a column name reaches SQL only from this list.
const QStringList ConsOptColumns = {QStringLiteral("NUM_CONS"),
                                    QStringLiteral("EXTRANET_DECONNECT_CONS"),
                                    QStringLiteral("OPT_CAPTION_ICON_CONS"),
                                    QStringLiteral("OPT_LST_COLOR_CONS"),
                                    QStringLiteral("OPT_PLANNING_VUE_CONS"),
                                    QStringLiteral("OPT_SIZE_ICON_CONS"),
                                    QStringLiteral("OPT_STYLE_CONS"),
                                    QStringLiteral("YEAR_CONS"),
                                    QStringLiteral("OPT_COLLAPS_MENU_CONS")};

// All columns are selected because AllowAccess picks one of three flag columns by name, depending
// on the level asked for.
const char* const DroitsSql =
    "select * from V_GEN_CONS_DROITS where NUM_CONS_DR = :PNUM_CONS and ID_DR = cast(:PID_DR as varchar(50))";

// Lock reads these columns by position: surname first, then first name. A missing row or an empty
// surname means that nobody else holds the lock.
const char* const GetVerrouSql =
    "select O_NOM_CONS, O_PNOM_CONS from P_APP_GET_VERROU(:P_NUM_CONS, :P_SUB_ID_VER, :P_ID_VER)";
const char* const DelVerrouSql = "execute procedure P_APP_DEL_VERROU(:P_NUM_CONS, :P_ID_VER, :P_SUB_ID_VER)";

// The conversion goes through procedures the pre-login account may run: it
// reads the passwords still in the old encoding, and writes a row only while
// it still says the old encoding.
const char* const PasswordsToConvertSql =
    "select O_NUM_CONS, O_PASS_CONS, O_PASS_EXTRANET_CONS, O_PASS_INTERNET_CONS, O_PASS_RODUV_CONS, "
    "O_SYNCML_MDP_CONS from P_APP_PASSWORDS_TO_CONVERT";
// Apart from NUM_CONS, the parameter names are exactly those in PasswordColumns, which lets
// ReencodeUsersPass bind them in a loop.
const char* const ConvertedPasswordsSql =
    "select O_CONVERTED from P_APP_CONVERT_PASSWORDS(:NUM_CONS, :PASS_CONS, :PASS_EXTRANET_CONS, "
    ":PASS_INTERNET_CONS, :PASS_RODUV_CONS, :SYNCML_MDP_CONS)";
// The order must match columns 1 to 5 of PasswordsToConvertSql, and the names must match the
// parameters of ConvertedPasswordsSql. Reordering one list alone would write a password into
// another password's column.
const QStringList PasswordColumns = {QStringLiteral("PASS_CONS"), QStringLiteral("PASS_EXTRANET_CONS"),
                                     QStringLiteral("PASS_INTERNET_CONS"), QStringLiteral("PASS_RODUV_CONS"),
                                     QStringLiteral("SYNCML_MDP_CONS")};

// AlterUsersFB reads these columns by position (1 surname, 2 first name, 3 password, 4 nickname),
// so a new column belongs at the end.
const char* const UsersSql =
    "select NUM_CONS, NOM_CONS, PNOM_CONS, PASS_CONS, NICKNAME_CONS from GEN_CONSEILLER order by NUM_CONS";

// Accounts the synchronisation never drops, whatever the users table holds.
const QStringList ProtectedAccounts = {QStringLiteral("SYSDBA"), QStringLiteral("PELMOR"),
                                       QStringLiteral("USERPUBLIC")};

// The server keeps 31 characters of a person's names.
constexpr int AccountNameFieldLength = 31;

// Commits the transaction when the block is left by an exception too, so a
// lock row already written is never held back by a failure after it.
class CommitOnExit {
public:
    // The transaction is borrowed, not owned, and must outlive this guard.
    explicit CommitOnExit(db::Transaction* transaction) : mTransaction(transaction) {}
    // Does nothing once commitNow has succeeded. A commit error is swallowed here because an
    // exception leaving a destructor during unwinding would end the program.
    ~CommitOnExit()
    {
        if (!mTransaction->active())
            return;
        try {
            mTransaction->commit();
        } catch (const db::DatabaseError&) {
            // The error that brought us here is the one the caller must see.
        }
    }
    // The normal way out: a commit that fails here is reported to the caller, whereas the
    // destructor would hide it. That is why the methods using this guard call it explicitly as
    // their last database step.
    void commitNow()
    {
        if (mTransaction->active())
            mTransaction->commit();
    }

private:
    db::Transaction* mTransaction;
};

// An absent setting raises CryptoError, naming the setting through the second argument, so that
// nothing is ever enciphered with an empty key. Characters that Windows-1252 lacks are replaced
// rather than refused.
QByteArray installationBytes(const QString& value, const char* what)
{
    if (value.isEmpty())
        throw crypto::CryptoError(QStringLiteral("Paramètre de l'installation manquant : %1").arg(QLatin1String(what)));
    return text::CodePage::toWindows1252(value, text::CodePage::Unrepresentable::Replace);
}

QByteArray passwordPassPhrase()
{
    return installationBytes(Session::current().installation.passwordPassPhrase, "phrase de passe des mots de passe");
}

QByteArray filePassPhrase()
{
    return installationBytes(Session::current().installation.filePassPhrase, "phrase de passe des fichiers");
}

// An empty folder stays empty: adding a slash would turn a relative name into one at the root of
// the drive.
QString withTrailingSeparator(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

// A NULL column becomes an empty string, so callers need only test isEmpty().
QString nullableText(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

} // namespace

// A type is listed only if the user has a right row named after it with VOIR_DR at 1; type 12, for
// example, needs the right SUIV_12. The left join keeps types that have no row in REF_SUIVI, and
// the descending sort on VUE_REF_SP puts the higher values first.
const char* const TGlobalFunction::SuiviTypesSql =
    "select distinct NUM_REF_SP, LIBELLE_REF_SP, VUE_REF_SP, ORDER_REF_SP, CODE_REG_SUIV, CODE_NAT_SUIV, "
    "CODE_DEP_SUIV\n"
    "from REF_SP\n"
    "left join REF_SUIVI on NUM_REF_SP = NUM_ACT_SUIV\n"
    "inner join V_GEN_CONS_DROITS on ID_DR = 'SUIV_' || NUM_REF_SP and NUM_CONS_DR = :PNUM_CONS and VOIR_DR = 1\n"
    "where NUM_CAT_REF_SP = 900\n"
    "order by VUE_REF_SP desc, ORDER_REF_SP, LIBELLE_REF_SP";

// Members are initialised in the order the class declares them, not the order written here, so
// DBBrelac has to be declared before the transactions that take its pointer. Having this object as
// parent, they are deleted along with it.
TGlobalFunction::TGlobalFunction(QObject* parent)
    : QObject(parent),
      DBBrelac(new db::Database(this)),
      DefaultTransac(new db::Transaction(DBBrelac, this)),
      QConsOpt(new db::Query(this)),
      trConsOpt(new db::Transaction(DBBrelac, this)),
      mConsOptUpdate(new db::UpdateSQL(this)),
      trDroits(new db::Transaction(DBBrelac, this)),
      trSuiv(new db::Transaction(DBBrelac, this)),
      trVerrou(new db::Transaction(DBBrelac, this)),
      trUsers(new db::Transaction(DBBrelac, this))
{
    setObjectName(QStringLiteral("GlobalFunction"));
    DBBrelac->setObjectName(QStringLiteral("DBBrelac"));
    DefaultTransac->setObjectName(QStringLiteral("DefaultTransac"));

    trConsOpt->setObjectName(QStringLiteral("trConsOpt"));
    // A concurrency transaction reads a fixed snapshot, which is why openConsOpt starts over for
    // each access. With nowait, an update that meets another user's uncommitted change fails at
    // once instead of hanging.
    trConsOpt->setParams({QStringLiteral("concurrency"), QStringLiteral("nowait")});
    // An edit abandoned by an exception is thereby discarded instead of being saved by accident.
    trConsOpt->setDefaultAction(db::EndAction::Rollback);
    QConsOpt->setObjectName(QStringLiteral("QConsOpt"));
    QConsOpt->setDatabase(DBBrelac);
    QConsOpt->setTransaction(trConsOpt);
    QConsOpt->setSql(QStringLiteral("select %1 from GEN_CONSEILLER where NUM_CONS = :pNUM_CONS")
                         .arg(ConsOptColumns.join(QStringLiteral(", "))));
    QStringList assignments;
    // Skips the first entry, NUM_CONS, which is the key and must not be assigned. Both markers
    // take the same name, giving for example YEAR_CONS = :YEAR_CONS.
    for (const QString& column : ConsOptColumns.mid(1))
        assignments << QStringLiteral("%1 = :%1").arg(column);
    // A post writes all eight option columns, not just the edited one, so the row should be
    // freshly read before an edit; openConsOpt sees to that.
    mConsOptUpdate->setModifySQL(QStringLiteral("update GEN_CONSEILLER set %1 where NUM_CONS = :OLD_NUM_CONS")
                                     .arg(assignments.join(QStringLiteral(", "))));
    QConsOpt->setUpdateObject(mConsOptUpdate);

    trDroits->setObjectName(QStringLiteral("trDroits"));
    trVerrou->setObjectName(QStringLiteral("trVerrou"));
    GlobalFunction = this;
}

TGlobalFunction::~TGlobalFunction()
{
    // The rights statement and the lock keepers depend on the connection, so they are released
    // before it is closed; left to the members' own destruction, they would go only after the
    // disconnect.
    QDroits.reset();
    m_lockKeepers.clear();
    // The datasets and transactions are told while the connection still exists.
    try {
        DBBrelac->disconnect();
    } catch (const db::DatabaseError&) {
        // A lost attachment is released all the same.
    }
    // A newer instance may have taken the global pointer over, and it must not be cleared from
    // under it.
    if (GlobalFunction == this)
        GlobalFunction = nullptr;
}

// ---------------------------------------------------------------- connection

// A server that cannot be reached (a host that drops the packets, a server
// process that never answers) would otherwise keep the splash frozen for the
// engine's three minutes; the installation's call limit shortens the wait.
int TGlobalFunction::connectTimeoutSeconds()
{
    constexpr int LongestWait = 15;
    const int callLimit = Session::current().installation.serverCallTimeLimit;
    // A limit of 5 gives 5 and a limit of 60 gives 15; zero or a negative value counts as no limit
    // and also gives 15.
    return callLimit > 0 ? qMin(callLimit, LongestWait) : LongestWait;
}

// The old attachment is closed before the new one is tried, so after a false result there is no
// earlier connection to fall back on. The reason for the failure is kept in mLastConnectError,
// which a success clears.
bool TGlobalFunction::ConnectDataBase(const QString& username, const QString& password)
{
    try {
        DBBrelac->disconnect();
    } catch (const db::DatabaseError&) {
        // A lost attachment is gone either way; the new one is what counts.
    }
    // The role is the one grantApplicationRole gives to each account it is called for. The
    // character set matters beyond display: ReencodeUsersPass counts on ISO 8859-1 to carry
    // enciphered bytes through text columns one for one.
    DBBrelac->setParams({QStringLiteral("user_name=") + username, QStringLiteral("sql_role_name=USERRUO"),
                         QStringLiteral("password=") + password, QStringLiteral("lc_ctype=ISO8859_1"),
                         QStringLiteral("connect_timeout=") + QString::number(connectTimeoutSeconds())});
    try {
        DBBrelac->connect();
    } catch (const db::DatabaseError& error) {
        mLastConnectError = error.message();
        return false;
    }
    mLastConnectError.clear();
    DBBrelac->setObjectName(QStringLiteral("DBBrelac"));
    // Once the login knows the user (its reconnection under his account), the
    // attachment tells the views who he is.
    if (const int user = Session::current().userNumber; user > 0) {
        // This is outside the try block, so an error raised here reaches the caller instead of
        // becoming a false result. The hook below holds the user number by value and keeps naming
        // this user until a later call replaces it.
        CurrentUser::attach(*DBBrelac, user);
        // Reports prepared off the GUI thread copy this connection's
        // parameters: their attachment names the same user.
        report::ThreadPrepareJob::setAttachmentHook(
            [user](db::Database& attachment) { CurrentUser::attach(attachment, user); });
    }
    return true;
}

QString TGlobalFunction::GetServerName()
{
    return DBBrelac->siteName();
}

// ---------------------------------------------------------------- parameters

QString TGlobalFunction::GetParam(const QString& IDParam)
{
    // A transaction of its own makes each call read what is committed now, whatever the other
    // transactions have open.
    db::Transaction transaction(DBBrelac);
    transaction.start();
    QString value;
    {
        // The inner block destroys the statement before its transaction is committed.
        db::Statement statement(DBBrelac, &transaction);
        statement.prepare(QLatin1String(ParamValueSql));
        statement.setParam(QStringLiteral("ID_PARAM"), IDParam);
        statement.execute();
        if (statement.fetch())
            value = nullableText(statement.value(0));
    }
    transaction.commit();
    // Only the exact lower-case yes/no words are read as the upper-case ones.
    if (value == QLatin1String("oui") || value == QLatin1String("non"))
        value = value.toUpper();
    // A missing row, a NULL value and an empty value all come back as an empty string; callers
    // cannot tell them apart.
    return value;
}

int TGlobalFunction::GetParamInt(const QString& IDParam, int Default)
{
    // A missing parameter arrives here as an empty text, so it is TParamValue that settles when
    // Default applies.
    return TParamValue::wholeNumber(IDParam, GetParam(IDParam), Default);
}

// Creates the parameter if it does not exist, then updates it. Lookup, insert and updates share
// one transaction, so other connections see a new key only together with its value.
void TGlobalFunction::SetParam(const QString& IDParam, const QString& ValueParam, const QString& ObsParam)
{
    db::Transaction transaction(DBBrelac);
    transaction.start();
    {
        db::Statement exists(DBBrelac, &transaction);
        exists.prepare(QLatin1String(ParamExistsSql));
        exists.setParam(QStringLiteral("ID_PARAM"), IDParam);
        exists.execute();
        // The answer is kept in a variable because the cursor is closed before the other
        // statements run.
        const bool found = exists.fetch();
        exists.close();
        if (!found) {
            db::Statement insert(DBBrelac, &transaction);
            insert.prepare(QLatin1String(ParamInsertSql));
            insert.setParam(QStringLiteral("ID_PARAM"), IDParam);
            insert.execute();
        }
        db::Statement update(DBBrelac, &transaction);
        update.prepare(QLatin1String(ParamValueUpdateSql));
        update.setParam(QStringLiteral("VALUE_PARAM"), ValueParam);
        update.setParam(QStringLiteral("ID_PARAM"), IDParam);
        update.execute();
        // An empty comment means leave the label alone, so a caller that only changes the value
        // does not wipe an existing label.
        if (!ObsParam.isEmpty()) {
            db::Statement label(DBBrelac, &transaction);
            label.prepare(QLatin1String(ParamLabelUpdateSql));
            label.setParam(QStringLiteral("NOM_PARAM"), ObsParam);
            label.setParam(QStringLiteral("ID_PARAM"), IDParam);
            label.execute();
        }
    }
    transaction.commit();
}

// ---------------------------------------------------------------- options

void TGlobalFunction::requireOptionColumn(const QString& mFieldName) const
{
    // The comparison is made in upper case, so a lower-case column name is accepted as well. An
    // unknown name throws before the dataset is touched.
    if (!ConsOptColumns.contains(mFieldName.toUpper()))
        throw db::DatabaseError(QStringLiteral("Option inconnue : %1").arg(mFieldName));
}

// Leaves the user's row open in a new transaction, which the caller must end by a commit or
// through postConsOpt. Reopening on every access is needed because the snapshot of an older
// transaction would not show options saved since. mConsOptUser has to be set beforehand.
void TGlobalFunction::openConsOpt()
{
    // Anything still open here was left by an access that failed midway, so its edits are dropped,
    // not saved.
    if (trConsOpt->active())
        trConsOpt->rollback();
    QConsOpt->close();
    QConsOpt->setParam(QStringLiteral("pNUM_CONS"), mConsOptUser);
    QConsOpt->open();
    // Without a row there is nothing to read or edit, so the callers may take for granted that the
    // dataset stands on the user's record.
    if (QConsOpt->isEmpty())
        throw db::DatabaseError(QStringLiteral("Options de l'utilisateur %1 introuvables").arg(mConsOptUser));
}

// Sends the edited row through mConsOptUpdate and makes it permanent. If the post throws, the
// commit is not reached and the next openConsOpt rolls the remains back.
void TGlobalFunction::postConsOpt()
{
    QConsOpt->post();
    if (trConsOpt->active())
        trConsOpt->commit();
}

bool TGlobalFunction::GetOption(const QString& mFieldName)
{
    requireOptionColumn(mFieldName);
    openConsOpt();
    const QVariant value = QConsOpt->fieldByName(mFieldName)->value();
    // Only the value 1 counts as set; NULL, 0 or 2 all read as false.
    const bool set = !value.isNull() && value.toInt() == 1;
    // The value was copied out above, so ending the transaction no longer affects the result.
    if (trConsOpt->active())
        trConsOpt->commit();
    return set;
}

void TGlobalFunction::SetOption(const QString& mFieldName, bool mValue)
{
    requireOptionColumn(mFieldName);
    openConsOpt();
    QConsOpt->edit();
    // Writes 1 or 0, never NULL, to match the test in GetOption.
    QConsOpt->fieldByName(mFieldName)->setValue(mValue ? 1 : 0);
    postConsOpt();
}

QString TGlobalFunction::GetOptionSTR(const QString& mFieldName)
{
    requireOptionColumn(mFieldName);
    openConsOpt();
    // Read before the commit, as in GetOption, because the field belongs to the open dataset.
    const QString value = QConsOpt->fieldByName(mFieldName)->asString();
    if (trConsOpt->active())
        trConsOpt->commit();
    return value;
}

// Follows the same sequence as SetOption: check the name, reread the row, edit, post and commit.
void TGlobalFunction::SetOptionSTR(const QString& mFieldName, const QString& mValue)
{
    requireOptionColumn(mFieldName);
    openConsOpt();
    QConsOpt->edit();
    QConsOpt->fieldByName(mFieldName)->setAsString(mValue);
    postConsOpt();
}

// ---------------------------------------------------------------- rights

bool TGlobalFunction::AllowAccess(const QString& mFunction, int mNiveau, int mNumConseiller)
{
    // User number 1 has every right. This test comes before the others, so it holds without a
    // query and even for a level outside 1 to 3.
    if (mNumConseiller == 1)
        return true;
    // Committing first makes every answer read the current rights.
    if (trDroits->active())
        trDroits->commit();
    // The level is used below as an index into an array of three, so anything outside 1 to 3 has
    // to be refused here.
    if (mNiveau < 1 || mNiveau > 3)
        return false;
    // The statement is created once and kept between calls, so that repeated checks change only
    // its parameters instead of preparing the query again.
    if (!QDroits)
        QDroits = std::make_unique<db::Statement>(DBBrelac, trDroits);
    trDroits->start();
    CommitOnExit commit(trDroits);
    // Prepares on first use, and again whenever the statement is no longer prepared.
    if (!QDroits->prepared())
        QDroits->prepare(QLatin1String(DroitsSql));
    QDroits->setParam(QStringLiteral("PNUM_CONS"), mNumConseiller);
    QDroits->setParam(QStringLiteral("PID_DR"), mFunction);
    QDroits->execute();
    bool granted = false;
    if (QDroits->fetch()) {
        // Level 1 reads VOIR_DR, 2 reads MODIF_DR and 3 reads SUPP_DR. Only that one column is
        // looked at: a user with MODIF_DR at 1 and VOIR_DR at 0 passes level 2 but not level 1. No
        // row means no right.
        static const char* const flags[] = {"VOIR_DR", "MODIF_DR", "SUPP_DR"};
        const QVariant flag = QDroits->value(QLatin1String(flags[mNiveau - 1]));
        granted = !flag.isNull() && flag.toInt() == 1;
    }
    // The cursor has to be closed so that the kept statement can be executed again by the next
    // call.
    QDroits->close();
    commit.commitNow();
    return granted;
}

// Adds one entry per follow-up type the user may see. Entries are appended and existing ones stay,
// so a menu that is to be refilled must be cleared by the caller first.
void TGlobalFunction::LoadMenuSuivi(int mNumConseiller, QMenu* mMenu, const MenuClickHandler& onItemClick,
                                    const QString& mCaptionBase, const QString& mNameBase, int mImgIndex, bool mEnabled)
{
    // Ends any earlier transaction so that the types and rights are read as they stand now.
    if (trSuiv->active())
        trSuiv->commit();
    trSuiv->start();
    CommitOnExit commit(trSuiv);
    db::Statement types(DBBrelac, trSuiv);
    types.prepare(QLatin1String(SuiviTypesSql));
    types.setParam(QStringLiteral("PNUM_CONS"), mNumConseiller);
    types.execute();
    while (types.fetch()) {
        // Types not offered in lists get no entry.
        if (types.value(QStringLiteral("VUE_REF_SP")).toInt() != 1)
            continue;
        const qint64 number = types.value(QStringLiteral("NUM_REF_SP")).toLongLong();
        QAction* item = mMenu->addAction(mCaptionBase + nullableText(types.value(QStringLiteral("LIBELLE_REF_SP"))));
        // The object name joins the base and the type number: base ItemSuivi and type 12 give
        // ItemSuivi12. Code that looks entries up by name depends on this form.
        item->setObjectName(mNameBase + QString::number(number));
        // The handler receives only the action, so the type number travels with it as its data.
        item->setData(number);
        item->setProperty("imageIndex", mImgIndex);
        item->setEnabled(mEnabled);
        // An empty handler is not connected. Otherwise the item itself is the context object, so
        // the connection ends when the menu deletes the item, and the lambda keeps its own copy of
        // the handler.
        if (onItemClick)
            connect(item, &QAction::triggered, item, [item, onItemClick] { onItemClick(item); });
    }
    types.close();
    commit.commitNow();
}

// ---------------------------------------------------------------- record locks

QString TGlobalFunction::Lock(const QString& mIDLock, int mNumCons, const QString& mSubIDLock, bool mMsgDlg)
{
    // The result is the name of whoever holds the record, or an empty string when the lock was
    // obtained. Asking and taking are one procedure call, which leaves no gap between a check and
    // a later insert.
    startLockTransaction();
    // The lock row is made permanent at once, whatever follows.
    CommitOnExit commit(trVerrou);
    QString holder;
    {
        db::Statement getLock(DBBrelac, trVerrou);
        getLock.prepare(QLatin1String(GetVerrouSql));
        getLock.setParam(QStringLiteral("P_ID_VER"), mIDLock);
        getLock.setParam(QStringLiteral("P_SUB_ID_VER"), mSubIDLock);
        getLock.setParam(QStringLiteral("P_NUM_CONS"), mNumCons);
        getLock.execute();
        if (getLock.fetch()) {
            const QString surname = nullableText(getLock.value(0));
            // The surname alone decides whether there is a holder; the first name only completes
            // the text shown.
            if (!surname.isEmpty())
                holder = nullableText(getLock.value(1)) + QLatin1Char(' ') + surname;
        }
        getLock.close();
    }
    // The commit comes before both the keeper and the message. The keeper works in another
    // transaction that does not wait, so it needs the lock row committed, and a message box left
    // open must not hold a transaction open.
    commit.commitNow();
    // Only a lock that was obtained gets a keeper; a record held by somebody else is left alone.
    if (holder.isEmpty())
        keepLock(mIDLock, mSubIDLock);
    if (mMsgDlg && !holder.isEmpty())
        ui::messages().information(LockHeldText.arg(holder));
    return holder;
}

const QString TGlobalFunction::LockHeldText = QStringLiteral(
    "Ce formulaire est en cours d'utilisation par %1\r\rvotre accès est uniquement autorisé en lecture seule");

void TGlobalFunction::startLockTransaction()
{
    // Ends a leftover transaction first, so that the parameters set below apply to a new one.
    if (trVerrou->active())
        trVerrou->commit();
    // Not waiting: the lock procedure asks whether a holder still lives, and
    // a living one must answer at once.
    trVerrou->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    trVerrou->start();
}

// Holds a lock alive through a transaction that is left open on purpose. While it runs, other
// users' lock requests can tell that the holder still lives; if the program dies, the server ends
// the transaction and the lock counts as abandoned.
void TGlobalFunction::keepLock(const QString& mIDLock, const QString& mSubIDLock)
{
    // The lookup creates an empty entry for a new key, and the reference lets the assignment below
    // fill it. The key joins both identifiers, so CLIENT and 42 give CLIENT|42.
    std::unique_ptr<db::Transaction>& keeper = m_lockKeepers[mIDLock + u'|' + mSubIDLock];
    // Locking the same record again keeps the running keeper, which makes a repeated call
    // harmless.
    if (keeper && keeper->active())
        return;
    // There is no parent object: the map alone owns the keeper, and erasing the entry ends it.
    keeper = std::make_unique<db::Transaction>(DBBrelac);
    keeper->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    keeper->setDefaultAction(db::EndAction::Rollback);
    keeper->start();
    // Only the statement ends with this method. Do not commit here: the uncommitted work of the
    // procedure is what marks the lock as alive.
    db::Statement keep(DBBrelac, keeper.get());
    keep.prepare(QStringLiteral("execute procedure P_APP_KEEP_VERROU(:P_ID_VER, :P_SUB_ID_VER)"));
    keep.setParam(QStringLiteral("P_ID_VER"), mIDLock);
    keep.setParam(QStringLiteral("P_SUB_ID_VER"), mSubIDLock);
    keep.execute();
}

void TGlobalFunction::UnLock(const QString& mIDLock, int mNumCons, const QString& mSubIDLock)
{
    // The keeper goes first: its row would hold the lock's row.
    if (auto keeper = m_lockKeepers.find(mIDLock + u'|' + mSubIDLock); keeper != m_lockKeepers.end()) {
        // The keeper is taken out of the map before it is rolled back, so a rollback that throws
        // leaves no dead entry behind for keepLock to find.
        std::unique_ptr<db::Transaction> ending = std::move(keeper->second);
        m_lockKeepers.erase(keeper);
        if (ending && ending->active())
            ending->rollback();
    }
    // Without the connection (lost, or ended on the way out) there is nothing
    // to delete: the row left behind died with its keeping attachment.
    if (!DBBrelac->connected())
        return;
    startLockTransaction();
    CommitOnExit commit(trVerrou);
    {
        db::Statement delLock(DBBrelac, trVerrou);
        delLock.prepare(QLatin1String(DelVerrouSql));
        delLock.setParam(QStringLiteral("P_NUM_CONS"), mNumCons);
        delLock.setParam(QStringLiteral("P_ID_VER"), mIDLock);
        delLock.setParam(QStringLiteral("P_SUB_ID_VER"), mSubIDLock);
        delLock.execute();
    }
    commit.commitNow();
}

// ---------------------------------------------------------------- encipherment

QByteArray TGlobalFunction::EncodedPass(const QByteArray& mPassClear)
{
    // The cipher is built anew on each call from the current installation settings; a missing
    // passphrase raises CryptoError.
    return crypto::PasswordCipher(passwordPassPhrase()).encode(mPassClear);
}

// Finds by trial how many characters a password may have for its encoded form to fit a column. If
// 7 letters fit and 8 do not, the loop stops at 7; a width of zero or less gives 0.
int TGlobalFunction::longestClearPassword(int storedWidth)
{
    // The key used here is arbitrary because only the size of the result counts. This holds as
    // long as the encoded length depends neither on the key nor on the letters.
    const crypto::PasswordCipher measure(QByteArrayLiteral("length"));
    int longest = 0;
    while (longest < storedWidth && measure.encode(QByteArray(longest + 1, 'x')).size() <= storedWidth)
        ++longest;
    return longest;
}

QByteArray TGlobalFunction::EncodedPass(const QString& mPassClear)
{
    // A character outside Windows-1252 is replaced before it is enciphered, so decoding gives back
    // the replacement and not the original character.
    return EncodedPass(text::CodePage::toWindows1252(mPassClear, text::CodePage::Unrepresentable::Replace));
}

QByteArray TGlobalFunction::DecodedPass(const QString& mPassCoded)
{
    const QByteArray coded = text::CodePage::toWindows1252(mPassCoded, text::CodePage::Unrepresentable::Replace);
    return crypto::PasswordCipher(passwordPassPhrase()).decode(coded);
}

QString TGlobalFunction::DecodedPassText(const QString& mPassCoded)
{
    // The inverse of the text form of EncodedPass: the deciphered bytes are read as Windows-1252,
    // the code page they were written in.
    return text::CodePage::fromWindows1252(DecodedPass(mPassCoded));
}

// The enciphered copy is written beside the source, which stays in place; removing it is up to the
// caller, and only after a true result.
bool TGlobalFunction::CryptFile(const QString& mSourceFileName)
{
    return crypto::FileCipher(filePassPhrase())
        .encryptFile(mSourceFileName, mSourceFileName + QStringLiteral(".crypt"));
}

// Takes the name without the suffix: for F0000042.bz2 it reads F0000042.bz2.crypt and writes
// F0000042.bz2.
void TGlobalFunction::DeCryptFile(const QString& mSourceFileName)
{
    crypto::FileCipher(filePassPhrase()).decryptFile(mSourceFileName + QStringLiteral(".crypt"), mSourceFileName);
}

// Moves passwords from the old encoding to the current one: read the rows, convert them, commit,
// then bring the server accounts into line. Once everything is converted the list is empty, so
// calling it again does nothing.
void TGlobalFunction::ReencodeUsersPass()
{
    struct StoredPasswords {
        int numCons = 0;
        // Holds the passwords in the order of PasswordColumns, with NULL kept as NULL.
        QList<QVariant> values;
    };
    if (trUsers->active())
        trUsers->commit();
    trUsers->start();
    // If one row fails, those converted before it are still committed. The next run continues with
    // the rest, since the first query lists only rows still in the old encoding.
    CommitOnExit commit(trUsers);
    // All rows are read before any is written, so that the updates do not change the list while
    // its cursor is still open.
    std::vector<StoredPasswords> rows;
    {
        db::Statement select(DBBrelac, trUsers);
        select.prepare(QLatin1String(PasswordsToConvertSql));
        select.execute();
        while (select.fetch()) {
            StoredPasswords row;
            row.numCons = select.value(0).toInt();
            // Starts at 1 because column 0 is the user number.
            for (int column = 1; column <= PasswordColumns.size(); ++column)
                row.values << select.value(column);
            rows.push_back(row);
        }
    }
    if (!rows.empty()) {
        // The old key is asked for only when there is something to convert, so an installation
        // that is already converted can do without it.
        const crypto::VigenereCoder legacy(
            installationBytes(Session::current().installation.legacyPasswordKey, "clé des anciens mots de passe"));
        db::Statement update(DBBrelac, trUsers);
        update.prepare(QLatin1String(ConvertedPasswordsSql));
        for (const StoredPasswords& row : rows) {
            for (int column = 0; column < PasswordColumns.size(); ++column) {
                // A NULL password stays NULL; encoding it as an empty text would turn no password
                // into a stored one.
                const QVariant stored = row.values.at(column);
                // The database's ISO 8859-1 text gives back the stored bytes one for one.
                const QVariant converted = stored.isNull()
                    ? QVariant()
                    : QVariant(QString::fromLatin1(EncodedPass(legacy.decode(stored.toString().toLatin1()))));
                update.setParam(PasswordColumns.at(column), converted);
            }
            update.setParam(QStringLiteral("NUM_CONS"), row.numCons);
            update.execute();
            // The procedure is called through a select, and the server runs such a procedure as
            // its row is fetched. Without this fetch the write might not take place, although the
            // returned value itself is not used.
            update.fetch();
            update.close();
        }
    }
    commit.commitNow();
    if (rows.empty())
        return;
    // The passwords are converted whether or not the server's accounts follow
    // now; a synchronisation that fails is told and tried again later.
    try {
        // The first argument forces the passwords of existing accounts to be rewritten. The
        // negative user number forbids asking for the administrator's password, so this can run at
        // login without a dialog.
        AlterUsersFB(true, -1);
    } catch (const db::DatabaseError& error) {
        qWarning("Comptes du serveur non synchronisés : %s", error.what());
    }
}

// ---------------------------------------------------------------- server accounts

QString TGlobalFunction::accountServer() const
{
    // A local path goes to the embedded engine's own service manager.
    return DBBrelac->databaseName();
}

QStringList TGlobalFunction::adminServiceParams() const
{
    return administratorParams(false);
}

// Read from the session at each call, so a password typed a moment ago is used at once.
QStringList TGlobalFunction::administratorParams(bool withCharacterSet)
{
    const InstallationSettings& installation = Session::current().installation;
    QStringList params{QStringLiteral("user_name=") + installation.serverAdminUser,
                       QStringLiteral("password=") + installation.serverAdminPassword};
    if (withCharacterSet)
        params << QStringLiteral("lc_ctype=ISO8859_1");
    return params;
}

// Returns an open connection that the caller owns. The database is the one DBBrelac is on, so this
// connection works on the same users and role.
std::unique_ptr<db::Database> TGlobalFunction::connectAsAdministrator(bool withCharacterSet) const
{
    InstallationSettings& installation = Session::current().installation;
    // The question is put only if no administrator access is available. When the user cancels, the
    // connection is still tried with the settings as they are, and its error tells the caller.
    const bool typedNow = !administratorAvailable() && askServerAdministratorPassword();
    auto admin = std::make_unique<db::Database>();
    admin->setDatabaseName(DBBrelac->databaseName());
    admin->setParams(administratorParams(withCharacterSet));
    try {
        admin->connect();
    } catch (const db::DatabaseError&) {
        // Only a password typed for this attempt is forgotten, so that the next attempt asks
        // again; one that was already there before is kept.
        if (typedNow)
            installation.serverAdminPassword.clear();
        throw;
    }
    return admin;
}

// Runs one statement on a connection opened just for it. The connection is made outside the try
// block, so ignoreErrors hides a failure of the statement or its commit but never a failure to
// connect.
void TGlobalFunction::runAsAdministrator(const QString& sql, bool ignoreErrors)
{
    auto admin = connectAsAdministrator(true);
    try {
        // Declared inside the try block so that the transaction is gone before either path
        // disconnects.
        db::Transaction transaction(admin.get());
        transaction.start();
        {
            db::Statement statement(admin.get(), &transaction);
            statement.prepare(sql);
            statement.execute();
        }
        transaction.commit();
    } catch (const db::DatabaseError&) {
        admin->disconnect();
        if (!ignoreErrors)
            throw;
        return;
    }
    admin->disconnect();
}

QStringList TGlobalFunction::userDefinitionClauses(const QString& mFirstName, const QString& mLastName) const
{
    // Each clause begins with a space because the callers append the joined text directly to the
    // password literal. An empty name yields no clause at all, which on ALTER USER leaves the
    // server's value unchanged.
    QStringList clauses;
    // The name is shortened before it is quoted, so the limit counts its own characters and the
    // cut cannot fall inside the quoting.
    if (!mFirstName.isEmpty())
        clauses << QStringLiteral(" FIRSTNAME ")
                + ServerAccountName::quotedLiteral(mFirstName.left(AccountNameFieldLength));
    if (!mLastName.isEmpty())
        clauses << QStringLiteral(" LASTNAME ")
                + ServerAccountName::quotedLiteral(mLastName.left(AccountNameFieldLength));
    return clauses;
}

void TGlobalFunction::grantApplicationRole(const QString& mUserName)
{
    // The name becomes part of the SQL text, since such statements take no bound parameter for it.
    // This check therefore has to come before every statement built from it, here and in the
    // methods below.
    ServerAccountName::require(mUserName);
    // A grant that already exists is no failure.
    runAsAdministrator(QStringLiteral("GRANT USERRUO TO ") + mUserName, true);
}

// Adds to the list without emptying it first, so the caller should pass an empty one.
void TGlobalFunction::GetRegisteredUsers(QList<TUtilisateur>& list)
{
    db::Services services;
    services.setServer(accountServer());
    services.setParams(adminServiceParams());
    services.attach();
    try {
        for (const db::ServerUser& user : services.users())
            list.append(TUtilisateur{user.userId, user.userName, user.firstName, user.lastName});
    } catch (...) {
        // The service attachment is ended on failure too, before the error goes on to the caller.
        services.detach();
        throw;
    }
    services.detach();
}

void TGlobalFunction::CreateUser(const QString& mUserName, const QString& mFirstName, const QString& mLastName,
                                 const QString& mPassWord)
{
    // No password means no account, and this is no error: AlterUsersFB relies on it for users who
    // have none yet.
    if (mPassWord.isEmpty())
        return;
    ServerAccountName::require(mUserName);
    runAsAdministrator(QStringLiteral("CREATE USER ") + mUserName + QStringLiteral(" PASSWORD ")
                           + ServerAccountName::quotedLiteral(mPassWord)
                           + userDefinitionClauses(mFirstName, mLastName).join(QString()),
                       false);
    // Comes after the account has been committed, on another connection. Without the role,
    // ConnectDataBase, which asks for USERRUO, would not give the new user its rights.
    grantApplicationRole(mUserName);
}

// Always sets the password given, even an empty one, unlike CreateUser which then does nothing;
// AlterUsersFB tests for an empty password before it calls this.
void TGlobalFunction::ModifyUser(const QString& mUserName, const QString& mFirstName, const QString& mLastName,
                                 const QString& mPassWord)
{
    ServerAccountName::require(mUserName);
    runAsAdministrator(QStringLiteral("ALTER USER ") + mUserName + QStringLiteral(" PASSWORD ")
                           + ServerAccountName::quotedLiteral(mPassWord)
                           + userDefinitionClauses(mFirstName, mLastName).join(QString()),
                       false);
}

void TGlobalFunction::DeleteUser(const QString& mUserName)
{
    ServerAccountName::require(mUserName);
    {
        // The role is withdrawn first, through the database, and the account is deleted afterwards
        // through the service manager. If the withdrawal fails, the error leaves the method and
        // the account stays.
        auto admin = connectAsAdministrator(false);
        db::Transaction transaction(admin.get());
        transaction.start();
        {
            db::Statement revoke(admin.get(), &transaction);
            revoke.prepare(QStringLiteral("REVOKE USERRUO FROM ") + mUserName);
            revoke.execute();
        }
        transaction.commit();
        admin->disconnect();
    }
    db::Services services;
    services.setServer(accountServer());
    services.setParams(adminServiceParams());
    services.attach();
    try {
        services.deleteUser(mUserName);
    } catch (...) {
        services.detach();
        throw;
    }
    services.detach();
}

QString TGlobalFunction::administratorPasswordPrompt(const QString& user)
{
    return QStringLiteral("Les comptes du serveur de bases de données suivent les utilisateurs : mot de passe de "
                          "l'administrateur du serveur (%1) ?")
        .arg(user);
}

bool TGlobalFunction::administratorAvailable() const
{
    return Session::current().installation.hasServerAdminAccount()
        || db::Services::hostPart(DBBrelac->databaseName()).isEmpty();
}

bool TGlobalFunction::askServerAdministratorPassword()
{
    InstallationSettings& installation = Session::current().installation;
    const std::optional<QString> typed = ui::messages().input(
        AdministratorPasswordTitle, administratorPasswordPrompt(installation.serverAdminUser), QString(), true);
    // Cancelling and confirming an empty field are treated alike, and the settings stay as they
    // were.
    if (!typed || typed->isEmpty())
        return false;
    // The password goes into the session's settings, where administratorParams picks it up. It is
    // not tested here; the callers clear it if the server refuses it.
    installation.serverAdminPassword = *typed;
    return true;
}

// Brings the server's accounts into line with the users table: surplus accounts of this database
// are dropped, missing ones created, and existing ones rewritten only under ForceModify.
// UserModified does not limit the work to one user; it only decides whether the administrator's
// password may be asked for.
void TGlobalFunction::AlterUsersFB(bool ForceModify, int UserModified)
{
    struct UserRow {
        QString nickname;
        QString surname;
        QString firstName;
        QString storedPassword;
    };
    InstallationSettings& installation = Session::current().installation;
    bool typedNow = false;
    if (!administratorAvailable()) {
        // Zero or more means that somebody is at the screen changing a user, so a question is
        // acceptable; a negative number leaves with just a log entry.
        typedNow = UserModified >= 0 && askServerAdministratorPassword();
        if (!typedNow) {
            qInfo("Comptes du serveur non synchronisés : le mot de passe de l'administrateur du serveur n'est pas "
                  "lisible par ce compte");
            return;
        }
    }
    QList<TUtilisateur> registered;
    // This first use of the administrator account also proves a password that was just typed,
    // before anything is changed.
    try {
        GetRegisteredUsers(registered);
    } catch (const db::DatabaseError&) {
        // A password typed wrong is not kept for the next time.
        if (typedNow)
            installation.serverAdminPassword.clear();
        throw;
    }

    // The users' passwords are read as the administrator who makes their
    // accounts: the pre-login account, under which this runs at login, may
    // not read them.
    std::vector<UserRow> users;
    {
        auto admin = connectAsAdministrator(true);
        db::Transaction transaction(admin.get());
        // The transaction only reads, so if it ends early there is nothing to keep.
        transaction.setDefaultAction(db::EndAction::Rollback);
        transaction.start();
        {
            db::Statement select(admin.get(), &transaction);
            select.prepare(QLatin1String(UsersSql));
            select.execute();
            while (select.fetch())
                users.push_back(UserRow{nullableText(select.value(4)), nullableText(select.value(1)),
                                        nullableText(select.value(2)), nullableText(select.value(3))});
        }
        transaction.commit();
        admin->disconnect();
    }

    // Case is ignored because the server keeps unquoted account names in upper case, while a
    // nickname is stored as it was typed.
    const auto hasUser = [&users](const QString& account) {
        for (const UserRow& user : users)
            if (user.nickname.compare(account, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    const auto isRegistered = [&registered](const QString& nickname) {
        for (const TUtilisateur& account : registered)
            if (account.UserName.compare(nickname, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };

    // The prefix ties an account to this database number. Accounts without it may belong to
    // another database on the same server and must not be deleted, even if no user here bears
    // their name.
    const QString prefix = Session::accountPrefix(Session::current().databaseNumber);
    for (const TUtilisateur& account : registered) {
        if (hasUser(account.UserName) || ProtectedAccounts.contains(account.UserName.toUpper()))
            continue;
        if (account.UserName.startsWith(prefix, Qt::CaseInsensitive))
            DeleteUser(account.UserName);
    }

    for (const UserRow& user : users) {
        // A user the users form has not named yet (or named with what the
        // server cannot take) has no account to keep in step.
        if (!ServerAccountName::isValid(user.nickname))
            continue;
        // A user without a stored password gets an empty one here, and both branches below then
        // leave the server alone: CreateUser returns at once and ModifyUser is not called.
        const QString password = user.storedPassword.isEmpty() ? QString() : DecodedPassText(user.storedPassword);
        if (!isRegistered(user.nickname))
            CreateUser(user.nickname, user.surname, user.firstName, password);
        else if (ForceModify && !password.isEmpty())
            ModifyUser(user.nickname.toUpper(), user.surname, user.firstName, password);
    }
}

// ---------------------------------------------------------------- transfers and stored files

net::TransferOptions TGlobalFunction::transferOptions()
{
    net::TransferOptions options;
    options.onProgress = mTransferProgress;
    options.ftpTls = Session::current().installation.documentsFtpTls;
    // Without an ini file the options are returned with no proxy set, which is a normal case and
    // not an error.
    const QString iniPath = Session::current().serverIniFile;
    if (iniPath.isEmpty() || !QFile::exists(iniPath))
        return options;
    const os::IniFile ini(iniPath);
    const QString section = QStringLiteral("PROXY");
    options.proxy.host = ini.readString(section, QStringLiteral("IP"));
    options.proxy.port = ini.readInteger(section, QStringLiteral("PORT"), 0);
    options.proxy.user = ini.readString(section, QStringLiteral("USER"));
    // The proxy password is enciphered like the users' passwords, so reading it can raise
    // CryptoError when the passphrase is missing; DownloadHttpFile catches that.
    const QString storedPassword = ini.readString(section, QStringLiteral("PASS"));
    if (!storedPassword.isEmpty())
        options.proxy.password = DecodedPassText(storedPassword);
    return options;
}

// The transfer runs on a thread of its own while the windows keep painting,
// without user input, so that no click starts a second transfer meanwhile;
// its failure is raised here as the caller expects.
void TGlobalFunction::runTransfer(const QString& text, const net::TransferJob::Transfer& transfer)
{
    net::TransferJob job(transferOptions(), transfer);
    job.setText(text);
    // The signal comes before the job runs, so that a listener can attach to it in time. The job
    // lives on this stack, so a listener must not keep the pointer after the transfer.
    emit transferStarted(&job);
    job.exec();
    // An error on the worker thread cannot cross over by itself; without this call a failed
    // transfer would look like a success.
    job.rethrowError();
}

QString TGlobalFunction::remoteFolderOf(const QString& mFileName, const QString& mBasePath)
{
    // The remote folder is named like the local file's own folder.
    const QString folder = QFileInfo(mFileName).absoluteDir().dirName();
    QString base = mBasePath;
    // Removes all trailing slashes, so docs and docs// give the same folder, and a lone slash
    // counts as no base at all.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // The file C:/tmp/INV/a.pdf with the base docs/ gives docs/INV; without a base it gives INV.
    return base.isEmpty() ? folder : base + QLatin1Char('/') + folder;
}

// Moves the file rather than copying it: the local one is deleted after a successful transfer. The
// result is always true, because failures are raised as exceptions.
bool TGlobalFunction::UploadFtpFile(const QString& mFileName, const QString& mHost, const QString& mBasePath,
                                    const QString& mUser, const QString& mPassword)
{
    const QString folder = remoteFolderOf(mFileName, mBasePath);
    const QString fileName = QFileInfo(mFileName).fileName();
    // The values are captured by copy, so the worker thread uses none of the caller's variables.
    runTransfer(QStringLiteral("Envoi de « %1 »").arg(fileName), [=](const net::TransferOptions& options) {
        net::FtpClient ftp(mHost, mUser, mPassword, options);
        try {
            ftp.makeFolder(folder);
        } catch (const net::NetError& error) {
            // An existing folder is the usual case; a real failure shows in the upload.
            if (error.kind() == net::NetError::Kind::Cancelled)
                throw;
        }
        ftp.upload(mFileName, folder + QLatin1Char('/') + fileName);
    });
    // Reached only if runTransfer did not throw, so a failed upload keeps the local file.
    QFile::remove(mFileName);
    return true;
}

bool TGlobalFunction::DownloadFtpFile(const QString& mFileName, const QString& mHost, const QString& mBasePath,
                                      const QString& mUser, const QString& mPassword)
{
    // The remote path is derived from the local target: its own folder and file name must be those
    // used for the upload.
    const QString remotePath =
        remoteFolderOf(mFileName, mBasePath) + QLatin1Char('/') + QFileInfo(mFileName).fileName();
    runTransfer(QStringLiteral("Réception de « %1 »").arg(QFileInfo(mFileName).fileName()),
                [=](const net::TransferOptions& options) {
                    net::FtpClient(mHost, mUser, mPassword, options).download(remotePath, mFileName);
                });
    return true;
}

bool TGlobalFunction::DeleteFtpFile(const QString& mFileName, const QString& mHost, const QString& mBasePath,
                                    const QString& mUser, const QString& mPassword)
{
    // Only the name and folder of the local file are used, so the file itself need not exist.
    const QString remotePath =
        remoteFolderOf(mFileName, mBasePath) + QLatin1Char('/') + QFileInfo(mFileName).fileName();
    runTransfer(QStringLiteral("Suppression de « %1 »").arg(QFileInfo(mFileName).fileName()),
                [=](const net::TransferOptions& options) {
                    net::FtpClient(mHost, mUser, mPassword, options).removeFile(remotePath);
                });
    return true;
}

bool TGlobalFunction::DownloadHttpFile(const QString& mURL, const QString& mFileName)
{
    // An older copy is removed first, so that after a false result nobody takes it for the new
    // download.
    QFile::remove(mFileName);
    try {
        runTransfer(
            QStringLiteral("Téléchargement de « %1 »").arg(QFileInfo(mFileName).fileName()),
            [=](const net::TransferOptions& options) { net::HttpClient(options).downloadToFile(mURL, mFileName); });
    } catch (const net::NetError&) {
        return false;
    } catch (const crypto::CryptoError&) {
        return false; // an unreadable proxy password
    }
    return true;
}

QString TGlobalFunction::FileFormat(qint64 mValue)
{
    // Pads the number to seven digits: 42 gives F0000042.bz2. A longer number is not cut, so
    // 12345678 gives F12345678.bz2. Despite the extension, LoadFile puts a zip archive under this
    // name.
    return QStringLiteral("F%1.bz2").arg(mValue, 7, 10, QLatin1Char('0'));
}

QString TGlobalFunction::storedName(const QString& mPathServer, qint64 mID)
{
    return withTrailingSeparator(mPathServer) + FileFormat(mID);
}

namespace {

QString zipNameOf(const QString& storedName)
{
    // Cuts the last four characters, so F0000042.bz2 becomes F0000042.zip; this fits only names
    // built by FileFormat.
    return storedName.left(storedName.size() - 4) + QStringLiteral(".zip");
}

void replaceFile(const QString& from, const QString& to)
{
    // QFile::rename does not overwrite an existing file, so the target has to go first. If the
    // rename then fails, the old target is already gone and the exception reports it.
    QFile::remove(to);
    if (!QFile::rename(from, to))
        throw crypto::CryptoError(QStringLiteral("Impossible de renommer %1 en %2").arg(from, to));
}

} // namespace

// Packs the file, gives the archive its stored name and enciphers it. The source file stays, and
// the returned path says which form was kept: with .crypt if enciphered, without it if only the
// plain archive exists.
QString TGlobalFunction::LoadFile(const QString& mFileName, const QString& mPathServer, qint64 mID)
{
    QDir().mkpath(mPathServer);
    const QString stored = storedName(mPathServer, mID);
    const QString zipName = zipNameOf(stored);
    crypto::ZipArchive::create(zipName, {mFileName});
    replaceFile(zipName, stored);
    if (CryptFile(stored)) {
        // The plain archive is removed only once the enciphered one has been written; otherwise it
        // stays, and ExtractFile will encipher it later.
        QFile::remove(stored);
        return stored + QStringLiteral(".crypt");
    }
    return stored;
}

void TGlobalFunction::ExtractFile(const QString& mFilePath, const QString& mPathServer, qint64 mID)
{
    const QString stored = storedName(mPathServer, mID);
    // A plain archive was stored by an earlier version: encipher it first.
    if (QFile::exists(stored)) {
        if (!CryptFile(stored))
            return;
        // Deleted only after the encipherment succeeded, so one readable form of the document
        // exists at any moment.
        QFile::remove(stored);
    }
    // Recreates the plain archive for a short time; the .crypt file remains as the lasting copy.
    DeCryptFile(stored);
    const QString zipName = zipNameOf(stored);
    // Moving the plain archive to its .zip name also frees the stored name. If it stayed there,
    // the next call would take it for a plain archive of the earlier kind and encipher it again.
    replaceFile(stored, zipName);
    QDir().mkpath(mFilePath);
    try {
        crypto::ZipArchive::extractAll(zipName, mFilePath);
    } catch (...) {
        // The working archive is deleted on failure as well, so no plain copy of the document is
        // left in the store.
        QFile::remove(zipName);
        throw;
    }
    QFile::remove(zipName);
}

// ---------------------------------------------------------------- amounts in words and bank checks

QString TGlobalFunction::IntToLetter(qint64 N)
{
    // From here down the methods only pass their arguments on; a change of rule belongs in
    // text::AmountInWords or text::BankAccountCheck.
    return text::AmountInWords::IntToLetter(N);
}
QString TGlobalFunction::FloatToLetter(double N, int digits)
{
    return text::AmountInWords::FloatToLetter(N, digits);
}
QString TGlobalFunction::CurrencyToLetter(double N)
{
    return text::AmountInWords::CurrencyToLetter(N);
}

int TGlobalFunction::ValeurRIB(const QString& Etab, const QString& Guichet, const QString& Compte)
{
    return text::BankAccountCheck::ValeurRIB(Etab, Guichet, Compte);
}

bool TGlobalFunction::CheckIBAN(const QString& iban)
{
    return text::BankAccountCheck::CheckIBAN(iban);
}
int TGlobalFunction::CalculateDigits(const QString& iban)
{
    return text::BankAccountCheck::CalculateDigits(iban);
}
QString TGlobalFunction::ChangeAlpha(const QString& input)
{
    return text::BankAccountCheck::ChangeAlpha(input);
}
