/*
 * Turns language files into tables of keys and texts, and back. load() reads a file and hands its
 * bytes to parse(), with the file's base name as the code to use when no @code line gives one.
 * discover() does so for each matching file of a folder, while fromMessageTable() fills a table
 * from the message table instead. toBytes() writes the same line form that parse() reads, and
 * escape() and unescape() keep a text with line breaks on one line.
 */
#include "admintool/common/language_file.h"

#include "admintool/common/message_table.h"
#include "admintool/common/wyn_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace wyn {

namespace {

// Works in a single pass, so an escaped backslash is used up before the letter after it is looked
// at: two backslashes and an n give one backslash and an n, not a line break. Unknown escapes and
// a lone backslash at the end stay as written.
QString unescape(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar character = text.at(index);
        if (character != u'\\' || index + 1 == text.size()) {
            result.append(character);
            continue;
        }
        const QChar next = text.at(++index);
        switch (next.unicode()) {
        case u'n': result.append(u'\n'); break;
        case u'r': result.append(u'\r'); break;
        case u't': result.append(u'\t'); break;
        case u'\\': result.append(u'\\'); break;
        default: result.append(character).append(next); break;
        }
    }
    return result;
}

QString escape(const QString& text)
{
    QString result = text;
    // The backslash must go first: done later, it would double the backslashes that the other
    // replacements put in.
    result.replace(u'\\', QStringLiteral("\\\\"));
    result.replace(u'\n', QStringLiteral("\\n"));
    result.replace(u'\r', QStringLiteral("\\r"));
    result.replace(u'\t', QStringLiteral("\\t"));
    return result;
}

} // namespace

LanguageFile LanguageFile::load(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw WynError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    return parse(file.readAll(), QFileInfo(fileName).completeBaseName());
}

LanguageFile LanguageFile::parse(const QByteArray& bytes, const QString& fallbackCode)
{
    LanguageFile language;
    language.m_code = fallbackCode;
    const QString text = QString::fromUtf8(bytes);
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        // A byte order mark left in place would become part of the key, or hide the '#' of a
        // comment.
        if (line.startsWith(u'\uFEFF'))
            line.remove(0, 1);
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(u'#'))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        // Skips lines without '=' and lines that start with it. Only the first '=' separates, so
        // a=b=c gives the key a and the text b=c.
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        // Unlike the key, the text keeps its outer blanks. When a key occurs twice, the later text
        // replaces the earlier one.
        const QString value = unescape(line.mid(equals + 1));
        if (key == QStringLiteral("@code"))
            language.m_code = value.trimmed();
        else if (key == QStringLiteral("@name"))
            language.m_name = value.trimmed();
        else
            language.m_texts.insert(key, value);
    }
    if (language.m_name.isEmpty())
        language.m_name = language.m_code;
    return language;
}

QList<LanguageFile> LanguageFile::discover(const QString& folder)
{
    QList<LanguageFile> languages;
    const QStringList files =
        QDir(folder).entryList({QStringLiteral("*.") + QString::fromLatin1(kExtension)}, QDir::Files);
    for (const QString& file : files) {
        try {
            languages.append(load(QDir(folder).filePath(file)));
        } catch (const WynError&) {}
    }
    std::sort(languages.begin(), languages.end(),
              [](const LanguageFile& a, const LanguageFile& b) { return a.name().localeAwareCompare(b.name()) < 0; });
    return languages;
}

LanguageFile LanguageFile::fromMessageTable(const QString& code, const QString& name)
{
    LanguageFile language;
    language.m_code = code;
    language.m_name = name;
    const MessageTable& table = MessageTable::instance();
    for (const QString& key : table.keys())
        language.m_texts.insert(key, table.text(key));
    return language;
}

QString LanguageFile::translate(const QString& key, const QString& fallback) const
{
    const auto found = m_texts.constFind(key);
    return found == m_texts.constEnd() ? fallback : *found;
}

QByteArray LanguageFile::toBytes() const
{
    QString text = QStringLiteral("@code=") + m_code + QStringLiteral("\n@name=") + m_name + u'\n';
    // The hash has no fixed order; sorting makes equal content give equal bytes.
    QStringList keys = m_texts.keys();
    keys.sort();
    for (const QString& key : keys)
        text += key + u'=' + escape(m_texts.value(key)) + u'\n';
    return text.toUtf8();
}

} // namespace wyn
