#pragma once
// What the resource opener asks of a resource record (class TFAM038B): to
// show its logbook page (tsCarnet of pgCTRL) first.

class TResourceRecordRole {
public:
    virtual ~TResourceRecordRole() = default;

    virtual void showLogbookPage() = 0;
};
