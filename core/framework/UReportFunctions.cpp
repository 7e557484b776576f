/*
 * Adds the amount-in-words functions to a report's function table, each as a declaration, a
 * category, a description and a lambda that forwards to TGlobalFunction. It also turns month
 * numbers into French names.
 */
#include "core/framework/UReportFunctions.h"

#include "core/framework/UGlobalFunction.h"
#include "platform/report/report.h"

const char* const TReportFunctions::kCategory = "Supplément";

void TReportFunctions::LoadReportFunction(report::Report& mReport)
{
    report::UserFunctions& functions = mReport.functions();
    const QString category = QString::fromUtf8(kCategory);
    // Looking the name up first lets the same report pass through here again without a second
    // registration.
    if (!functions.find(QStringLiteral("EnLettreEUR")))
        functions.add(QStringLiteral("function EnLettreEUR(N : double) : string"), category,
                      QStringLiteral("Convertit une valeur numérique en Euros en toutes lettres"),
                      [](const QVariantList& arguments) {
                          return QVariant(TGlobalFunction::CurrencyToLetter(arguments.value(0).toDouble()));
                      });
    if (!functions.find(QStringLiteral("EnLettre")))
        functions.add(QStringLiteral("function EnLettre(N : double;digits : integer=2) : string"), category,
                      QStringLiteral("Convertit une valeur numérique en toutes lettres"),
                      [](const QVariantList& arguments) {
                          // A missing second argument reads as an invalid variant and falls back
                          // to 2, the default the declaration announces; change both together.
                          const QVariant digits = arguments.value(1);
                          return QVariant(TGlobalFunction::FloatToLetter(arguments.value(0).toDouble(),
                                                                         digits.isValid() ? digits.toInt() : 2));
                      });
}

QString TReportFunctions::NameOfTheMonth(int mMonth)
{
    // "aout" without its circumflex, as the documents always printed it.
    static const char* const kMonths[] = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                          "juillet", "aout",    "septembre", "octobre", "novembre", "décembre"};
    // Rejects numbers outside the table before the shift to a zero-based index: 8 reads slot 7,
    // "aout".
    if (mMonth < 1 || mMonth > 12)
        return {};
    return QString::fromUtf8(kMonths[mMonth - 1]);
}
