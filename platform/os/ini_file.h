#pragma once
// An ini file with the semantics the installation's files were written for:
// section and key names are case-insensitive ("SERVER" and "server" are one
// section), the first of duplicate sections or keys wins, values are
// Windows-1252 text trimmed of blanks and of one pair of surrounding quotes.
// A write goes to the file at once, in place: every other line, comment and
// the line-ending style are kept. Changes made by other programs between two
// calls are seen, as the file is read again when it changed.

#include <QDateTime>
#include <QFileDevice>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace os {

class IniFile {
public:
    // Far above any real ini file; a larger file (another file under the ini's
    // name) is not read into memory: it reads as empty and writes are refused.
    static constexpr qint64 maximumFileSize = 64 * 1024 * 1024;

    explicit IniFile(QString path);

    const QString& path() const { return m_path; }

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // Decimal, or hexadecimal after "0x" or "$"; anything else gives the default.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    // Read as an integer: non-zero is true ("1"), so "true" gives the default.
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;

    // Raise OsError when the file cannot be read or written, or the value does
    // not fit Windows-1252.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);
    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    // Permissions given to the file whenever it is written (for files that hold secrets).
    void setWritePermissions(QFileDevice::Permissions permissions) { m_writePermissions = permissions; }

private:
    struct Line {
        QString text;
        QString section; // set on a "[section]" line
        QString key; // set on a "key=value" line
        QString value;
    };

    void reloadIfChanged() const;
    void load() const;
    void loadForWrite();
    void save() const;
    int sectionLine(const QString& section) const; // -1 when absent
    int sectionEnd(int headerLine) const; // first line after the section
    int keyLine(const QString& section, const QString& key) const;
    static Line parse(const QString& text);

    QString m_path;
    mutable std::vector<Line> m_lines;
    mutable QDateTime m_loadedModified;
    mutable qint64 m_loadedSize = -1;
    mutable QString m_lineEnding = QStringLiteral("\n");
    mutable bool m_utf8 = false;
    // Why a file that exists could not be read; a write would replace it with
    // the one line written, so writes are refused until it reads again.
    mutable QString m_readError;
    std::optional<QFileDevice::Permissions> m_writePermissions;
};

} // namespace os
