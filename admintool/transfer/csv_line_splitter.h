#pragma once
// How the import wizard reads a CSV line: only the separator splits (blanks
// stay part of the values); a value that begins with a double quote runs to
// its closing quote, two double quotes inside standing for one, so it may
// hold separators; a separator at the end of the line adds an empty last
// value. The separator itself is the chosen one, else ";" when the first line
// holds one, else ",". A quote never closed runs to the end of the line; the
// caller may ask which value that was, to warn about it.

#include <QChar>
#include <QString>
#include <QStringList>

namespace wyn {

class CsvLineSplitter {
public:
    // unclosedValue, when given, receives the index of the value whose quote
    // is never closed, or -1.
    static QStringList split(const QString& line, QChar separator, qsizetype* unclosedValue = nullptr);
    static QChar detectSeparator(const QString& firstLine, const QString& chosenEntry);
};

} // namespace wyn
