#pragma once
// Numbers and euro amounts written in French words, as printed documents show
// them ("en toutes lettres"). Results for values >= 0 begin with a blank and an
// upper-case letter (" Vingt et un euros"); negative ones begin with "Moins".
// The wording keeps the house rules of the existing documents (no hyphens but
// in "quatre-vingt", "dix sept", "deux cent mille").

#include <QString>

namespace text {

class AmountInWords {
public:
    static QString IntToLetter(qint64 N);
    // N read to `digits` decimals; the decimals are read as one integer.
    static QString FloatToLetter(double N, int digits);
    // N in euros and cents.
    static QString CurrencyToLetter(double N);

private:
    static QString groupWords(qint64 group, bool nothingToTheRight);
    static qint64 integerOf(const QString& digits);
};

} // namespace text
