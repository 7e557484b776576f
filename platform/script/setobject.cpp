/*
 * Stores a set as 64-bit words, where ordinal n is bit n % 64 of word n / 64. from() and
 * ordinalOf() turn script values into ordinals, and with() and combined() build a new set rather
 * than change their operands. Every set they return has a non-zero last word or no words at all,
 * and equals() depends on that.
 */
#include "platform/script/setobject.h"

#include "platform/script/arrayobject.h"
#include "platform/script/scriptexception.h"
#include "platform/script/value.h"

#include <algorithm>
#include <bit>

namespace script {

namespace {

void checkOrdinal(qint64 ordinal)
{
    if (ordinal < 0 || ordinal > SetObject::maximumOrdinal)
        throw ScriptException(QStringLiteral("ERangeError"),
                              QStringLiteral("Élément d'ensemble hors limites (%1)").arg(ordinal));
}

} // namespace

qint64 SetObject::ordinalOf(const Value& element)
{
    // Only a string of one UTF-16 unit has an ordinal: 'A' gives 65, while '' and 'AB' raise
    // EInvalidCast.
    if (element.kind() == ValueKind::String) {
        const QString& text = element.rawString();
        if (text.size() != 1)
            throw ScriptException(QStringLiteral("EInvalidCast"),
                                  QStringLiteral("Un caractère est attendu dans l'ensemble : '%1'").arg(text));
        return text.at(0).unicode();
    }
    return element.toInteger();
}

std::shared_ptr<const SetObject> SetObject::from(const Value& value)
{
    if (dynamic_cast<const SetObject*>(value.objectPointer()))
        return std::static_pointer_cast<const SetObject>(value.toObject());
    if (value.kind() == ValueKind::Array || value.isEmpty()) {
        auto set = std::make_shared<SetObject>();
        // An empty value never reaches toArray() and gives an empty set.
        if (const std::shared_ptr<ArrayObject> array = value.isEmpty() ? nullptr : value.toArray())
            for (const Value& item : array->items())
                set->insert(ordinalOf(item));
        return set;
    }
    throw ScriptException(QStringLiteral("EInvalidCast"),
                          QStringLiteral("Transtypage incorrect : %1 n'est pas un ensemble").arg(value.kindName()));
}

Value SetObject::make(std::shared_ptr<SetObject> set)
{
    return Value(std::static_pointer_cast<Object>(std::move(set)));
}

void SetObject::insert(qint64 ordinal)
{
    checkOrdinal(ordinal);
    const size_t word = size_t(ordinal / 64);
    // Grows just far enough: ordinal 130 is bit 2 of word 2, so the vector becomes three words
    // long.
    if (word >= m_words.size())
        m_words.resize(word + 1, 0);
    m_words[word] |= quint64(1) << (ordinal % 64);
}

// Drops zero words at the end, so that equal sets have vectors of equal length. Needed after any
// step that can clear bits.
void SetObject::trim()
{
    while (!m_words.empty() && m_words.back() == 0)
        m_words.pop_back();
}

bool SetObject::contains(qint64 ordinal) const
{
    // Membership of an impossible ordinal is simply false, where insert() raises ERangeError. The
    // test also keeps a negative value out of the index and the shift.
    if (ordinal < 0 || ordinal > maximumOrdinal)
        return false;
    const size_t word = size_t(ordinal / 64);
    return word < m_words.size() && (m_words[word] >> (ordinal % 64) & 1) != 0;
}

std::shared_ptr<SetObject> SetObject::with(qint64 ordinal, bool present) const
{
    auto result = std::make_shared<SetObject>();
    result->m_words = m_words;
    if (present) {
        result->insert(ordinal);
    } else if (result->contains(ordinal)) {
        // contains() has just confirmed the bit, so this word exists. Removing an absent ordinal
        // leaves a plain copy.
        result->m_words[size_t(ordinal / 64)] &= ~(quint64(1) << (ordinal % 64));
        result->trim();
    }
    return result;
}

std::shared_ptr<SetObject> SetObject::combined(BinaryOperator op, const SetObject& other) const
{
    auto result = std::make_shared<SetObject>();
    const size_t size = std::max(m_words.size(), other.m_words.size());
    result->m_words.assign(size, 0);
    for (size_t word = 0; word < size; ++word) {
        // The shorter operand reads as zeros past its end.
        const quint64 left = word < m_words.size() ? m_words[word] : 0;
        const quint64 right = word < other.m_words.size() ? other.m_words[word] : 0;
        switch (op) {
        case BinaryOperator::Add: result->m_words[word] = left | right; break;
        case BinaryOperator::Subtract: result->m_words[word] = left & ~right; break;
        default: result->m_words[word] = left & right; break;
        }
    }
    result->trim();
    return result;
}

bool SetObject::equals(const SetObject& other) const
{
    // Valid only because both sides are trimmed: {1} stored as one word and as two would compare
    // unequal.
    return m_words == other.m_words;
}

bool SetObject::isSubsetOf(const SetObject& other) const
{
    for (size_t word = 0; word < m_words.size(); ++word) {
        const quint64 right = word < other.m_words.size() ? other.m_words[word] : 0;
        // A bit on the left that is missing on the right settles it; an empty set passes for any
        // other.
        if ((m_words[word] & ~right) != 0)
            return false;
    }
    return true;
}

qint64 SetObject::count() const
{
    qint64 total = 0;
    for (quint64 word : m_words)
        total += std::popcount(word);
    return total;
}

} // namespace script
