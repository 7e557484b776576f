#pragma once
// The application's functions every report template may call (amounts in
// French words, in the designer's category "Supplément") and the French
// month names the templates' scripts and the reports' captions use.

#include <QString>

namespace report {
class Report;
}

class TReportFunctions {
public:
    // Registers EnLettre and EnLettreEUR once in the report.
    static void LoadReportFunction(report::Report& mReport);
    // 1 "janvier" ... 12 "décembre"; any other number gives empty text.
    static QString NameOfTheMonth(int mMonth);

    static const char* const kCategory;
};
