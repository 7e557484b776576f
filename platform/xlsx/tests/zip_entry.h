#pragma once
// Reads one entry of a written workbook back, as the spreadsheet program would.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <zip.h>

namespace xlsx::testing {

inline QByteArray zipEntry(const QString& path, const char* entry)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return {};
    QByteArray bytes;
    zip_stat_t stat;
    if (zip_stat(archive, entry, 0, &stat) == 0) {
        if (zip_file_t* file = zip_fopen(archive, entry, 0)) {
            bytes.resize(qsizetype(stat.size));
            bytes.resize(qsizetype(std::max<zip_int64_t>(0, zip_fread(file, bytes.data(), stat.size))));
            zip_fclose(file);
        }
    }
    zip_close(archive);
    return bytes;
}

} // namespace xlsx::testing
