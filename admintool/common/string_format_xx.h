#pragma once
// xxencode lines (format 22616): the uuencode algorithm over the xx digits.

#include "admintool/common/string_format_uu.h"

namespace wyn {

class StringFormatXX : public StringFormatUU {
public:
    int format() const override { return 22616; }
    QString className() const override { return QStringLiteral("TStringFormat_XX"); }
    QByteArray charTable() const override
    {
        return QByteArrayLiteral("+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz \"()[]'\t\n\r");
    }
};

} // namespace wyn
