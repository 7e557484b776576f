#pragma once

// The reader's intermediate form of a document: character and paragraph
// properties as RTF states them, and the paragraphs and tables made of them.
// The document builder turns them into QTextDocument formats.

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QString>
#include <QTextListFormat>

#include <vector>

namespace richtext {

enum class UnderlineKind : quint8 { None, Single, Dotted, Dashed, Wave };
enum class VerticalPosition : quint8 { Normal, Superscript, Subscript };

struct CharacterStyle {
    int font = -1; // index into the font table, -1 for the document's font
    int sizeHalfPoints = 24; // RTF's own default: 12 points
    int foreground = 0; // colour table index, 0 for automatic
    int background = 0;
    int link = 0; // hyperlink target, index into RtfTables::links plus one; 0 for none
    bool bold = false;
    bool italic = false;
    bool strike = false;
    bool hidden = false;
    UnderlineKind underline = UnderlineKind::None;
    VerticalPosition vertical = VerticalPosition::Normal;

    bool operator==(const CharacterStyle&) const = default;
};

inline size_t qHash(const CharacterStyle& style, size_t seed = 0)
{
    return qHashMulti(seed, style.font, style.sizeHalfPoints, style.foreground, style.background, style.link,
                      style.bold, style.italic, style.strike, static_cast<int>(style.underline),
                      static_cast<int>(style.vertical));
}

// Old-style paragraph numbering ({\*\pn ...}), as rich-edit controls write it.
struct ParagraphNumbering {
    enum class Kind : quint8 { None, Bullet, Numbered, Continuation };
    Kind kind = Kind::None;
    QTextListFormat::Style style = QTextListFormat::ListDecimal;
    int level = -1; // \pnlvlN, outline numbering
    QString textBefore;
    QString textAfter;
};

enum class ParagraphAlignment : quint8 { Left, Center, Right, Justify };

struct ParagraphStyle {
    ParagraphAlignment alignment = ParagraphAlignment::Left;
    int firstIndentTwips = 0;
    int leftIndentTwips = 0;
    int rightIndentTwips = 0;
    int spaceBeforeTwips = 0;
    int spaceAfterTwips = 0;
    int lineSpacing = 0; // \slN: 0 for single; twips, or 240ths of a line with \slmult1
    bool lineSpacingMultiple = false;
    bool inTable = false;
    bool pageBreakBefore = false;
    bool rightToLeft = false; // \rtlpar
    int listOverride = 0; // \lsN, 0 for none
    int listLevel = -1; // \ilvlN
    ParagraphNumbering numbering;
};

// What a list paragraph's marker looks like once resolved from either form.
struct ListMarker {
    bool present = false;
    QTextListFormat::Style style = QTextListFormat::ListDisc;
    int level = 0; // 0 for the outermost list
    QString prefix;
    QString suffix = QStringLiteral(".");
    QString key; // paragraphs with the same key form one list
};

struct RtfRun {
    CharacterStyle style;
    QString text;
    // A picture when imageData is not empty (text is then unused).
    QByteArray imageData;
    QByteArray imageFormat; // "png" or "jpeg"
    double imageWidth = 0; // pixels at 96 dpi, 0 when the picture's own size applies
    double imageHeight = 0;
};

struct RtfParagraph {
    ParagraphStyle style;
    CharacterStyle endStyle; // style of the paragraph mark, which sizes an empty line
    ListMarker marker;
    std::vector<RtfRun> runs;

    // The text of the run that continues with this style, a new run when the style changed.
    QString& textFor(const CharacterStyle& runStyle)
    {
        if (runs.empty() || !runs.back().imageData.isEmpty() || !(runs.back().style == runStyle)) {
            runs.push_back(RtfRun{runStyle, {}, {}, {}, 0, 0});
        }
        return runs.back().text;
    }
    void appendText(const CharacterStyle& runStyle, const QString& text) { textFor(runStyle) += text; }
};

struct RtfTableRow {
    std::vector<std::vector<RtfParagraph>> cells;
    std::vector<int> cellRightEdgesTwips;
};

struct RtfTable {
    std::vector<RtfTableRow> rows;
};

struct RtfFont {
    QString name;
    int codePage = 0; // 0: the document's code page
};

// Font and colour tables of a document.
struct RtfTables {
    QHash<int, RtfFont> fonts;
    std::vector<QColor> colors; // an invalid colour stands for "automatic"
    std::vector<QString> links; // hyperlink targets of the document's HYPERLINK fields
    int documentCodePage = 1252;

    int codePageOfFont(int font) const
    {
        const auto found = fonts.constFind(font);
        return found != fonts.constEnd() && found->codePage != 0 ? found->codePage : documentCodePage;
    }
    QColor color(int index) const
    {
        return index > 0 && static_cast<std::size_t>(index) < colors.size() ? colors[index] : QColor();
    }
    QString link(int index) const
    {
        return index > 0 && static_cast<std::size_t>(index) <= links.size() ? links[index - 1] : QString();
    }
};

} // namespace richtext
