#pragma once
// Small templates for the designer's tests.

#include "platform/report/report_template.h"

#include <QString>

namespace report::test {

ReportObject designMemo(const QString& name, double left, double top, double width, double height,
                        const QString& text = {});
// One page, a report title and a master data band on "QSuivi", a memo on each.
ReportTemplate twoBandTemplate();
QString designerDataPath(const QString& fileName);

} // namespace report::test
