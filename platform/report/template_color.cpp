/*
 * Turns the colour texts and numbers of templates into QColor. read tries the known names, then
 * the web names, then a number; known names are resolved through fromNumber as well, so a name and
 * its number give the same colour. Callers must tell two results apart: an invalid QColor means
 * "no colour", while nullopt means the input was not understood.
 */
#include "platform/report/template_color.h"

#include <array>
#include <limits>

namespace report {

namespace {

// Set over a slot index to form the number of a system colour: clBtnFace is slot 15, so
// 0xFF00000F, or -16777201 when signed.
constexpr qint32 systemColorBit = qint32(0xFF000000);

// Indexed as the desktop's colour slots; an empty name marks a slot that has none.
struct SystemColor {
    const char* name;
    QRgb lightTheme;
};
// The order carries the meaning: inserting or removing a row would shift the numbers of those
// after it. Values here have red in the high byte, the reverse of fixedColors below.
const std::array<SystemColor, 31> systemColors{{
    {"clScrollBar", 0xC8C8C8},
    {"clBackground", 0x000000},
    {"clActiveCaption", 0x99B4D1},
    {"clInactiveCaption", 0xBFCDDB},
    {"clMenu", 0xF0F0F0},
    {"clWindow", 0xFFFFFF},
    {"clWindowFrame", 0x646464},
    {"clMenuText", 0x000000},
    {"clWindowText", 0x000000},
    {"clCaptionText", 0x000000},
    {"clActiveBorder", 0xB4B4B4},
    {"clInactiveBorder", 0xF4F7FC},
    {"clAppWorkSpace", 0xABABAB},
    {"clHighlight", 0x0078D7},
    {"clHighlightText", 0xFFFFFF},
    {"clBtnFace", 0xF0F0F0},
    {"clBtnShadow", 0xA0A0A0},
    {"clGrayText", 0x6D6D6D},
    {"clBtnText", 0x000000},
    {"clInactiveCaptionText", 0x000000},
    {"clBtnHighlight", 0xFFFFFF},
    {"cl3DDkShadow", 0x696969},
    {"cl3DLight", 0xE3E3E3},
    {"clInfoText", 0x000000},
    {"clInfoBk", 0xFFFFE1},
    {"", 0},
    {"clHotLight", 0x0066CC},
    {"clGradientActiveCaption", 0xB9D1EA},
    {"clGradientInactiveCaption", 0xD7E4F2},
    {"clMenuHighlight", 0x3399FF},
    {"clMenuBar", 0xF0F0F0},
}};

// TColor numbers: red in the low byte.
const std::array<TemplateColor::Named, 22> fixedColors{{
    {"clBlack", 0x000000},  {"clMaroon", 0x000080},  {"clGreen", 0x008000},      {"clOlive", 0x008080},
    {"clNavy", 0x800000},   {"clPurple", 0x800080},  {"clTeal", 0x808000},       {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF},     {"clLime", 0x00FF00},       {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},   {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},       {"clWhite", 0xFFFFFF},
    {"clLtGray", 0xC0C0C0}, {"clDkGray", 0x808080},  {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},  {"clMedGray", 0xA4A0A0},
}};

// clSkyBlue, 0xF0CAA6, gives red 166 (A6), green 202 (CA) and blue 240 (F0). The top byte is
// ignored.
QColor fromTColor(quint32 number)
{
    return QColor(int(number & 0xff), int((number >> 8) & 0xff), int((number >> 16) & 0xff));
}

// Reads "$" or "0x" as hexadecimal and the rest as decimal, with an optional minus. The whole text
// must be a number, so "12px" gives nullopt.
std::optional<qint64> parseNumber(const QString& text)
{
    bool ok = false;
    qint64 value = 0;
    if (text.startsWith(QLatin1Char('$')))
        value = text.mid(1).toLongLong(&ok, 16);
    else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toLongLong(&ok, 16);
    else
        value = text.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace

// Built once, on the first call, and shared by later ones. The nameless slot is skipped, while the
// slots after it keep their own index.
const std::vector<TemplateColor::Named>& TemplateColor::names()
{
    static const std::vector<Named> all = [] {
        std::vector<Named> result(fixedColors.begin(), fixedColors.end());
        for (size_t index = 0; index < systemColors.size(); ++index)
            if (*systemColors[index].name)
                result.push_back({systemColors[index].name, systemColorBit | qint32(index)});
        result.push_back({"clNone", noneNumber});
        result.push_back({"clDefault", defaultNumber});
        return result;
    }();
    return all;
}

std::optional<QColor> TemplateColor::read(const QString& rawText)
{
    const QString text = rawText.trimmed();
    // An empty text is a valid way to say "no colour", not a failure.
    if (text.isEmpty())
        return QColor();
    for (const Named& named : names())
        if (text.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0)
            return fromNumber(named.number);
    // The five characters of the prefix are cut off before the lookup: "clWebLavender" looks up
    // "Lavender".
    if (text.startsWith(QLatin1String("clWeb"), Qt::CaseInsensitive))
        return webColor(text.mid(5));
    if (const auto number = parseNumber(text))
        return fromNumber(*number);
    return std::nullopt;
}

std::optional<QColor> TemplateColor::fromNumber(qint64 number)
{
    // Written as a signed 32-bit number, a system colour is negative.
    if (number < 0 && number >= std::numeric_limits<qint32>::min())
        number &= 0xFFFFFFFF;
    // -16777201 has become 0xFF00000F by now. What still lies outside 32 bits is no colour number.
    if (number < 0 || number > 0xFFFFFFFF)
        return std::nullopt;
    const auto value = quint32(number);
    // Tested before the switch: their high bytes, 0x1F and 0x20, would fall into its default and
    // be reported as unknown.
    if (value == quint32(noneNumber) || value == quint32(defaultNumber))
        return QColor();
    switch (value >> 24) {
    case 0x00:
    case 0x01: // a palette entry or a colour relative to the palette: its RGB part
    case 0x02: return fromTColor(value);
    case 0x80: // the system colours of the older runtime
    case 0xFF: return systemColor(int(value & 0xFFFFFF));
    default: return std::nullopt;
    }
}

// The index may be any 24-bit value from a template, so the range is checked before the table is
// read. The nameless slot is refused too.
std::optional<QColor> TemplateColor::systemColor(int index)
{
    if (index < 0 || index >= int(systemColors.size()) || !*systemColors[size_t(index)].name)
        return std::nullopt;
    return QColor(systemColors[size_t(index)].lightTheme);
}

// The web colour names are those of the HTML and SVG colour keywords.
std::optional<QColor> TemplateColor::webColor(const QString& name)
{
    // Letters only, because QColor::fromString would also accept forms such as "#ff0000", which
    // are not names.
    for (QChar c : name)
        if (!c.isLetter())
            return std::nullopt;
    const QColor color = QColor::fromString(name.toLower());
    return color.isValid() ? std::optional(color) : std::nullopt;
}

} // namespace report
