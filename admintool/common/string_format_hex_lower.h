#pragma once
// Hexadecimal text with lower-case digits (format 4119); decodes lower-case
// digits only.

#include "admintool/common/string_format_hex.h"

namespace wyn {

class StringFormatHexLower : public StringFormatHex {
public:
    int format() const override { return 4119; }
    QString className() const override { return QStringLiteral("TStringFormat_HEXL"); }
    QByteArray charTable() const override
    {
        return QByteArrayLiteral("0123456789abcdefX$ ABCDEFhHx()[]{},;:-_/\\*+\"'\t\n\r");
    }
};

} // namespace wyn
