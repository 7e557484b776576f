#include "admintool/common/string_format_mime64.h"

#include "platform/crypto/base64.h"

namespace wyn {

QByteArray StringFormatMime64::charTable() const
{
    return QByteArrayLiteral(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/= $()[]{},;:-_\\*\"'\t\n\r");
}

QByteArray StringFormatMime64::strTo(const QByteArray& bytes) const
{
    return crypto::Base64::encode(bytes);
}

QByteArray StringFormatMime64::toStr(const QByteArray& text) const
{
    // The first fill character ends the value: whatever follows it is not read.
    const qsizetype fill = text.indexOf('=');
    return crypto::Base64::decode(fill < 0 ? text : text.left(fill));
}

} // namespace wyn
