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
    OpaqueParts opaque = {}; // its Description, its child elements and the like: written back as read

    bool operator==(const ReportVariable&) const = default;
};

// A category heading of the variables list, kept even when no variable is
// filed under it, with what the reader does not understand on it.
struct ReportVariableCategory {
    QString name; // without its leading blank
    OpaqueParts opaque = {};

    bool operator==(const ReportVariableCategory&) const = default;
};

} // namespace report
