/*
 * Keeps the label, extension and save filter of the export formats in one constant table, which
 * the functions below read by the format's enum value or walk in order.
 */
#include "core/framework/UListExportFormat.h"

namespace {

struct FormatText {
    TListExportFormat format;
    // Labels and filter names are read as UTF-8 because they hold accents; extensions are read as
    // Latin-1.
    const char* label;
    const char* extension;
    const char* filterName;
};

// The Word document is an RTF file under Word's extension, which Word and
// every word processor open.
constexpr FormatText formatTexts[] = {
    {TListExportFormat::Html, "HTML", "html", "Document HTML"},
    {TListExportFormat::Excel, "Excel", "xlsx", "Classeur Excel"},
    {TListExportFormat::Word, "Word", "doc", "Document Word"},
    {TListExportFormat::Text, "Texte", "txt", "Fichier texte"},
    {TListExportFormat::Csv, "CSV", "csv", "Fichier CSV"},
    {TListExportFormat::Tab, "Texte séparé par des tabulations", "txt", "Fichier texte tabulé"},
    {TListExportFormat::Rtf, "RTF", "rtf", "Document RTF"},
    {TListExportFormat::Dif, "DIF", "dif", "Fichier DIF"},
    {TListExportFormat::Sylk, "SYLK", "slk", "Fichier SYLK"},
    {TListExportFormat::Clipboard, "Presse-papier", "", ""},
};

// The enum value is the row index, so the table must follow the enum's order: Excel is 1 and finds
// the second row. A format added to one must be added at the same place in the other.
const FormatText& textOf(TListExportFormat format)
{
    return formatTexts[int(format)];
}

} // namespace

QList<TListExportFormat> TListExportFormats::all()
{
    QList<TListExportFormat> formats;
    for (const FormatText& text : formatTexts)
        formats.append(text.format);
    return formats;
}

QString TListExportFormats::label(TListExportFormat format)
{
    return QString::fromUtf8(textOf(format).label);
}

QString TListExportFormats::extension(TListExportFormat format)
{
    return QString::fromLatin1(textOf(format).extension);
}

QString TListExportFormats::fileFilter(TListExportFormat format)
{
    if (!writesFile(format))
        return {};
    // Excel gives "Classeur Excel (*.xlsx)".
    return QString::fromUtf8(textOf(format).filterName) + QStringLiteral(" (*.") + extension(format)
        + QStringLiteral(")");
}
