#include "admintool/editors/script_file.h"

#include "admintool/common/text_lines.h"
#include "platform/text/code_page.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace wyn {

namespace {

const QByteArray kUtf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");

bool isAscii(const QByteArray& bytes)
{
    for (const char byte : bytes)
        if (static_cast<unsigned char>(byte) >= 0x80)
            return false;
    return true;
}

} // namespace

QString TScriptFile::decode(const QByteArray& bytes)
{
    if (bytes.startsWith(kUtf8Mark))
        return QString::fromUtf8(bytes.mid(kUtf8Mark.size()));
    if (!isAscii(bytes)) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(bytes);
        if (!utf8.hasError())
            return text;
    }
    return text::CodePage::fromWindows1252(bytes);
}

QByteArray TScriptFile::encode(const QString& text)
{
    if (text::CodePage::canEncode(text, text::CodePage::Page::Windows1252))
        return text::CodePage::toWindows1252(text);
    return kUtf8Mark + text.toUtf8();
}

bool TScriptFile::read(const QString& fileName, QStringList& lines)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    lines = TextLines::split(decode(file.readAll()));
    return file.error() == QFileDevice::NoError;
}

bool TScriptFile::write(const QString& fileName, const QStringList& lines, bool userOnly)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Set on the temporary file, so that the text is never readable by others, not even for a moment.
    if (userOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    const QByteArray bytes = encode(TextLines::join(lines));
    return file.write(bytes) == bytes.size() && file.commit();
}

} // namespace wyn
