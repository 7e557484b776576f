#pragma once
// Turns a barcode object and its value into prepared items: the bars as filled
// rectangles and the human-readable text as texts, from the encoder's vector
// output, so that every output draws them at its own resolution and printed
// bars keep their module widths.

#include "platform/report/prepared_item.h"
#include "platform/report/report_object.h"

#include <optional>
#include <vector>

namespace report {

class BarcodeRenderer {
public:
    // Adds the object's items (positions relative to its band) and returns
    // true; returns false and adds nothing when the value cannot be encoded,
    // with the encoder's reason.
    static bool render(const ReportObject& object, const QString& value, std::vector<PreparedItem>& items,
                       QString& reason);
    // The encoder's symbology for a template bar type, nothing when unknown.
    static std::optional<int> symbology(const QString& barType);
    static bool isTwoDimensional(int symbology);
};

} // namespace report
