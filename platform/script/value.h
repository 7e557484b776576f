#pragma once
// The one value type of the interpreter: what a script variable, parameter or
// expression holds. Scalars live inline; strings are QStrings (shared, grown
// in place); objects and arrays are shared references, as in the old platform.

#include <QString>
#include <QtGlobal>
#include <memory>

namespace script {

class Object;
class ArrayObject;

enum class ValueKind : quint8 { Empty, Integer, Double, DateTime, Boolean, String, Object, Array, Reference };

class Value {
public:
    Value() : m_integer(0) {}
    Value(int number) : m_kind(ValueKind::Integer), m_integer(number) {}
    Value(qint64 number) : m_kind(ValueKind::Integer), m_integer(number) {}
    Value(double number) : m_kind(ValueKind::Double), m_double(number) {}
    Value(bool flag) : m_kind(ValueKind::Boolean), m_integer(flag ? 1 : 0) {}
    Value(QString text) : m_kind(ValueKind::String), m_integer(0), m_string(std::move(text)) {}
    Value(const char* text) : m_kind(ValueKind::String), m_integer(0), m_string(QString::fromUtf8(text)) {}
    Value(std::shared_ptr<Object> object);
    Value(std::shared_ptr<ArrayObject> array);

    static Value dateTime(double days);
    static Value reference(Value* target, std::shared_ptr<Object> owner = nullptr);
    static Value nil() { return Value(std::shared_ptr<Object>()); }

    ValueKind kind() const { return m_kind; }
    bool isEmpty() const { return m_kind == ValueKind::Empty; }
    bool isNumber() const
    {
        return m_kind == ValueKind::Integer || m_kind == ValueKind::Double || m_kind == ValueKind::DateTime;
    }
    bool isNil() const;

    // Raw accessors: only valid for the matching kind (the hot paths check the kind first).
    qint64 rawInteger() const { return m_integer; }
    double rawDouble() const { return m_double; }
    Value* rawReference() const { return m_reference; }
    QString& stringRef() { return m_string; }
    const QString& rawString() const { return m_string; }

    // Conversions with the old platform's variant rules; failures raise EConvertError.
    qint64 toInteger() const;
    double toDouble() const;
    bool toBoolean() const;
    QString toString() const;
    std::shared_ptr<Object> toObject() const;
    std::shared_ptr<ArrayObject> toArray() const;
    Object* objectPointer() const { return m_object.get(); }

    QString kindName() const;

private:
    ValueKind m_kind = ValueKind::Empty;
    union {
        qint64 m_integer;
        double m_double;
        Value* m_reference;
    };
    QString m_string;
    std::shared_ptr<Object> m_object;
};

} // namespace script
