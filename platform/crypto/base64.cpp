/*
 * Both directions pass Qt the same alphabet option, so decoding undoes what encoding produced.
 */
#include "platform/crypto/base64.h"

namespace crypto {

QByteArray Base64::encode(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64Encoding);
}

QByteArray Base64::decode(const QByteArray& text)
{
    return QByteArray::fromBase64(text, QByteArray::Base64Encoding);
}

} // namespace crypto
