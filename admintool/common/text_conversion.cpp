#include "admintool/common/text_conversion.h"

#include "admintool/common/windows1252.h"

namespace wyn {

QByteArray TextConversion::wideToAnsiStrict(const QString &text, CodePage codePage)
{
    if (text.isEmpty())
        return {};
    if (codePage == CodePage::Utf8)
        return text.toUtf8();
    const QString composed = text.normalized(QString::NormalizationForm_C);
    QString kept;
    kept.reserve(composed.size());
    for (const QChar character : composed) {
        if (!Windows1252::canEncode(character) && character.category() == QChar::Mark_NonSpacing)
            continue;
        kept.append(character);
    }
    return Windows1252::encode(kept);
}

} // namespace wyn
