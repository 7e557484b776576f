/*
 * Implements a script's string list and describes it to the script as TStrings and TStringList.
 * Script calls arrive in dispatch() and property accesses in the lambdas of registerClass(); both
 * go through list() to reach the C++ object and then use its ordinary methods. Ordering, searching
 * and name lookup share compare(), so the case setting affects them all. While the list is sorted,
 * add() picks the position itself, and the bulk loaders setText() and setCommaText() add their
 * lines through it.
 */
#include "platform/script/stringlistobject.h"

#include "platform/script/scriptexception.h"
#include "platform/script/unit.h"

#include <algorithm>

namespace script {

std::shared_ptr<StringListObject> StringListObject::create()
{
    auto list = std::make_shared<StringListObject>();
    // The class is looked up by name in the system unit, so registerClass() must have run on that
    // unit first. The constructor registered for scripts does not set the class itself.
    list->setClassInfo(Unit::system().findClass(QStringLiteral("TStringList")));
    return list;
}

// allowEnd admits the place just after the last line, which is valid for inserting but not for
// reading. With three lines, 3 passes only with allowEnd, and 4 or -1 always raises
// EStringListError.
void StringListObject::checkIndex(int index, bool allowEnd) const
{
    if (index < 0 || index > count() || (!allowEnd && index == count()))
        throw ScriptException(QStringLiteral("EStringListError"),
                              QStringLiteral("Indice de liste hors limites (%1)").arg(index));
}

int StringListObject::compare(const QString& left, const QString& right) const
{
    // Compares by character code, not by the rules of a language.
    return left.compare(right, m_caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

int StringListObject::add(const QString& line)
{
    if (!m_sorted) {
        m_lines.append(line);
        return count() - 1;
    }
    // The binary search needs the lines to be in compare() order already. The new line goes before
    // any equal ones, and duplicates are kept: adding "b" to a, b, c returns 1 and leaves two.
    const auto position = std::lower_bound(m_lines.begin(), m_lines.end(), line,
                                           [this](const QString& a, const QString& b) { return compare(a, b) < 0; });
    const int index = int(position - m_lines.begin());
    m_lines.insert(index, line);
    return index;
}

void StringListObject::insert(int index, const QString& line)
{
    // A position chosen by the caller could break the order that add() searches by, so a sorted
    // list refuses it, whatever the index.
    if (m_sorted)
        throw ScriptException(QStringLiteral("EStringListError"),
                              QStringLiteral("Opération non autorisée sur une liste triée"));
    checkIndex(index, true);
    m_lines.insert(index, line);
}

void StringListObject::remove(int index)
{
    checkIndex(index, false);
    m_lines.removeAt(index);
}

// Scans from the start, sorted or not, so the first of several equal lines is found; -1 means
// none.
int StringListObject::indexOf(const QString& line) const
{
    for (int index = 0; index < count(); ++index)
        if (compare(m_lines.at(index), line) == 0)
            return index;
    return -1;
}

int StringListObject::indexOfName(const QString& name) const
{
    for (int index = 0; index < count(); ++index) {
        // The name ends at the first '=', so "a=b=c" has the name "a". Lines without '=' are
        // skipped, while "=x" has an empty name and can match one.
        const int equal = int(m_lines.at(index).indexOf(QLatin1Char('=')));
        if (equal >= 0 && compare(m_lines.at(index).left(equal), name) == 0)
            return index;
    }
    return -1;
}

// The reference points into the list, so copy the line before changing the list if it is still
// needed.
const QString& StringListObject::at(int index) const
{
    checkIndex(index, false);
    return m_lines.at(index);
}

void StringListObject::set(int index, const QString& line)
{
    checkIndex(index, false);
    m_lines[index] = line;
}

QString StringListObject::text() const
{
    QString result;
    // The last line gets its line break too, so an empty list and a list of one empty line give
    // different texts.
    for (const QString& line : m_lines)
        result += line + QStringLiteral("\r\n");
    return result;
}

void StringListObject::setText(const QString& text)
{
    m_lines.clear();
    QString normalised = text;
    // The pairs must be replaced first; otherwise each "\r\n" would become two breaks and add an
    // empty line.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList parts = normalised.split(QLatin1Char('\n'));
    // A break at the end closes the last line and does not open another: "a\r\nb\r\n" splits into
    // a, b and an empty part, which is dropped. Only one part goes, so "a\n\n" keeps its empty
    // second line, and an empty text gives an empty list.
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    for (const QString& part : parts)
        add(part);
}

QString StringListObject::commaText() const
{
    QStringList quoted;
    for (const QString& line : m_lines) {
        // Quotes the lines setCommaText() would otherwise split or lose. Quotes inside are
        // doubled, so a"b is written as "a""b", and an empty line becomes a pair of quotes.
        const bool needsQuotes = line.isEmpty() || line.contains(QLatin1Char(',')) || line.contains(QLatin1Char(' '))
            || line.contains(QLatin1Char('"'));
        quoted.append(needsQuotes ? QLatin1Char('"')
                              + QString(line).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QLatin1Char('"')
                                  : line);
    }
    return quoted.join(QLatin1Char(','));
}

// Splits at commas and at spaces outside quotes, so "a b,c" gives three items and "a,,b" has an
// empty one in the middle. Items are stored through add(), so a sorted list orders them.
void StringListObject::setCommaText(const QString& text)
{
    m_lines.clear();
    int index = 0;
    while (index < text.size()) {
        while (index < text.size() && text.at(index) == QLatin1Char(' '))
            ++index;
        QString item;
        if (index < text.size() && text.at(index) == QLatin1Char('"')) {
            ++index;
            while (index < text.size()) {
                if (text.at(index) == QLatin1Char('"')) {
                    // Two quotes in a row stand for one quote in the item; a single one closes the
                    // quoted part. Without a closing quote the item runs to the end of the text.
                    if (index + 1 < text.size() && text.at(index + 1) == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        index += 2;
                        continue;
                    }
                    ++index;
                    break;
                }
                item += text.at(index++);
            }
            // Characters directly after the closing quote still belong to the item, up to the next
            // comma or space.
            while (index < text.size() && text.at(index) != QLatin1Char(',') && text.at(index) != QLatin1Char(' '))
                item += text.at(index++);
        } else {
            while (index < text.size() && text.at(index) != QLatin1Char(',') && text.at(index) != QLatin1Char(' '))
                item += text.at(index++);
        }
        add(item);
        // Spaces around a comma are swallowed with it, so "a , b" gives two items and no empty one
        // between them.
        while (index < text.size() && text.at(index) == QLatin1Char(' '))
            ++index;
        if (index < text.size() && text.at(index) == QLatin1Char(','))
            ++index;
    }
}

QString StringListObject::value(const QString& name) const
{
    const int index = indexOfName(name);
    // Takes everything after the first '=', so "a=b=c" gives "b=c". A missing name and a name with
    // nothing after '=' both give an empty string; indexOfName() tells them apart.
    return index < 0 ? QString() : m_lines.at(index).mid(m_lines.at(index).indexOf(QLatin1Char('=')) + 1);
}

void StringListObject::setValue(const QString& name, const QString& value)
{
    const int index = indexOfName(name);
    // An empty value means removal: setting "a" to '' deletes the line "a=1" and does nothing if
    // there is none.
    if (value.isEmpty()) {
        if (index >= 0)
            m_lines.removeAt(index);
    } else if (index >= 0) {
        // The line keeps its place, but its name takes the caller's spelling, which may differ in
        // case from the old one.
        m_lines[index] = name + QLatin1Char('=') + value;
    } else {
        add(name + QLatin1Char('=') + value);
    }
}

void StringListObject::setSorted(bool sorted)
{
    // Sorting at once gives add() the order its binary search needs. Switching the flag off leaves
    // the lines as they stand.
    m_sorted = sorted;
    if (sorted)
        sort();
}

void StringListObject::sort()
{
    // Lines that compare equal keep their relative order. Without case sensitivity, b, A, a
    // becomes A, a, b.
    std::stable_sort(m_lines.begin(), m_lines.end(),
                     [this](const QString& a, const QString& b) { return compare(a, b) < 0; });
}

namespace {
// Recovers the list behind an instance handed over as a plain Object, and raises EInvalidCast if
// it is something else. Every registered method and property goes through it first.
StringListObject& list(Object& instance)
{
    auto* strings = dynamic_cast<StringListObject*>(&instance);
    if (!strings)
        throw ScriptException(QStringLiteral("EInvalidCast"), QStringLiteral("Transtypage incorrect"));
    return *strings;
}

// Runs a method by its name, which must arrive in capitals since the comparisons are exact. A new
// method needs both a branch here and a declaration in registerClass(); a name without a branch
// returns an empty value and raises nothing. Methods without a result also end at that empty
// value.
Value dispatch(Object& instance, const ClassInfo&, const QString& method, CallArguments& arguments, const CallContext&)
{
    StringListObject& strings = list(instance);
    if (method == QLatin1String("ADD"))
        return Value(strings.add(arguments.at(0).toString()));
    if (method == QLatin1String("INSERT")) {
        strings.insert(int(arguments.at(0).toInteger()), arguments.at(1).toString());
    } else if (method == QLatin1String("DELETE")) {
        strings.remove(int(arguments.at(0).toInteger()));
    } else if (method == QLatin1String("CLEAR")) {
        strings.clear();
    } else if (method == QLatin1String("INDEXOF")) {
        return Value(strings.indexOf(arguments.at(0).toString()));
    } else if (method == QLatin1String("INDEXOFNAME")) {
        return Value(strings.indexOfName(arguments.at(0).toString()));
    } else if (method == QLatin1String("SORT")) {
        strings.sort();
    } else if (method == QLatin1String("EXCHANGE")) {
        const int first = int(arguments.at(0).toInteger());
        const int second = int(arguments.at(1).toInteger());
        // Must be a copy, because at() refers to the very line the first set() overwrites. Both
        // indexes are checked by at() before anything is written, so a bad one leaves the list
        // unchanged.
        const QString kept = strings.at(first);
        strings.set(first, strings.at(second));
        strings.set(second, kept);
    } else if (method == QLatin1String("ADDSTRINGS")) {
        auto* other = dynamic_cast<StringListObject*>(arguments.at(0).toObject().get());
        if (other)
            for (const QString& line : QStringList(other->lines()))
                strings.add(line);
    }
    return Value();
}
} // namespace

// TStrings is registered first because TStringList names it as its ancestor. Shared members go on
// TStrings, so variables of either type can use them, while the constructor, Sorted and
// CaseSensitive belong to TStringList alone. Both references are still used after the second
// addClass(), so the unit must not move its classes.
void StringListObject::registerClass(Unit& unit)
{
    ClassInfo& strings = unit.addClass(QStringLiteral("TStrings"), QStringLiteral("TPersistent"));
    ClassInfo& stringList = unit.addClass(QStringLiteral("TStringList"), QStringLiteral("TStrings"));
    stringList.addConstructor(
        QStringLiteral("constructor Create;"),
        [](const ClassInfo&, CallArguments&, const CallContext&) { return std::make_shared<StringListObject>(); });
    // All these declarations share dispatch(), which tells them apart by name and takes the
    // arguments in the order declared here.
    for (const char* declaration :
         {"function Add(const S: string): Integer;", "procedure Insert(Index: Integer; const S: string);",
          "procedure Delete(Index: Integer);", "procedure Clear;", "function IndexOf(const S: string): Integer;",
          "function IndexOfName(const Name: string): Integer;", "procedure Sort;",
          "procedure Exchange(Index1, Index2: Integer);", "procedure AddStrings(Strings: TStrings);"})
        strings.addMethod(QString::fromLatin1(declaration), dispatch);
    strings.addProperty(QStringLiteral("Count"), QStringLiteral("Integer"),
                        [](Object& instance, const Value*) { return Value(list(instance).count()); });
    // Reading and writing both check the index, so a line that does not exist raises
    // EStringListError rather than being created.
    strings.addIndexedProperty(
        QStringLiteral("Strings"), QStringLiteral("Integer"), QStringLiteral("string"),
        [](Object& instance, const Value* index) { return Value(list(instance).at(int(index->toInteger()))); },
        [](Object& instance, const Value* index, const Value& value) {
            list(instance).set(int(index->toInteger()), value.toString());
        },
        true);
    strings.addIndexedProperty(QStringLiteral("Names"), QStringLiteral("Integer"), QStringLiteral("string"),
                               [](Object& instance, const Value* index) {
                                   const QString& line = list(instance).at(int(index->toInteger()));
                                   const int equal = int(line.indexOf(QLatin1Char('=')));
                                   // A line without '=' has no name and gives an empty string, so
                                   // "a=1" yields "a" and "abc" yields ''.
                                   return Value(equal < 0 ? QString() : line.left(equal));
                               });
    // Indexed by name, not by position. Writing goes through setValue(), so it may add a line or,
    // with an empty string, delete one.
    strings.addIndexedProperty(
        QStringLiteral("Values"), QStringLiteral("string"), QStringLiteral("string"),
        [](Object& instance, const Value* index) { return Value(list(instance).value(index->toString())); },
        [](Object& instance, const Value* index, const Value& value) {
            list(instance).setValue(index->toString(), value.toString());
        });
    // Writing Text or CommaText replaces all lines, since both setters clear the list before
    // filling it.
    strings.addProperty(
        QStringLiteral("Text"), QStringLiteral("string"),
        [](Object& instance, const Value*) { return Value(list(instance).text()); },
        [](Object& instance, const Value*, const Value& value) { list(instance).setText(value.toString()); });
    strings.addProperty(
        QStringLiteral("CommaText"), QStringLiteral("string"),
        [](Object& instance, const Value*) { return Value(list(instance).commaText()); },
        [](Object& instance, const Value*, const Value& value) { list(instance).setCommaText(value.toString()); });
    stringList.addProperty(
        QStringLiteral("Sorted"), QStringLiteral("Boolean"),
        [](Object& instance, const Value*) { return Value(list(instance).sorted()); },
        [](Object& instance, const Value*, const Value& value) { list(instance).setSorted(value.toBoolean()); });
    stringList.addProperty(
        QStringLiteral("CaseSensitive"), QStringLiteral("Boolean"),
        [](Object& instance, const Value*) { return Value(list(instance).caseSensitive()); },
        [](Object& instance, const Value*, const Value& value) { list(instance).setCaseSensitive(value.toBoolean()); });
}

} // namespace script
