#pragma once
// Turns an expression's value into the text a memo shows, through the memo's
// display format: numbers with the French separators ("%2.2n" and "# ##0.00"
// both give "1 234,50"), dates with the old platform's patterns ("dd/mm/yyyy").

#include "platform/report/report_object.h"

#include <QString>
#include <QVariant>

namespace report {

class DisplayFormat {
public:
    static QString format(const QVariant& value, DisplayFormatKind kind, const QString& formatString);

private:
    static QString formatNumber(double value, const QString& formatString);
    static QString formatDelphiNumber(double value, const QString& formatString);
};

} // namespace report
