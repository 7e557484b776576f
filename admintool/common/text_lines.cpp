/*
 * Moves lists of lines to and from files. Reading decodes the bytes and then splits the text;
 * writing joins the lines, picks the encoding for the whole text and replaces the file through
 * QSaveFile.
 */
#include "admintool/common/text_lines.h"

#include "platform/text/code_page.h"

#include <QFile>
#include <QSaveFile>

namespace wyn {

namespace {

const QByteArray kUtf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");

} // namespace

QStringList TextLines::split(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar character = text.at(index);
        if (character != u'\r' && character != u'\n')
            continue;
        lines.append(text.mid(start, index - start));
        // CR LF is one break: "a\r\n\nb" gives a, an empty line and b. Without the skip the LF
        // would add another empty line.
        if (character == u'\r' && index + 1 < text.size() && text.at(index + 1) == u'\n')
            ++index;
        start = index + 1;
    }
    // Only text after the last break is left here, so a closing break adds no line.
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

QString TextLines::join(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

QString TextLines::decodeFile(const QByteArray& bytes)
{
    if (bytes.startsWith(kUtf8Mark))
        return QString::fromUtf8(bytes.mid(kUtf8Mark.size()));
    return text::CodePage::fromUtf8OrWindows1252(bytes);
}

QByteArray TextLines::encodeFile(const QString& text)
{
    if (text::CodePage::canEncode(text, text::CodePage::Page::Windows1252))
        return text::CodePage::toWindows1252(text);
    return kUtf8Mark + text.toUtf8();
}

bool TextLines::readFile(const QString& fileName, QStringList& lines)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The lines are replaced even if a read error then makes the result false.
    lines = split(decodeFile(file.readAll()));
    return file.error() == QFileDevice::NoError;
}

namespace {

bool writeLines(const QString& fileName, const QStringList& lines, bool userOnly)
{
    // QSaveFile writes to a temporary file and puts it in place on commit, so any earlier return
    // leaves the old file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Set on the temporary file, so that the text is never readable by others, not even for a moment.
    if (userOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    const QByteArray bytes = TextLines::encodeFile(TextLines::join(lines));
    return file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

bool TextLines::writeFile(const QString& fileName, const QStringList& lines)
{
    return writeLines(fileName, lines, false);
}

bool TextLines::writeUserOnlyFile(const QString& fileName, const QStringList& lines)
{
    return writeLines(fileName, lines, true);
}

} // namespace wyn
