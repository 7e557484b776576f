/*
 * Reads RTF source token by token and hands finished paragraphs and tables to a document builder.
 * Control words change the current group state, while text bytes gather in one buffer that is
 * decoded and then routed by the state's destination: body, font table, picture, field instruction
 * and so on. An opening brace saves the state and a closing one restores it, which is also when a
 * picture, shape, link or list definition is completed. Pending bytes must be flushed before the
 * state changes, or they would be decoded and styled by the wrong settings. Fonts, styles and
 * lists are looked up as the body is read, so their definitions have to come first.
 */
#include "platform/richtext/rtf_parser.h"

#include "platform/richtext/code_page.h"
#include "platform/richtext/rtf_document_builder.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace richtext {

// The handlers switch on these values instead of on spellings, so several RTF words can share one
// value, as \cb and \highlight do. A new value does nothing until a spelling in keywords() maps to
// it and a handler has a case for it.
enum class RtfKeyword : quint8 {
    Unknown,
    // header
    Ansi,
    Mac,
    Pc,
    Pca,
    AnsiCodePage,
    DefaultFont,
    Uc,
    U,
    Bin,
    // destinations
    FontTable,
    ColorTable,
    Pict,
    ListTable,
    List,
    ListLevel,
    LevelText,
    ListOverrideTable,
    ListOverride,
    Pn,
    PnTextBefore,
    PnTextAfter,
    Field,
    FieldResult,
    FieldInstruction,
    ShapePicture,
    Shape,
    ShapeGroup,
    ShapeInstruction,
    ShapeProperty,
    ShapePropertyName,
    ShapePropertyValue,
    StyleSheet,
    SkippedDestination,
    Style,
    CharacterStyleReference,
    BasedOn,
    // characters
    Plain,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    UnderlineDotted,
    UnderlineDashed,
    UnderlineWave,
    Strike,
    Font,
    FontSize,
    Foreground,
    Background,
    Super,
    Sub,
    NoSuperSub,
    Hidden,
    // paragraphs
    Pard,
    Ql,
    Qc,
    Qr,
    Qj,
    Fi,
    Li,
    Ri,
    Sb,
    Sa,
    Sl,
    SlMult,
    InTable,
    Ls,
    Ilvl,
    PageBreakBefore,
    RtlParagraph,
    LtrParagraph,
    Par,
    Line,
    Tab,
    Page,
    Sect,
    LeftQuote,
    RightQuote,
    LeftDoubleQuote,
    RightDoubleQuote,
    Bullet,
    EnDash,
    EmDash,
    EnSpace,
    EmSpace,
    QmSpace,
    ZeroWidthJoiner,
    ZeroWidthNonJoiner,
    LtrMark,
    RtlMark,
    // tables
    Trowd,
    Cellx,
    Cell,
    Row,
    NestCell,
    NestRow,
    // definitions
    FontCharset,
    Red,
    Green,
    Blue,
    PngBlip,
    JpegBlip,
    OtherPicture,
    PicW,
    PicH,
    PicWGoal,
    PicHGoal,
    PicScaleX,
    PicScaleY,
    ShapeLeft,
    ShapeTop,
    ShapeRight,
    ShapeBottom,
    ListId,
    LevelNfc,
    PnBullet,
    PnBody,
    PnContinuation,
    PnLevel,
    PnDecimal,
    PnUpperLetter,
    PnLowerLetter,
    PnUpperRoman,
    PnLowerRoman,
};

