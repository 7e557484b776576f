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
    Value() : integer_(0) {}
    Value(int number) : kind_(ValueKind::Integer), integer_(number) {}
    Value(qint64 number) : kind_(ValueKind::Integer), integer_(number) {}
    Value(double number) : kind_(ValueKind::Double), double_(number) {}
    Value(bool flag) : kind_(ValueKind::Boolean), integer_(flag ? 1 : 0) {}
    Value(QString text) : kind_(ValueKind::String), integer_(0), string_(std::move(text)) {}
    Value(const char *text) : kind_(ValueKind::String), integer_(0), string_(QString::fromUtf8(text)) {}
    Value(std::shared_ptr<Object> object);
    Value(std::shared_ptr<ArrayObject> array);

    static Value dateTime(double days);
    static Value reference(Value *target, std::shared_ptr<Object> owner = nullptr);
    static Value nil() { return Value(std::shared_ptr<Object>()); }

    ValueKind kind() const { return kind_; }
    bool isEmpty() const { return kind_ == ValueKind::Empty; }
    bool isNumber() const { return kind_ == ValueKind::Integer || kind_ == ValueKind::Double || kind_ == ValueKind::DateTime; }
    bool isNil() const;

    // Raw accessors: only valid for the matching kind (the hot paths check the kind first).
    qint64 rawInteger() const { return integer_; }
    double rawDouble() const { return double_; }
    Value *rawReference() const { return reference_; }
    QString &stringRef() { return string_; }
    const QString &rawString() const { return string_; }

    // Conversions with the old platform's variant rules; failures raise EConvertError.
    qint64 toInteger() const;
    double toDouble() const;
    bool toBoolean() const;
    QString toString() const;
    std::shared_ptr<Object> toObject() const;
    std::shared_ptr<ArrayObject> toArray() const;
    Object *objectPointer() const { return object_.get(); }

    QString kindName() const;

private:
    ValueKind kind_ = ValueKind::Empty;
    union {
        qint64 integer_;
        double double_;
        Value *reference_;
    };
    QString string_;
    std::shared_ptr<Object> object_;
};

} // namespace script
