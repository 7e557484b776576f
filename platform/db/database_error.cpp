/*
 * Turns Firebird status vectors into DatabaseError values with a readable message, the first gds
 * code and the SQL code. fromStatusVector gathers the three, and commitInterrupted wraps such an
 * error while keeping its codes, so connectionLost() gives the same answer for both.
 */
#include "platform/db/database_error.h"

#include <ibase.h>

#include <QStringDecoder>
#include <QStringList>

namespace db {

namespace {

// Server messages quote the data that failed (a duplicate key value...), in the
// attachment's character set; take UTF-8 when it is valid, Latin-1 otherwise.
QString decodeServerText(const char* text)
{
    QByteArray bytes(text);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(bytes);
    if (!utf8.hasError())
        return decoded;
    return QString::fromLatin1(bytes);
}

// Walks the vector by argument size until a gds code turns up; a null vector or one without such a
// code gives 0.
long firstGdsCode(const intptr_t* status)
{
    for (const intptr_t* item = status; item && *item != isc_arg_end;) {
        if (*item == isc_arg_gds)
            return long(item[1]);
        // Every argument but the end marker is a pair; cstring carries a length too.
        item += (*item == isc_arg_cstring) ? 3 : 2;
    }
    return 0;
}

} // namespace

DatabaseError::DatabaseError(const QString& message, long firebirdCode, int sqlCode)
    : m_message(message),
      m_utf8(message.toUtf8()),
      m_firebirdCode(firebirdCode),
      m_sqlCode(sqlCode)
{}

DatabaseError DatabaseError::fromStatusVector(const intptr_t* statusVector, const QString& context)
{
    // The context becomes the message only when the vector holds no error.
    if (!statusVector || statusVector[0] != isc_arg_gds || statusVector[1] == 0)
        return DatabaseError(context.isEmpty() ? QStringLiteral("Erreur inconnue de la base de données") : context);

    QStringList lines;
    const ISC_STATUS* cursor = statusVector;
    char buffer[1024];
    // fb_interpret advances the cursor by one message per call and returns 0 at the end. The codes
    // below are therefore read from statusVector, which has not moved.
    while (fb_interpret(buffer, sizeof buffer, &cursor) > 0)
        lines << decodeServerText(buffer);
    const int sqlCode = int(isc_sqlcode(statusVector));
    return DatabaseError(lines.join(QLatin1Char('\n')), firstGdsCode(statusVector), sqlCode);
}

DatabaseError DatabaseError::commitInterrupted(const DatabaseError& cause)
{
    DatabaseError error(CommitInterruptedText + QLatin1Char('\n') + cause.message(), cause.m_firebirdCode,
                        cause.m_sqlCode);
    // The kind is set afterwards because the constructor leaves it at Failure.
    error.m_kind = Kind::CommitInterrupted;
    return error;
}

bool DatabaseError::isLostConnectionCode(long firebirdCode)
{
    switch (firebirdCode) {
    case isc_network_error:
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_lost_db_connection:
    case isc_conn_lost:
    case isc_att_shutdown:
    case isc_shutdown: return true;
    default: return false;
    }
}

} // namespace db
