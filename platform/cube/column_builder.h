#pragma once
// Builds a field's column from its values row by row: each distinct value is
// met once through a hash, given a provisional number, and only the distinct
// values are sorted at the end, so that the rows cost a lookup each and never
// a comparison of boxed values.

#include "platform/cube/cube_column.h"
#include "platform/cube/key_dictionary.h"

#include <QHash>

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace cube {

class ColumnBuilder {
public:
    explicit ColumnBuilder(const CubeField& field, size_t expectedRows = 0);

    void addNull();
    // Integer-like kinds, as member_key.h says.
    void addKey(qint64 key);
    void addDouble(double value);
    void addText(const QString& text);
    // Text still in the database's encoding, decoded once per distinct value by finish.
    void addTextBytes(std::string_view bytes);
    // Any value, by the field's kind.
    void addValue(const QVariant& value);
    void setWideIntegers(bool wide) { m_wideIntegers = wide; }

    using TextDecoder = std::function<QString(std::string_view)>;
    CubeColumn finish(const TextDecoder& decode = {});

private:
    static constexpr quint32 kNull = 0xffffffffu;
    void sortMembers(std::vector<quint32>& order) const;

    CubeField m_field;
    std::vector<quint32> m_rows; // provisional numbers, kNull for a null
    bool m_hasNull = false;
    bool m_wideIntegers = false;
    std::vector<qint64> m_keys;
    KeyDictionary m_keyIds;
    std::vector<double> m_doubles;
    KeyDictionary m_doubleIds;
    std::vector<QString> m_texts;
    QHash<QString, quint32> m_textIds;
    std::deque<std::string> m_bytes;
    std::unordered_map<std::string_view, quint32> m_bytesIds;
};

} // namespace cube
