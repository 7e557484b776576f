#pragma once
// What the main window asks of a report designer window (class TFAM001A):
// to start on a template file, or on a new report for an empty name.

#include <QString>

class TReportDesignerRole {
public:
    virtual ~TReportDesignerRole() = default;

    virtual void StartDesigner(const QString& mReportName) = 0;
};
