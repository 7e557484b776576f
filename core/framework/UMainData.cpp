/*
 * Builds the datasets shared by several windows and rewrites the user pick-list queries. The
 * constructor takes the database from the GlobalFunction module, gives each query its own
 * transaction through makeQuery, and publishes itself in MainData as its last step. The queries
 * are prepared but left closed; whoever uses them sets the parameters and opens them. Both
 * GetSQLCons forms are static and work on a caller's query: they turn the chosen users into one
 * extra condition and leave the rest of the text to rewriteConsQuery.
 */
#include "core/framework/UMainData.h"

#include "core/framework/Session.h"
#include "core/framework/UGlobalFunction.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/script/engine.h"

#include <QRegularExpression>

TMainData* MainData = nullptr;

TMainData::TMainData(TGlobalFunction* globalFunction, QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("MainData"));
    // The module passed in wins over the global one. One of them must already exist, since the
    // database connection is taken from it.
    TGlobalFunction* functions = globalFunction ? globalFunction : GlobalFunction;
    if (!functions)
        throw db::DatabaseError(QStringLiteral("Le module de données GlobalFunction n'est pas créé"));
    mDatabase = functions->DBBrelac;

    QVersion = makeQuery("QVersion", trVersion, QStringLiteral("select * from APP_VERSION where LOG_NOM = :pNom"));
    auto* versionUpdate = new db::UpdateSQL(this);
    versionUpdate->setModifySQL(QStringLiteral(
        "update APP_VERSION set LOG_VERSION = :LOG_VERSION, LOG_PELMOR = :LOG_PELMOR where LOG_NOM = :OLD_LOG_NOM"));
    versionUpdate->setInsertSQL(QStringLiteral(
        "insert into APP_VERSION (LOG_NOM, LOG_VERSION, LOG_PELMOR) values (:LOG_NOM, :LOG_VERSION, :LOG_PELMOR)"));
    QVersion->setUpdateObject(versionUpdate);

    QSession =
        makeQuery("QSession", trSession, QStringLiteral("select * from APP_SESSION where NUM_CONS_SES = :pNUM_CONS"));
    auto* sessionUpdate = new db::UpdateSQL(this);
    sessionUpdate->setInsertSQL(QStringLiteral(
        "insert into APP_SESSION (ID_SES, ID_LOG_SES, NUM_CONS_SES, NOM_CONS_SES, DATE_SES, TYPE_SES, LIBELLE_SES, "
        "FIN_SES, KILL_SES, DUREE_SES) values (:ID_SES, :ID_LOG_SES, :NUM_CONS_SES, :NOM_CONS_SES, :DATE_SES, "
        ":TYPE_SES, :LIBELLE_SES, :FIN_SES, :KILL_SES, :DUREE_SES)"));
    // ID_SES is not in the set list: it identifies the row, through the value it had when read.
    sessionUpdate->setModifySQL(QStringLiteral(
        "update APP_SESSION set ID_LOG_SES = :ID_LOG_SES, NUM_CONS_SES = :NUM_CONS_SES, NOM_CONS_SES = :NOM_CONS_SES, "
        "DATE_SES = :DATE_SES, TYPE_SES = :TYPE_SES, LIBELLE_SES = :LIBELLE_SES, FIN_SES = :FIN_SES, "
        "KILL_SES = :KILL_SES, DUREE_SES = :DUREE_SES where ID_SES = :OLD_ID_SES"));
    QSession->setUpdateObject(sessionUpdate);
    // The key is drawn from INC_NUM_SES when the row is posted, so a new session row can be filled
    // in without one.
    QSession->setGenerator(QStringLiteral("ID_SES"), QStringLiteral("INC_NUM_SES"), db::GeneratorMode::OnPost);

    QSuiv = makeQuery("QSuiv", trSuiv, QLatin1String(TGlobalFunction::SuiviTypesSql));
    QScript = makeQuery(
        "QScript", trScript,
        QStringLiteral("select PELMOR_SCR, NOM_SCR, LIBELLE_SCR, SCRIPT_SCR, EXEMPLE_SCR, BASE_SCR from V_REF_SCRIPT"));
    QEntreprise = makeQuery("QEntreprise", trEntreprise, QStringLiteral("select * from APP_ENTREPRISE"));
    QFavoris = makeQuery(
        "QFavoris", trFavoris,
        QStringLiteral("select distinct NUM_FAV, NOM_FAV, ADR_FAV, NUM_CONS_FAV, FULL_NOM_CONS_FAV, ADMIN_FAV\n"
                       "from v_web_fav\n"
                       "where NUM_CONS_FAV = :pNUM_CONS\n"
                       "order by ADMIN_FAV desc, NOM_FAV"));

    trSQL = new db::Transaction(mDatabase, this);
    trSQL->setObjectName(QStringLiteral("trSQL"));
    // Held by a smart pointer while trSQL is a child object: members are destroyed before QObject
    // deletes the children, so the statement goes before its transaction.
    IBSQL = std::make_unique<db::Statement>(mDatabase, trSQL);
    fsScript = std::make_unique<script::Engine>();
    // Assigned last, so a constructor that throws does not leave the global pointing at a
    // half-built module.
    MainData = this;
}

