#include "admintool/common/version_info.h"

namespace wyn {

QString TVersionInfo::versionText(int major, int minor, int release, int build, bool preRelease)
{
    QString text = QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build);
    if (preRelease)
        text = build != 0 ? QStringLiteral("%1 BETA %2").arg(text).arg(build) : text + QStringLiteral(" BETA");
    return text;
}

} // namespace wyn
