#pragma once
// What the alerts action asks of the alert list (class TFAM039A) once the
// alerts are read again: to show them.

class TAlertListRole {
public:
    virtual ~TAlertListRole() = default;

    virtual void RefreshListAlertes() = 0;
};
