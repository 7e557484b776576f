/*
 * Fills a pattern such as "%-5s %.2f" with variant arguments. format() scans the pattern once and
 * reads each specifier as index, '-', width, precision and type letter, in that order. Numbers go
 * through integerText() or floatText(), strings are handled in place, and the separators come from
 * the LocaleFormat passed in. A specifier that is cut short, unknown, without an argument or at
 * odds with its argument's type ends in the WynError of fail().
 */
#include "admintool/common/message_format.h"

#include "admintool/common/wyn_error.h"

#include <algorithm>
#include <cmath>

namespace wyn {

namespace {

// -1 means "not given", which is not the same as 0: %f writes two decimals, %.0f none.
struct Specifier {
    bool leftJustify = false;
    int width = -1;
    int precision = -1;
    QChar type;
};

[[noreturn]] void fail(const QString& pattern)
{
    throw WynError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(pattern));
}

// Moves position past the digits it reads; with no digit there it returns -1 and leaves position
// alone.
int readNumber(const QString& pattern, qsizetype& position)
{
    int value = 0;
    bool any = false;
    while (position < pattern.size() && pattern.at(position).isDigit()) {
        // The cap keeps a long run of digits from overflowing the int; the digits beyond it are
        // still consumed.
        value = qMin(value * 10 + pattern.at(position).digitValue(), 100000);
        ++position;
        any = true;
    }
    return any ? value : -1;
}

// Bool is not in the list, so %d with a bool fails.
bool isIntegerVariant(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::SChar: return true;
    default: return false;
    }
}

// Integers count as well, so %f accepts an int.
bool isFloatVariant(const QVariant& value)
{
    return isIntegerVariant(value) || value.metaType().id() == QMetaType::Double
        || value.metaType().id() == QMetaType::Float;
}

QString groupDigits(const QString& digits, QChar separator)
{
    if (separator.isNull())
        return digits;
    QString grouped;
    const qsizetype count = digits.size();
    for (qsizetype index = 0; index < count; ++index) {
        // A separator goes in where the number of digits left is a multiple of three: 1234567 has
        // 6 left at index 1 and 3 at index 4, giving 1,234,567.
        if (index > 0 && (count - index) % 3 == 0)
            grouped.append(separator);
        grouped.append(digits.at(index));
    }
    return grouped;
}

QString integerText(const QVariant& value, const Specifier& spec, const QString& pattern)
{
    if (!isIntegerVariant(value))
        fail(pattern);
    QString text;
    if (spec.type == u'x' || spec.type == u'X') {
        // Widening a negative int sets the upper 32 bits, so they are masked off: -1 gives
        // FFFFFFFF, not sixteen Fs. Both x and X write capitals.
        text =
            QString::number(value.toULongLong() & (value.metaType().id() == QMetaType::Int ? 0xFFFFFFFFull : ~0ull), 16)
                .toUpper();
    } else if (spec.type == u'u') {
        // Read as 32 bits without sign: -1 gives 4294967295.
        text = QString::number(quint32(value.toLongLong()));
    } else {
        const qlonglong number = value.toLongLong();
        text = QString::number(number < 0 ? -number : number);
        // The zeros are added before the sign, so precision counts digits only: %.5d of -42 gives
        // -00042.
        if (spec.precision > text.size())
            text = QString(spec.precision - text.size(), u'0') + text;
        return number < 0 ? u'-' + text : text;
    }
    if (spec.precision > text.size())
        text = QString(spec.precision - text.size(), u'0') + text;
    return text;
}

QString floatText(const QVariant& value, const Specifier& spec, const LocaleFormat& locale, const QString& pattern)
{
    if (!isFloatVariant(value))
        fail(pattern);
    const double number = value.toDouble();
    switch (spec.type.toLower().unicode()) {
    case u'f': return MessageFormat::fixed(number, spec.precision < 0 ? 2 : spec.precision, locale, false);
    case u'n': return MessageFormat::fixed(number, spec.precision < 0 ? 2 : spec.precision, locale, true);
    case u'e': {
        // Precision counts all significant digits here, while QString::number counts those after
        // the point, hence the minus one: %.3e of 1234.5 gives 1.23E+03.
        QString text = QString::number(number, 'E', spec.precision < 0 ? 14 : qMax(spec.precision - 1, 0));
        return text.replace(u'.', locale.decimalSeparator);
    }
    default: {
        QString text = QString::number(number, 'G', spec.precision < 0 ? 15 : spec.precision);
        return text.replace(u'.', locale.decimalSeparator);
    }
    }
}

} // namespace

