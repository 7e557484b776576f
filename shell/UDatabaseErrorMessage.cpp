/*
 * Chooses the French text for a database error and builds the report of a failed start-up.
 * textFor() returns at its first matching test, so the order of the tests decides which text wins
 * when an error fits several. isLostConnection() and isSecurityDatabaseRefusal() do the sorting
 * for it and can also be called alone. Some texts announce that the application will end, but
 * nothing here ends it: that is left to the caller.
 */
#include "shell/UDatabaseErrorMessage.h"

#include "platform/db/database_error.h"

#include <QTextStream>

namespace {

// isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection,
// isc_conn_lost... and the shut-down of the attachment by the server.
constexpr long LostConnectionCodes[] = {
    335544721, // network_error
    335544726, // net_read_err
    335544727, // net_write_err
    335544741, // lost_db_connection
    335544648, // conn_lost
    335544856, // att_shutdown
    335544528, // shutdown
};

} // namespace

// A code missing from the list counts as an ordinary error: unless a commit was interrupted,
// textFor() then gives a text that does not announce the end of the application.
bool TDatabaseErrorMessage::isLostConnection(long firebirdCode)
{
    for (const long code : LostConnectionCodes) {
        if (code == firebirdCode)
            return true;
    }
    return false;
}

bool TDatabaseErrorMessage::isSecurityDatabaseRefusal(const db::DatabaseError& error)
{
    // isc_psw_attach, and every failure to open or lock the security file.
    constexpr long PasswordDatabaseAttach = 335544653;
    if (error.firebirdCode() == PasswordDatabaseAttach)
        return true;
    // The code alone does not settle it, so the wording is searched too, ignoring case: a message
    // naming "SECURITY3.FDB" matches whatever its code.
    const QString message = error.message();
    return message.contains(QStringLiteral("security3.fdb"), Qt::CaseInsensitive)
        || message.contains(QStringLiteral("security database"), Qt::CaseInsensitive)
        || message.contains(QStringLiteral("password database"), Qt::CaseInsensitive);
}

QString TDatabaseErrorMessage::textFor(const db::DatabaseError& error)
{
    const QString code = QString::number(error.firebirdCode());
    // Tested first, and partly on the message: an error with the ForeignKey code whose message
    // names the security database gets this text, not the one about linked records.
    if (isSecurityDatabaseRefusal(error))
        return QStringLiteral("La gestion des comptes du serveur de base de données a été refusée : la base de "
                              "sécurité de Firebird est inaccessible (elle est peut-être tenue par le serveur "
                              "Firebird de cette machine).\r\n\r\nErreur N° : ")
            + code + QStringLiteral("\r\nMessage : ") + error.message();
    if (error.firebirdCode() == DuplicateKey)
        return QStringLiteral(
                   "Tentative de création de doublon !!\r\n\r\nL'enregistrement que vous essayez d'insérer existe "
                   "déjà dans la base de données\r\nModifiez ou supprimer votre enregistrement\r\n\r\nMessage : ")
            + error.message();
    if (error.firebirdCode() == ForeignKey)
        return QStringLiteral(
                   "L'élément que vous essayez de supprimer ou d'insérer à des liens avec d'autres "
                   "enregistrements de la base de données. \r\nL'action est impossible : \r\n - Vous voulez "
                   "supprimer : supprimez auparavant les sous-éléments \r\n - Vous voulez insérer : vérifiez "
                   "que vos données sont correctements saisies\r\n\r\nInformation détaillée sur l'erreur:\r\n"
                   "Erreur N° : ")
            + code + QStringLiteral("\r\nMessage : ") + error.message();
    // The commit may have been written: "may be lost" would send the user to
    // enter again what the server perhaps kept.
    if (error.kind() == db::DatabaseError::Kind::CommitInterrupted)
        return QStringLiteral("La connexion a été perdue pendant l'enregistrement : les modifications ont peut-être "
                              "été enregistrées, ou non ; vérifiez les données après la reconnexion."
                              "\r\n\r\nl'application va se terminer \r\n");
    if (isLostConnection(error.firebirdCode()))
        return QStringLiteral("La connexion a été perdue, \r\nles informations non enregistrées pourront être perdues."
                              "\r\n\r\nl'application va se terminer \r\n");
    // Reached by whatever matched nothing above. The class name is fixed text, not read from the
    // error; only the code and the message vary.
    return QStringLiteral("Erreur de la base de données, informations sur l'erreur :\r\n\r\nClass : EIBInterbaseError"
                          "\r\n\r\nErreur N° : ")
        + code + QStringLiteral("\r\n\r\nMessage : ") + error.message() + QStringLiteral("\r\n");
}

QString TDatabaseErrorMessage::startupFailureText(const QString& fixedText, const QString& databasePath,
                                                  const QString& reason)
{
    // An empty path or a blank reason is replaced by a remark, so no label stands without a value.
    // An empty path with the reason "\n" ends the text with "Base de données : (aucune)" and
    // "Raison : (aucune raison donnée)".
    const QString shownPath = databasePath.isEmpty() ? QStringLiteral("(aucune)") : databasePath;
    const QString shownReason =
        reason.trimmed().isEmpty() ? QStringLiteral("(aucune raison donnée)") : reason.trimmed();
    return fixedText + QStringLiteral("\r\n\r\nBase de données : ") + shownPath + QStringLiteral("\r\nRaison : ")
        + shownReason;
}

void TDatabaseErrorMessage::writeToStandardError(const QString& text)
{
    QString line = text;
    // The pairs must go first: replacing the single "\r" before them would turn each "\r\n" into
    // two line breaks. "a\r\nb\rc" comes out as three lines.
    line.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Qt::endl also flushes, so the text is out even if the program ends right after.
    QTextStream(stderr) << line << Qt::endl;
}
