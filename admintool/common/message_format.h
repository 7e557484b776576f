#pragma once
// The format routine the message texts are written for: %d and %u take an
// integer, %s a text, %f a floating value, %n a number with thousand
// separators, %x a hexadecimal integer, %% a percent sign; each may carry
// "-", a width and a precision (%2.2d, %1.2f, %1.0n, %.0f). Separators come
// from the LocaleFormat passed, never from a global setting.

#include "admintool/common/locale_format.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace wyn {

class MessageFormat {
public:
    // A missing or mistyped argument raises WynError naming the pattern.
    static QString format(const QString& pattern, const QVariantList& arguments,
                          const LocaleFormat& locale = LocaleFormat::system());

    // A floating value with a fixed number of decimals and the given separators.
    static QString fixed(double value, int decimals, const LocaleFormat& locale, bool grouped);
};

// Formats a text of the message table: formatMessage(lc("lc_Count"), 3).
template <typename... Arguments>
QString formatMessage(const QString& pattern, Arguments&&... arguments)
{
    return MessageFormat::format(pattern, QVariantList{QVariant::fromValue(arguments)...});
}

} // namespace wyn
