/*
 * Splits a date or time pattern once into pieces, then writes each value by walking those pieces.
 * A pattern with anything the pieces cannot express clears m_compiled, and the append methods then
 * hand the untouched pattern to Qt.
 */
#include "admintool/sql/date_text_format.h"

namespace wyn {

namespace {

// Pads with zeros on the left up to digits and never cuts: 987 with four digits gives "0987",
// while 12 with one digit stays "12". Two-digit values skip the temporary string, as they are the
// most frequent case.
void appendNumber(QString& target, int value, int digits)
{
    if (digits == 2 && value >= 0 && value < 100) {
        target += QChar(u'0' + value / 10);
        target += QChar(u'0' + value % 10);
        return;
    }
    const QString text = QString::number(value);
    for (qsizetype pad = text.size(); pad < digits; ++pad)
        target += u'0';
    target += text;
}

} // namespace

DateTextFormat::DateTextFormat(const QString& pattern) : m_pattern(pattern)
{
    qsizetype index = 0;
    while (index < pattern.size()) {
        const QChar character = pattern.at(index);
        // A run is a stretch of the same character, and its length selects the part. "dd/MM/yyyy"
        // gives five runs: dd, /, MM, / and yyyy.
        qsizetype run = 1;
        while (index + run < pattern.size() && pattern.at(index + run) == character)
            ++run;
        Part part = Part::Literal;
        switch (character.unicode()) {
        case u'd': part = run == 1 ? Part::Day : run == 2 ? Part::Day2 : Part::Literal; break;
        case u'M': part = run == 1 ? Part::Month : run == 2 ? Part::Month2 : Part::Literal; break;
        case u'y': part = run == 2 ? Part::Year2 : run == 4 ? Part::Year4 : Part::Literal; break;
        case u'H':
        // Both cases of the letter mean the 24-hour clock here. In Qt, h counts to 12 only
        // together with an AM/PM marker, and such a marker is a letter that sends the pattern to
        // Qt.
        case u'h': part = run == 1 ? Part::Hour : run == 2 ? Part::Hour2 : Part::Literal; break;
        case u'm': part = run == 1 ? Part::Minute : run == 2 ? Part::Minute2 : Part::Literal; break;
        case u's': part = run == 1 ? Part::Second : run == 2 ? Part::Second2 : Part::Literal; break;
        default:
            // Quotes delimit literal text in Qt patterns, which the run splitting does not handle,
            // so they force the fallback as unknown letters do.
            if (character.isLetter() || character == u'\'')
                m_compiled = false;
            break;
        }
        // Catches known letters in an unsupported length, such as MMM for a month name. Without
        // this they would be printed as literal text.
        if (part == Part::Literal && character.isLetter())
            m_compiled = false;
        m_pieces.push_back({part, part == Part::Literal ? pattern.mid(index, run) : QString()});
        index += run;
    }
}

void DateTextFormat::appendPieces(QString& target, int year, int month, int day, int hour, int minute, int second) const
{
    for (const Piece& piece : m_pieces) {
        switch (piece.part) {
        case Part::Literal: target += piece.literal; break;
        case Part::Day: appendNumber(target, day, 1); break;
        case Part::Day2: appendNumber(target, day, 2); break;
        case Part::Month: appendNumber(target, month, 1); break;
        case Part::Month2: appendNumber(target, month, 2); break;
        // 2005 leaves 5 and is padded to "05".
        case Part::Year2: appendNumber(target, year % 100, 2); break;
        case Part::Year4: appendNumber(target, year, 4); break;
        case Part::Hour: appendNumber(target, hour, 1); break;
        case Part::Hour2: appendNumber(target, hour, 2); break;
        case Part::Minute: appendNumber(target, minute, 1); break;
        case Part::Minute2: appendNumber(target, minute, 2); break;
        case Part::Second: appendNumber(target, second, 1); break;
        case Part::Second2: appendNumber(target, second, 2); break;
        }
    }
}

void DateTextFormat::appendDate(QString& target, int year, int month, int day) const
{
    if (!m_compiled) {
        target += QDate(year, month, day).toString(m_pattern);
        return;
    }
    appendPieces(target, year, month, day, 0, 0, 0);
}

void DateTextFormat::appendTime(QString& target, int hour, int minute, int second) const
{
    if (!m_compiled) {
        target += QTime(hour, minute, second).toString(m_pattern);
        return;
    }
    // The date is only a filler for the shared signature.
    appendPieces(target, 2000, 1, 1, hour, minute, second);
}

} // namespace wyn
