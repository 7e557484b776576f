#pragma once
// The TStringList that scripts create: lines with the old platform's rules
// (case-insensitive IndexOf, sorted insertion, Text with CR LF line ends).

#include "platform/script/object.h"

#include <QStringList>
#include <memory>

namespace script {

class Unit;

class StringListObject : public Object {
public:
    StringListObject() = default;
    // A list for the host to hand to scripts (typed as the system unit's TStringList).
    static std::shared_ptr<StringListObject> create();

    int add(const QString& line);
    void insert(int index, const QString& line);
    void remove(int index);
    void clear() { m_lines.clear(); }
    int indexOf(const QString& line) const;
    int indexOfName(const QString& name) const;
    const QString& at(int index) const;
    void set(int index, const QString& line);
    int count() const { return int(m_lines.size()); }
    QString text() const;
    void setText(const QString& text);
    QString commaText() const;
    void setCommaText(const QString& text);
    QString value(const QString& name) const;
    void setValue(const QString& name, const QString& value);
    bool sorted() const { return m_sorted; }
    void setSorted(bool sorted);
    bool caseSensitive() const { return m_caseSensitive; }
    void setCaseSensitive(bool caseSensitive) { m_caseSensitive = caseSensitive; }
    void sort();
    const QStringList& lines() const { return m_lines; }

    // Declares TStrings and TStringList to a unit.
    static void registerClass(Unit& unit);

private:
    void checkIndex(int index, bool allowEnd) const;
    int compare(const QString& left, const QString& right) const;

    QStringList m_lines;
    bool m_sorted = false;
    bool m_caseSensitive = false;
};

} // namespace script
