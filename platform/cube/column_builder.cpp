/*
 * Turns a column's values into member codes in two phases. While rows arrive, each distinct value
 * gets an id in order of first sight and m_rows keeps that id, or kNull. Then finish sorts the
 * distinct values, maps ids to ranks and rewrites m_rows as codes, so that codes follow member
 * order. It empties m_rows, so it has to be the last call on a builder.
 */
#include "platform/cube/column_builder.h"

#include "platform/cube/member_key.h"
#include "platform/cube/text_order.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace cube {

namespace {

template <typename Value>
quint32 idOf(KeyDictionary& ids, std::vector<Value>& distinct, quint64 key, const Value& value)
{
    const quint32 id = ids.idOf(key);
    // Works because the dictionary numbers new keys from 0 upwards, in step with distinct: an id
    // equal to its size has just been given out.
    if (id == distinct.size())
        distinct.push_back(value);
    return id;
}

quint64 bitsOf(double value)
{
    if (value == 0)
        value = 0; // -0 and 0 are one member
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

ColumnBuilder::ColumnBuilder(const CubeField& field, size_t expectedRows) : m_field(field)
{
    m_rows.reserve(expectedRows);
}

void ColumnBuilder::addNull()
{
    m_rows.push_back(kNull);
    m_hasNull = true;
}

void ColumnBuilder::addKey(qint64 key)
{
    m_rows.push_back(idOf(m_keyIds, m_keys, quint64(key), key));
}

void ColumnBuilder::addDouble(double value)
{
    m_rows.push_back(idOf(m_doubleIds, m_doubles, bitsOf(value), value));
}

void ColumnBuilder::addText(const QString& text)
{
    const auto found = m_textIds.constFind(text);
    if (found != m_textIds.constEnd()) {
        m_rows.push_back(found.value());
        return;
    }
    const quint32 id = quint32(m_texts.size());
    m_textIds.insert(text, id);
    m_texts.push_back(text);
    m_rows.push_back(id);
}

void ColumnBuilder::addTextBytes(std::string_view bytes)
{
    const auto found = m_bytesIds.find(bytes);
    if (found != m_bytesIds.end()) {
        m_rows.push_back(found->second);
        return;
    }
    const quint32 id = quint32(m_bytes.size());
    m_bytes.emplace_back(bytes);
    // The key views the copy kept in m_bytes, not the caller's buffer, so that copy must stay
    // where it is in memory.
    m_bytesIds.emplace(std::string_view(m_bytes.back()), id);
    m_rows.push_back(id);
}

void ColumnBuilder::addValue(const QVariant& value)
{
    if (value.isNull()) {
        addNull();
        return;
    }
    switch (m_field.kind) {
    case ValueKind::Text: addText(value.toString()); break;
    case ValueKind::Float: addDouble(value.toDouble()); break;
    default:
        if (m_field.kind == ValueKind::Integer && value.metaType().id() == QMetaType::LongLong)
            m_wideIntegers = true;
        addKey(memberKey(m_field, value));
        break;
    }
}

void ColumnBuilder::sortMembers(std::vector<quint32>& order) const
{
    switch (m_field.kind) {
    case ValueKind::Text: {
        const TextOrder collation;
        std::vector<QCollatorSortKey> sortKeys;
        sortKeys.reserve(m_texts.size());
        for (const QString& text : m_texts)
            sortKeys.push_back(collation.sortKey(text));
        // Texts that collate as equal are still separate members; comparing the strings themselves
        // gives them a fixed order.
        std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
            const int compared = sortKeys[a].compare(sortKeys[b]);
            return compared != 0 ? compared < 0 : m_texts[a] < m_texts[b];
        });
        break;
    }
    case ValueKind::Float:
        // NaN goes after every number. Plain < would make it equivalent to all of them, which
        // breaks the ordering std::sort requires.
        std::sort(order.begin(), order.end(), [this](quint32 a, quint32 b) {
            const double left = m_doubles[a];
            const double right = m_doubles[b];
            return left < right || (!std::isnan(left) && std::isnan(right));
        });
        break;
    default: std::sort(order.begin(), order.end(), [this](quint32 a, quint32 b) { return m_keys[a] < m_keys[b]; });
    }
}

CubeColumn ColumnBuilder::finish(const TextDecoder& decode)
{
    // Bytes are decoded once per distinct value, not once per row. Their ids are positions in
    // m_bytes and must match those in m_texts, so m_texts has to be empty until here.
    if (!m_bytes.empty()) {
        m_texts.reserve(m_bytes.size());
        for (const std::string& bytes : m_bytes)
            m_texts.push_back(decode ? decode(bytes) : QString::fromLatin1(bytes.data(), qsizetype(bytes.size())));
    }
    // This counts on only one of the lists being filled, the one for the field's kind.
    const size_t distinct = std::max({m_keys.size(), m_doubles.size(), m_texts.size()});
    std::vector<quint32> order(distinct);
    for (size_t index = 0; index < distinct; ++index)
        order[index] = quint32(index);
    sortMembers(order);

    CubeColumn column;
    column.hasNull = m_hasNull;
    column.wideIntegers = m_wideIntegers;
    const quint32 first = m_hasNull ? 1 : 0;
    std::vector<quint32> codeOfId(distinct);
    // If b came first and then a, order is 1, 0; with nulls present first is 1, so a gets code 1,
    // b gets code 2 and null keeps code 0.
    for (size_t rank = 0; rank < distinct; ++rank)
        codeOfId[order[rank]] = quint32(rank) + first;
    const auto placeMembers = [&](const auto& source, auto& target, auto nullValue) {
        if (source.empty())
            return;
        target.reserve(distinct + first);
        if (m_hasNull)
            target.push_back(nullValue);
        for (quint32 id : order)
            target.push_back(source[id]);
    };
    placeMembers(m_keys, column.keys, qint64(0));
    placeMembers(m_doubles, column.doubles, 0.0);
    placeMembers(m_texts, column.texts, QString());
    if (distinct == 0 && m_hasNull) {
        // Only nulls: the one member still has its slot in the kind's list.
        if (m_field.kind == ValueKind::Text)
            column.texts.push_back(QString());
        else if (m_field.kind == ValueKind::Float)
            column.doubles.push_back(0.0);
        else
            column.keys.push_back(0);
    }
    for (quint32& row : m_rows)
        row = row == kNull ? 0 : codeOfId[row];
    column.codes.assign(m_rows, distinct + first);
    m_rows = {};
    return column;
}

} // namespace cube
