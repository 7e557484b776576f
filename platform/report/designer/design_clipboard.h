#pragma once
// Objects on the system clipboard as a fragment of our template XML, under
// a MIME type of our own and as plain text, so that they go from one
// designer window to another and from one run of the program to the next.

#include "platform/report/report_object.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QMimeData;

namespace report {

struct DesignFragment {
    std::vector<ReportObject> objects;
    std::vector<OpaqueElement> opaque;
};

class DesignClipboard {
public:
    static QString mimeType() { return QStringLiteral("application/x-tamro-report-fragment"); }
    static std::unique_ptr<QMimeData> toMimeData(const DesignFragment& fragment);
    // std::nullopt when the data holds no fragment of ours.
    static std::optional<DesignFragment> fromMimeData(const QMimeData* data);
};

} // namespace report
