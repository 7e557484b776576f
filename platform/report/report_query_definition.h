#pragma once
// A query of a template, run on the report connection: its SQL lines and its
// parameters, whose values are expressions such as "<V_NUM_SUIVI>".

#include "platform/report/opaque_xml.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace report {

struct ReportQueryParameter {
    QString name;
    QString dataType; // "ftInteger", "ftString", "ftFloat", "ftDate"...
    QString expression;

    bool operator==(const ReportQueryParameter&) const = default;
};

struct ReportQueryDefinition {
    QString name;
    QString userName; // the name expressions use; the name when empty
    QStringList sql;
    // When set, the SQL is this report variable's value at each run (a
    // window gives the statement it loaded); only a select is run.
    QString sqlVariable;
    std::vector<ReportQueryParameter> parameters;
    bool enabled = true;
    OpaqueParts opaque;

    QString publishedName() const { return userName.isEmpty() ? name : userName; }
    bool operator==(const ReportQueryDefinition&) const = default;
};

} // namespace report