namespace {

// Bounds the stack of saved states. Deeper groups are only counted, in m_overflowDepth, so hostile
// or broken nesting cannot make the stack grow without end.
constexpr int kMaxGroupDepth = 200;
constexpr int kMaxTwips = 31680; // 22 inches: beyond any page
// In half points, so the largest font size kept is 1638 points.
constexpr int kMaxHalfPoints = 3276;
// Colours past this count are dropped at the end of the table, so the indexes of the earlier ones
// stay as they were.
constexpr int kMaxColors = 4096;
// Also the limit for the number of named styles in appendText().
constexpr int kMaxFonts = 4096;
// Taken from the builder so that a row does not carry more cell edges than the builder has columns
// for.
constexpr int kMaxTableEdges = RtfDocumentBuilder::kMaxTableColumns;
// A new target beyond this count gets link number 0, which leaves its text without a link.
constexpr int kMaxLinks = 4096;
// Tested before a piece of text is added, not after, so it decides whether another piece is
// accepted and does not cut one short.
constexpr qsizetype kMaxInstructionLength = 65536;

// The table is built at the first call and shared by later ones. Its keys view string literals,
// which live as long as the program, and a token's word can be looked up without making a string
// of it. Matching is exact and case-sensitive.
const std::unordered_map<std::string_view, RtfKeyword>& keywords()
{
    using K = RtfKeyword;
    static const std::unordered_map<std::string_view, RtfKeyword> table = {
        {"ansi", K::Ansi},
        {"mac", K::Mac},
        {"pc", K::Pc},
        {"pca", K::Pca},
        {"ansicpg", K::AnsiCodePage},
        {"deff", K::DefaultFont},
        {"uc", K::Uc},
        {"u", K::U},
        {"bin", K::Bin},
        {"fonttbl", K::FontTable},
        {"colortbl", K::ColorTable},
        {"pict", K::Pict},
        {"listtable", K::ListTable},
        {"list", K::List},
        {"listlevel", K::ListLevel},
        {"leveltext", K::LevelText},
        {"listoverridetable", K::ListOverrideTable},
        {"listoverride", K::ListOverride},
        {"pn", K::Pn},
        {"pntxtb", K::PnTextBefore},
        {"pntxta", K::PnTextAfter},
        {"field", K::Field},
        {"fldrslt", K::FieldResult},
        {"fldinst", K::FieldInstruction},
        {"shppict", K::ShapePicture},
        {"shp", K::Shape},
        {"shpgrp", K::ShapeGroup},
        {"shpinst", K::ShapeInstruction},
        {"sp", K::ShapeProperty},
        {"sn", K::ShapePropertyName},
        {"sv", K::ShapePropertyValue},
        // Groups whose text is not body text.
        {"stylesheet", K::StyleSheet},
        {"s", K::Style},
        {"cs", K::CharacterStyleReference},
        {"sbasedon", K::BasedOn},
        {"info", K::SkippedDestination},
        {"pntext", K::SkippedDestination},
        {"listtext", K::SkippedDestination},
        {"nonshppict", K::SkippedDestination},
        {"header", K::SkippedDestination},
        {"headerl", K::SkippedDestination},
        {"headerr", K::SkippedDestination},
        {"headerf", K::SkippedDestination},
        {"footer", K::SkippedDestination},
        {"footerl", K::SkippedDestination},
        {"footerr", K::SkippedDestination},
        {"footerf", K::SkippedDestination},
        {"footnote", K::SkippedDestination},
        {"annotation", K::SkippedDestination},
        {"xe", K::SkippedDestination},
        {"tc", K::SkippedDestination},
        {"txe", K::SkippedDestination},
        {"shprslt", K::SkippedDestination}, // the shape drawn again for readers without shapes
        {"shptxt", K::SkippedDestination},
        {"falt", K::SkippedDestination},
        {"pnseclvl", K::SkippedDestination},
        {"levelnumbers", K::SkippedDestination},
        {"listname", K::SkippedDestination},
        {"ftnsep", K::SkippedDestination},
        {"ftnsepc", K::SkippedDestination},
        {"aftnsep", K::SkippedDestination},
        {"aftnsepc", K::SkippedDestination},
        {"revtbl", K::SkippedDestination},
        {"rsidtbl", K::SkippedDestination},
        {"filetbl", K::SkippedDestination},
        {"objdata", K::SkippedDestination},
        {"datafield", K::SkippedDestination},
        {"plain", K::Plain},
        {"b", K::Bold},
        {"i", K::Italic},
        {"ul", K::Underline},
        {"ulnone", K::UnderlineNone},
        {"uld", K::UnderlineDotted},
        {"ulth", K::Underline},
        {"uldb", K::Underline},
        {"ulw", K::Underline},
        {"ulthd", K::UnderlineDotted},
        {"uldash", K::UnderlineDashed},
        {"uldashd", K::UnderlineDashed},
        {"uldashdd", K::UnderlineDashed},
        {"ulldash", K::UnderlineDashed},
        {"ulthdash", K::UnderlineDashed},
        {"ulwave", K::UnderlineWave},
        {"ulhwave", K::UnderlineWave},
        {"ululdbwave", K::UnderlineWave},
        {"strike", K::Strike},
        {"striked", K::Strike},
        {"f", K::Font},
        {"fs", K::FontSize},
        {"cf", K::Foreground},
        {"cb", K::Background},
        {"highlight", K::Background},
        {"chcbpat", K::Background},
        {"super", K::Super},
        {"sub", K::Sub},
        {"nosupersub", K::NoSuperSub},
        {"v", K::Hidden},
        {"pard", K::Pard},
        {"ql", K::Ql},
        {"qc", K::Qc},
        {"qr", K::Qr},
        {"qj", K::Qj},
        {"fi", K::Fi},
        {"li", K::Li},
        {"lin", K::Li},
        {"ri", K::Ri},
        {"rin", K::Ri},
        {"sb", K::Sb},
        {"sa", K::Sa},
        {"sl", K::Sl},
        {"slmult", K::SlMult},
        {"intbl", K::InTable},
        {"ls", K::Ls},
        {"ilvl", K::Ilvl},
        {"pagebb", K::PageBreakBefore},
        {"rtlpar", K::RtlParagraph},
        {"ltrpar", K::LtrParagraph},
        {"par", K::Par},
        {"line", K::Line},
        {"tab", K::Tab},
        {"page", K::Page},
        {"sect", K::Sect},
        {"lquote", K::LeftQuote},
        {"rquote", K::RightQuote},
        {"ldblquote", K::LeftDoubleQuote},
        {"rdblquote", K::RightDoubleQuote},
        {"bullet", K::Bullet},
        {"endash", K::EnDash},
        {"emdash", K::EmDash},
        {"enspace", K::EnSpace},
        {"emspace", K::EmSpace},
        {"qmspace", K::QmSpace},
        {"zwj", K::ZeroWidthJoiner},
        {"zwnj", K::ZeroWidthNonJoiner},
        {"ltrmark", K::LtrMark},
        {"rtlmark", K::RtlMark},
        {"trowd", K::Trowd},
        {"cellx", K::Cellx},
        {"cell", K::Cell},
        {"row", K::Row},
        {"nestcell", K::NestCell},
        {"nestrow", K::NestRow},
        {"fcharset", K::FontCharset},
        {"red", K::Red},
        {"green", K::Green},
        {"blue", K::Blue},
        {"pngblip", K::PngBlip},
        {"jpegblip", K::JpegBlip},
        {"emfblip", K::OtherPicture},
        {"wmetafile", K::OtherPicture},
        {"dibitmap", K::OtherPicture},
        {"wbitmap", K::OtherPicture},
        {"macpict", K::OtherPicture},
        {"pmmetafile", K::OtherPicture},
        {"picw", K::PicW},
        {"pich", K::PicH},
        {"picwgoal", K::PicWGoal},
        {"pichgoal", K::PicHGoal},
        {"picscalex", K::PicScaleX},
        {"picscaley", K::PicScaleY},
        {"shpleft", K::ShapeLeft},
        {"shptop", K::ShapeTop},
        {"shpright", K::ShapeRight},
        {"shpbottom", K::ShapeBottom},
        {"listid", K::ListId},
        {"levelnfc", K::LevelNfc},
        {"levelnfcn", K::LevelNfc},
        {"pnlvlblt", K::PnBullet},
        {"pnlvlbody", K::PnBody},
        {"pnlvlcont", K::PnContinuation},
        {"pnlvl", K::PnLevel},
        {"pndec", K::PnDecimal},
        {"pnucltr", K::PnUpperLetter},
        {"pnlcltr", K::PnLowerLetter},
        {"pnucrm", K::PnUpperRoman},
        {"pnlcrm", K::PnLowerRoman},
    };
    return table;
}

// An unlisted word is not an error: it gives Unknown, which the handlers pass over unless a
// preceding \* asks for its group to be skipped.
RtfKeyword keywordOf(std::string_view word)
{
    const auto& table = keywords();
    const auto found = table.find(word);
    return found == table.end() ? RtfKeyword::Unknown : found->second;
}

// The sign survives the clamp, because a hanging indent is a negative \fi. For example \li50000
// becomes 31680 and \fi-360 stays -360.
int twips(const RtfToken& token)
{
    return std::clamp(token.parameter, -kMaxTwips, kMaxTwips);
}

// A toggle such as \b is on without a parameter and off with \b0.
bool toggleValue(const RtfToken& token)
{
    return !token.hasParameter || token.parameter != 0;
}

// The cast matters where char is signed: there a byte such as 0xE9 is negative and would pass the
// comparison as ASCII. Empty input counts as ASCII.
bool isAscii(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

// \levelnfc numbers of the list table.
QTextListFormat::Style styleOfNumberFormat(int numberFormat, const QString& levelText)
{
    // Only 0 to 4 give a numbered style. Any other number is treated as a bullet, whose shape is
    // then picked from the level text, with a disc when nothing in it is recognised.
    switch (numberFormat) {
    case 0: return QTextListFormat::ListDecimal;
    case 1: return QTextListFormat::ListUpperRoman;
    case 2: return QTextListFormat::ListLowerRoman;
    case 3: return QTextListFormat::ListUpperAlpha;
    case 4: return QTextListFormat::ListLowerAlpha;
    default: break;
    }
    if (levelText.contains(QLatin1Char('o')))
        return QTextListFormat::ListCircle;
    if (levelText.contains(QChar(0xF0A7)) || levelText.contains(QChar(0x25AA)) || levelText.contains(QChar(0x25A0)))
        return QTextListFormat::ListSquare;
    return QTextListFormat::ListDisc;
}

// Bullets of \pn groups accept more characters as squares than those of the list table do. The
// circle is tested first, so text holding both "o" and "n" gives a circle.
QTextListFormat::Style styleOfBulletText(const QString& text)
{
    if (text.contains(QLatin1Char('o')))
        return QTextListFormat::ListCircle;
    if (text.contains(QChar(0xA7)) || text.contains(QChar(0xF0A7)) || text.contains(QChar(0x25AA))
        || text.contains(QChar(0x25A0)) || text.contains(QLatin1Char('n')))
        return QTextListFormat::ListSquare;
    return QTextListFormat::ListDisc;
}

// The words of a field instruction: quoted arguments lose their quotes, and
// inside them a backslash keeps the character after it (field codes write a
// path's "\" as "\\"); switches such as \l stay words of their own.
QStringList fieldInstructionWords(const QString& instruction)
{
    QStringList words;
    qsizetype index = 0;
    const qsizetype size = instruction.size();
    while (index < size) {
        while (index < size && instruction[index].isSpace())
            ++index;
        if (index >= size)
            break;
        QString word;
        // Only a quote at the start of a word begins a quoted argument. An unquoted word runs to
        // the next space and keeps its backslashes, which is how a switch is recognised later.
        if (instruction[index] == QLatin1Char('"')) {
            // The step over a backslash takes the next character as it is, so "C:\\a" gives C:\a
            // and an escaped quote does not end the word. A backslash that is the very last
            // character is kept itself.
            for (++index; index < size && instruction[index] != QLatin1Char('"'); ++index) {
                if (instruction[index] == QLatin1Char('\\') && index + 1 < size)
                    ++index;
                word += instruction[index];
            }
            // Without a closing quote the index ends one past the size, which the "index < size"
            // tests allow for.
            ++index; // the closing quote
        } else {
            while (index < size && !instruction[index].isSpace())
                word += instruction[index++];
        }
        // An empty quoted argument is kept as an empty word, so that a switch before it still
        // finds its argument in the next position.
        words << word;
    }
    return words;
}

// The address of a HYPERLINK field: its target, with the \l location as the
// fragment; empty for any other field.
QString hyperlinkTarget(const QString& instruction)
{
    // For example HYPERLINK "a.htm" \l "part" gives a.htm#part, and HYPERLINK \l "part" alone
    // gives #part, a place in the same document.
    const QStringList words = fieldInstructionWords(instruction);
    if (words.isEmpty() || words.front().compare(QLatin1String("HYPERLINK"), Qt::CaseInsensitive) != 0) {
        return {};
    }
    QString target;
    QString location;
    for (qsizetype index = 1; index < words.size(); ++index) {
        const QString& word = words[index];
        if (word.size() == 2 && word.front() == QLatin1Char('\\')) {
            const QChar option = word[1].toLower();
            // \l, \o and \t take an argument; \m, \n and \h stand alone.
            if (option == QLatin1Char('l') || option == QLatin1Char('o') || option == QLatin1Char('t')) {
                if (index + 1 < words.size() && option == QLatin1Char('l'))
                    location = words[index + 1];
                // Steps over the argument. Otherwise the tooltip of \o or the frame name of \t
                // would be taken for the target when it comes before the address.
                ++index;
            }
        } else if (target.isEmpty()) {
            // The first word that is no switch wins; later ones are ignored.
            target = word;
        }
    }
    if (!location.isEmpty()) {
        target += QLatin1Char('#') + location;
    }
    return target;
}

} // namespace

// With rawTextIsUtf8 set, high bytes written directly are decoded as UTF-8, while bytes written as
// \'hh still go through the code page of the current font.
RtfParser::RtfParser(std::string_view input, bool rawTextIsUtf8) : m_tokenizer(input), m_rawTextIsUtf8(rawTextIsUtf8) {}

RtfParser::~RtfParser() = default;

// Input that does not start with a group adds nothing to the builder. The outer group is not put
// on m_savedStates, so a closing brace that finds the stack empty is the one that ends the
// document.
void RtfParser::parse(RtfDocumentBuilder& builder)
{
    m_builder = &builder;
    // The outer group opens the document; what follows its closing brace is not part of it.
    RtfToken token = m_tokenizer.next();
    if (token.kind != RtfToken::Kind::GroupStart) {
        return;
    }
    bool inDocument = true;
    while (inDocument) {
        token = m_tokenizer.next();
        switch (token.kind) {
        // Truncated input ends here without its closing braces; finish() still delivers what was
        // read up to that point.
        case RtfToken::Kind::End: inDocument = false; break;
        case RtfToken::Kind::GroupStart:
            // The bytes before a brace belong to the state before it, so they are flushed before
            // that state is saved or replaced.
            flushBytes();
            openGroup();
            break;
        case RtfToken::Kind::GroupEnd:
            flushBytes();
            if (m_overflowDepth == 0 && m_savedStates.empty()) {
                inDocument = false;
            } else {
                closeGroup();
            }
            break;
        case RtfToken::Kind::ControlWord:
            // The fallback of \uN is text; a word such as \par after it is never
            // part of it, so skipping ends there rather than losing the word.
            m_skipCharacters = 0;
            // The word may change the font, and with it the code page, or the destination, so the
            // text before it has to be decoded first.
            flushBytes();
            handleControlWord(token);
            break;
        case RtfToken::Kind::ControlSymbol:
            m_skipCharacters = 0;
            handleControlSymbol(token.symbol);
            break;
        // An escaped byte joins the pending ones instead of being decoded alone, because it may be
        // just half of a double-byte character.
        case RtfToken::Kind::HexByte: {
            const char byte = static_cast<char>(token.byte);
            handleBytes(std::string_view(&byte, 1), true);
            break;
        }
        case RtfToken::Kind::Text: handleBytes(token.text, false); break;
        }
        // The mark set by \* holds for the next token only. It is cleared after that token is
        // handled, so handleControlWord() still sees it.
        if (token.kind != RtfToken::Kind::ControlSymbol || token.symbol != '*') {
            m_nextIsIgnorable = false;
        }
    }
    finish();
}

// The new group goes on with a copy of the outer state, so formatting is inherited inwards. At the
// depth limit nothing is saved and the group is only counted.
void RtfParser::openGroup()
{
    m_skipCharacters = 0;
    if (m_savedStates.size() >= static_cast<std::size_t>(kMaxGroupDepth)) {
        ++m_overflowDepth;
        return;
    }
    m_savedStates.push_back(m_state);
}

// Restores the outer state first and then completes what the closed group defined, since the
// finishing methods look at m_state to see where their result goes.
void RtfParser::closeGroup()
{
    m_skipCharacters = 0;
    // Groups beyond the limit saved no state, so there is none to take back. Counting them keeps
    // the remaining braces matched to the right stack entries.
    if (m_overflowDepth > 0) {
        --m_overflowDepth;
        return;
    }
    const GroupState closed = m_state;
    m_state = m_savedStates.back();
    m_savedStates.pop_back();
    // Groups inside a shape inherit opensShape, so the shape is complete only where the flag goes
    // from set to unset. In {\shp{\shpinst ...}} closing \shpinst leaves it set on both sides;
    // closing \shp does not.
    if (closed.opensShape && !m_state.opensShape) {
        finishShape();
    }
    // A group with its parent's destination, such as {\b word} in the body, only scoped some
    // formatting and completes nothing.
    if (closed.destination == m_state.destination) {
        return;
    }
    switch (closed.destination) {
    case Destination::FontTable: commitFontName(); break;
    case Destination::Picture: finishPicture(); break;
    case Destination::FieldInstruction: finishFieldInstruction(); break;
    // The restored state would otherwise lose the numbering. In {\pn\pnlvlbody{\pntxta .}} closing
    // the inner group copies "." to the \pn group, and closing that one copies the whole numbering
    // to the paragraph around it.
    case Destination::Numbering:
    case Destination::NumberingTextBefore:
    case Destination::NumberingTextAfter:
        // Numbering is a paragraph property stated in a group of its own.
        m_state.paragraph.numbering = closed.paragraph.numbering;
        break;
    default: finishListDefinitions(closed.destination); break;
    }
}

// The order decides which meaning a word gets: first destinations, then words that hold anywhere,
// then style sheet numbers, then formatting or definitions according to the destination.
void RtfParser::handleControlWord(const RtfToken& token)
{
    const RtfKeyword keyword = keywordOf(token.word);
    const bool ignorable = m_nextIsIgnorable;
    if (handleDestination(keyword, ignorable)) {
        return;
    }
    using K = RtfKeyword;
    switch (keyword) {
    case K::Ansi: m_tables.documentCodePage = CodePage::Windows1252; return;
    case K::Mac: m_tables.documentCodePage = 10000; return;
    case K::Pc: m_tables.documentCodePage = 437; return;
    case K::Pca: m_tables.documentCodePage = 850; return;
    case K::AnsiCodePage:
        if (token.parameter > 0)
            m_tables.documentCodePage = token.parameter;
        return;
    // The font is also set in the current state, so text that comes before any \f or \plain uses
    // it too.
    case K::DefaultFont:
        m_defaultFont = token.parameter;
        m_state.character.font = m_defaultFont;
        return;
    // Part of the group state, so a count set inside a group ends with that group.
    case K::Uc: m_state.unicodeSkip = std::clamp(token.parameter, 0, 8); return;
    case K::U:
        // A control character carries no text: "\u" cut short by a truncated
        // value ("\u2" of "\u233") must not leave one in the document.
        if (token.hasParameter && (token.parameter >= 0x20 || token.parameter == '\t' || token.parameter < 0))
            appendUnicode(token.parameter);
        if (token.hasParameter)
            m_skipCharacters = m_state.unicodeSkip;
        return;
    case K::Bin:
        if (token.parameter > 0) {
            // The bytes are read whatever the destination is, because braces and backslashes among
            // them must not reach the tokenizer as syntax. They are kept only inside a picture.
            const std::string_view data = m_tokenizer.readBinary(token.parameter);
            if (m_state.destination == Destination::Picture)
                m_picture.data.append(data.data(), data.size());
        }
        return;
    default: break;
    }
    // Inside the style sheet \s states the number being defined; in the body the same word applies
    // that style. This test has to come before the shared formatting handlers.
    if (m_state.destination == Destination::StyleSheet && handleStyleWord(keyword, token)) {
        return;
    }
    if (m_state.destination == Destination::Body || m_state.destination == Destination::StyleSheet) {
        if (m_state.destination == Destination::Body && applyStyle(keyword, token)) {
            return;
        }
        // The style sheet goes through the same handlers as the body, so a style is simply the
        // state its words build up. The handlers themselves check for the body before they add
        // text or end a paragraph or cell.
        handleCharacterWord(keyword, token);
        handleParagraphWord(keyword, token);
        handleTableWord(keyword, token);
    } else {
        // Elsewhere the same word can mean something else: \f in the font table starts an entry
        // instead of choosing a font.
        handleDefinitionWord(keyword, token);
    }
}

// Returns whether the word opened a destination (or skipped its group).
bool RtfParser::handleDestination(RtfKeyword keyword, bool ignorable)
{
    using K = RtfKeyword;
    // A destination word at the document's own level would make the rest of the
    // document vanish with it: there it is taken as an unknown word.
    const bool atOuterLevel = m_savedStates.empty() && m_overflowDepth == 0;
    // Skipping consumes the closing brace, so parse() gets no GroupEnd for this group. The saved
    // state is therefore taken back here, and none of the finishing steps of closeGroup() run.
    auto skip = [&] {
        if (atOuterLevel)
            return false;
        m_tokenizer.skipGroup(); // its closing brace included: the group ends here, without effects
        if (m_overflowDepth > 0) {
            --m_overflowDepth;
        } else {
            m_state = m_savedStates.back();
            m_savedStates.pop_back();
        }
        return true;
    };
    // The destination belongs to the group state, so it ends with the group's closing brace
    // without further work.
    auto enter = [&](Destination destination) {
        if (atOuterLevel)
            return false;
        m_state.destination = destination;
        return true;
    };
    switch (keyword) {
    case K::FontTable: return enter(Destination::FontTable);
    case K::StyleSheet: return enter(Destination::StyleSheet);
    case K::ColorTable:
        // A second colour table replaces the first instead of adding to it. A component of -1
        // means "not stated", which commitColor() tells apart from a stated 0.
        m_tables.colors.clear();
        m_red = m_green = m_blue = -1;
        return enter(Destination::ColorTable);
    case K::Pict: m_picture = Picture{}; return enter(Destination::Picture);
    case K::ListTable: return enter(Destination::ListTable);
    case K::List:
        // Outside the list table this is no destination: the word falls through to the \* check
        // below.
        if (m_state.destination != Destination::ListTable)
            break;
        m_listLevels.clear();
        m_listId = 0;
        return enter(Destination::List);
    case K::ListLevel:
        if (m_state.destination != Destination::List)
            break;
        m_listLevel = ListLevelDefinition{};
        return enter(Destination::ListLevel);
    case K::LevelText:
        // Skipped in any other place, so that its characters cannot turn up as text.
        if (m_state.destination != Destination::ListLevel)
            return skip();
        return enter(Destination::LevelText);
    case K::ListOverrideTable: return enter(Destination::ListOverrideTable);
    case K::ListOverride:
        if (m_state.destination != Destination::ListOverrideTable)
            break;
        m_overrideListId = m_overrideNumber = 0;
        return enter(Destination::ListOverride);
    case K::Pn:
        if (m_state.destination != Destination::Body)
            return skip();
        // Starts from an empty numbering, so nothing of an earlier \pn group remains. It counts as
        // numbered until a word inside says bullet or continuation.
        m_state.paragraph.numbering = ParagraphNumbering{};
        m_state.paragraph.numbering.kind = ParagraphNumbering::Kind::Numbered;
        return enter(Destination::Numbering);
    case K::PnTextBefore:
    case K::PnTextAfter:
        if (m_state.destination != Destination::Numbering)
            return skip();
        return enter(keyword == K::PnTextBefore ? Destination::NumberingTextBefore : Destination::NumberingTextAfter);
    // Returning here also keeps a group marked with \* from being skipped below, which matters for
    // {\*\shppict ...}: the picture inside it is wanted.
    case K::Field:
    case K::FieldResult:
    case K::ShapePicture: return true; // their content is ordinary text (or the picture to show)
    case K::FieldInstruction:
        if (m_state.destination != Destination::Body)
            return skip();
        m_fieldInstruction.clear();
        return enter(Destination::FieldInstruction);
    case K::Shape:
    case K::ShapeGroup:
        // A shape stands where it is anchored, whatever its anchor and wrapping:
        // its picture is read as an image at that place in the text.
        if (m_state.destination != Destination::Body && m_state.destination != Destination::Shape)
            return skip();
        // A shape group has no picture of its own, so only \shp starts a new Shape and sets the
        // flag that makes closeGroup() finish it.
        if (keyword == K::Shape) {
            if (atOuterLevel)
                return false;
            m_shape = Shape{};
            m_state.opensShape = true;
        }
        return enter(Destination::Shape);
    case K::ShapeInstruction:
    case K::ShapeProperty:
        if (m_state.destination != Destination::Shape)
            return skip();
        // Clearing the name at each property keeps the previous one from deciding how the next
        // value is read.
        m_shapePropertyName.clear();
        return enter(Destination::Shape);
    case K::ShapePropertyName:
    case K::ShapePropertyValue:
        if (m_state.destination != Destination::Shape)
            return skip();
        // The name is a member of the parser and not of the group state, so it outlives the \sn
        // group and is still there when the \sv group beside it is read.
        if (keyword == K::ShapePropertyName)
            m_shapePropertyName.clear();
        return enter(keyword == K::ShapePropertyName ? Destination::ShapePropertyName
                                                     : Destination::ShapePropertyValue);
    case K::SkippedDestination: return skip();
    default: break;
    }
    // Reached by words that no case above returned for. The RTF rule is that a group marked with
    // \* is dropped whole when the reader does not know its destination.
    if (ignorable) {
        return skip();
    }
    return false;
}

// The first switch changes formatting and serves the style sheet as well as the body. The second
// produces characters, so it runs for the body only.
void RtfParser::handleCharacterWord(RtfKeyword keyword, const RtfToken& token)
{
    using K = RtfKeyword;
    CharacterStyle& style = m_state.character;
    switch (keyword) {
    // A fresh style knows nothing of \deff, so the document's default font is put back separately.
    case K::Plain:
        style = CharacterStyle{};
        style.font = m_defaultFont;
        break;
    case K::Bold: style.bold = toggleValue(token); break;
    case K::Italic: style.italic = toggleValue(token); break;
    case K::Strike: style.strike = toggleValue(token); break;
    case K::Hidden: style.hidden = toggleValue(token); break;
    // Double, thick and word underlines arrive here too, as the keyword table maps them to this
    // value.
    case K::Underline: style.underline = toggleValue(token) ? UnderlineKind::Single : UnderlineKind::None; break;
    case K::UnderlineNone: style.underline = UnderlineKind::None; break;
    case K::UnderlineDotted: style.underline = toggleValue(token) ? UnderlineKind::Dotted : UnderlineKind::None; break;
    case K::UnderlineDashed: style.underline = toggleValue(token) ? UnderlineKind::Dashed : UnderlineKind::None; break;
    case K::UnderlineWave: style.underline = toggleValue(token) ? UnderlineKind::Wave : UnderlineKind::None; break;
    case K::Font: style.font = token.parameter; break;
    case K::FontSize:
        // A size of zero or less falls back to 24 half points, which is 12 points.
        style.sizeHalfPoints = token.parameter > 0 ? std::min(token.parameter, kMaxHalfPoints) : 24;
        break;
    case K::Foreground: style.foreground = std::max(0, token.parameter); break;
    case K::Background: style.background = std::max(0, token.parameter); break;
    case K::Super: style.vertical = VerticalPosition::Superscript; break;
    case K::Sub: style.vertical = VerticalPosition::Subscript; break;
    case K::NoSuperSub: style.vertical = VerticalPosition::Normal; break;
    default: break;
    }
    if (m_state.destination != Destination::Body) {
        return;
    }
    switch (keyword) {
    // Breaks the line but stays inside the paragraph, unlike \par.
    case K::Line: appendCharacter(QChar::LineSeparator); break;
    case K::Tab: appendCharacter(u'\t'); break;
    case K::LeftQuote: appendCharacter(u'\u2018'); break;
    case K::RightQuote: appendCharacter(u'\u2019'); break;
    case K::LeftDoubleQuote: appendCharacter(u'\u201C'); break;
    case K::RightDoubleQuote: appendCharacter(u'\u201D'); break;
    case K::Bullet: appendCharacter(u'\u2022'); break;
    case K::EnDash: appendCharacter(u'\u2013'); break;
    case K::EmDash: appendCharacter(u'\u2014'); break;
    case K::EnSpace: appendCharacter(u'\u2002'); break;
    case K::EmSpace: appendCharacter(u'\u2003'); break;
    case K::QmSpace: appendCharacter(u'\u2005'); break;
    case K::ZeroWidthJoiner: appendCharacter(u'\u200D'); break;
    case K::ZeroWidthNonJoiner: appendCharacter(u'\u200C'); break;
    case K::LtrMark: appendCharacter(u'\u200E'); break;
    case K::RtlMark: appendCharacter(u'\u200F'); break;
    default: break;
    }
}

// The words only change the state, which is read when the paragraph ends. An alignment stated
// after the text but before \par therefore still holds for the whole paragraph.
void RtfParser::handleParagraphWord(RtfKeyword keyword, const RtfToken& token)
{
    using K = RtfKeyword;
    ParagraphStyle& style = m_state.paragraph;
    switch (keyword) {
    // Resets everything a paragraph states, including \intbl, the list reference and the \pn
    // numbering, so the next paragraph is outside table and list unless it says otherwise.
    case K::Pard: style = ParagraphStyle{}; break;
    case K::Ql: style.alignment = ParagraphAlignment::Left; break;
    case K::Qc: style.alignment = ParagraphAlignment::Center; break;
    case K::Qr: style.alignment = ParagraphAlignment::Right; break;
    case K::Qj: style.alignment = ParagraphAlignment::Justify; break;
    case K::Fi: style.firstIndentTwips = twips(token); break;
    case K::Li: style.leftIndentTwips = twips(token); break;
    case K::Ri: style.rightIndentTwips = twips(token); break;
    case K::Sb: style.spaceBeforeTwips = std::max(0, twips(token)); break;
    case K::Sa: style.spaceAfterTwips = std::max(0, twips(token)); break;
    // Keeps its sign, unlike the spacing before and after.
    case K::Sl: style.lineSpacing = twips(token); break;
    case K::SlMult: style.lineSpacingMultiple = toggleValue(token); break;
    case K::InTable: style.inTable = toggleValue(token); break;
    case K::Ls: style.listOverride = std::max(0, token.parameter); break;
    case K::Ilvl: style.listLevel = std::clamp(token.parameter, 0, 8); break;
    case K::PageBreakBefore: style.pageBreakBefore = toggleValue(token); break;
    case K::RtlParagraph: style.rightToLeft = true; break;
    case K::LtrParagraph: style.rightToLeft = false; break;
    default: break;
    }
    if (m_state.destination != Destination::Body) {
        return;
    }
    // Sections are not kept as such: \sect only ends the paragraph.
    if (keyword == K::Par || keyword == K::Sect) {
        endParagraph();
    } else if (keyword == K::Page) {
        // The order matters: endParagraph() uses up and clears the flag, so setting it earlier
        // would put the break before the paragraph that just ended.
        endParagraph();
        m_breakBeforeNext = true;
    }
}

void RtfParser::handleTableWord(RtfKeyword keyword, const RtfToken& token)
{
    using K = RtfKeyword;
    if (m_state.destination != Destination::Body) {
        return;
    }
    switch (keyword) {
    // The edges are replaced only by a new \trowd, so rows that follow without one reuse those of
    // the row before.
    case K::Trowd: m_cellEdges.clear(); break;
    case K::Cellx:
        // Edges beyond the limit are dropped; the cells themselves are counted by \cell and not by
        // these edges.
        if (m_cellEdges.size() < static_cast<std::size_t>(kMaxTableEdges)) {
            m_cellEdges.push_back(std::clamp(token.parameter, 0, 2 * kMaxTwips));
        }
        break;
    case K::Cell: endCell(); break;
    case K::Row: endRow(); break;
    case K::NestCell: appendCharacter(u'\t'); break; // nested tables are read as text of the outer cell
    case K::NestRow: appendCharacter(QChar::LineSeparator); break;
    default: break;
    }
}

// Style sheet entries are read like body text; their state at the closing
// ";" becomes the style.
bool RtfParser::handleStyleWord(RtfKeyword keyword, const RtfToken& token)
{
    using K = RtfKeyword;
    if (keyword == K::Style || keyword == K::CharacterStyleReference) {
        m_styleNumber = token.parameter;
        return true;
    }
    if (keyword == K::BasedOn) {
        if (const auto base = m_styles.constFind(token.parameter); base != m_styles.constEnd()) {
            m_state.character = base->character;
            m_state.paragraph = base->paragraph;
        }
        return true;
    }
    return false;
}

// A paragraph style replaces character and paragraph formatting; a character style leaves the
// paragraph alone. An unknown number changes nothing but still counts as handled.
bool RtfParser::applyStyle(RtfKeyword keyword, const RtfToken& token)
{
    using K = RtfKeyword;
    if (keyword != K::Style && keyword != K::CharacterStyleReference) {
        return false;
    }
    if (const auto style = m_styles.constFind(token.parameter); style != m_styles.constEnd()) {
        m_state.character = style->character;
        if (keyword == K::Style) {
            // Being in a table says where the paragraph stands and is not part of the style, so it
            // is carried over the replacement.
            const bool inTable = m_state.paragraph.inTable;
            m_state.paragraph = style->paragraph;
            m_state.paragraph.inTable = inTable;
        }
    }
    return true;
}

void RtfParser::handleDefinitionWord(RtfKeyword keyword, const RtfToken& token)
{
    using K = RtfKeyword;
    switch (m_state.destination) {
    case Destination::FontTable:
        if (keyword == K::Font) {
            // Stores the previous entry under its own number before that number is overwritten. If
            // a ";" already stored it, the name is empty and this does nothing.
            commitFontName();
            m_fontNumber = token.parameter;
            m_font = RtfFont{};
        } else if (keyword == K::FontCharset) {
            m_font.codePage = CodePage::fromCharset(token.parameter);
        }
        break;
    case Destination::ColorTable:
        if (keyword == K::Red)
            m_red = std::clamp(token.parameter, 0, 255);
        if (keyword == K::Green)
            m_green = std::clamp(token.parameter, 0, 255);
        if (keyword == K::Blue)
            m_blue = std::clamp(token.parameter, 0, 255);
        break;
    case Destination::Picture:
        switch (keyword) {
        case K::PngBlip: m_picture.format = "png"; break;
        case K::JpegBlip: m_picture.format = "jpeg"; break;
        // An empty format marks a picture kind that cannot be shown; finishPicture() then drops
        // it.
        case K::OtherPicture: m_picture.format.clear(); break;
        case K::PicW: m_picture.width = std::clamp(token.parameter, 0, 100000); break;
        case K::PicH: m_picture.height = std::clamp(token.parameter, 0, 100000); break;
        case K::PicWGoal: m_picture.goalWidth = std::clamp(token.parameter, 0, 2 * kMaxTwips); break;
        case K::PicHGoal: m_picture.goalHeight = std::clamp(token.parameter, 0, 2 * kMaxTwips); break;
        // A percentage, held at 1 or more so that a scale of zero cannot make the picture's size
        // vanish.
        case K::PicScaleX: m_picture.scaleX = std::clamp(token.parameter, 1, 1000); break;
        case K::PicScaleY: m_picture.scaleY = std::clamp(token.parameter, 1, 1000); break;
        default: break;
        }
        break;
    case Destination::Shape: {
        // Edges may be negative. With this clamp right minus left stays within 126720, so the
        // subtraction in finishShape() cannot overflow.
        const int value = std::clamp(token.parameter, -2 * kMaxTwips, 2 * kMaxTwips);
        switch (keyword) {
        case K::ShapeLeft: m_shape.left = value; break;
        case K::ShapeTop: m_shape.top = value; break;
        case K::ShapeRight: m_shape.right = value; break;
        case K::ShapeBottom: m_shape.bottom = value; break;
        default: break;
        }
        break;
    }
    case Destination::List:
        if (keyword == K::ListId)
            m_listId = token.parameter;
        break;
    case Destination::ListLevel:
        if (keyword == K::LevelNfc)
            m_listLevel.numberFormat = token.parameter;
        break;
    // An override ties the number that paragraphs state with \ls to the \listid of a definition.
    // The two words may come in either order, as the pair is stored when the group closes.
    case Destination::ListOverride:
        if (keyword == K::ListId)
            m_overrideListId = token.parameter;
        if (keyword == K::Ls)
            m_overrideNumber = token.parameter;
        break;
    case Destination::Numbering: {
        ParagraphNumbering& numbering = m_state.paragraph.numbering;
        switch (keyword) {
        case K::PnBullet: numbering.kind = ParagraphNumbering::Kind::Bullet; break;
        case K::PnBody: numbering.kind = ParagraphNumbering::Kind::Numbered; break;
        case K::PnContinuation: numbering.kind = ParagraphNumbering::Kind::Continuation; break;
        case K::PnLevel:
            numbering.kind = ParagraphNumbering::Kind::Numbered;
            // Counted from 1 here, while \ilvl counts from 0; resolveListMarker() subtracts the
            // difference.
            numbering.level = std::clamp(token.parameter, 1, 9);
            break;
        case K::PnDecimal: numbering.style = QTextListFormat::ListDecimal; break;
        case K::PnUpperLetter: numbering.style = QTextListFormat::ListUpperAlpha; break;
        case K::PnLowerLetter: numbering.style = QTextListFormat::ListLowerAlpha; break;
        case K::PnUpperRoman: numbering.style = QTextListFormat::ListUpperRoman; break;
        case K::PnLowerRoman: numbering.style = QTextListFormat::ListLowerRoman; break;
        default: break;
        }
        break;
    }
    default: break;
    }
}

// Unlisted symbols are dropped without a trace.
void RtfParser::handleControlSymbol(char symbol)
{
    switch (symbol) {
    case '*': m_nextIsIgnorable = true; break;
    case '\\':
    case '{':
    case '}': appendCharacter(static_cast<char16_t>(symbol)); break;
    case '~': appendCharacter(u'\u00A0'); break;
    case '-': appendCharacter(u'\u00AD'); break;
    case '_': appendCharacter(u'\u2011'); break;
    case '\t': appendCharacter(u'\t'); break;
    // A backslash at the end of a line is another way to write \par.
    case '\n':
        flushBytes();
        if (m_state.destination == Destination::Body)
            endParagraph();
        break;
    default: break;
    }
}

void RtfParser::handleBytes(std::string_view bytes, bool escaped)
{
    if (m_skipCharacters > 0) {
        const std::size_t skipped = std::min<std::size_t>(m_skipCharacters, bytes.size());
        bytes.remove_prefix(skipped);
        m_skipCharacters -= static_cast<int>(skipped);
        if (bytes.empty()) {
            return;
        }
    }
    // Picture data is hex digits in plain text, so escaped bytes do not belong to it and are
    // ignored.
    if (m_state.destination == Destination::Picture) {
        if (!escaped)
            appendPictureHex(bytes);
        return;
    }
    // In this mode raw and escaped bytes need different decoders, so a change of kind ends the
    // run. Otherwise both use the same code page and must stay together, as a character may have
    // an escaped first half and a plain second one.
    if (m_rawTextIsUtf8 && !m_pendingBytes.isEmpty() && m_pendingEscaped != escaped) {
        flushBytes();
    }
    m_pendingEscaped = escaped;
    m_pendingBytes.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Text can arrive in pieces that split a byte, so the first digit waits in the picture itself
// between calls. "4F" gives 4 * 16 + 15 = 79; line breaks and other characters that are not hex
// digits are passed over.
void RtfParser::appendPictureHex(std::string_view digits)
{
    for (const char digit : digits) {
        int value = -1;
        if (digit >= '0' && digit <= '9')
            value = digit - '0';
        else if (digit >= 'a' && digit <= 'f')
            value = digit - 'a' + 10;
        else if (digit >= 'A' && digit <= 'F')
            value = digit - 'A' + 10;
        if (value < 0)
            continue;
        if (m_picture.pendingNibble < 0) {
            m_picture.pendingNibble = value;
        } else {
            m_picture.data.append(static_cast<char>(m_picture.pendingNibble * 16 + value));
            m_picture.pendingNibble = -1;
        }
    }
}

// Bytes of one code page are decoded together, so that double-byte code pages
// see both halves of a character.
void RtfParser::flushBytes()
{
    if (m_pendingBytes.isEmpty()) {
        return;
    }
    const std::string_view bytes(m_pendingBytes.constData(), static_cast<std::size_t>(m_pendingBytes.size()));
    const bool ascii = isAscii(bytes);
    if (ascii && m_state.destination == Destination::Body) {
        // The common case, straight into the run: no text object in between.
        if (!m_state.character.hidden) {
            m_paragraph.textFor(m_state.character).append(QLatin1StringView(m_pendingBytes));
        }
        // Emptied only after the append, because the view passed to it reads these very bytes.
        m_pendingBytes.resize(0);
        return;
    }
    QString text;
    if (ascii) {
        text = QString::fromLatin1(m_pendingBytes);
    } else if (m_rawTextIsUtf8 && !m_pendingEscaped) {
        text = QString::fromUtf8(m_pendingBytes);
    } else {
        // The code page follows the font in use. In the font table that font is still being
        // defined, so its own \fcharset decides, or the document's code page when none was stated.
        int codePage = m_tables.codePageOfFont(m_state.character.font);
        if (m_state.destination == Destination::FontTable) {
            codePage = m_font.codePage != 0 ? m_font.codePage : m_tables.documentCodePage;
        }
        text = CodePage::decode(codePage, m_pendingBytes);
    }
    m_pendingBytes.resize(0);
    appendText(text);
}

// Sends decoded text to whatever the current group is defining. Destinations without a case here,
// such as a shape or the list table itself, drop their text.
void RtfParser::appendText(const QString& text)
{
    switch (m_state.destination) {
    case Destination::Body:
        if (!m_state.character.hidden)
            m_paragraph.appendText(m_state.character, text);
        break;
    case Destination::FontTable:
        // A ";" ends one font name, and what follows it in the same piece already belongs to the
        // next entry.
        for (const QChar character : text) {
            if (character == QLatin1Char(';')) {
                commitFontName();
            } else {
                m_font.name += character;
            }
        }
        break;
    case Destination::ColorTable:
        // Only the semicolons matter, and one piece may hold several. In ";\red255;" the first one
        // stores the colour without components at index 0 and the second stores red at index 1.
        for (int index = 0; index < text.count(QLatin1Char(';')); ++index)
            commitColor();
        break;
    case Destination::StyleSheet:
        // The ";" closes the entry, so the state now holds all of the style's formatting. Setting
        // the number back to -1 keeps a further ";" from storing it twice; the style's name is not
        // kept.
        if (text.contains(QLatin1Char(';')) && m_styleNumber >= 0 && m_styles.size() < kMaxFonts) {
            m_styles.insert(m_styleNumber, NamedStyle{m_state.character, m_state.paragraph});
            m_styleNumber = -1;
        }
        break;
    case Destination::LevelText: m_listLevel.text += text; break;
    // Beyond any address or property name: the rest is not kept.
    case Destination::FieldInstruction:
        if (m_fieldInstruction.size() < kMaxInstructionLength)
            m_fieldInstruction += text;
        break;
    case Destination::ShapePropertyName:
        if (m_shapePropertyName.size() < kMaxInstructionLength)
            m_shapePropertyName += text;
        break;
    case Destination::NumberingTextBefore: m_state.paragraph.numbering.textBefore += text; break;
    case Destination::NumberingTextAfter: m_state.paragraph.numbering.textAfter += text; break;
    default: break;
    }
}

void RtfParser::appendUnicode(int value)
{
    // Keeps the order: bytes read before this character must reach the text before it does.
    flushBytes();
    if (value < 0)
        value += 65536; // RTF writes code units above 32767 as negative numbers
    // Values still outside the Unicode range become the replacement character.
    if (value < 0 || value > 0x10FFFF)
        value = 0xFFFD;
    const char32_t codePoint = static_cast<char32_t>(value);
    appendText(value > 0xFFFF ? QString::fromUcs4(&codePoint, 1) : QString(QChar(static_cast<char16_t>(value))));
}

void RtfParser::endParagraph()
{
    flushBytes();
    // The paragraph is taken out of the member before flushTable() runs. That call can reach
    // endRow(), which would otherwise find the runs and put them into the table as a cell.
    RtfParagraph finished = std::move(m_paragraph);
    m_paragraph = RtfParagraph{};
    finished.style = m_state.paragraph;
    finished.style.pageBreakBefore = finished.style.pageBreakBefore || m_breakBeforeNext;
    m_breakBeforeNext = false;
    finished.endStyle = m_state.character;
    // This has to be called once for each paragraph and in document order, because it moves the
    // numbering sequence on.
    finished.marker = resolveListMarker(m_state.paragraph);
    // A table paragraph waits in the current cell, as the builder gets a table as a whole.
    if (finished.style.inTable) {
        m_cell.push_back(std::move(finished));
        return;
    }
    // The first paragraph outside the table ends it. The table is delivered first, so that the
    // builder sees both in document order.
    flushTable();
    m_builder->addParagraph(finished);
}

// \cell also ends the last paragraph of the cell. That paragraph is added even when empty, so a
// finished cell holds at least one.
void RtfParser::endCell()
{
    flushBytes();
    RtfParagraph last = std::move(m_paragraph);
    m_paragraph = RtfParagraph{};
    last.style = m_state.paragraph;
    // Set regardless of the state, since \cell alone proves the paragraph is in a table even if
    // \intbl is missing.
    last.style.inTable = true;
    last.endStyle = m_state.character;
    last.marker = resolveListMarker(m_state.paragraph);
    m_cell.push_back(std::move(last));
    m_row.cells.push_back(std::move(m_cell));
    // A vector is in an unspecified state after being moved from; clearing it makes it empty for
    // the next cell.
    m_cell.clear();
}

void RtfParser::endRow()
{
    flushBytes();
    // Text left before \row without its \cell becomes the row's last cell instead of leaking into
    // the next row.
    if (!m_paragraph.runs.empty() || !m_cell.empty()) {
        endCell();
    }
    if (!m_row.cells.empty()) {
        // Copied and not moved, because the next row may rely on the same edges.
        m_row.cellRightEdgesTwips = m_cellEdges;
        m_table.rows.push_back(std::move(m_row));
        m_row = RtfTableRow{};
    }
}

// First completes a row that never got its \row, then hands over all rows gathered so far as one
// table. With nothing gathered it does nothing, so it can be called before any paragraph.
void RtfParser::flushTable()
{
    if (!m_cell.empty() || !m_row.cells.empty()) {
        endRow();
    }
    if (!m_table.rows.empty()) {
        m_builder->addTable(m_table);
        m_table = RtfTable{};
    }
}

// Delivers what has no closing word: a last paragraph without \par, a cell without \cell, a table
// with nothing after it. An empty last paragraph is not added.
void RtfParser::finish()
{
    flushBytes();
    if (!m_paragraph.runs.empty()) {
        if (m_state.paragraph.inTable) {
            endCell();
        } else {
            endParagraph();
        }
    }
    flushTable();
}

// Runs after closeGroup() has restored the outer state, so m_state.destination is the place the
// picture stands in and not the picture itself.
void RtfParser::finishPicture()
{
    // A shape's own picture is its "pib" property; its other pictures (fills, textures) are not content.
    const bool ofShape = m_state.destination == Destination::ShapePropertyValue
        && m_shapePropertyName.trimmed().compare(QLatin1String("pib"), Qt::CaseInsensitive) == 0;
    if (m_picture.format.isEmpty() || m_picture.data.isEmpty() || (m_state.destination != Destination::Body && !ofShape)
        || m_state.character.hidden) {
        return;
    }
    // The goal size in twips is preferred. At 1440 twips to the inch, dividing by 15 gives 96
    // units to the inch: \picwgoal3000 with \picscalex50 is 200, then 100. Without a goal the
    // \picw value is used as it is.
    double width = m_picture.goalWidth > 0 ? m_picture.goalWidth / 15.0 : m_picture.width;
    double height = m_picture.goalHeight > 0 ? m_picture.goalHeight / 15.0 : m_picture.height;
    width *= m_picture.scaleX / 100.0;
    height *= m_picture.scaleY / 100.0;
    RtfRun run{m_state.character,
               QString(QChar::ObjectReplacementCharacter),
               std::move(m_picture.data),
               m_picture.format,
               width,
               height};
    // The data was moved into the run, so the picture is reset and not left half filled.
    m_picture = Picture{};
    // A shape's picture waits in the shape, because the size it is shown at comes from the shape's
    // edges and is settled when the shape closes.
    if (ofShape) {
        m_shape.picture = std::move(run);
    } else {
        m_paragraph.runs.push_back(std::move(run));
    }
}

// The shape's rectangle is the size the picture is shown at.
void RtfParser::finishShape()
{
    Shape shape = std::move(m_shape);
    m_shape = Shape{};
    // A shape of a group stands where the group stands.
    if (shape.picture.imageData.isEmpty()
        || (m_state.destination != Destination::Body && m_state.destination != Destination::Shape)) {
        return;
    }
    const int width = shape.right - shape.left;
    const int height = shape.bottom - shape.top;
    // Edges 1440 and 4440 give 3000 twips, so a width of 200. An empty or reversed rectangle
    // leaves the size finishPicture() worked out.
    if (width > 0 && height > 0) {
        shape.picture.imageWidth = width / 15.0;
        shape.picture.imageHeight = height / 15.0;
    }
    m_paragraph.runs.push_back(std::move(shape.picture));
}

void RtfParser::finishFieldInstruction()
{
    const QString target = hyperlinkTarget(m_fieldInstruction);
    m_fieldInstruction.clear();
    if (target.isEmpty()) {
        return;
    }
    // Numbers start at 1, so the 0 returned for an unknown target can also mean "no link". Fields
    // with the same target share one number.
    int number = m_linkNumbers.value(target);
    if (number == 0 && m_tables.links.size() < static_cast<std::size_t>(kMaxLinks)) {
        m_tables.links.push_back(target);
        number = static_cast<int>(m_tables.links.size());
        m_linkNumbers.insert(target, number);
    }
    // The field's group holds the result: its text is the link.
    m_state.character.link = number;
}

// Definitions are stored when their group closes, as the words that identify them may stand after
// their contents.
void RtfParser::finishListDefinitions(Destination closed)
{
    constexpr std::size_t kMaxLevels = 9;
    switch (closed) {
    case Destination::ListLevel:
        // A level has no number of its own: its place in the vector is its level, so levels must
        // be added in the order they are read.
        if (m_listLevels.size() < kMaxLevels)
            m_listLevels.push_back(m_listLevel);
        break;
    case Destination::List: m_listDefinitions.insert(m_listId, m_listLevels); break;
    case Destination::ListOverride: m_listOverrides.insert(m_overrideNumber, m_overrideListId); break;
    default: break;
    }
}

// Works out the marker from the list table when \ls is given, and otherwise from the paragraph's
// \pn group. It is not a pure lookup: a paragraph without either moves m_numberingSequence on.
ListMarker RtfParser::resolveListMarker(const ParagraphStyle& style)
{
    ListMarker marker;
    if (style.listOverride > 0) {
        const std::vector<ListLevelDefinition> levels =
            m_listDefinitions.value(m_listOverrides.value(style.listOverride, -1));
        // A negative level means \ilvl was not stated, and counts as the outermost level.
        const int level = std::max(0, style.listLevel);
        const ListLevelDefinition definition =
            static_cast<std::size_t>(level) < levels.size() ? levels[level] : ListLevelDefinition{23, {}};
        if (definition.numberFormat == 255) {
            return marker; // a level without any number or bullet
        }
        marker.present = true;
        marker.level = level;
        marker.style = styleOfNumberFormat(definition.numberFormat, definition.text);
        marker.suffix.clear();
        if (marker.style == QTextListFormat::ListDecimal || marker.style == QTextListFormat::ListLowerAlpha
            || marker.style == QTextListFormat::ListUpperAlpha || marker.style == QTextListFormat::ListLowerRoman
            || marker.style == QTextListFormat::ListUpperRoman) {
            // \leveltext: a length, then the text with the level numbers as characters 0 to 8.
            const qsizetype length = definition.text.isEmpty() ? 0 : definition.text.front().unicode();
            // With the characters 3, "(", level 0 and ")" the length is 3 and the text is "(",
            // level 0, ")". First and last are both 1, so the prefix is "(" and the suffix ")".
            const QString text = definition.text.mid(1, length);
            qsizetype first = -1, last = -1;
            // When several level numbers occur, as in "1.2", only the text before the first and
            // after the last is kept; the "." between them is dropped.
            for (qsizetype index = 0; index < text.size(); ++index) {
                if (text[index].unicode() < 9) {
                    if (first < 0)
                        first = index;
                    last = index;
                }
            }
            if (first >= 0) {
                marker.prefix = text.left(first);
                marker.suffix = text.mid(last + 1);
            } else {
                marker.suffix = QStringLiteral(".");
            }
        }
        // Paragraphs with the same \ls number and level get the same key, even with other text
        // between them.
        marker.key = QStringLiteral("ls:%1:%2").arg(style.listOverride).arg(level);
        return marker;
    }
    const ParagraphNumbering& numbering = style.numbering;
    if (numbering.kind == ParagraphNumbering::Kind::Bullet || numbering.kind == ParagraphNumbering::Kind::Numbered) {
        marker.present = true;
        if (numbering.kind == ParagraphNumbering::Kind::Bullet) {
            marker.style = styleOfBulletText(numbering.textBefore);
            marker.suffix.clear();
        } else {
            marker.style = numbering.style;
            marker.prefix = numbering.textBefore;
            marker.suffix = numbering.textAfter;
        }
        // An explicit \ilvl comes first, then \pnlvl, and the indent is only a last resort.
        if (style.listLevel >= 0) {
            marker.level = style.listLevel;
        } else if (numbering.level > 0) {
            marker.level = numbering.level - 1;
        } else {
            // Rich-edit controls state the nesting only through the indent.
            const int indent = std::max(1, m_builder->listIndentTwips());
            // If one list indent is 720 twips, \li1440 gives 1440 / 720 - 1 = 1, the second level;
            // no indent gives -1, raised to 0. The max above rules out a division by zero.
            marker.level = std::clamp(style.leftIndentTwips / indent - 1, 0, 8);
        }
        marker.key = QStringLiteral("pn:%1:%2:%3")
                         .arg(m_numberingSequence)
                         .arg(static_cast<int>(marker.style))
                         .arg(marker.level);
        return marker;
    }
    // A plain paragraph ends the run of \pn items, so later ones get a new key. A continuation
    // paragraph has no marker either but leaves the sequence alone, and the items after it go on
    // with the same key.
    if (numbering.kind != ParagraphNumbering::Kind::Continuation) {
        ++m_numberingSequence;
    }
    return marker;
}

// Called at each ";", at the next \f and when the font table closes, so an entry without its ";"
// is stored too. An empty name is ignored, which makes the repeated calls harmless.
void RtfParser::commitFontName()
{
    const QString name = m_font.name.trimmed();
    if (m_fontNumber >= 0 && !name.isEmpty() && m_tables.fonts.size() < kMaxFonts) {
        m_tables.fonts.insert(m_fontNumber, RtfFont{name, m_font.codePage});
    }
    m_font.name.clear();
}

// No component at all gives an invalid QColor, which stands for "no colour stated". If only some
// are given the others count as 0, so \red255 alone is pure red.
void RtfParser::commitColor()
{
    if (m_tables.colors.size() < static_cast<std::size_t>(kMaxColors)) {
        m_tables.colors.push_back(m_red < 0 && m_green < 0 && m_blue < 0
                                      ? QColor()
                                      : QColor(std::max(0, m_red), std::max(0, m_green), std::max(0, m_blue)));
    }
    // Reset even when the table is full, so that components do not carry over into the next entry.
    m_red = m_green = m_blue = -1;
}

} // namespace richtext
