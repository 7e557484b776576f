#include "platform/db/fb_api.h"

namespace db::fb {

Firebird::IMaster* master()
{
    static Firebird::IMaster* instance = Firebird::fb_get_master_interface();
    return instance;
}

Firebird::IUtil* util()
{
    static Firebird::IUtil* instance = master()->getUtilInterface();
    return instance;
}

Firebird::IProvider* provider()
{
    // One dispatcher for the whole process; the client library owns its lifetime.
    static Firebird::IProvider* instance = master()->getDispatcher();
    return instance;
}

QByteArray systemString(const QString& text)
{
    return text.toUtf8();
}

qint64 infoInteger(const unsigned char* data, int length)
{
    if (length <= 0 || length > 8)
        return 0;
    quint64 value = 0;
    for (int i = 0; i < length; ++i)
        value |= quint64(data[i]) << (8 * i);
    // Sign-extend answers shorter than 8 bytes.
    if (length < 8 && (data[length - 1] & 0x80))
        value |= ~quint64(0) << (8 * length);
    return qint64(value);
}

} // namespace db::fb
