#pragma once
// The saved form of a slice: compact JSON with a marker and a version, the
// axes, measures, filters, sort and collapsed members by field key, and two
// sections the grid and the chart fill with their own options. Texts come from
// other installations, so reading checks every type and bound.

#include "platform/cube/slice.h"

#include <QJsonArray>
#include <QJsonObject>

namespace cube {

class Layout {
public:
    static constexpr int version = 1;
    static constexpr qsizetype maximumTextSize = 1 << 20;
    static constexpr int maximumFieldsPerAxis = 32;
    static constexpr int maximumMeasures = 64;
    static constexpr int maximumListSize = 10000;

    static Layout capture(const Slice& slice);
    // Throws LayoutError on a text that is not a layout of this version.
    static Layout fromText(const QString& text);
    QString toText() const;
    // Throws LayoutError, with the slice unchanged, when a field is missing.
    void applyTo(Slice& slice) const;

    QJsonObject gridOptions;
    QJsonObject chartSettings;

private:
    QJsonObject body; // everything but the opaque sections
};

} // namespace cube
