#pragma once
// Prints a planner view as it is shown: in the printer's orientation, over as
// many pages as its time range and its columns need, the header and the time
// bar repeated on every page and the caption on the first one.

class QPrinter;

namespace ui {

class PlannerView;

class PlannerPrinter {
public:
    // Returns the number of pages printed.
    static int print(PlannerView& view, QPrinter& printer);
};

} // namespace ui
