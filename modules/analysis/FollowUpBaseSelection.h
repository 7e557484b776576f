#pragma once
// The base selection of a generated follow-up domain's main axis: the
// follow-up and individual columns every attribute view carries, with the
// captions the analyser shows.

#include <QString>

namespace analysis {

class FollowUpBaseSelection {
public:
    static const QString kText;
};

} // namespace analysis
