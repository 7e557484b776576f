#include "platform/richtext/rtf_tokenizer.h"

#include <algorithm>
#include <limits>

namespace richtext {
namespace {

constexpr std::size_t kMaxWordLength = 32;   // RTF's own limit on control words
constexpr int kMaxParameterDigits = 10;

bool isLetter(char character) {
  return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
}

bool isDigit(char character) { return character >= '0' && character <= '9'; }

int hexValue(char character) {
  if (character >= '0' && character <= '9') return character - '0';
  if (character >= 'a' && character <= 'f') return character - 'a' + 10;
  if (character >= 'A' && character <= 'F') return character - 'A' + 10;
  return -1;
}

}  // namespace

RtfToken RtfTokenizer::next() {
  RtfToken token;
  while (position_ < input_.size()) {
    const char character = input_[position_];
    switch (character) {
      case '{':
        ++position_;
        token.kind = RtfToken::Kind::GroupStart;
        return token;
      case '}':
        ++position_;
        token.kind = RtfToken::Kind::GroupEnd;
        return token;
      case '\\':
        return readControl();
      case '\r':
      case '\n':
        ++position_;
        continue;
      default:
        break;
    }
    if (static_cast<unsigned char>(character) < 0x20 && character != '\t') {
      ++position_;  // stray control characters carry no text
      continue;
    }
    const std::size_t start = position_;
    if (character == '\t') {
      ++position_;
    } else {
      while (position_ < input_.size()) {
        const char current = input_[position_];
        if (current == '\\' || current == '{' || current == '}' ||
            static_cast<unsigned char>(current) < 0x20) {
          break;
        }
        ++position_;
      }
    }
    token.kind = RtfToken::Kind::Text;
    token.text = input_.substr(start, position_ - start);
    return token;
  }
  return token;
}

RtfToken RtfTokenizer::readControl() {
  RtfToken token;
  ++position_;  // the backslash
  if (position_ >= input_.size()) {
    return token;
  }
  const char first = input_[position_];
  if (!isLetter(first)) {
    ++position_;
    if (first == '\'') {
      const int high = position_ < input_.size() ? hexValue(input_[position_]) : -1;
      const int low = position_ + 1 < input_.size() ? hexValue(input_[position_ + 1]) : -1;
      if (high < 0 || low < 0) {
        // A broken escape: skip what looked like it and carry on with the text.
        token.kind = RtfToken::Kind::ControlSymbol;
        token.symbol = 0;
        return token;
      }
      position_ += 2;
      token.kind = RtfToken::Kind::HexByte;
      token.byte = static_cast<unsigned char>(high * 16 + low);
      return token;
    }
    token.kind = RtfToken::Kind::ControlSymbol;
    token.symbol = first == '\r' || first == '\n' ? '\n' : first;
    return token;
  }
  const std::size_t start = position_;
  while (position_ < input_.size() && isLetter(input_[position_])) {
    ++position_;
  }
  token.kind = RtfToken::Kind::ControlWord;
  token.word = input_.substr(start, std::min(position_ - start, kMaxWordLength));
  if (position_ < input_.size() && (input_[position_] == '-' || isDigit(input_[position_]))) {
    const bool negative = input_[position_] == '-';
    if (negative) {
      ++position_;
    }
    long long value = 0;
    int digits = 0;
    while (position_ < input_.size() && isDigit(input_[position_])) {
      if (digits < kMaxParameterDigits) {
        value = value * 10 + (input_[position_] - '0');
      }
      ++digits;
      ++position_;
    }
    if (negative) {
      value = -value;
    }
    value = std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    token.hasParameter = digits > 0;
    token.parameter = static_cast<int>(value);
  }
  if (position_ < input_.size() && input_[position_] == ' ') {
    ++position_;  // the delimiting space belongs to the control word
  }
  return token;
}

void RtfTokenizer::skipGroup() {
  int depth = 1;
  while (position_ < input_.size()) {
    const char character = input_[position_];
    if (character == '{') {
      ++depth;
      ++position_;
    } else if (character == '}') {
      ++position_;
      if (--depth == 0) {
        return;
      }
    } else if (character == '\\') {
      const RtfToken token = readControl();
      if (token.kind == RtfToken::Kind::ControlWord && token.word == "bin" && token.parameter > 0) {
        readBinary(token.parameter);
      }
    } else {
      ++position_;
    }
  }
}

std::string_view RtfTokenizer::readBinary(qint64 length) {
  const std::size_t available = input_.size() - position_;
  const std::size_t count = length <= 0 ? 0 : std::min<std::size_t>(available, static_cast<std::size_t>(length));
  const std::string_view data = input_.substr(position_, count);
  position_ += count;
  return data;
}

}  // namespace richtext
