#pragma once
// An ini file held in memory, with the rules of the platform's profile files:
// section and key names compared ignoring case, blanks around names and values
// dropped, lines of ';' comments skipped. Values stay the Windows-1252 bytes
// of the file; the text accessors convert them.
//
// The tool keeps this reader rather than os::IniFile because its files need
// what that one does differently: the snippets of WYN.cb are stored one SQL
// line per value, and a line such as 'A', 'B' must read back with its quotes
// (os::IniFile drops a pair of surrounding quotes); IBConnections.ini and the
// settings are written whole, CRLF, in memory order as earlier versions wrote
// them, with line breaks in a value turned into blanks and missing characters
// into '?' (os::IniFile edits the file in place, one write to disk per value,
// keeps the file's line endings and refuses such values).

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace wyn {

class IniFile {
public:
    IniFile() = default;

    // Replaces the content with the file's; a missing file gives an empty
    // content and false. A file that exists but cannot be read raises WynError.
    bool load(const QString& fileName);
    // Writes the whole content, replacing the file; failures raise WynError.
    void save(const QString& fileName) const;

    void parse(const QByteArray& bytes);
    QByteArray toBytes() const;

    void clear();
    QStringList sectionNames() const;
    bool hasSection(const QString& section) const;
    QStringList keys(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;

    QByteArray readBytes(const QString& section, const QString& key, const QByteArray& fallback = {}) const;
    QString readString(const QString& section, const QString& key, const QString& fallback = {}) const;
    // Missing or non-numeric values give the fallback.
    int readInteger(const QString& section, const QString& key, int fallback) const;
    bool readBool(const QString& section, const QString& key, bool fallback) const;

    void writeBytes(const QString& section, const QString& key, const QByteArray& value);
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);

    void eraseSection(const QString& section);
    void deleteKey(const QString& section, const QString& key);

private:
    struct Entry {
        QString key;
        QByteArray value;
    };
    struct Section {
        QString name;
        QList<Entry> entries;
        QHash<QString, int> keyIndex;
    };

    static QString fold(const QString& name);
    const Section* findSection(const QString& name) const;
    Section& sectionForWriting(const QString& name);
    const Entry* findEntry(const QString& section, const QString& key) const;
    void rebuildSectionIndex();

    QList<Section> m_sections;
    QHash<QString, int> m_sectionIndex;
};

} // namespace wyn
