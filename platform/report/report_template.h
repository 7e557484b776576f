#pragma once
// A report template as read from or written to a ".fr3" file: its pages, its
// queries, its variables, its script and whether it runs in two passes (needed
// by [TotalPages#]).

#include "platform/report/report_page.h"
#include "platform/report/report_query_definition.h"
#include "platform/report/report_style.h"
#include "platform/report/report_variable.h"

#include <QStringList>

#include <vector>

namespace report {

struct ReportTemplate {
    bool doublePass = false;
    QStringList script;
    std::vector<ReportVariable> variables;
    std::vector<ReportVariableCategory> variableCategories; // the headings, in the order read
    OpaqueParts variablesOpaque; // of the Variables element
    std::vector<ReportQueryDefinition> queries;
    QString styleSheetName;
    std::vector<ReportStyle> styles;
    OpaqueParts stylesOpaque; // of the Styles element, beside its name
    std::vector<ReportPage> pages;
    OpaqueParts opaque; // of the report element
    OpaqueParts dataPageOpaque; // of the data page, beside the queries
    // Written back as read: a save must not pass the file off as another version
    // of the format, nor rename the data page scripts may name.
    QString version = QStringLiteral("4.0");
    QString dataPageName = QStringLiteral("Data");

    bool operator==(const ReportTemplate&) const = default;
};

} // namespace report
