/*
 * Translates between the values of one field and the codes its rows carry, a code being an index
 * into the vector of the field's kind. memberValue goes from code to value by plain indexing, and
 * codeOf goes back by binary search, which relies on the members standing in ascending order. When
 * hasNull is set, code 0 is the null and both directions treat it apart from the sorted members.
 */
#include "platform/cube/cube_column.h"

#include "platform/cube/member_key.h"
#include "platform/cube/text_order.h"

#include <algorithm>

namespace cube {

size_t CubeColumn::memberCount() const
{
    // A column fills the vector of its kind, so the longest one gives the count; hasNull alone
    // still counts as one member.
    return std::max({keys.size(), doubles.size(), texts.size(), size_t(hasNull ? 1 : 0)});
}

QVariant CubeColumn::memberValue(const CubeField& field, int code) const
{
    if (isNullCode(quint32(code)))
        return {};
    switch (field.kind) {
    case ValueKind::Text: return texts[size_t(code)];
    case ValueKind::Float: return doubles[size_t(code)];
    default: return memberValueOfKey(field, keys[size_t(code)], wideIntegers);
    }
}

int CubeColumn::codeOf(const CubeField& field, const QVariant& value) const
{
    if (value.isNull())
        return hasNull ? 0 : -1;
    // The search skips slot 0 when it stands for the null, but codes are still counted from
    // begin(): with a null and members 10 and 20, the value 20 has code 2.
    const size_t first = hasNull ? 1 : 0;
    const auto position = [first](auto begin, auto end, auto found) { return found == end ? -1 : int(found - begin); };
    switch (field.kind) {
    case ValueKind::Text: {
        const QString text = value.toString();
        const TextOrder order;
        const auto begin = texts.begin() + qsizetype(first);
        const auto found = std::lower_bound(begin, texts.end(), text, order);
        if (found != texts.end() && *found == text)
            return int(found - texts.begin());
        // A collation that orders differently from the one that sorted the members still finds its member.
        return position(texts.begin(), texts.end(), std::find(begin, texts.end(), text));
    }
    case ValueKind::Float: {
        const double number = value.toDouble();
        const auto begin = doubles.begin() + qsizetype(first);
        const auto found = std::lower_bound(begin, doubles.end(), number);
        return found != doubles.end() && *found == number ? int(found - doubles.begin()) : -1;
    }
    default: {
        const qint64 key = memberKey(field, value);
        const auto begin = keys.begin() + qsizetype(first);
        const auto found = std::lower_bound(begin, keys.end(), key);
        return found != keys.end() && *found == key ? int(found - keys.begin()) : -1;
    }
    }
}

qint64 CubeColumn::memoryBytes() const
{
    qint64 bytes = codes.memoryBytes();
    bytes += qint64(keys.capacity() * sizeof(qint64) + doubles.capacity() * sizeof(double));
    bytes += qint64(texts.capacity() * sizeof(QString));
    for (const QString& text : texts)
        bytes += qint64(text.capacity()) * qint64(sizeof(QChar));
    return bytes;
}

} // namespace cube
