#pragma once
// How a cell looks: font, bold and italic, colours, border, alignment and the
// display format of a number or a date. Plain values; the workbook makes one
// spreadsheet format per distinct description.

#include <QString>

namespace xlsx {

enum class HorizontalAlignment { General, Left, Centre, Right };
enum class VerticalAlignment { Bottom, Centre, Top };

struct CellFormat {
    static constexpr int noColour = -1;

    QString fontName; // empty: the workbook's default font
    double fontSize = 0; // 0: the default size
    bool bold = false;
    bool italic = false;
    int fontColour = noColour; // 0xRRGGBB
    int background = noColour; // 0xRRGGBB, a solid fill
    bool border = false; // a thin line on the four sides
    HorizontalAlignment horizontal = HorizontalAlignment::General;
    VerticalAlignment vertical = VerticalAlignment::Bottom;
    bool wrap = false;
    QString numberFormat; // "# ##0.00", "dd/mm/yyyy"; empty: general

    bool operator==(const CellFormat&) const = default;
};

} // namespace xlsx
