/*
 * Cuts a CSV line into values in a single pass, with one position moving forward through quoted
 * and unquoted text alike. An empty line gives one empty value, not an empty list.
 */
#include "admintool/transfer/csv_line_splitter.h"

namespace wyn {

QStringList CsvLineSplitter::split(const QString& line, QChar separator, qsizetype* unclosedValue)
{
    if (unclosedValue)
        *unclosedValue = -1;
    QStringList values;
    QString value;
    qsizetype position = 0;
    const qsizetype length = line.size();
    while (true) {
        value.clear();
        if (position < length && line.at(position) == u'"') {
            ++position;
            bool closed = false;
            while (position < length && !closed) {
                const QChar character = line.at(position++);
                if (character != u'"') {
                    // With ";" as separator, "a;b""c"x; gives two values: a;b"cx and an empty one.
                    value += character;
                } else if (position < length && line.at(position) == u'"') {
                    value += u'"';
                    ++position;
                } else {
                    closed = true;
                }
            }
            // The current value is not in the list yet, so the list's size is its index.
            if (!closed && unclosedValue)
                *unclosedValue = values.size();
        }
        // Also picks up text between a closing quote and the next separator, joining it to the
        // quoted part.
        while (position < length && line.at(position) != separator)
            value += line.at(position++);
        values.append(value);
        if (position >= length)
            return values;
        ++position; // the separator; one at the very end still gives an empty value
    }
}

QChar CsvLineSplitter::detectSeparator(const QString& firstLine, const QString& chosenEntry)
{
    if (!chosenEntry.isEmpty())
        return chosenEntry.at(0);
    return firstLine.contains(u';') ? u';' : u',';
}

} // namespace wyn
