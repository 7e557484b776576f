/*
 * Builds ODBC connection strings and takes them apart again. The builders pass their values
 * through connectionValue, which adds braces where the syntax needs them. In the other direction
 * splitPairs cuts a string into pairs, keeping each value both as written and without its braces.
 * connectionPairs hands out the second form, while maskedConnectionString puts the text together
 * again from the first.
 */
#include "platform/extdb/connection_string.h"

#include "platform/extdb/source_error.h"

#include <QStringList>

namespace extdb {

QString connectionValue(const QString& value)
{
    // Blanks at either end call for braces too, since a bare value could lose them.
    bool plain = value == value.trimmed();
    for (const QChar character : value)
        if (character == QLatin1Char(';') || character == QLatin1Char('{') || character == QLatin1Char('}'))
            plain = false;
    if (plain)
        return value;
    // Inner closing braces are doubled before the outer pair is added, so the outer one stays
    // single: "a}b;c" becomes "{a}}b;c}".
    QString braced = value;
    braced.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + braced + QLatin1Char('}');
}

QString dataSourceConnectionString(const QString& dataSourceName, const QString& user, const QString& password)
{
    QString text = QStringLiteral("DSN=") + connectionValue(dataSourceName) + QLatin1Char(';');
    if (!user.isEmpty())
        text += QStringLiteral("UID=") + connectionValue(user) + QLatin1Char(';');
    if (!password.isEmpty())
        text += QStringLiteral("PWD=") + connectionValue(password) + QLatin1Char(';');
    return text;
}

QString accessConnectionString(const QString& file)
{
    return QStringLiteral("DRIVER={MDBTools};DBQ=") + connectionValue(file) + QLatin1Char(';');
}

QString sqliteConnectionString(const QString& file)
{
    // Any name connectionValue would change is refused, so a blank at either end of it fails here
    // as well.
    if (connectionValue(file) != file)
        throw SourceError(
            QStringLiteral("Le pilote SQLite n'accepte pas le nom de fichier « %1 » : renommez-le sans « ; » "
                           "ni accolade.")
                .arg(file));
    return QStringLiteral("DRIVER={SQLite3};Database=") + file + QStringLiteral(";NoCreat=1;");
}

namespace {

struct Pair {
    QString key;
    QString rawValue; // as written, braces included
    QString value;
};

// Moves position from one part to the next; each turn ends one past a semicolon or past the end of
// the text, which stops the loop.
QList<Pair> splitPairs(const QString& connection)
{
    QList<Pair> pairs;
    int position = 0;
    const int length = connection.size();
    while (position < length) {
        int equals = connection.indexOf(QLatin1Char('='), position);
        const int nextSemicolon = connection.indexOf(QLatin1Char(';'), position);
        // In "Demo;UID=x" the semicolon at 4 comes before the equals sign at 8, so "Demo" is a
        // part without a value rather than the start of a key.
        if (equals < 0 || (nextSemicolon >= 0 && nextSemicolon < equals)) {
            // A part without "=" (a bare name, the resources folder) stays as it is.
            const int end = nextSemicolon < 0 ? length : nextSemicolon;
            pairs.append(Pair{connection.mid(position, end - position), QString(), QString()});
            pairs.last().key.prepend(QChar(0)); // marks "no value"
            position = end + 1;
            continue;
        }
        Pair pair;
        pair.key = connection.mid(position, equals - position);
        int end = equals + 1;
        if (end < length && connection[end] == QLatin1Char('{')) {
            ++end;
            // A semicolon inside the braces is ordinary text here. "{a}}b;c}" gives the value
            // "a}b;c": the doubled brace adds one, the single brace ends the value. Without a
            // closing brace the value runs to the end of the text.
            while (end < length) {
                if (connection[end] == QLatin1Char('}')) {
                    if (end + 1 < length && connection[end + 1] == QLatin1Char('}')) {
                        pair.value += QLatin1Char('}');
                        end += 2;
                        continue;
                    }
                    ++end;
                    break;
                }
                pair.value += connection[end];
                ++end;
            }
            // Text between the closing brace and the next semicolon stays in rawValue but is left
            // out of value.
            const int semicolon = connection.indexOf(QLatin1Char(';'), end);
            const int valueEnd = semicolon < 0 ? length : semicolon;
            pair.rawValue = connection.mid(equals + 1, valueEnd - equals - 1);
            position = valueEnd + 1;
        } else {
            const int semicolon = connection.indexOf(QLatin1Char(';'), end);
            const int valueEnd = semicolon < 0 ? length : semicolon;
            pair.rawValue = connection.mid(equals + 1, valueEnd - equals - 1);
            pair.value = pair.rawValue;
            position = valueEnd + 1;
        }
        pairs.append(pair);
    }
    return pairs;
}

} // namespace

QList<QPair<QString, QString>> connectionPairs(const QString& connection)
{
    // Parts marked as having no value are skipped, so callers see real pairs only, in the order
    // written and with repeated keys kept.
    QList<QPair<QString, QString>> result;
    for (const Pair& pair : splitPairs(connection))
        if (!pair.key.startsWith(QChar(0)))
            result.append({pair.key.trimmed(), pair.value});
    return result;
}

QString maskedConnectionString(const QString& connection)
{
    QString result;
    for (const Pair& pair : splitPairs(connection)) {
        // Dropping the first character removes the marker splitPairs put there, which leaves the
        // part as it was written.
        if (pair.key.startsWith(QChar(0)))
            result += pair.key.mid(1);
        else if (pair.key.trimmed().compare(QStringLiteral("PWD"), Qt::CaseInsensitive) == 0)
            result += pair.key + QStringLiteral("=********");
        else
            result += pair.key + QLatin1Char('=') + pair.rawValue;
        result += QLatin1Char(';');
    }
    // As many separators as the text had: only the last one may be missing.
    if (!connection.endsWith(QLatin1Char(';')) && result.endsWith(QLatin1Char(';')))
        result.chop(1);
    return result;
}

} // namespace extdb
