#pragma once

#include "platform/richtext/rtf_content.h"
#include "platform/richtext/rtf_tokenizer.h"

#include <QByteArray>

#include <string_view>
#include <vector>

namespace richtext {

class RtfDocumentBuilder;
enum class RtfKeyword : quint8;

// Reads RTF tokens group by group, keeps the character and paragraph state
// each group saves, and hands finished paragraphs and tables to the builder.
// Whatever the input, it stops at its end with the text read so far.
class RtfParser {
public:
  // rawTextIsUtf8: literal non-ASCII bytes are UTF-8 (RTF that came as Unicode
  // text) instead of bytes of the document's code page.
  RtfParser(std::string_view input, bool rawTextIsUtf8);
  ~RtfParser();

  // The font and colour tables, filled while parsing; the builder reads them.
  const RtfTables& tables() const { return tables_; }

  void parse(RtfDocumentBuilder& builder);

private:
  enum class Destination : quint8 {
    Body, FontTable, ColorTable, StyleSheet, Picture, ListTable, List, ListLevel, LevelText,
    ListOverrideTable, ListOverride, Numbering, NumberingTextBefore, NumberingTextAfter
  };
  struct GroupState {
    CharacterStyle character;
    ParagraphStyle paragraph;
    Destination destination = Destination::Body;
    int unicodeSkip = 1;
  };
  struct NamedStyle {
    CharacterStyle character;
    ParagraphStyle paragraph;
  };
  struct ListLevelDefinition {
    int numberFormat = 0;  // \levelnfc
    QString text;          // \leveltext
  };

  void openGroup();
  void closeGroup();
  void handleControlWord(const RtfToken& token);
  bool handleDestination(RtfKeyword keyword, bool ignorable);
  void handleCharacterWord(RtfKeyword keyword, const RtfToken& token);
  void handleParagraphWord(RtfKeyword keyword, const RtfToken& token);
  void handleTableWord(RtfKeyword keyword, const RtfToken& token);
  bool handleStyleWord(RtfKeyword keyword, const RtfToken& token);
  bool applyStyle(RtfKeyword keyword, const RtfToken& token);
  void handleDefinitionWord(RtfKeyword keyword, const RtfToken& token);
  void handleControlSymbol(char symbol);
  void handleBytes(std::string_view bytes, bool escaped);
  void appendPictureHex(std::string_view digits);
  void flushBytes();
  void appendText(const QString& text);
  void appendCharacter(char16_t character) { flushBytes(); appendText(QString(QChar(character))); }
  void appendUnicode(int value);

  void endParagraph();
  void endCell();
  void endRow();
  void flushTable();
  void finish();
  void finishPicture();
  void finishListDefinitions(Destination closed);
  ListMarker resolveListMarker(const ParagraphStyle& style);
  void commitFontName();
  void commitColor();

  RtfTokenizer tokenizer_;
  bool rawTextIsUtf8_;
  RtfDocumentBuilder* builder_ = nullptr;
  RtfTables tables_;

  GroupState state_;
  std::vector<GroupState> savedStates_;
  int overflowDepth_ = 0;
  bool nextIsIgnorable_ = false;
  int skipCharacters_ = 0;
  int defaultFont_ = -1;

  QByteArray pendingBytes_;
  bool pendingEscaped_ = false;

  RtfParagraph paragraph_;
  std::vector<RtfParagraph> cell_;
  RtfTableRow row_;
  RtfTable table_;
  std::vector<int> cellEdges_;
  bool breakBeforeNext_ = false;
  int numberingSequence_ = 0;  // old-style lists break at any paragraph without numbering

  // Definitions being read
  int fontNumber_ = -1;
  RtfFont font_;
  int red_ = -1, green_ = -1, blue_ = -1;
  struct Picture {
    QByteArray data;
    QByteArray format;
    int width = 0, height = 0, goalWidth = 0, goalHeight = 0, scaleX = 100, scaleY = 100;
    int pendingNibble = -1;
  } picture_;
  std::vector<ListLevelDefinition> listLevels_;
  ListLevelDefinition listLevel_;
  int listId_ = 0;
  int overrideListId_ = 0;
  int overrideNumber_ = 0;
  QHash<int, std::vector<ListLevelDefinition>> listDefinitions_;
  QHash<int, int> listOverrides_;  // \ls number -> \listid
  int styleNumber_ = -1;
  QHash<int, NamedStyle> styles_;
};

}  // namespace richtext
