/*
 * Turns a comma-separated text into a list and back, and reads elements of the form name=value.
 * split moves one position through the text, which the read helpers advance past what they take;
 * blanks separate elements just as commas do. join quotes elements with blanks, control
 * characters, quotes or commas, so that split returns the same list.
 */
#include "admintool/common/comma_text.h"

namespace wyn {

namespace {

constexpr QChar kQuote = u'"';
constexpr QChar kDelimiter = u',';

// Zero is left out because split treats it as the end of the text, not as a blank.
bool isSpaceOrControl(QChar character)
{
    return character.unicode() >= 1 && character.unicode() <= u' ';
}

void skipBlanks(const QString& text, qsizetype& position)
{
    while (position < text.size() && isSpaceOrControl(text.at(position)))
        ++position;
}

// Reads a quoted element starting at the opening quote; a missing closing
// quote takes the rest of the text.
QString readQuoted(const QString& text, qsizetype& position)
{
    QString element;
    ++position;
    while (position < text.size()) {
        const QChar character = text.at(position++);
        if (character != kQuote) {
            element.append(character);
            continue;
        }
        // Two quotes in a row stand for one: "a""b" gives a"b. A single one closes the element.
        if (position < text.size() && text.at(position) == kQuote) {
            element.append(kQuote);
            ++position;
            continue;
        }
        break;
    }
    return element;
}

// Returns an empty element without moving when it starts at a comma, which is how a,,b gives three
// elements.
QString readPlain(const QString& text, qsizetype& position)
{
    const qsizetype start = position;
    while (position < text.size() && !isSpaceOrControl(text.at(position)) && text.at(position) != kDelimiter
           && text.at(position).unicode() != 0)
        ++position;
    return text.mid(start, position - start);
}

bool needsQuotes(const QString& element)
{
    for (const QChar character : element) {
        if (character.unicode() <= u' ' || character == kQuote || character == kDelimiter)
            return true;
    }
    return false;
}

} // namespace

QStringList CommaText::split(const QString& text)
{
    QStringList elements;
    qsizetype position = 0;
    skipBlanks(text, position);
    while (position < text.size()) {
        if (text.at(position).unicode() == 0)
            break; // the platform's texts end at their first zero character
        const qsizetype before = position;
        elements.append(text.at(position) == kQuote ? readQuoted(text, position) : readPlain(text, position));
        skipBlanks(text, position);
        if (position < text.size() && text.at(position) == kDelimiter) {
            // A comma at the very end still opens an element: "a," gives a and an empty one.
            if (position + 1 == text.size())
                elements.append(QString());
            ++position;
            skipBlanks(text, position);
        } else if (position == before) {
            ++position; // never loop on a character that no rule consumes
        }
    }
    return elements;
}

QString CommaText::join(const QStringList& elements)
{
    // Written bare, a single empty element would be an empty text, which split reads as no
    // elements at all.
    if (elements.size() == 1 && elements.first().isEmpty())
        return QStringLiteral("\"\"");
    QStringList written;
    written.reserve(elements.size());
    for (const QString& element : elements) {
        if (!needsQuotes(element)) {
            written.append(element);
            continue;
        }
        QString quoted = element;
        quoted.replace(kQuote, QStringLiteral("\"\""));
        written.append(kQuote + quoted + kQuote);
    }
    return written.join(kDelimiter);
}

QString CommaText::nameOf(const QString& element)
{
    const qsizetype equals = element.indexOf(u'=');
    return equals < 0 ? element : element.left(equals);
}

QString CommaText::valueOf(const QString& element)
{
    // Only the first equals sign divides, so a=b=c has the value b=c.
    const qsizetype equals = element.indexOf(u'=');
    return equals < 0 ? QString() : element.mid(equals + 1);
}

int CommaText::indexOfName(const QStringList& elements, const QString& name)
{
    for (int index = 0; index < elements.size(); ++index) {
        // An element without an equals sign is compared as a whole. The first match wins when
        // names repeat.
        if (nameOf(elements.at(index)).compare(name, Qt::CaseInsensitive) == 0)
            return index;
    }
    return -1;
}

} // namespace wyn
