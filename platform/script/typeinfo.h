#pragma once
// Static type of a variable, parameter or expression, known at compile time.
// Variant is the "unknown until run time" type; Opaque stands for a class
// named in a host declaration that was never registered.

#include <QString>

#include <vector>

namespace script {

class ClassInfo;

enum class TypeKind {
    Variant,
    Integer,
    Int64,
    Double,
    Currency,
    String,
    Char,
    Boolean,
    DateTime,
    Class,
    Array,
    Opaque,
    Record,
    Set, // element: the type of the elements
    Procedure // signature: what a procedural variable calls
};

struct TypeInfo;
struct Signature;

// A field of a record type, in declaration order.
struct RecordField {
    QString name;
    const TypeInfo* type = nullptr;
};

struct TypeInfo {
    TypeKind kind = TypeKind::Variant;
    QString name;
    const ClassInfo* classInfo = nullptr; // Class
    const TypeInfo* element = nullptr; // Array, Set
    bool isStaticArray = false;
    qint64 low = 0;
    qint64 high = -1;
    // An ordinal narrower than its kind: the integer types Byte, Word,
    // ShortInt, SmallInt and Cardinal, whose stored values wrap into their
    // range as the old platform's did, and enumerations, which do not wrap.
    std::vector<RecordField> fields; // Record
    const Signature* signature = nullptr; // Procedure
    bool hasRange = false;
    bool wrapsAround = false;
    qint64 minimum = 0;
    qint64 maximum = 0;

    bool isInteger() const { return kind == TypeKind::Integer || kind == TypeKind::Int64; }
    bool isFloat() const
    {
        return kind == TypeKind::Double || kind == TypeKind::Currency || kind == TypeKind::DateTime;
    }
    bool isNumeric() const { return isInteger() || isFloat(); }
    bool isText() const { return kind == TypeKind::String || kind == TypeKind::Char; }
    bool isObject() const { return kind == TypeKind::Class || kind == TypeKind::Opaque; }
    // The index of a record's field (case-insensitive), -1 when it has none of that name.
    int fieldIndex(const QString& fieldName) const;

    static const TypeInfo* variant();
    static const TypeInfo* integer();
    static const TypeInfo* int64();
    static const TypeInfo* floating();
    static const TypeInfo* currency();
    static const TypeInfo* string();
    static const TypeInfo* character();
    static const TypeInfo* boolean();
    static const TypeInfo* dateTime();
    static const TypeInfo* anyObject();
    static const TypeInfo* byte();
    static const TypeInfo* word();
    static const TypeInfo* shortInt();
    static const TypeInfo* smallInt();
    static const TypeInfo* cardinal();
    // An enumeration of that many values (0 to count - 1).
    static TypeInfo enumeration(const QString& name, qint64 count);
    // The basic type of that name (case-insensitive), or null.
    static const TypeInfo* basic(const QString& name);
};

} // namespace script
