#include "admintool/common/locale_format.h"

#include <QDateTime>

namespace wyn {

namespace {

// The first character of a pattern that is not a pattern letter or a quote.
QChar separatorOf(const QString& pattern, QChar fallback)
{
    for (const QChar character : pattern) {
        if (!character.isLetter() && character != u'\'')
            return character;
    }
    return fallback;
}

} // namespace

LocaleFormat LocaleFormat::fromLocale(const QLocale& locale)
{
    LocaleFormat format;
    format.decimalSeparator = locale.decimalPoint().isEmpty() ? QChar(u'.') : locale.decimalPoint().at(0);
    format.thousandSeparator = locale.groupSeparator().isEmpty() ? QChar(u',') : locale.groupSeparator().at(0);
    format.shortDateFormat = locale.dateFormat(QLocale::ShortFormat);
    format.longTimeFormat = locale.timeFormat(QLocale::LongFormat);
    // Long time formats of some locales name the time zone, which a file line does not need.
    format.longTimeFormat.remove(QStringLiteral(" t")).remove(u't');
    format.longTimeFormat = format.longTimeFormat.trimmed();
    format.dateSeparator = separatorOf(format.shortDateFormat, u'/');
    format.timeSeparator = separatorOf(format.longTimeFormat, u':');
    return format;
}

LocaleFormat LocaleFormat::system()
{
    return fromLocale(QLocale::system());
}

LocaleFormat LocaleFormat::invariant()
{
    LocaleFormat format;
    format.thousandSeparator = QChar();
    format.shortDateFormat = QStringLiteral("yyyy-MM-dd");
    format.dateSeparator = u'-';
    return format;
}

QString LocaleFormat::formatDateTime(const QDateTime& value) const
{
    // Seconds are left out when the time is midnight exactly, as the platform does.
    const QTime time = value.time();
    if (time == QTime(0, 0))
        return value.date().toString(shortDateFormat);
    return value.date().toString(shortDateFormat) + u' ' + time.toString(longTimeFormat);
}

} // namespace wyn
