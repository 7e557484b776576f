#include "platform/richtext/code_page.h"

#include <QStringDecoder>

#include <array>

namespace richtext {
namespace {

// 0x80..0x9F of Windows-1252; the five holes keep their C1 value, as Windows does.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

const char* converterName(int codePage) {
  switch (codePage) {
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 874: return "windows-874";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 1250: return "windows-1250";
    case 1251: return "windows-1251";
    case 1253: return "windows-1253";
    case 1254: return "windows-1254";
    case 1255: return "windows-1255";
    case 1256: return "windows-1256";
    case 1257: return "windows-1257";
    case 1258: return "windows-1258";
    case 10000: return "macintosh";
    case 28591: return "ISO-8859-1";
    case 65001: return "UTF-8";
    default: return nullptr;
  }
}

QString decodeLatin1Like(const char* bytes, qsizetype length, bool windows1252) {
  QString text;
  text.resize(length);
  QChar* out = text.data();
  for (qsizetype index = 0; index < length; ++index) {
    const auto byte = static_cast<unsigned char>(bytes[index]);
    out[index] = windows1252 ? CodePage::decodeWindows1252(byte) : QChar(byte);
  }
  return text;
}

}  // namespace

QChar CodePage::decodeWindows1252(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) {
    return QChar(kWindows1252High[byte - 0x80]);
  }
  return QChar(byte);
}

int CodePage::encodeWindows1252(char16_t character) {
  if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
    return character;
  }
  for (std::size_t index = 0; index < kWindows1252High.size(); ++index) {
    // The C1 holes are not characters of the code page: they go out as \u escapes.
    if (kWindows1252High[index] == character && character > 0xFF) {
      return static_cast<int>(0x80 + index);
    }
  }
  return -1;
}

QString CodePage::decode(int codePage, const char* bytes, qsizetype length) {
  if (codePage == Symbol) {
    return decodeLatin1Like(bytes, length, false);
  }
  if (const char* name = converterName(codePage); name && codePage != 28591) {
    QStringDecoder decoder(name);
    if (decoder.isValid()) {
      return decoder.decode(QByteArrayView(bytes, length));
    }
  }
  return decodeLatin1Like(bytes, length, codePage != 28591);
}

int CodePage::fromCharset(int charset) {
  switch (charset) {
    case 2: return Symbol;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0;
  }
}

}  // namespace richtext
