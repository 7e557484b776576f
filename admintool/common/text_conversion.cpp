/*
 * Encodes to UTF-8 directly, or composes the text, filters it and encodes the rest as
 * Windows-1252.
 */
#include "admintool/common/text_conversion.h"

#include "platform/text/code_page.h"

namespace wyn {

QByteArray TextConversion::wideToAnsiStrict(const QString& text, CodePage codePage)
{
    if (text.isEmpty())
        return {};
    if (codePage == CodePage::Utf8)
        return text.toUtf8();
    const QString composed = text.normalized(QString::NormalizationForm_C);
    QString kept;
    kept.reserve(composed.size());
    for (const QChar character : composed) {
        // An accent on x has no composed form, so it is dropped and x stays. Halves of surrogate
        // pairs are not marks and pass on to the replacement.
        if (::text::CodePage::encodeCharacter(character.unicode(), ::text::CodePage::Page::Windows1252) < 0
            && character.category() == QChar::Mark_NonSpacing)
            continue;
        kept.append(character);
    }
    return ::text::CodePage::toWindows1252(kept, ::text::CodePage::Unrepresentable::Replace);
}

} // namespace wyn