QString MessageFormat::fixed(double value, int decimals, const LocaleFormat& locale, bool grouped)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    decimals = qBound(0, decimals, 18);
    // The sign stays out until the end so that groupDigits() gets digits only: -1234.5 with two
    // decimals, grouped by commas, becomes 1234.50, then 1,234.50, then -1,234.50.
    QString text = QString::number(std::fabs(value), 'f', decimals);
    // A value that rounds to zero is written without its sign.
    const bool negative = value < 0
        && std::any_of(text.cbegin(), text.cend(), [](QChar digit) { return digit >= u'1' && digit <= u'9'; });
    const qsizetype point = text.indexOf(u'.');
    QString whole = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : text.mid(point + 1);
    if (grouped)
        whole = groupDigits(whole, locale.thousandSeparator);
    text = fraction.isEmpty() ? whole : whole + locale.decimalSeparator + fraction;
    return negative ? u'-' + text : text;
}

QString MessageFormat::format(const QString& pattern, const QVariantList& arguments, const LocaleFormat& locale)
{
    QString result;
    qsizetype argumentIndex = 0;
    qsizetype position = 0;
    while (position < pattern.size()) {
        const QChar character = pattern.at(position++);
        if (character != u'%') {
            result.append(character);
            continue;
        }
        if (position < pattern.size() && pattern.at(position) == u'%') {
            result.append(u'%');
            ++position;
            continue;
        }
        Specifier spec;
        // An explicit argument index: %0:s.
        const qsizetype indexStart = position;
        // This number may be an index or a width, and only a ':' after it tells. Without one,
        // position goes back and the same digits are read again as the width, as in %5d.
        const int explicitIndex = readNumber(pattern, position);
        if (explicitIndex >= 0 && position < pattern.size() && pattern.at(position) == u':') {
            // An explicit index also moves the running count: after %1:s, a plain %s takes
            // argument 2, counted from 0.
            argumentIndex = explicitIndex;
            ++position;
        } else {
            position = indexStart;
        }
        if (position < pattern.size() && pattern.at(position) == u'-') {
            spec.leftJustify = true;
            ++position;
        }
        spec.width = readNumber(pattern, position);
        if (position < pattern.size() && pattern.at(position) == u'.') {
            ++position;
            // A point without digits means precision 0, not a missing one: %.f writes no decimals.
            spec.precision = qMax(readNumber(pattern, position), 0);
        }
        if (position >= pattern.size())
            fail(pattern);
        spec.type = pattern.at(position++);
        // Too few arguments fail; surplus ones are ignored.
        if (argumentIndex >= arguments.size())
            fail(pattern);
        const QVariant& argument = arguments.at(argumentIndex++);
        QString text;
        switch (spec.type.toLower().unicode()) {
        case u'd':
        case u'u':
        case u'x': text = integerText(argument, spec, pattern); break;
        case u'f':
        case u'n':
        case u'e':
        case u'g': text = floatText(argument, spec, locale, pattern); break;
        case u's':
            // Numbers are refused although QVariant could turn them into text; they need a numeric
            // specifier.
            if (!argument.canConvert<QString>() || isFloatVariant(argument))
                fail(pattern);
            text = argument.toString();
            if (spec.precision >= 0)
                text.truncate(spec.precision);
            break;
        default: fail(pattern);
        }
        // Width is a minimum and does not cut a longer text: %5s of "ab" puts three blanks in
        // front, %-5s puts them behind.
        if (spec.width > text.size()) {
            const QString padding(spec.width - text.size(), u' ');
            text = spec.leftJustify ? text + padding : padding + text;
        }
        result.append(text);
    }
    return result;
}

} // namespace wyn
