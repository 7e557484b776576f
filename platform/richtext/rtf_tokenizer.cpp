/*
 * Cuts RTF bytes into tokens, moving one position forward through the input. next() handles braces
 * and literal text and leaves what follows a backslash to readControl(), which skipGroup() also
 * uses so that both agree on where an escape ends. Token words and texts are views into the input,
 * so the caller's buffer must outlive them. A default-made token has kind End, which is how the
 * end of the input and a cut control are reported.
 */
#include "platform/richtext/rtf_tokenizer.h"

#include <algorithm>
#include <limits>

namespace richtext {
namespace {

constexpr std::size_t kMaxWordLength = 32; // RTF's own limit on control words
constexpr int kMaxParameterDigits = 10;

bool isLetter(char character)
{
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
}

bool isDigit(char character)
{
    return character >= '0' && character <= '9';
}

// Gives -1 for anything but a hex digit, which lets readControl() tell a broken escape from the
// value 0.
int hexValue(char character)
{
    if (character >= '0' && character <= '9')
        return character - '0';
    if (character >= 'a' && character <= 'f')
        return character - 'a' + 10;
    if (character >= 'A' && character <= 'F')
        return character - 'A' + 10;
    return -1;
}

} // namespace

RtfToken RtfTokenizer::next()
{
    RtfToken token;
    while (m_position < m_input.size()) {
        const char character = m_input[m_position];
        switch (character) {
        case '{':
            ++m_position;
            token.kind = RtfToken::Kind::GroupStart;
            return token;
        case '}':
            ++m_position;
            token.kind = RtfToken::Kind::GroupEnd;
            return token;
        case '\\': return readControl();
        case '\r':
        case '\n': ++m_position; continue;
        default: break;
        }
        // The cast matters where char is signed: bytes from 0x80 up would be negative there and
        // would be dropped as control characters.
        if (static_cast<unsigned char>(character) < 0x20 && character != '\t') {
            ++m_position; // stray control characters carry no text
            continue;
        }
        const std::size_t start = m_position;
        // A tab forms a token of its own. The loop below stops at bytes under 0x20, so it would
        // not move past a tab and would return empty text again and again.
        if (character == '\t') {
            ++m_position;
        } else {
            while (m_position < m_input.size()) {
                const char current = m_input[m_position];
                if (current == '\\' || current == '{' || current == '}' || static_cast<unsigned char>(current) < 0x20) {
                    break;
                }
                ++m_position;
            }
        }
        token.kind = RtfToken::Kind::Text;
        token.text = m_input.substr(start, m_position - start);
        return token;
    }
    return token;
}

RtfToken RtfTokenizer::readControl()
{
    RtfToken token;
    ++m_position; // the backslash
    if (m_position >= m_input.size()) {
        return token;
    }
    const char first = m_input[m_position];
    if (!isLetter(first)) {
        ++m_position;
        if (first == '\'') {
            const int high = m_position < m_input.size() ? hexValue(m_input[m_position]) : -1;
            const int low = m_position + 1 < m_input.size() ? hexValue(m_input[m_position + 1]) : -1;
            // In "\'4z" the 4 is skipped and "z" is read as text; in "\'zz" both letters stay as
            // text. Symbol 0 tells the caller that there is no character here.
            if (high < 0 || low < 0) {
                // A broken escape: skip what looked like it and carry on with the text.
                if (high >= 0)
                    ++m_position;
                token.kind = RtfToken::Kind::ControlSymbol;
                token.symbol = 0;
                return token;
            }
            m_position += 2;
            token.kind = RtfToken::Kind::HexByte;
            token.byte = static_cast<unsigned char>(high * 16 + low);
            return token;
        }
        token.kind = RtfToken::Kind::ControlSymbol;
        // A backslash before either line-end character gives the same symbol. With CR LF, the LF
        // left behind is dropped by next().
        token.symbol = first == '\r' || first == '\n' ? '\n' : first;
        return token;
    }
    const std::size_t start = m_position;
    while (m_position < m_input.size() && isLetter(m_input[m_position])) {
        ++m_position;
    }
    token.kind = RtfToken::Kind::ControlWord;
    // The position is already past the entire word, so letters beyond the limit are lost and do
    // not turn up as text.
    token.word = m_input.substr(start, std::min(m_position - start, kMaxWordLength));
    if (m_position < m_input.size() && (m_input[m_position] == '-' || isDigit(m_input[m_position]))) {
        const bool negative = m_input[m_position] == '-';
        if (negative) {
            ++m_position;
        }
        long long value = 0;
        int digits = 0;
        while (m_position < m_input.size() && isDigit(m_input[m_position])) {
            // Ten digits reach at most 9999999999, which fits a long long. Further digits are
            // consumed without being added, so they do not leak into the text.
            if (digits < kMaxParameterDigits) {
                value = value * 10 + (m_input[m_position] - '0');
            }
            ++digits;
            ++m_position;
        }
        if (negative) {
            value = -value;
        }
        // Clamping comes after the sign so that both ends of the int range can be reached:
        // 9999999999 becomes 2147483647, and its negative -2147483648.
        value = std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        // A "-" with no digit after it is consumed but does not count as a parameter.
        token.hasParameter = digits > 0;
        token.parameter = static_cast<int>(value);
    }
    if (m_position >= m_input.size()) {
        // RTF ends with a brace: a word that reaches the end of the input was cut
        // ("\u83" of "\u8364"), and read as it stands it would mean another thing.
        return RtfToken{};
    }
    // A single space is taken; a second one is text.
    if (m_input[m_position] == ' ') {
        ++m_position; // the delimiting space belongs to the control word
    }
    return token;
}

// Starts at depth 1 for the brace already read. Backslashes go through readControl(), so an
// escaped "\{" or "\}" does not change the depth. Unbalanced input ends the loop at the end of the
// data.
void RtfTokenizer::skipGroup()
{
    int depth = 1;
    while (m_position < m_input.size()) {
        const char character = m_input[m_position];
        if (character == '{') {
            ++depth;
            ++m_position;
        } else if (character == '}') {
            ++m_position;
            if (--depth == 0) {
                return;
            }
        } else if (character == '\\') {
            const RtfToken token = readControl();
            // Binary data may hold brace bytes, which would upset the depth if they were scanned
            // as RTF.
            if (token.kind == RtfToken::Kind::ControlWord && token.word == "bin" && token.parameter > 0) {
                readBinary(token.parameter);
            }
        } else {
            ++m_position;
        }
    }
}

std::string_view RtfTokenizer::readBinary(qint64 length)
{
    // The position never passes the size, so this cannot wrap. The length is tested for zero or
    // less before its cast to an unsigned type.
    const std::size_t available = m_input.size() - m_position;
    const std::size_t count = length <= 0 ? 0 : std::min<std::size_t>(available, static_cast<std::size_t>(length));
    const std::string_view data = m_input.substr(m_position, count);
    m_position += count;
    return data;
}

} // namespace richtext
