/*
 * Holds an ini file in memory as an ordered list of sections, each with an ordered list of
 * entries, and converts it from and to bytes. Lookups go through hashes from folded names to list
 * positions, so names match without regard to case while their first spelling and order are kept
 * for writing. Every change to a list must keep these positions right. Values stay as code page
 * bytes until a typed read converts them, while names are held as text. Comment lines are not
 * kept, so loading and saving a file drops them.
 */
#include "admintool/common/ini_file.h"

#include "platform/text/code_page.h"
#include "admintool/common/wyn_error.h"

#include <QFile>
#include <QSaveFile>

namespace wyn {

namespace {

bool isBlank(char character)
{
    return character == ' ' || character == '\t';
}

// Only spaces and tabs are cut; other control characters at the ends remain part of the text.
QByteArray trimBlanks(const QByteArray& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QList<QByteArray> splitLines(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype index = 0; index < bytes.size(); ++index) {
        const char character = bytes.at(index);
        if (character != '\r' && character != '\n')
            continue;
        lines.append(bytes.mid(start, index - start));
        // A carriage return followed by a line feed is one break, while either alone is a break
        // too. "a\r\nb" gives two lines, not three.
        if (character == '\r' && index + 1 < bytes.size() && bytes.at(index + 1) == '\n')
            ++index;
        start = index + 1;
    }
    // Text after the last break is a line of its own; a file that ends with a break gets no extra
    // empty line.
    if (start < bytes.size())
        lines.append(bytes.mid(start));
    return lines;
}

// Characters the code page lacks become '?', as the tool's files always had them.
QByteArray encodeLeniently(const QString& text)
{
    return ::text::CodePage::toWindows1252(text, ::text::CodePage::Unrepresentable::Replace);
}

// A file saved by an editor as UTF-8 with a byte order mark is taken back to
// the code page of the tool's files.
QByteArray toCodePage(const QByteArray& bytes)
{
    static const QByteArray utf8Mark("\xEF\xBB\xBF");
    if (!bytes.startsWith(utf8Mark))
        return bytes;
    return encodeLeniently(QString::fromUtf8(bytes.mid(utf8Mark.size())));
}

} // namespace

// Every index insertion and lookup must go through this, or names that differ only in case or
// outer blanks would count as different.
QString IniFile::fold(const QString& name)
{
    return name.trimmed().toCaseFolded();
}

bool IniFile::load(const QString& fileName)
{
    // The old content goes first, so a missing file leaves the object empty and returns false. A
    // file that exists but cannot be opened raises instead.
    clear();
    QFile file(fileName);
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly))
        throw WynError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    parse(file.readAll());
    return true;
}

void IniFile::save(const QString& fileName) const
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw WynError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    // The tool's ini files hold its user's connections (passwords among them),
    // settings and layouts: user-only from the moment they are created, set
    // on the temporary file before anything is written to it.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw WynError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    const QByteArray bytes = toBytes();
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw WynError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, file.errorString()));
}

void IniFile::parse(const QByteArray& bytes)
{
    clear();
    // Points into m_sections, whose elements may move when a section is added. That is harmless
    // here because the same step sets the pointer anew.
    Section* current = nullptr;
    for (const QByteArray& rawLine : splitLines(toCodePage(bytes))) {
        const QByteArray line = trimBlanks(rawLine);
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        if (line.startsWith('[')) {
            qsizetype close = line.indexOf(']');
            // A header without its closing bracket runs to the end of the line, so "[Main" still
            // opens Main. Text after the bracket is ignored.
            if (close < 0)
                close = line.size();
            // A section name that appears again continues the earlier section, so its entries are
            // merged there.
            current = &sectionForWriting(text::CodePage::fromWindows1252(trimBlanks(line.mid(1, close - 1))));
            continue;
        }
        if (!current)
            continue; // lines before the first section belong to no section
        // Only the first equals sign separates: "a = b=c" gives the key a and the value b=c. A
        // line without one is a key with an empty value, and a line with nothing before it is
        // skipped.
        const qsizetype equals = line.indexOf('=');
        const QString key = text::CodePage::fromWindows1252(trimBlanks(equals < 0 ? line : line.left(equals)));
        if (key.isEmpty())
            continue;
        const QString folded = fold(key);
        if (current->keyIndex.contains(folded))
            continue; // the first of twin keys is the one the platform reads
        // The index takes the current size before the append, which is the position the new entry
        // is about to get.
        current->keyIndex.insert(folded, int(current->entries.size()));
        current->entries.append({key, equals < 0 ? QByteArray() : trimBlanks(line.mid(equals + 1))});
    }
}

QByteArray IniFile::toBytes() const
{
    QByteArray bytes;
    for (const Section& section : m_sections) {
        // Puts an empty line between sections but none before the first.
        if (!bytes.isEmpty())
            bytes.append("\r\n");
        bytes.append('[').append(encodeLeniently(section.name)).append("]\r\n");
        for (const Entry& entry : section.entries)
            bytes.append(encodeLeniently(entry.key)).append('=').append(entry.value).append("\r\n");
    }
    return bytes;
}

void IniFile::clear()
{
    m_sections.clear();
    m_sectionIndex.clear();
}

QStringList IniFile::sectionNames() const
{
    QStringList names;
    for (const Section& section : m_sections)
        names.append(section.name);
    return names;
}

