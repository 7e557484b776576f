#pragma once
// uuencode lines of at most 45 bytes written one after the other (format
// 21845); the xxencode format shares the algorithm over another table.

#include "admintool/common/string_format.h"

namespace wyn {

class StringFormatUU : public StringFormat {
public:
    int format() const override { return 21845; }
    QString className() const override { return QStringLiteral("TStringFormat_UU"); }
    QByteArray toStr(const QByteArray& text) const override;
    QByteArray strTo(const QByteArray& bytes) const override;
    bool isValid(const QByteArray& input, bool decoding) const override;

    // The 64 digits, then the other characters a valid input may hold.
    virtual QByteArray charTable() const;
};

} // namespace wyn
