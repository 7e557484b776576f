#pragma once
// The process-wide registry of text formats and the conversions by format id.
// The tool registers the copy, hexadecimal (upper and lower case), Base64,
// uuencode and xxencode formats at start; only 4118 is on a road it uses.

#include "admintool/common/string_format.h"

#include <QList>
#include <memory>

namespace wyn {

class StringFormats {
public:
    static constexpr int kCopy = 1;
    static constexpr int kHex = 4118;
    static constexpr int kHexLower = 4119;
    static constexpr int kMime64 = 4196;
    static constexpr int kUU = 21845;
    static constexpr int kXX = 22616;

    // Each format replaces an earlier one of the same id, or is appended.
    static void registerFormats(const QList<std::shared_ptr<const StringFormat>>& formats);
    // Id -1 stands for Base64; null when no format answers the id.
    static std::shared_ptr<const StringFormat> find(int id);

    // Empty results for an empty input or the id 0; raises StringFormatError
    // for an unknown id and for an input the format refuses.
    static QByteArray convertToFormat(const QByteArray& bytes, int id);
    static QByteArray convertFromFormat(const QByteArray& text, int id);

    // The same over Unicode texts, through the Windows-1252 bytes of the
    // tool's files; strict drops marks that cannot be composed.
    static QString textToFormat(const QString& text, int id, bool strict = false);
    static QString textFromFormat(const QString& text, int id, bool strict = false);

private:
    static QList<std::shared_ptr<const StringFormat>>& registry();
    static std::shared_ptr<const StringFormat> requireFormat(int id);
};

} // namespace wyn
