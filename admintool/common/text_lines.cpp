#include "admintool/common/text_lines.h"

#include "platform/text/code_page.h"

#include <QFile>
#include <QSaveFile>

namespace wyn {

QStringList TextLines::split(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar character = text.at(index);
        if (character != u'\r' && character != u'\n')
            continue;
        lines.append(text.mid(start, index - start));
        if (character == u'\r' && index + 1 < text.size() && text.at(index + 1) == u'\n')
            ++index;
        start = index + 1;
    }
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

bool TextLines::readFile(const QString& fileName, QStringList& lines)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    lines = split(text::CodePage::fromWindows1252(file.readAll()));
    return file.error() == QFileDevice::NoError;
}

namespace {

bool writeLines(const QString& fileName, const QStringList& lines, bool userOnly)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Set on the temporary file, so that the text is never readable by others, not even for a moment.
    if (userOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    const QByteArray bytes =
        text::CodePage::toWindows1252(TextLines::join(lines), text::CodePage::Unrepresentable::Replace);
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
