/*
 * Turns a parameter's stored text into an int, logging a warning whenever the caller's default has
 * to stand in.
 */
#include "core/framework/UParamValue.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcParams, "tamro.params")
}

int TParamValue::wholeNumber(const QString& IDParam, const QString& stored, int defaultValue)
{
    const QString trimmed = stored.trimmed();
    bool whole = false;
    // toInt also refuses decimals and numbers beyond int: " 12 " gives 12, while "12.5" and
    // "3000000000" give the default.
    const int value = trimmed.toInt(&whole);
    if (whole)
        return value;
    if (trimmed.isEmpty())
        qCWarning(lcParams).noquote() << "parameter" << IDParam << "is not set; its default" << defaultValue
                                      << "is used";
    else
        qCWarning(lcParams).noquote() << "parameter" << IDParam << "holds" << stored
                                      << ", not a whole number; its default" << defaultValue << "is used";
    return defaultValue;
}
