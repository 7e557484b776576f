#pragma once
// Base64 of RFC 2045 on one line, "=" as fill character (format 4196).

#include "admintool/common/string_format_hex.h"

namespace wyn {

class StringFormatMime64 : public StringFormatHex {
public:
    int format() const override { return 4196; }
    QString className() const override { return QStringLiteral("TStringFormat_MIME64"); }
    QByteArray toStr(const QByteArray& text) const override;
    QByteArray strTo(const QByteArray& bytes) const override;
    QByteArray charTable() const override;
};

} // namespace wyn
