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
    const RtfTables& tables() const { return m_tables; }

    void parse(RtfDocumentBuilder& builder);

private:
    enum class Destination : quint8 {
        Body,
        FontTable,
        ColorTable,
        StyleSheet,
        Picture,
        ListTable,
        List,
        ListLevel,
        LevelText,
        ListOverrideTable,
        ListOverride,
        Numbering,
        NumberingTextBefore,
        NumberingTextAfter,
        FieldInstruction,
        Shape,
        ShapePropertyName,
        ShapePropertyValue
    };
    struct GroupState {
        CharacterStyle character;
        ParagraphStyle paragraph;
        Destination destination = Destination::Body;
        int unicodeSkip = 1;
        bool opensShape = false; // the group of a \shp, whose picture is placed when it ends
    };
    struct NamedStyle {
        CharacterStyle character;
        ParagraphStyle paragraph;
    };
    struct ListLevelDefinition {
        int numberFormat = 0; // \levelnfc
        QString text; // \leveltext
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
    void appendCharacter(char16_t character)
    {
        flushBytes();
        appendText(QString(QChar(character)));
    }
    void appendUnicode(int value);

    void endParagraph();
    void endCell();
    void endRow();
    void flushTable();
    void finish();
    void finishPicture();
    void finishFieldInstruction();
    void finishShape();
    void finishListDefinitions(Destination closed);
    ListMarker resolveListMarker(const ParagraphStyle& style);
    void commitFontName();
    void commitColor();

    RtfTokenizer m_tokenizer;
    bool m_rawTextIsUtf8;
    RtfDocumentBuilder* m_builder = nullptr;
    RtfTables m_tables;

    GroupState m_state;
    std::vector<GroupState> m_savedStates;
    int m_overflowDepth = 0;
    bool m_nextIsIgnorable = false;
    int m_skipCharacters = 0;
    int m_defaultFont = -1;

    QByteArray m_pendingBytes;
    bool m_pendingEscaped = false;

    RtfParagraph m_paragraph;
    std::vector<RtfParagraph> m_cell;
    RtfTableRow m_row;
    RtfTable m_table;
    std::vector<int> m_cellEdges;
    bool m_breakBeforeNext = false;
    int m_numberingSequence = 0; // old-style lists break at any paragraph without numbering

    // Definitions being read
    int m_fontNumber = -1;
    RtfFont m_font;
    int m_red = -1, m_green = -1, m_blue = -1;
    struct Picture {
        QByteArray data;
        QByteArray format;
        int width = 0, height = 0, goalWidth = 0, goalHeight = 0, scaleX = 100, scaleY = 100;
        int pendingNibble = -1;
    } m_picture;
    // A drawing shape: its rectangle in twips and the picture of its "pib" property.
    struct Shape {
        int left = 0, top = 0, right = 0, bottom = 0;
        RtfRun picture;
    } m_shape;
    QString m_shapePropertyName;
    QString m_fieldInstruction;
    QHash<QString, int> m_linkNumbers; // target -> CharacterStyle::link
    std::vector<ListLevelDefinition> m_listLevels;
    ListLevelDefinition m_listLevel;
    int m_listId = 0;
    int m_overrideListId = 0;
    int m_overrideNumber = 0;
    QHash<int, std::vector<ListLevelDefinition>> m_listDefinitions;
    QHash<int, int> m_listOverrides; // \ls number -> \listid
    int m_styleNumber = -1;
    QHash<int, NamedStyle> m_styles;
};

} // namespace richtext
