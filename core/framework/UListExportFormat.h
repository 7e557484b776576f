#pragma once
// The formats the list export offers, in the order of its dialog, with the
// name shown, the file extension and the save dialog's filter of each.

#include <QList>
#include <QString>

enum class TListExportFormat { Html, Excel, Word, Text, Csv, Tab, Rtf, Dif, Sylk, Clipboard };

class TListExportFormats {
public:
    static QList<TListExportFormat> all();
    static QString label(TListExportFormat format);
    // Without the dot; empty for the clipboard.
    static QString extension(TListExportFormat format);
    static QString fileFilter(TListExportFormat format);
    static bool writesFile(TListExportFormat format) { return format != TListExportFormat::Clipboard; }
};
