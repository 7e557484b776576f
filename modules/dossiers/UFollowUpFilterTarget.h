#pragma once
// What the query assistant asks of the list it filters ("24H"): the list's
// query, whose statement it replaces with the follow-ups of one type and the
// conditions of its grid before opening it again.

namespace db {
class Query;
}

class TFollowUpFilterTarget {
public:
    virtual ~TFollowUpFilterTarget() = default;
    virtual db::Query& followUpListQuery() = 0;
};
