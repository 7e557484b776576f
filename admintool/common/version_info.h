#pragma once
// The version data of a file: the tool's own (built in at compile time) or a
// shared library's (read from its versioned file name).

#include <QString>

namespace wyn {

struct TVersionInfo {
    QString FileName;
    QString FileVersion;
    QString Version;
    QString ProductName;
    QString CompanyName;
    QString Description;
    QString Comments;
    QString Copyright;
    QString Trademarks;
    QString InternalName;
    QString OriginalFilename;
    QString ProductVersion;
    QString SpecialBuild;
    int Major = 0;
    int Minor = 0;
    int Release = 0;
    int Build = 0;
    int ProductMajor = 0;
    int ProductMinor = 0;
    int ProductRelease = 0;
    int ProductBuild = 0;
    bool PreRelease = false;

    // "%d.%d.%d.%d", with " BETA" and the build number (when not 0) for a pre-release.
    static QString versionText(int major, int minor, int release, int build, bool preRelease);
};

} // namespace wyn
