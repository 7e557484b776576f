/*
 * Chooses the text to show for an exception and rewords in English the French messages that the
 * database layer raises itself. The exception's type decides the path: the tool's own errors and
 * server errors keep their message, and a database error without server codes is matched against a
 * table of patterns. The table is compiled at its first use and then shared by later calls. A
 * message that fits no pattern passes through unchanged, so a changed French wording shows up as
 * French text rather than as a failure.
 */
#include "admintool/common/platform_error_text.h"

#include "admintool/common/wyn_error.h"
#include "platform/db/database_error.h"

#include <QRegularExpression>

#include <utility>
#include <vector>

namespace wyn {

namespace {

// The number in a placeholder is that of the capture group in the French pattern, so the English
// sentence may use the groups in another order.
struct Translation {
    QRegularExpression french;
    QString english; // %1, %2... the captured parts
};

// Compiling the patterns is the costly part, so the static local does it once. The entries are
// regular expressions: parentheses and plus signs that belong to the message are escaped, and
// unescaped parentheses capture.
const std::vector<Translation>& translations()
{
    static const std::vector<Translation> table = [] {
        const std::pair<const char*, const char*> pairs[] = {
            {"La base de données n'est pas connectée", "The database is not connected."},
            {"Aucune base de données n'est indiquée", "No database is given."},
            {"Impossible de changer de base de données pendant la connexion",
             "The database cannot be changed while it is connected."},
            {"Erreur inconnue de la base de données", "Unknown database error."},
            {"Le BLOB est déjà ouvert", "The BLOB is already open."},
            {"Un BLOB en cours d'écriture ne se lit pas", "A BLOB being written cannot be read."},
            {"Un BLOB ouvert en lecture ne s'écrit pas", "A BLOB opened for reading cannot be written."},
            {"Le caractère « (.*) » \\(U\\+(\\w+)\\) ne peut pas être enregistré dans le jeu de caractères (\\S+)",
             "The character \"%1\" (U+%2) cannot be carried by the character set %3."},
            {"Texte Unicode invalide \\(demi-caractère isolé\\) pour le jeu de caractères (\\S+)",
             "Invalid Unicode text (a lone half of a character) for the character set %1."},
            {"Valeur numérique attendue pour le paramètre (.*) : (.*)", "A number is expected for parameter %1: %2"},
            {"Valeur numérique invalide : (.*)", "Invalid number: %1"},
            {"Dépassement de capacité numérique : (.*)", "Numeric overflow: %1"},
            {"Conversion impossible de « (.*) » en booléen", "\"%1\" cannot be read as a boolean."},
            {"Dossier impossible à créer : (.*)", "Cannot create folder %1."},
            {"Trop d'événements \\((\\d+) au plus\\)", "Too many events (%1 at most)."},
            {"Aucun événement à attendre", "No event to wait for."},
            {"Nom d'événement invalide : (.*)", "Invalid event name: %1"},
            {"Le champ calculé '(.*)' ne peut pas être modifié", "The calculated field '%1' cannot be changed."},
            {"Le champ '(.*)' ne peut pas être modifié pendant le calcul",
             "The field '%1' cannot be changed while fields are calculated."},
            {"Le champ '(.*)' ne peut pas être modifié", "The field '%1' cannot be changed."},
            {"Le champ '(.*)' n'a pas de jeu de référence", "The field '%1' has no lookup data set."},
            {"Le champ '(.*)' n'appartient à aucun jeu de données", "The field '%1' belongs to no data set."},
            // A data set's refusals start with its name.
            {"(.*) : des mises à jour sont en attente", "%1: changes are pending."},
            {"(.*) : champ '(.*)' introuvable", "%1: field '%2' not found."},
            {"(.*) : opération impossible sur un jeu de données fermé", "%1: the data set is closed."},
            {"(.*) : opération impossible sur un jeu de données vide", "%1: the data set is empty."},
            {"(.*) : impossible de modifier un jeu de données en lecture seule", "%1: the data set is read-only."},
            {"(.*) : cette ligne est déjà supprimée", "%1: the row is already deleted."},
            {"(.*) : cette ligne est supprimée", "%1: the row is deleted."},
            {"(.*) : la base de données n'est pas connectée", "%1: the database is not connected."},
            {"(.*) : la requête est vide", "%1: the statement is empty."},
            {"(.*) : la requête ne renvoie pas de lignes", "%1: the statement returns no rows."},
            {"(.*) : le jeu de données n'est pas en mode édition ou insertion",
             "%1: the data set is not being edited."},
            {"(.*) : paramètre '(.*)' introuvable", "%1: parameter '%2' not found."},
            {"(.*) : aucune base de données ou transaction n'est associée", "%1: no database or transaction is set."},
        };
        std::vector<Translation> built;
        // The anchors make a pattern fit the whole message, so "ne peut pas être modifié" does not
        // also claim the longer message ending in "pendant le calcul". The dot option lets a
        // captured value contain line breaks. The literals are decoded as UTF-8, without which the
        // accented letters would not match.
        for (const auto& [french, english] : pairs)
            built.push_back({QRegularExpression(QStringLiteral("^") + QString::fromUtf8(french) + QStringLiteral("$"),
                                                QRegularExpression::DotMatchesEverythingOption),
                             QString::fromUtf8(english)});
        return built;
    }();
    return table;
}

} // namespace

// Tries the patterns in table order and uses the first that fits.
QString PlatformErrorText::english(const QString& message)
{
    for (const Translation& translation : translations()) {
        const QRegularExpressionMatch match = translation.french.match(message);
        if (!match.hasMatch())
            continue;
        QString text = translation.english;
        // Group 0 is the whole match, so counting starts at 1, and a pattern without groups skips
        // the loop. "Trop d'événements (15 au plus)" captures "15" and gives "Too many events (15
        // at most)."
        for (int index = 1; index <= match.lastCapturedIndex(); ++index)
            text.replace(QStringLiteral("%") + QString::number(index), match.captured(index));
        return text;
    }
    return message;
}

// One nonzero code of the two is enough. An exception of another type makes the cast yield null,
// and the answer is false.
bool PlatformErrorText::hasServerCodes(const std::exception& error)
{
    const auto* database = dynamic_cast<const db::DatabaseError*>(&error);
    return database && (database->firebirdCode() != 0 || database->sqlCode() != 0);
}

// A WynError is returned as worded, before the database test. For a DatabaseError, both codes at 0
// lead to english(), while an SQL code of -104 keeps the server's message. Anything else falls
// back to what(), read as UTF-8.
QString PlatformErrorText::of(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const WynError*>(&error))
        return own->message();
    if (const auto* database = dynamic_cast<const db::DatabaseError*>(&error))
        return hasServerCodes(error) ? database->message() : english(database->message());
    return QString::fromUtf8(error.what());
}

} // namespace wyn
