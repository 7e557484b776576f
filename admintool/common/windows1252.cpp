#include "admintool/common/windows1252.h"

#include "platform/text/code_page.h"

namespace wyn {

// The unassigned bytes read as the C1 controls and those controls write back
// to their byte, so every byte of an older file round-trips.

bool Windows1252::canEncode(QChar character)
{
    return text::CodePage::encodeCharacter(character.unicode(), text::CodePage::Page::Windows1252) >= 0;
}

QByteArray Windows1252::encode(const QString &characters)
{
    return text::CodePage::toWindows1252(characters, text::CodePage::Unrepresentable::Replace);
}

QString Windows1252::decode(const QByteArray &bytes)
{
    return text::CodePage::fromWindows1252(bytes);
}

} // namespace wyn
