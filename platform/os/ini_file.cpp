/*
 * Keeps an ini file as a list of lines, each holding its original text beside the section, key and
 * value parsed from it, so that a save writes untouched lines back as they were. Lookups go
 * through that list in file order and stop at the first match. Reads load the file again when its
 * size or time differs from the last load; writes reload unconditionally, change one entry or
 * section and replace the whole file. The loaded state is mutable, as const reads may refresh it.
 */
#include "platform/os/ini_file.h"

#include "platform/os/os_error.h"
#include "platform/text/code_page.h"
#include "platform/text/text_error.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace os {

namespace {

const QByteArray utf8Mark("\xEF\xBB\xBF");

bool sameName(const QString& left, const QString& right)
{
    return left.compare(right, Qt::CaseInsensitive) == 0;
}

// Takes off one pair of matching quotes after trimming, so blanks inside the quotes survive. The
// size test keeps a lone quote from counting as both ends of a pair.
QString unquoted(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
        && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

// Adds a name the first time it appears whatever its case, in its first
// spelling. Case folding is what the case-insensitive comparison of names
// uses, so the set of folded names finds the same duplicates as a search of
// the list would, without searching it for each name.
void addOnce(QStringList& names, QSet<QString>& seen, const QString& name)
{
    if (name.isEmpty())
        return;
    const qsizetype before = seen.size();
    seen.insert(name.toCaseFolded());
    if (seen.size() != before)
        names << name;
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path))
{
    load();
}

// Splits at the first '=', so a=b=c has the key a and the value b=c. A line that is neither a
// header nor a pair, such as a comment or =x, keeps only its text, for the save.
IniFile::Line IniFile::parse(const QString& text)
{
    Line line{text, {}, {}, {}};
    QString trimmed = text.trimmed();
    // Files joined into one keep the byte order mark of each later file at its
    // first line, as U+FEFF or, read in the ANSI code page, as its three bytes.
    for (const QStringView mark : {QStringView(u"\uFEFF"), QStringView(u"\u00EF\u00BB\u00BF")})
        if (trimmed.startsWith(mark))
            trimmed = trimmed.mid(mark.size()).trimmed();
    if (trimmed.startsWith(QLatin1Char(';')) || trimmed.isEmpty())
        return line;
    if (trimmed.startsWith(QLatin1Char('['))) {
        const int close = trimmed.indexOf(QLatin1Char(']'));
        // An empty [] or a missing bracket leaves section empty, so the line ends no section and
        // the keys after it belong to the one above.
        if (close > 0)
            line.section = trimmed.mid(1, close - 1).trimmed();
        return line;
    }
    const int equals = trimmed.indexOf(QLatin1Char('='));
    if (equals > 0) {
        line.key = trimmed.left(equals).trimmed();
        line.value = unquoted(trimmed.mid(equals + 1));
    }
    return line;
}

void IniFile::load() const
{
    m_lines.clear();
    m_readError.clear();
    QFile file(m_path);
    const QFileInfo info(m_path);
    // Taken before the content is read: a change made during the read then shows as a different
    // time at the next call. The size -1 stands for a missing file, which tells it from an empty
    // one.
    m_loadedModified = info.lastModified();
    m_loadedSize = info.exists() ? info.size() : -1;
    if (!file.open(QIODevice::ReadOnly)) {
        if (info.exists())
            m_readError = file.errorString();
        return; // a missing or unreadable file reads as empty, as before
    }
    if (info.size() > maximumFileSize) {
        m_readError = QStringLiteral("le fichier dépasse %1 Mo").arg(maximumFileSize / (1024 * 1024));
        return;
    }
    QByteArray content = file.readAll();
    m_utf8 = content.startsWith(utf8Mark);
    if (m_utf8)
        content.remove(0, utf8Mark.size());
    m_lineEnding = content.contains("\r\n") ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QList<QByteArray> rawLines = content.split('\n');
    // A file holding a=1 and a line break splits into a=1 and an empty piece; that piece is no
    // line, and if kept it would add a blank line at each save.
    if (!rawLines.isEmpty() && rawLines.back().isEmpty())
        rawLines.removeLast();
    // A line an older program added in the ANSI code page to a UTF-8 file
    // keeps its accents (here and at the next write); the mark of a joined
    // file stays in its line, so that the line is written back as it was.
    for (QByteArray raw : rawLines) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        m_lines.push_back(
            parse(m_utf8 ? text::CodePage::fromUtf8OrWindows1252(raw) : text::CodePage::fromWindows1252(raw)));
    }
}

// Reloads without the size and time test, which would miss a change of equal size within the
// clock's resolution. Refusing a failed read matters because save replaces the whole file with
// m_lines, empty by then.
void IniFile::loadForWrite()
{
    load(); // start from what is on disk now
    if (!m_readError.isEmpty())
        throw OsError(QStringLiteral("Impossible de lire le fichier %1 : %2").arg(m_path, m_readError));
}

void IniFile::reloadIfChanged() const
{
    const QFileInfo info(m_path);
    const qint64 size = info.exists() ? info.size() : -1;
    if (size != m_loadedSize || info.lastModified() != m_loadedModified)
        load();
}

