#pragma once
// How the import wizard reads a CSV line: only the separator splits (blanks
// stay part of the values); a value that begins with a double quote runs to
// its closing quote, two double quotes inside standing for one, so it may
// hold separators; a separator at the end of the line adds an empty last
// value. The separator itself is the chosen one, else ";" when the first line
// holds one, else ",".

#include <QChar>
#include <QString>
#include <QStringList>

namespace wyn {

class CsvLineSplitter {
public:
    static QStringList split(const QString& line, QChar separator);
    static QChar detectSeparator(const QString& firstLine, const QString& chosenEntry);
};

} // namespace wyn
