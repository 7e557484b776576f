#pragma once
// Hexadecimal text with upper-case digits (format 4118): the form in which
// the enciphered passwords of the stored connections are written.

#include "admintool/common/string_format.h"

namespace wyn {

class StringFormatHex : public StringFormat {
public:
    int format() const override { return 4118; }
    QString className() const override { return QStringLiteral("TStringFormat_HEX"); }
    QByteArray toStr(const QByteArray& text) const override;
    QByteArray strTo(const QByteArray& bytes) const override;
    bool isValid(const QByteArray& input, bool decoding) const override;

    // The 16 digits, the restart marks "X$", then the characters a valid input may hold.
    virtual QByteArray charTable() const;
};

} // namespace wyn
