#pragma once
// What the main window asks of the planning window (class TFAM030A): to
// read its appointments again, also when it was already open.

class TPlanningRole {
public:
    virtual ~TPlanningRole() = default;

    virtual void RefreshPlan() = 0;
};
