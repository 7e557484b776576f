#pragma once
// A page of a prepared report: its paper and what is drawn on it, back to front.

#include "platform/report/prepared_item.h"

#include <vector>

namespace report {

struct PreparedPage {
    double widthMillimetres = 210;
    double heightMillimetres = 297;
    std::vector<PreparedItem> items;

    // Template units per millimetre.
    static constexpr double unitsPerMillimetre = 3.77953;
    double widthUnits() const { return widthMillimetres * unitsPerMillimetre; }
    double heightUnits() const { return heightMillimetres * unitsPerMillimetre; }
    // The page's texts in drawing order, for finding and plain exports.
    QString plainText() const;
    bool operator==(const PreparedPage&) const = default;
};

} // namespace report
