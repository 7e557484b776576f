/*
 * Computes the RIB key and the IBAN check as remainders by 97 of digit strings too long for a
 * 64-bit integer. Both first turn letters into digits, but differently: a RIB letter becomes one
 * digit, an IBAN letter two. CheckIBAN strips the blanks and accepts only a remainder of 1, so the
 * 0 that CalculateDigits returns for unusable input counts as a refusal.
 */
#include "platform/text/bank_account_check.h"

#include "platform/text/text_error.h"

namespace text {

namespace {

// Letters of a RIB account number read as digits: A-I 1-9, J-R 1-9, S-Z 2-9.
QChar ribDigitOfLetter(QChar letter)
{
    // Expects A to Z; ValeurRIB upper-cases and filters the characters first.
    const int offset = letter.unicode() - 'A';
    int value;
    if (offset < 9)
        value = offset + 1;
    else if (offset < 18)
        value = offset - 9 + 1;
    else
        value = offset - 18 + 2;
    return QChar('0' + value);
}

bool isAsciiDigit(QChar character)
{
    return character >= QLatin1Char('0') && character <= QLatin1Char('9');
}
bool isAsciiUpper(QChar character)
{
    return character >= QLatin1Char('A') && character <= QLatin1Char('Z');
}

void requireDigits(const QString& code)
{
    for (QChar character : code)
        if (!isAsciiDigit(character))
            throw TextError(QStringLiteral("« %1 » n'est pas une valeur numérique valide").arg(code));
}

} // namespace

int BankAccountCheck::remainder97(const QString& digits)
{
    // Digit by digit gives the same remainder as the nine-digit pieces.
    int remainder = 0;
    // The remainder stays below 97, so a step never exceeds 969. For "100" it goes 1, 10, then 100
    // % 97 = 3. The text must hold digits only.
    for (QChar digit : digits)
        remainder = (remainder * 10 + (digit.unicode() - '0')) % 97;
    return remainder;
}

int BankAccountCheck::ValeurRIB(const QString& Etab, const QString& Guichet, const QString& Compte)
{
    if (Etab.size() != 5 || Guichet.size() != 5 || Compte.size() != 11)
        return 0;
    requireDigits(Etab);
    requireDigits(Guichet);
    QString account;
    for (QChar character : Compte.toUpper()) {
        if (isAsciiDigit(character))
            account += character;
        else if (isAsciiUpper(character))
            account += ribDigitOfLetter(character);
    }
    // Characters that are neither digits nor letters were skipped, so zeros on the left bring the
    // account back to eleven places.
    account = account.rightJustified(11, QLatin1Char('0'));
    const int remainder = remainder97(Etab + Guichet + account);
    // Multiplying by 100 makes room for the two key digits. A remainder of 10 gives 1000 % 97 = 30
    // and the key 67, and 1067 is a multiple of 97. A remainder of 0 gives 97, not 0.
    return 97 - (remainder * 100) % 97;
}

bool BankAccountCheck::CheckIBAN(const QString& iban)
{
    QString compact = iban;
    compact.remove(QLatin1Char(' '));
    return CalculateDigits(compact) == 1;
}

QString BankAccountCheck::ChangeAlpha(const QString& input)
{
    QString out;
    for (QChar character : input) {
        // Lower-case letters pass through unchanged, so callers upper-case first.
        if (isAsciiUpper(character))
            out += QString::number(character.unicode() - 'A' + 10);
        else
            out += character;
    }
    return out;
}

int BankAccountCheck::CalculateDigits(const QString& iban)
{
    QString text = iban.toUpper();
    const int prefix = text.indexOf(QLatin1String("IBAN"));
    if (prefix >= 0)
        text.remove(prefix, 4);
    // The country code and check digits go to the end, as the IBAN check requires: "FR14ABC"
    // becomes "ABCFR14".
    text = text.mid(4) + text.left(4);
    const QString digits = ChangeAlpha(text);
    if (digits.isEmpty())
        return 0;
    // Blanks fail here too; CheckIBAN removes them beforehand.
    for (QChar character : digits)
        if (!isAsciiDigit(character))
            return 0;
    return remainder97(digits);
}

} // namespace text
