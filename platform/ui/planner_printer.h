#pragma once
// Prints a planner view as it is shown: in the printer's orientation, over as
// many pages as its time range and its columns need, the header and the time
// bar repeated on every page and the caption on the first one; a month view
// on a page of its own.

class QPrinter;

namespace ui {

class MonthPlanner;
class PlannerView;

class PlannerPrinter {
public:
    // Returns the number of pages printed.
    static int print(PlannerView& view, QPrinter& printer);
    // One month on one page.
    static int print(const MonthPlanner& view, QPrinter& printer);
};

} // namespace ui
