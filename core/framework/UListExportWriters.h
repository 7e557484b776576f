#pragma once
// The list export's documents other than the spreadsheet, each as the bytes
// of its file: HTML, Word and RTF (an RTF document), text in columns, CSV and
// tab-separated (through text::CsvWriter), DIF and SYLK; and the clipboard's
// text. The documents meant for reading carry the caption above the columns
// and the export date below them; the formats other programs read back (CSV,
// tab, DIF, SYLK, clipboard) hold the column titles and the rows alone.

#include "core/framework/UListExportFormat.h"

#include <QByteArray>
#include <QString>

class TListExportTable;

class TListExportWriters {
public:
    // Every format but Excel, which writes its file itself.
    static QByteArray document(TListExportFormat format, const TListExportTable& table);

    static QByteArray html(const TListExportTable& table);
    static QByteArray rtf(const TListExportTable& table);
    static QByteArray text(const TListExportTable& table);
    static QByteArray csv(const TListExportTable& table, QChar separator);
    static QByteArray dif(const TListExportTable& table);
    static QByteArray sylk(const TListExportTable& table);
    // Tab-separated lines, as a spreadsheet pastes them.
    static QString clipboardText(const TListExportTable& table);
};
