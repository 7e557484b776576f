#include "core/framework/USessionJournal.h"

#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QVariant>

namespace {

const char* const InsertRowSql =
    "insert into APP_SESSION (ID_LOG_SES, NUM_CONS_SES, NOM_CONS_SES, TYPE_SES, LIBELLE_SES, FIN_SES) "
    "values (:ID_LOG_SES, :NUM_CONS_SES, :NOM_CONS_SES, :TYPE_SES, :LIBELLE_SES, :FIN_SES) returning ID_SES";

// QAlReadyLog: the open sessions of a user.
const char* const OpenSessionsSql = "select DEB.ID_SES from APP_SESSION DEB "
                                    "left join APP_SESSION FIN on DEB.ID_SES = FIN.FIN_SES "
                                    "where DEB.TYPE_SES = 'O' and DEB.NUM_CONS_SES = :PNUM_CONS and FIN.ID_SES is null";

// sqlKillSes
const char* const KillSessionSql = "update APP_SESSION set KILL_SES = 1 where ID_SES = :ID_SES";

// sqlEndSes, once per open session; the columns are named so that the
// generator gives ID_SES as for every other row.
const char* const EndSessionSql =
    "insert into APP_SESSION (ID_LOG_SES, NUM_CONS_SES, NOM_CONS_SES, DATE_SES, TYPE_SES, LIBELLE_SES, FIN_SES, "
    "KILL_SES, DUREE_SES) values ('RUO', -1, 'System', current_timestamp, 'F', :LIBELLE_SES, :FIN_SES, 0, 0)";

const char* const KillFlagSql = "select KILL_SES from APP_SESSION where ID_SES = :ID_SES";

} // namespace

qint64 TSessionJournal::insertRow(const QString& type, int userNumber, const QString& fullName, const QString& label,
                                  const QVariant& endOf)
{
    db::Transaction transaction(mDatabase);
    transaction.start();
    qint64 id = 0;
    {
        db::Statement insert(mDatabase, &transaction);
        insert.prepare(QLatin1String(InsertRowSql));
        insert.setParam(QStringLiteral("ID_LOG_SES"), ProgramTag);
        insert.setParam(QStringLiteral("NUM_CONS_SES"), userNumber);
        insert.setParam(QStringLiteral("NOM_CONS_SES"), fullName.left(50));
        insert.setParam(QStringLiteral("TYPE_SES"), type);
        insert.setParam(QStringLiteral("LIBELLE_SES"), label);
        insert.setParam(QStringLiteral("FIN_SES"), endOf);
        insert.execute();
        if (insert.hasRow() || insert.fetch())
            id = insert.value(0).toLongLong();
    }
    transaction.commit();
    return id;
}

qint64 TSessionJournal::writeConnection(int userNumber, const QString& fullName)
{
    return insertRow(QStringLiteral("O"), userNumber, fullName, ConnectionLabel, QVariant());
}

qint64 TSessionJournal::writeDisconnection(int userNumber, const QString& fullName, qint64 sessionNumber)
{
    return insertRow(QStringLiteral("F"), userNumber, fullName, DisconnectionLabel,
                     sessionNumber ? QVariant(sessionNumber) : QVariant());
}

qint64 TSessionJournal::writeFailedPassword(int userNumber, const QString& fullName)
{
    return insertRow(QStringLiteral("E"), userNumber, fullName, FailedPasswordLabel, QVariant());
}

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

int TSessionJournal::takeOverOpenSessions(int userNumber)
{
    // Read first, then write: the forced rows must not change the set being walked.
    const QList<qint64> sessions = openSessions(userNumber);
    if (sessions.isEmpty())
        return 0;
    db::Transaction transaction(mDatabase);
    transaction.start();
    {
        db::Statement kill(mDatabase, &transaction);
        kill.prepare(QLatin1String(KillSessionSql));
        db::Statement end(mDatabase, &transaction);
        end.prepare(QLatin1String(EndSessionSql));
        for (const qint64 session : sessions) {
            kill.setParam(QStringLiteral("ID_SES"), session);
            kill.execute();
            end.setParam(QStringLiteral("LIBELLE_SES"), ForcedDisconnectionLabel);
            end.setParam(QStringLiteral("FIN_SES"), session);
            end.execute();
        }
    }
    transaction.commit();
    return sessions.size();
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
        if (query.fetch())
            killed = query.value(0).toInt() == 1;
    }
    transaction.commit();
    return killed;
}
