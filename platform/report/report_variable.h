#pragma once
// A variable declared by a template: its name and the expression giving its
// value when neither the application nor the script sets it.

#include "platform/report/opaque_xml.h"

#include <QString>

namespace report {

struct ReportVariable {
    QString name;
    QString expression;
    QString category = {}; // the heading it is listed under, without its leading blank
    OpaqueParts opaque = {}; // its Description and the like: written back as read

    bool operator==(const ReportVariable&) const = default;
};

} // namespace report
