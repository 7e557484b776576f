#pragma once

#include <QByteArray>
#include <QString>

namespace richtext {

// Windows code pages as RTF names them (\ansicpg, \fcharset). Windows-1252 is
// decoded and encoded here directly because nearly all stored text uses it and
// the reader must stay fast; the other code pages go through Qt's converters.
class CodePage {
public:
  static constexpr int Windows1252 = 1252;
  static constexpr int Symbol = 42;  // the symbol character set: bytes stand for themselves

  // Text of the bytes in the code page; unknown code pages read as Windows-1252.
  static QString decode(int codePage, const char* bytes, qsizetype length);
  static QString decode(int codePage, const QByteArray& bytes) { return decode(codePage, bytes.constData(), bytes.size()); }
  static QChar decodeWindows1252(unsigned char byte);

  // The Windows-1252 byte for a character, or -1 when the code page lacks it.
  static int encodeWindows1252(char16_t character);

  // Code page of an RTF \fcharset value; 0 when the document's own code page applies.
  static int fromCharset(int charset);
};

}  // namespace richtext
