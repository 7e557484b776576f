/*
 * Turns one exported value into CSV text in two stages. valueText picks the form by the value's
 * type; FieldToCSV then takes out line breaks and, for character columns, trims and decides on
 * quoting. The CSV options act in the second stage only, so a caller of valueText gets untrimmed
 * text.
 */
#include "admintool/transfer/csv_field_text.h"

#include "platform/db/decimal.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace wyn {

QString CsvFieldText::valueText(const QVariant& value, const LocaleFormat& locale)
{
    // Tested before the type, since a null number would otherwise be written as 0.
    if (value.isNull())
        return {};
    if (value.canConvert<db::Decimal>() && value.metaType() == QMetaType::fromType<db::Decimal>())
        return value.value<db::Decimal>().toString();
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits, the precision a double holds for certain.
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDate: return value.toDate().toString(locale.shortDateFormat);
    case QMetaType::QTime: return value.toTime().toString(locale.longTimeFormat);
    case QMetaType::QDateTime: return locale.formatDateTime(value.toDateTime());
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::QByteArray: return QString::fromLatin1(value.toByteArray());
    default: return value.toString();
    }
}

text::CsvFileWriter::Value CsvFieldText::FieldToCSV(const QVariant& value, bool isCharacterColumn,
                                                    const CsvOptions& options, const LocaleFormat& locale)
{
    text::CsvFileWriter::Value result;
    result.text = valueText(value, locale);
    result.text.remove(QStringLiteral("\r\n"));
    if (!isCharacterColumn)
        return result;
    if (options.trimStrings)
        result.text = result.text.trimmed();
    // Decided on the trimmed text: with ";" as separator, a;b is marked for quoting and a,b is
    // not.
    result.quoted = options.quoteStrings && (result.text.contains(options.separator) || result.text.contains(u'"'));
    return result;
}

} // namespace wyn
