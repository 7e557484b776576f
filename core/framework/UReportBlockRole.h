#pragma once
// What list and record windows ask of the report-block dialog (class
// TFBlocDetat) before showing it: the report folder whose templates it offers
// and in which it writes the block.

#include <QString>

class TReportBlockRole {
public:
    virtual ~TReportBlockRole() = default;

    virtual void SetReportPath(const QString& mReportPath) = 0;
};
