// Bank checks, amounts in words and number patterns take any input without
// crashing; a RIB key is always 0 or 1 to 97.
#include "platform/text/amount_in_words.h"
#include "platform/text/bank_account_check.h"
#include "platform/text/number_format.h"
#include "platform/text/text_error.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Called by libFuzzer once per input. TextError is an accepted answer to bad input; an abort or
// any other exception ends the run and marks the input as failing.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    text::BankAccountCheck::CheckIBAN(input);
    try {
        const int key = text::BankAccountCheck::ValeurRIB(input.left(5), input.mid(5, 5), input.mid(10, 11));
        if (key < 0 || key > 97)
            std::abort();
    } catch (const text::TextError&) {}
    // The same bytes serve again as a number, with the text from its ninth character on as the
    // pattern.
    if (size >= sizeof(double)) {
        double value;
        // Copied because data need not be aligned for a double.
        std::memcpy(&value, data, sizeof value);
        try {
            text::AmountInWords::CurrencyToLetter(value);
            text::AmountInWords::FloatToLetter(value, static_cast<int>(data[0] % 6));
            text::NumberFormat::frenchWorkstation().formatFloat(input.mid(8), value);
        } catch (const text::TextError&) {}
    }
    return 0;
}
