/*
 * Plain string work on file names: unwanted characters are replaced one for one, and an extension
 * is exchanged without touching the folder. No file is looked at.
 */
#include "admintool/transfer/transfer_file_names.h"

namespace wyn {

QString TransferFileNames::safeName(const QString& name)
{
    QString safe = name;
    for (QChar& character : safe) {
        if (character == u'/' || character == u'\\' || character.category() == QChar::Other_Control)
            character = u'_';
    }
    return safe;
}

QString TransferFileNames::withExtension(const QString& fileName, ExportOptions::Type type)
{
    const qsizetype folderEnd = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\')) + 1;
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A dot counts only after the first character of the file part. In "a.b/T" the dot is at 1 and
    // the file part starts at 4, so the name stays whole; ".x" keeps its dot too.
    const QString base = dot > folderEnd ? fileName.left(dot) : fileName;
    switch (type) {
    case ExportOptions::Type::CSV: return base + QStringLiteral(".csv");
    case ExportOptions::Type::Raw: return base + QStringLiteral(".raw");
    case ExportOptions::Type::XML: return base + QStringLiteral(".xml");
    default: return base;
    }
}

QString TransferFileNames::importLogName(const QString& tableName)
{
    return safeName(tableName) + QStringLiteral("_Import.log");
}

} // namespace wyn
