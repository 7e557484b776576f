#pragma once
// The CSV settings of the export wizard: the separator character, and whether
// character values are trimmed and quoted.

#include <QChar>
#include <QString>

namespace wyn {

struct CsvOptions {
    QChar separator = u';';
    bool quoteStrings = false;
    bool trimStrings = true;

    // The wizard's separator list: "," first, "<TAB>" as TAB, ";" otherwise.
    static QChar separatorOfEntry(int entryIndex, const QString& entryText);
};

} // namespace wyn
