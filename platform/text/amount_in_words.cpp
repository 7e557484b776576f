/*
 * Spells a number by cutting it into groups of three digits from the right and putting each
 * group's words in front of those already made. Every piece starts with its own blank, so pieces
 * join without separators. The decimal and currency forms first fix the number as text, split it
 * at the point and send both halves through IntToLetter as integers, so no arithmetic is done on
 * binary fractions. TextError is raised for numbers too large to say.
 */
#include "platform/text/amount_in_words.h"

#include "platform/text/decimal_text.h"
#include "platform/text/text_error.h"

#include <array>

namespace text {

namespace {

const std::array<const char*, 17> unitWords = {"",      "un",     "deux",     "trois",  "quatre", "cinq",
                                               "six",   "sept",   "huit",     "neuf",   "dix",    "onze",
                                               "douze", "treize", "quatorze", "quinze", "seize"};
// Entries 0, 1 and 7 are blank and there is no 9, because groupWords lowers tens of 1, 7 and 9 by
// one before looking here.
const std::array<const char*, 9> tensWords = {"",          "",         "vingt", "trente",      "quarante",
                                              "cinquante", "soixante", "",      "quatre-vingt"};
const std::array<const char*, 4> scaleWords = {"", "mille", "million", "milliard"};

QString unit(qint64 value)
{
    return QString::fromLatin1(unitWords[static_cast<std::size_t>(value)]);
}

// Largest value the scale words can say.
constexpr qint64 maximumValue = 999'999'999'999LL;

} // namespace

// One group of three digits; nothingToTheRight tells whether any word follows,
// which decides the plural "s" of "quatre-vingts" and "cents".
QString AmountInWords::groupWords(qint64 group, bool nothingToTheRight)
{
    qint64 tens = (group / 10) % 10;
    qint64 units = group % 10;
    // These tens count on from the ten before: 75 becomes 6 and 15, "soixante quinze", and 91
    // becomes 8 and 11, "quatre-vingt onze".
    if (tens == 1 || tens == 7 || tens == 9) {
        units += 10;
        tens -= 1;
    }
    QString words;
    if (tens >= 2) {
        words += QLatin1Char(' ') + QString::fromLatin1(tensWords[static_cast<std::size_t>(tens)]);
        // Gives "vingt et un" and "soixante et onze", but no "et" in 81 or 91.
        if (tens < 8 && (units == 1 || units == 11))
            words += QStringLiteral(" et");
        if (tens == 8 && units == 0 && nothingToTheRight)
            words += QLatin1Char('s');
    }
    // There is no single word above "seize": 17 is said "dix" and then 7. This also brings units
    // back inside the unitWords table.
    if (units >= 17) {
        words += QStringLiteral(" dix");
        units -= 10;
    }
    if (units >= 1)
        words += QLatin1Char(' ') + unit(units);

    const qint64 hundreds = (group / 100) % 10;
    if (hundreds >= 1) {
        QString hundredWords = hundreds >= 2 ? QLatin1Char(' ') + unit(hundreds) : QString();
        hundredWords += QStringLiteral(" cent");
        // The words for tens and units must still be empty: 200 is "deux cents", 201 "deux cent
        // un". A single hundred is just "cent".
        if (hundreds >= 2 && nothingToTheRight && words.isEmpty())
            hundredWords += QLatin1Char('s');
        words = hundredWords + words;
    }
    return words;
}

QString AmountInWords::IntToLetter(qint64 N)
{
    if (N == 0)
        return QStringLiteral(" Zéro");
    qint64 rest = N < 0 ? -N : N;
    // The limit means at most four groups, which keeps rank + 1 within scaleWords.
    if (rest > maximumValue)
        throw TextError(QStringLiteral("Nombre trop grand pour être écrit en lettres : %1").arg(N));
    QString result;
    int rank = 0;
    do {
        // An empty result means that nothing follows this group. In 200 000 "mille" is already
        // there, so the group reads "deux cent".
        result = groupWords(rest % 1000, result.isEmpty()) + result;
        rest /= 1000;
        if (rest > 0) {
            const qint64 next = rest % 1000;
            // The text grows leftwards, so the plural goes in before its scale word. At rank 0 the
            // next word is "mille", which takes no "s".
            if (next >= 2 && rank >= 1)
                result = QLatin1Char('s') + result;
            if (next != 0)
                result =
                    QLatin1Char(' ') + QString::fromLatin1(scaleWords[static_cast<std::size_t>(rank + 1)]) + result;
            // With the 1 taken off, the next group is 0 and adds no words: 1000 gives " mille",
            // and 1 001 000 gives " un million mille".
            if (rank == 0 && next == 1)
                rest -= 1; // "mille", never "un mille"
        }
        ++rank;
    } while (rest > 0);
    if (N < 0)
        return QStringLiteral("Moins") + result;
    // Position 0 is the leading blank, so the first letter is at 1.
    result[1] = result[1].toUpper();
    return result;
}

qint64 AmountInWords::integerOf(const QString& digits)
{
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    if (!ok)
        throw TextError(QStringLiteral("« %1 » n'est pas un entier valide").arg(digits));
    return value;
}

QString AmountInWords::FloatToLetter(double N, int digits)
{
    const QString fixed = DecimalText::fixed(N, digits);
    const int point = fixed.indexOf(QLatin1Char('.'));
    const QString integerText = point < 0 ? fixed : fixed.left(point);
    QString result = IntToLetter(integerOf(integerText));
    if (point >= 0) {
        const qint64 decimals = integerOf(fixed.mid(point + 1));
        // toLower undoes the capital IntToLetter puts on its first word: 3.25 to two digits gives
        // " Trois virgule vingt cinq".
        if (decimals != 0)
            result += QStringLiteral(" virgule") + IntToLetter(decimals).toLower();
    }
    return result;
}

QString AmountInWords::CurrencyToLetter(double N)
{
    const QString fixed = DecimalText::fixed(N, 2);
    const int point = fixed.indexOf(QLatin1Char('.'));
    const qint64 euros = integerOf(fixed.left(point));
    const qint64 cents = integerOf(fixed.mid(point + 1));
    QString result = IntToLetter(euros);
    if (euros == 0 || euros == 1)
        result += QStringLiteral(" euro");
    else if (euros == 1'000'000)
        result += QStringLiteral(" d'euros");
    else
        result += QStringLiteral(" euros");
    // Zero cents are not mentioned; 21.01 gives " Vingt et un euros et un centime".
    if (cents != 0)
        result += QStringLiteral(" et") + IntToLetter(cents).toLower()
            + (cents == 1 ? QStringLiteral(" centime") : QStringLiteral(" centimes"));
    return result;
}

} // namespace text