bool IniFile::hasSection(const QString& section) const
{
    return findSection(section) != nullptr;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList names;
    if (const Section* found = findSection(section)) {
        for (const Entry& entry : found->entries)
            names.append(entry.key);
    }
    return names;
}

// True for a key with an empty value as well, which tells it apart from a missing key.
bool IniFile::hasKey(const QString& section, const QString& key) const
{
    return findEntry(section, key) != nullptr;
}

QByteArray IniFile::readBytes(const QString& section, const QString& key, const QByteArray& fallback) const
{
    const Entry* entry = findEntry(section, key);
    return entry ? entry->value : fallback;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& fallback) const
{
    const Entry* entry = findEntry(section, key);
    return entry ? text::CodePage::fromWindows1252(entry->value) : fallback;
}

int IniFile::readInteger(const QString& section, const QString& key, int fallback) const
{
    const Entry* entry = findEntry(section, key);
    if (!entry)
        return fallback;
    bool ok = false;
    const QByteArray text = entry->value;
    // Hexadecimal values are written with a "0x" or "$" prefix by the platform's integer conversion.
    int value = 0;
    // Both "$1F" and "0x1F" give 31. The whole rest must be a number that fits an int, so "12abc"
    // and "$FFFFFFFF" give the fallback.
    if (text.startsWith('$'))
        value = text.mid(1).toInt(&ok, 16);
    else if (text.startsWith("0x") || text.startsWith("0X"))
        value = text.mid(2).toInt(&ok, 16);
    else
        value = text.toInt(&ok, 10);
    return ok ? value : fallback;
}

// Words such as "yes" are not integers and therefore give the fallback.
bool IniFile::readBool(const QString& section, const QString& key, bool fallback) const
{
    // The platform writes Booleans as 1 or 0 and reads any non-zero integer as true.
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

void IniFile::writeBytes(const QString& section, const QString& key, const QByteArray& value)
{
    // Line breaks would end the value and start a line of their own.
    QByteArray cleaned = value;
    // The value " a\r\nb " is stored as "a  b", with two spaces. Trimming here makes memory hold
    // what a later reading of the file would give.
    cleaned.replace('\r', ' ').replace('\n', ' ');
    const QString trimmedKey = key.trimmed();
    Section& target = sectionForWriting(section);
    const QString folded = fold(trimmedKey);
    const auto found = target.keyIndex.constFind(folded);
    // An existing key keeps its place and its spelling; only the value changes.
    if (found != target.keyIndex.constEnd()) {
        target.entries[*found].value = trimBlanks(cleaned);
        return;
    }
    target.keyIndex.insert(folded, int(target.entries.size()));
    target.entries.append({trimmedKey, trimBlanks(cleaned)});
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    writeBytes(section, key, encodeLeniently(value));
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeBytes(section, key, QByteArray::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeBytes(section, key, value ? "1" : "0");
}

void IniFile::eraseSection(const QString& section)
{
    const auto found = m_sectionIndex.constFind(fold(section));
    if (found == m_sectionIndex.constEnd())
        return;
    // The sections behind the removed one move down by one position, so the index is wrong until
    // it is rebuilt on the next line.
    m_sections.removeAt(*found);
    rebuildSectionIndex();
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    const auto found = m_sectionIndex.constFind(fold(section));
    if (found == m_sectionIndex.constEnd())
        return;
    Section& target = m_sections[*found];
    const auto keyFound = target.keyIndex.constFind(fold(key));
    if (keyFound == target.keyIndex.constEnd())
        return;
    target.entries.removeAt(*keyFound);
    // Positions after the removed entry have shifted, so this section's index is built again. The
    // section itself stays, even without entries.
    target.keyIndex.clear();
    for (int index = 0; index < target.entries.size(); ++index)
        target.keyIndex.insert(fold(target.entries.at(index).key), index);
}

// The pointer leads into the list and holds only until sections are added or removed.
const IniFile::Section* IniFile::findSection(const QString& name) const
{
    const auto found = m_sectionIndex.constFind(fold(name));
    return found == m_sectionIndex.constEnd() ? nullptr : &m_sections.at(*found);
}

// Finds the section or appends an empty one, so a mere call can add a section. The reference must
// not be kept across another call, since an append may move the list's elements.
IniFile::Section& IniFile::sectionForWriting(const QString& name)
{
    const QString folded = fold(name);
    const auto found = m_sectionIndex.constFind(folded);
    if (found != m_sectionIndex.constEnd())
        return m_sections[*found];
    m_sectionIndex.insert(folded, int(m_sections.size()));
    m_sections.append(Section{name.trimmed(), {}, {}});
    return m_sections.last();
}

const IniFile::Entry* IniFile::findEntry(const QString& section, const QString& key) const
{
    const Section* found = findSection(section);
    if (!found)
        return nullptr;
    // The stored position is used without a check, which relies on keyIndex and entries always
    // being changed together.
    const auto entry = found->keyIndex.constFind(fold(key));
    return entry == found->keyIndex.constEnd() ? nullptr : &found->entries.at(*entry);
}

void IniFile::rebuildSectionIndex()
{
    m_sectionIndex.clear();
    for (int index = 0; index < m_sections.size(); ++index)
        m_sectionIndex.insert(fold(m_sections.at(index).name), index);
}

} // namespace wyn
