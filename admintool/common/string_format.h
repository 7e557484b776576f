#pragma once
// Root of the text formats that turn bytes into printable text and back, each
// known by a fixed numeric id. The root itself is the copy format (id 1).

#include <QByteArray>
#include <QString>

namespace wyn {

class StringFormat {
public:
    virtual ~StringFormat() = default;

    virtual int format() const { return 1; }
    virtual QString className() const { return QStringLiteral("TStringFormat"); }
    bool isFormat(int id) const { return id == format(); }

    // Formatted text to bytes.
    virtual QByteArray toStr(const QByteArray& text) const { return text; }
    // Bytes to formatted text.
    virtual QByteArray strTo(const QByteArray& bytes) const { return bytes; }
    // Encoding is never refused; decoding checks the input against the format.
    virtual bool isValid(const QByteArray& input, bool decoding) const { return true; }
};

} // namespace wyn