TMainData::~TMainData()
{
    // Another instance may have taken the global since; it is cleared only when it still points to
    // this one.
    if (MainData == this)
        MainData = nullptr;
}

db::Query* TMainData::makeQuery(const char* name, db::Transaction*& transaction, const QString& sql)
{
    transaction = new db::Transaction(mDatabase, this);
    // Replaces the first letter with "tr": "QVersion" gives "trVersion". The name passed in must
    // therefore start with a one-letter prefix.
    transaction->setObjectName(QStringLiteral("tr") + QLatin1String(name).mid(1));
    auto* query = new db::Query(mDatabase, transaction, this);
    query->setObjectName(QLatin1String(name));
    query->setSql(sql);
    return query;
}

void TMainData::openQSuiv()
{
    // Closed first so that a repeated call reads the rows again for the current user.
    QSuiv->close();
    QSuiv->setParam(QStringLiteral("PNUM_CONS"), Session::current().userNumber);
    QSuiv->open();
}

void TMainData::GetSQLCons(db::Query* mQuery, const QString& mDroit, int mConsValue)
{
    // The rewrite must come first: CHOSEN_NUM_CONS exists only in the new text.
    rewriteConsQuery(mQuery, mDroit, QStringLiteral("or NUM_CONS=:CHOSEN_NUM_CONS"));
    mQuery->setParam(QStringLiteral("CHOSEN_NUM_CONS"), mConsValue);
}

void TMainData::GetSQLCons(db::Query* mQuery, const QString& mDroit, const QString& mConsValues)
{
    // The list reaches the SQL text, so it is rebuilt from the numbers it holds.
    static const QRegularExpression listPattern(QStringLiteral("^\\s*\\(\\s*(-?\\d+(\\s*,\\s*-?\\d+)*)?\\s*\\)\\s*$"));
    // "(1, 4, 7)" and the empty "()" pass; "1,4" without brackets or "(1;4)" raises before the
    // query is touched.
    if (!listPattern.match(mConsValues).hasMatch())
        throw db::DatabaseError(QStringLiteral("Liste d'utilisateurs refusée : %1").arg(mConsValues));
    QStringList numbers;
    static const QRegularExpression numberPattern(QStringLiteral("-?\\d+"));
    for (auto it = numberPattern.globalMatch(mConsValues); it.hasNext();)
        numbers << QString::number(it.next().captured().toLongLong());
    // An empty list adds no condition, because "in ()" is not valid SQL.
    rewriteConsQuery(mQuery, mDroit,
                     numbers.isEmpty() ? QString()
                                       : QStringLiteral("or NUM_CONS in (%1)").arg(numbers.join(QLatin1Char(','))));
}

void TMainData::rewriteConsQuery(db::Query* mQuery, const QString& mDroit, const QString& chosenCondition)
{
    mQuery->close();
    QStringList lines{QStringLiteral("select *"), QStringLiteral("from V_GEN_CONSEILLER")};
    if (!mDroit.isEmpty()) {
        lines << QStringLiteral("inner join v_gen_cons_droits")
              << QStringLiteral("on v_gen_conseiller.num_cons=v_gen_cons_droits.num_cons_dr")
              << QStringLiteral("and v_gen_cons_droits.id_dr=cast(:ID_DR as varchar(50))")
              << QStringLiteral("where (visu_loggin_cons=1 and voir_dr=1)");
    } else {
        // The brackets keep the login test in one piece, so the "or" appended below is an
        // alternative to the whole of it.
        lines << QStringLiteral("where (visu_loggin_cons=1)");
    }
    if (!chosenCondition.isEmpty())
        lines << chosenCondition;
    lines << QStringLiteral("order by NOM_CONS,PNOM_CONS");
    mQuery->setSql(lines);
    // ID_DR appears in the text only with the join, so it is set under the same test.
    if (!mDroit.isEmpty())
        mQuery->setParam(QStringLiteral("ID_DR"), mDroit);
}
