#pragma once
// How a report run tells of each page it makes: the pass (1, or 2 for the
// second pass of a report that counts its pages) and the pages made so far.
// Answering false stops the preparation with a ReportError.

#include <functional>

namespace report {

using PreparationProgress = std::function<bool(int pass, int pagesDone)>;

struct PreparedPage;
// Told of each page a pass has finished (pageNumber from 1 within the pass),
// for a preview that shows the pages as they come.
using FinishedPageHandler = std::function<void(int pass, int pageNumber, const PreparedPage& page)>;

} // namespace report
