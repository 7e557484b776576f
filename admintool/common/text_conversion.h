#pragma once
// Conversion of Unicode texts to the bytes of a code page with the strict
// rules: composed characters are tried first, marks that cannot be composed
// are dropped, other missing characters become the default character.

#include <QByteArray>
#include <QString>

namespace wyn {

class TextConversion {
public:
    enum class CodePage { Windows1252, Utf8 };

    // UTF-8 takes no options: every character converts.
    static QByteArray wideToAnsiStrict(const QString& text, CodePage codePage = CodePage::Windows1252);
};

} // namespace wyn
