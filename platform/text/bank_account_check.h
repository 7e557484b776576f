#pragma once
// Check keys of bank details: the two-digit key of a French account number
// (RIB) and the ISO 13616 check of an IBAN (ISO 7064 mod 97-10).

#include <QString>

namespace text {

class BankAccountCheck {
public:
    // The RIB key (1 to 97) of bank code, branch code and account number; 0
    // when a length is wrong. Raises TextError when the bank or branch code
    // holds anything but digits.
    static int ValeurRIB(const QString& Etab, const QString& Guichet, const QString& Compte);

    // Blanks are ignored, case does not matter; any other character refuses.
    static bool CheckIBAN(const QString& iban);
    // The mod-97 remainder of the rearranged IBAN (1 when valid), 0 when a
    // character is neither a digit nor an ASCII letter.
    static int CalculateDigits(const QString& iban);
    // Every letter A to Z replaced by its number 10 to 35.
    static QString ChangeAlpha(const QString& input);

private:
    static int remainder97(const QString& digits);
};

} // namespace text
