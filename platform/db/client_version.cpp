#include "platform/db/client_version.h"

#include "platform/db/fb_api.h"

#include <ibase.h>

#include <QRegularExpression>

namespace db {

ClientVersion ClientVersion::current()
{
    // The library's own buffer limit for this call is far below this size.
    char buffer[256] = {};
    isc_get_client_version(buffer);
    // The OO API's numbers are Firebird's own; the legacy calls answer the compatible 6.3.
    const unsigned own = fb::util()->getClientVersion();
    return parse(QString::fromLatin1(buffer), int(own >> 8), int(own & 0xff));
}

ClientVersion ClientVersion::parse(const QString& buildText, int major, int minor)
{
    ClientVersion result;
    result.major = major;
    result.minor = minor;
    static const QRegularExpression pattern(QStringLiteral("^([A-Z0-9]{2})-[A-Z]([0-9]+(?:\\.[0-9]+)*)\\s*(.*)$"));
    const QString text = buildText.trimmed();
    const auto match = pattern.match(text);
    if (!match.hasMatch()) {
        result.product = text;
        return result;
    }
    result.platform = match.captured(1);
    result.version = match.captured(2);
    result.product = match.captured(3).trimmed();
    // Firebird reports an InterBase-compatible "6.3" in front of its release and build: its own
    // major and minor numbers go there.
    QStringList parts = result.version.split(u'.');
    if (major > 0 && parts.size() >= 2) {
        parts[0] = QString::number(major);
        parts[1] = QString::number(minor);
        result.version = parts.join(u'.');
    }
    return result;
}

QString ClientVersion::description() const
{
    const QString firstWord = product.section(u' ', 0, 0, QString::SectionSkipEmpty);
    return firstWord.isEmpty() ? QStringLiteral("Client") : firstWord + QStringLiteral(" Client");
}

QString ClientVersion::displayText() const
{
    return version.isEmpty() ? description() : description() + u' ' + version;
}

} // namespace db