void IniFile::save() const
{
    // The whole content is encoded before the file is opened, so a character Windows-1252 lacks
    // fails the write with the old file intact.
    QByteArray content = m_utf8 ? utf8Mark : QByteArray();
    try {
        for (const Line& line : m_lines) {
            const QString text = line.text + m_lineEnding;
            content += m_utf8 ? text.toUtf8() : text::CodePage::toWindows1252(text);
        }
    } catch (const text::TextError& error) {
        throw OsError(QStringLiteral("Valeur impossible à écrire dans %1 : %2").arg(m_path, error.message()));
    }
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        throw OsError(QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(m_path, file.errorString()));
    if (m_writePermissions)
        file.setPermissions(*m_writePermissions);
    file.write(content);
    // QSaveFile writes to a temporary file that replaces the real one here; commit also fails when
    // the write before it did, so one test covers both.
    if (!file.commit())
        throw OsError(QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(m_path, file.errorString()));
    const QFileInfo info(m_path);
    // Records our own write, so the next read does not load the file again for it.
    m_loadedModified = info.lastModified();
    m_loadedSize = info.size();
}

int IniFile::sectionLine(const QString& section) const
{
    for (std::size_t index = 0; index < m_lines.size(); ++index)
        if (!m_lines[index].section.isEmpty() && sameName(m_lines[index].section, section))
            return static_cast<int>(index);
    return -1;
}

// Any later named header ends the section, even one repeating its name, so keys under a repeated
// section are not found; the last section ends at m_lines.size().
int IniFile::sectionEnd(int headerLine) const
{
    int index = headerLine + 1;
    while (index < static_cast<int>(m_lines.size()) && m_lines[static_cast<std::size_t>(index)].section.isEmpty())
        ++index;
    return index;
}

int IniFile::keyLine(const QString& section, const QString& key) const
{
    const int header = sectionLine(section);
    if (header < 0)
        return -1;
    const int end = sectionEnd(header);
    for (int index = header + 1; index < end; ++index)
        if (sameName(m_lines[static_cast<std::size_t>(index)].key, key))
            return index;
    return -1;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    reloadIfChanged();
    const int index = keyLine(section, key);
    return index < 0 ? defaultValue : m_lines[static_cast<std::size_t>(index)].value;
}

// 0x1F and $1F both give 31; 12abc, an empty value or a number beyond int, such as 0xFFFFFFFF,
// give the default.
int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    const QString text = readString(section, key);
    bool ok = false;
    int value = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toInt(&ok, 16);
    else if (text.startsWith(QLatin1Char('$')))
        value = text.mid(1).toInt(&ok, 16);
    else
        value = text.toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    auto hasLineBreak = [](const QString& text) {
        return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    };
    // Each refused character would change how the line reads back: '=' in a key moves the split,
    // ']' cuts a section name short, a line break makes a second line.
    if (key.trimmed().isEmpty() || key.contains(QLatin1Char('=')) || section.trimmed().isEmpty()
        || section.contains(QLatin1Char(']')) || hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value))
        throw OsError(QStringLiteral("Nom ou valeur invalide pour le fichier %1").arg(m_path));
    loadForWrite();
    const QString newText = key + QLatin1Char('=') + value;
    const int existing = keyLine(section, key);
    if (existing >= 0) {
        Line& line = m_lines[static_cast<std::size_t>(existing)];
        // Writing PORT=2 over Port=1 leaves Port=2; parsing the new text keeps text and value in
        // step.
        line = parse(line.key + QLatin1Char('=') + value); // keeps the key's spelling
    } else {
        int header = sectionLine(section);
        if (header < 0) {
            m_lines.push_back(parse(QLatin1Char('[') + section + QLatin1Char(']')));
            header = static_cast<int>(m_lines.size()) - 1;
        }
        // After the section's last key, before the blank lines that separate it from the next.
        int insertAt = sectionEnd(header);
        // With [A], x=1, a blank line and [B], sectionEnd gives 3 and this steps back to 2, so the
        // new key follows x=1.
        while (insertAt > header + 1 && m_lines[static_cast<std::size_t>(insertAt - 1)].text.trimmed().isEmpty())
            --insertAt;
        m_lines.insert(m_lines.begin() + insertAt, parse(newText));
    }
    save();
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    loadForWrite();
    const int index = keyLine(section, key);
    if (index < 0)
        return;
    m_lines.erase(m_lines.begin() + index);
    save();
}

// Takes the header and all lines up to the next one, comments and blank lines included; an absent
// section leaves the file untouched.
void IniFile::eraseSection(const QString& section)
{
    loadForWrite();
    const int header = sectionLine(section);
    if (header < 0)
        return;
    m_lines.erase(m_lines.begin() + header, m_lines.begin() + sectionEnd(header));
    save();
}

bool IniFile::sectionExists(const QString& section) const
{
    reloadIfChanged();
    return sectionLine(section) >= 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    reloadIfChanged();
    return keyLine(section, key) >= 0;
}

QStringList IniFile::sections() const
{
    reloadIfChanged();
    QStringList names;
    QSet<QString> seen;
    for (const Line& line : m_lines)
        addOnce(names, seen, line.section);
    return names;
}

// Lists only the first section of that name, the one keyLine searches, so each key listed can be
// read.
QStringList IniFile::keys(const QString& section) const
{
    reloadIfChanged();
    const int header = sectionLine(section);
    if (header < 0)
        return {};
    QStringList names;
    QSet<QString> seen;
    const int end = sectionEnd(header);
    for (int index = header + 1; index < end; ++index)
        addOnce(names, seen, m_lines[static_cast<std::size_t>(index)].key);
    return names;
}

} // namespace os
