/*
 * Builds the descriptors of the built-in types and finds them by name. Each accessor holds one
 * constant object, created on its first call and kept until the program ends, so callers share the
 * pointer and must not delete it. The name lookup returns those same objects, which means two
 * spellings of one type give the same address. Enumerations are the exception: they are built anew
 * and returned by value.
 */
#include "platform/script/typeinfo.h"

#include <QHash>

namespace script {

namespace {
TypeInfo makeType(TypeKind kind, const char* name)
{
    TypeInfo type;
    type.kind = kind;
    type.name = QString::fromLatin1(name);
    return type;
}
// Both ends of the range are included. The kind stays that of the wider type, so Byte is still an
// Integer to isInteger() and only the range sets it apart.
TypeInfo makeWrappingType(TypeKind kind, const char* name, qint64 minimum, qint64 maximum)
{
    TypeInfo type = makeType(kind, name);
    type.hasRange = type.wrapsAround = true;
    type.minimum = minimum;
    type.maximum = maximum;
    return type;
}
} // namespace

const TypeInfo* TypeInfo::variant()
{
    static const TypeInfo type = makeType(TypeKind::Variant, "Variant");
    return &type;
}
const TypeInfo* TypeInfo::integer()
{
    static const TypeInfo type = makeType(TypeKind::Integer, "Integer");
    return &type;
}
const TypeInfo* TypeInfo::int64()
{
    static const TypeInfo type = makeType(TypeKind::Int64, "Int64");
    return &type;
}
const TypeInfo* TypeInfo::floating()
{
    static const TypeInfo type = makeType(TypeKind::Double, "Double");
    return &type;
}
const TypeInfo* TypeInfo::currency()
{
    static const TypeInfo type = makeType(TypeKind::Currency, "Currency");
    return &type;
}
const TypeInfo* TypeInfo::string()
{
    static const TypeInfo type = makeType(TypeKind::String, "String");
    return &type;
}
const TypeInfo* TypeInfo::character()
{
    static const TypeInfo type = makeType(TypeKind::Char, "Char");
    return &type;
}
const TypeInfo* TypeInfo::boolean()
{
    static const TypeInfo type = makeType(TypeKind::Boolean, "Boolean");
    return &type;
}
const TypeInfo* TypeInfo::dateTime()
{
    static const TypeInfo type = makeType(TypeKind::DateTime, "TDateTime");
    return &type;
}
const TypeInfo* TypeInfo::anyObject()
{
    // The kind is Opaque and classInfo stays null, so isObject() is true but there is no class
    // description to follow.
    static const TypeInfo type = makeType(TypeKind::Opaque, "TObject");
    return &type;
}

const TypeInfo* TypeInfo::byte()
{
    static const TypeInfo type = makeWrappingType(TypeKind::Integer, "Byte", 0, 255);
    return &type;
}
const TypeInfo* TypeInfo::word()
{
    static const TypeInfo type = makeWrappingType(TypeKind::Integer, "Word", 0, 65535);
    return &type;
}
const TypeInfo* TypeInfo::shortInt()
{
    static const TypeInfo type = makeWrappingType(TypeKind::Integer, "ShortInt", -128, 127);
    return &type;
}
const TypeInfo* TypeInfo::smallInt()
{
    static const TypeInfo type = makeWrappingType(TypeKind::Integer, "SmallInt", -32768, 32767);
    return &type;
}
const TypeInfo* TypeInfo::cardinal()
{
    // The upper end 4294967295 exceeds the 2147483647 of Integer, so this one narrow type is built
    // on the Int64 kind.
    static const TypeInfo type = makeWrappingType(TypeKind::Int64, "Cardinal", 0, 4294967295LL);
    return &type;
}

TypeInfo TypeInfo::enumeration(const QString& name, qint64 count)
{
    // Starts from a copy of Integer, so the kind is Integer, minimum stays 0 and wrapsAround stays
    // false. A count of 3 gives the range 0 to 2; a count of 0 gives a maximum of -1, below the
    // minimum, which is an empty range. Other descriptors refer to types by pointer, so the caller
    // has to keep the returned object in a lasting place first.
    TypeInfo type = *integer();
    type.name = name;
    type.hasRange = true;
    type.maximum = count - 1;
    return type;
}

const TypeInfo* TypeInfo::basic(const QString& name)
{
    // Keys must be in capitals, because the lookup converts the name to capitals before searching;
    // any other key would never be found. Aliases lose their own spelling: LONGINT yields the
    // descriptor whose name is Integer, and SINGLE the one named Double.
    static const QHash<QString, const TypeInfo*> types = {
        {QStringLiteral("VARIANT"), variant()},
        {QStringLiteral("OLEVARIANT"), variant()},
        {QStringLiteral("INTEGER"), integer()},
        {QStringLiteral("LONGINT"), integer()},
        {QStringLiteral("CARDINAL"), cardinal()},
        {QStringLiteral("SMALLINT"), smallInt()},
        {QStringLiteral("SHORTINT"), shortInt()},
        {QStringLiteral("BYTE"), byte()},
        {QStringLiteral("WORD"), word()},
        {QStringLiteral("LONGWORD"), cardinal()},
        {QStringLiteral("INT64"), int64()},
        {QStringLiteral("DOUBLE"), floating()},
        {QStringLiteral("EXTENDED"), floating()},
        {QStringLiteral("REAL"), floating()},
        {QStringLiteral("SINGLE"), floating()},
        {QStringLiteral("CURRENCY"), currency()},
        {QStringLiteral("STRING"), string()},
        {QStringLiteral("ANSISTRING"), string()},
        {QStringLiteral("WIDESTRING"), string()},
        {QStringLiteral("SHORTSTRING"), string()},
        {QStringLiteral("UNICODESTRING"), string()},
        {QStringLiteral("CHAR"), character()},
        {QStringLiteral("ANSICHAR"), character()},
        {QStringLiteral("WIDECHAR"), character()},
        {QStringLiteral("BOOLEAN"), boolean()},
        {QStringLiteral("TDATETIME"), dateTime()},
        {QStringLiteral("TDATE"), dateTime()},
        {QStringLiteral("TTIME"), dateTime()},
        {QStringLiteral("POINTER"), anyObject()},
    };
    return types.value(name.toUpper(), nullptr);
}

int TypeInfo::fieldIndex(const QString& fieldName) const
{
    // Goes through the fields in declaration order and returns the first match, so if two names
    // differed only in case the later one could not be reached.
    for (size_t index = 0; index < fields.size(); ++index)
        if (fields[index].name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return int(index);
    return -1;
}

} // namespace script
