/*
 * Picks a text form for a value from the kind of its display format. A null value, an empty format
 * or a value that does not suit the kind falls back to the plain text of ExpressionValue. Numbers
 * take one of two routes, a percent specifier or a digit pattern, both with French separators.
 */
#include "platform/report/display_format.h"

#include "platform/report/expression_value.h"
#include "platform/script/datetimeformatter.h"
#include "platform/text/number_format.h"

#include <QRegularExpression>

namespace report {

QString DisplayFormat::format(const QVariant& value, DisplayFormatKind kind, const QString& formatString)
{
    if (value.isNull() || formatString.isEmpty())
        return ExpressionValue::toText(value);
    switch (kind) {
    case DisplayFormatKind::Numeric:
        if (ExpressionValue::isNumber(value))
            return formatNumber(ExpressionValue::toNumber(value), formatString);
        if (value.typeId() == QMetaType::QString) { // texts of numbers are formatted, other texts kept
            bool isNumber = false;
            // A comma is accepted as the decimal sign: "12,5" is read as 12.5. "1.234,5" becomes
            // "1.234.5", which is no number, so the text is kept.
            const double number = value.toString().trimmed().replace(',', '.').toDouble(&isNumber);
            if (isNumber)
                return formatNumber(number, formatString);
        }
        break;
    case DisplayFormatKind::DateTime:
        if (ExpressionValue::isDate(value))
            return script::DateTimeFormatter::format(
                formatString, script::DateTimeFormatter::fromDateTime(value.toDateTime()), script::FormatSettings());
        break;
    case DisplayFormatKind::Boolean: {
        // The text for false comes first: "Non,Oui" shows "Oui" for true. Any count other than two
        // leaves the value in its plain form.
        const QStringList texts = formatString.split(',');
        if (texts.size() == 2)
            return ExpressionValue::toBoolean(value) ? texts[1] : texts[0];
        break;
    }
    case DisplayFormatKind::Text: break;
    }
    return ExpressionValue::toText(value);
}

QString DisplayFormat::formatNumber(double value, const QString& formatString)
{
    if (formatString.startsWith('%'))
        return formatDelphiNumber(value, formatString);
    return text::NumberFormat::frenchWorkstation().formatFloat(formatString, value);
}

// The Format() specifiers templates use: %n (grouped), %f (fixed), %d, %g, %e.
QString DisplayFormat::formatDelphiNumber(double value, const QString& formatString)
{
    // The anchors demand that the specifier is the whole format, so one with text around it yields
    // the plain value.
    static const QRegularExpression specifier(QStringLiteral("^%(\\d*)(?:\\.(\\d+))?([nfdgem])$"),
                                              QRegularExpression::CaseInsensitiveOption);
    const auto match = specifier.match(formatString);
    if (!match.hasMatch())
        return ExpressionValue::toText(value);
    // Only missing decimals mean 2; "%.0f" captures "0" and rounds to a whole number.
    const int decimals = match.captured(2).isEmpty() ? 2 : match.captured(2).toInt();
    const QChar kind = match.captured(3).at(0).toLower();
    const text::NumberFormat french = text::NumberFormat::frenchWorkstation();
    switch (kind.unicode()) {
    case 'n': return french.formatNumber(value, decimals);
    case 'f': return french.formatFixed(value, decimals);
    // The cast drops the fraction without rounding: 12.9 gives "12" and -12.9 gives "-12".
    case 'd': return QString::number(qint64(value));
    case 'e': return QString::number(value, 'e', decimals).replace('.', french.decimalSeparator());
    default: return QString::number(value, 'g', 15).replace('.', french.decimalSeparator());
    }
}

} // namespace report
