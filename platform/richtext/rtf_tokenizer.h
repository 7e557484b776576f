#pragma once

#include <QtGlobal>

#include <string_view>

namespace richtext {

// One lexical unit of RTF.
struct RtfToken {
    enum class Kind { End, GroupStart, GroupEnd, ControlWord, ControlSymbol, HexByte, Text };
    Kind kind = Kind::End;
    std::string_view word; // letters of a control word
    bool hasParameter = false;
    int parameter = 0;
    char symbol = 0; // the character of a control symbol
    unsigned char byte = 0; // value of a \'hh escape
    std::string_view text; // a run of literal bytes (never braces, backslashes or line ends)
};

// Splits RTF bytes into tokens. Tolerant: a truncated escape ends the input, an
// over-long control word or number is cut at the limits RTF sets, so no input
// can make it read out of bounds or overflow.
class RtfTokenizer {
public:
    explicit RtfTokenizer(std::string_view input) : m_input(input) {}

    RtfToken next();

    // Skips to the end of the group whose '{' was just read, nested groups and
    // \bin data included; the closing '}' is consumed.
    void skipGroup();

    // The next `length` raw bytes (fewer at the end of the input), for \binN.
    std::string_view readBinary(qint64 length);

    bool atEnd() const { return m_position >= m_input.size(); }

private:
    RtfToken readControl();

    std::string_view m_input;
    std::size_t m_position = 0;
};

} // namespace richtext
