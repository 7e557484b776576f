/*
 * Writes and reads session rows, each call running one prepared statement between the start and
 * commit of its own transaction. The three write methods share insertRow and differ in the type
 * letter, the label and the row they close. An 'F' row closes an 'O' row by carrying its ID_SES in
 * FIN_SES, and openSessions relies on that link. The number that writeConnection returns is
 * therefore the one to keep for writeDisconnection and isKilled.
 */
#include "core/framework/USessionJournal.h"

#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QVariant>

namespace {

// The login's rows go through procedures, which the pre-login account may
// run although it may not write the journal itself.
const char* const InsertRowSql =
    "select O_ID_SES from P_APP_SESSION_ROW(:ID_LOG_SES, :NUM_CONS_SES, :NOM_CONS_SES, :TYPE_SES, :LIBELLE_SES, "
    ":FIN_SES, :TOKEN)";

// QAlReadyLog: the open sessions of a user.
const char* const OpenSessionsSql = "select DEB.ID_SES from APP_SESSION DEB "
                                    "left join APP_SESSION FIN on DEB.ID_SES = FIN.FIN_SES "
                                    "where DEB.TYPE_SES = 'O' and DEB.NUM_CONS_SES = :PNUM_CONS and FIN.ID_SES is null";

// sqlKillSes and sqlEndSes once per open session, for the user whose
// password (stored form) is given.
const char* const TakeOverSql = "select O_COUNT from P_APP_SESSION_TAKE_OVER(:NUM_CONS, :PASS, :LIBELLE_SES)";

const char* const KillFlagSql = "select O_KILLED from P_APP_SESSION_KILLED(:ID_SES)";

} // namespace

// The procedure hands the new ID_SES back as a result row, so the insert is executed and then
// fetched like a select. The result is 0 when no row comes back.
qint64 TSessionJournal::insertRow(const QString& type, int userNumber, const QString& fullName, const QString& label,
                                  const QVariant& endOf, const QString& loginToken)
{
    db::Transaction transaction(mDatabase);
    transaction.start();
    qint64 id = 0;
    {
        // The inner block destroys the statement before the commit below, so it never outlives the
        // transaction it works in. The other methods follow the same pattern.
        db::Statement insert(mDatabase, &transaction);
        insert.prepare(QLatin1String(InsertRowSql));
        insert.setParam(QStringLiteral("ID_LOG_SES"), ProgramTag);
        insert.setParam(QStringLiteral("NUM_CONS_SES"), userNumber);
        // Only the first 50 characters of the name are sent: a name of 60 loses its last 10, a
        // shorter one goes whole.
        insert.setParam(QStringLiteral("NOM_CONS_SES"), fullName.left(50));
        insert.setParam(QStringLiteral("TYPE_SES"), type);
        insert.setParam(QStringLiteral("LIBELLE_SES"), label);
        insert.setParam(QStringLiteral("FIN_SES"), endOf);
        // An empty token is sent as a null value, not as an empty string; writeFailedPassword
        // takes this path, as no login has succeeded.
        insert.setParam(QStringLiteral("TOKEN"), loginToken.isEmpty() ? QVariant() : QVariant(loginToken));
        insert.execute();
        if (insert.fetch())
            id = insert.value(0).toLongLong();
    }
    transaction.commit();
    return id;
}

qint64 TSessionJournal::writeConnection(int userNumber, const QString& fullName, const QString& loginToken)
{
    return insertRow(QStringLiteral("O"), userNumber, fullName, ConnectionLabel, QVariant(), loginToken);
}

qint64 TSessionJournal::writeDisconnection(int userNumber, const QString& fullName, qint64 sessionNumber,
                                           const QString& loginToken)
{
    // A session number of 0, which insertRow gives when it got no row, is sent as null, so the
    // disconnection row then points to no connection.
    return insertRow(QStringLiteral("F"), userNumber, fullName, DisconnectionLabel,
                     sessionNumber ? QVariant(sessionNumber) : QVariant(), loginToken);
}

qint64 TSessionJournal::writeFailedPassword(int userNumber, const QString& fullName)
{
    return insertRow(QStringLiteral("E"), userNumber, fullName, FailedPasswordLabel, QVariant(), QString());
}

// The left join keeps 'O' rows that no FIN_SES names: with connections 12 and 15 and one row whose
// FIN_SES is 12, only 15 is returned. A user with none gets an empty list.
QList<qint64> TSessionJournal::openSessions(int userNumber)
{
    db::Transaction transaction(mDatabase);
    transaction.start();
    QList<qint64> sessions;
    {
        db::Statement query(mDatabase, &transaction);
        query.prepare(QLatin1String(OpenSessionsSql));
        query.setParam(QStringLiteral("PNUM_CONS"), userNumber);
        query.execute();
        while (query.fetch())
            sessions << query.value(0).toLongLong();
    }
    transaction.commit();
    return sessions;
}

int TSessionJournal::takeOverOpenSessions(int userNumber, const QString& storedPassword)
{
    db::Transaction transaction(mDatabase);
    transaction.start();
    int count = 0;
    {
        db::Statement takeOver(mDatabase, &transaction);
        takeOver.prepare(QLatin1String(TakeOverSql));
        takeOver.setParam(QStringLiteral("NUM_CONS"), userNumber);
        takeOver.setParam(QStringLiteral("PASS"), storedPassword);
        takeOver.setParam(QStringLiteral("LIBELLE_SES"), ForcedDisconnectionLabel);
        takeOver.execute();
        // The count comes from the procedure; 0 also stands for a call that returned no row.
        if (takeOver.fetch())
            count = takeOver.value(0).toInt();
    }
    transaction.commit();
    return count;
}

bool TSessionJournal::isKilled(qint64 sessionNumber)
{
    db::Transaction transaction(mDatabase);
    transaction.start();
    bool killed = false;
    {
        db::Statement query(mDatabase, &transaction);
        query.prepare(QLatin1String(KillFlagSql));
        query.setParam(QStringLiteral("ID_SES"), sessionNumber);
        query.execute();
        // Only the value 1 counts as killed; a session for which the procedure returns no row is
        // reported as still running.
        if (query.fetch())
            killed = query.value(0).toInt() == 1;
    }
    transaction.commit();
    return killed;
}
