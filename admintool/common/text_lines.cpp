#include "admintool/common/text_lines.h"

#include "admintool/common/windows1252.h"

#include <QFile>
#include <QSaveFile>

namespace wyn {

QStringList TextLines::split(const QString &text)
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

QString TextLines::join(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

bool TextLines::readFile(const QString &fileName, QStringList &lines)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    lines = split(Windows1252::decode(file.readAll()));
    return file.error() == QFileDevice::NoError;
}

bool TextLines::writeFile(const QString &fileName, const QStringList &lines)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = Windows1252::encode(join(lines));
    return file.write(bytes) == bytes.size() && file.commit();
}

} // namespace wyn
