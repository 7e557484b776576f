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
    static const TypeInfo type = makeType(TypeKind::Opaque, "TObject");
    return &type;
}

const TypeInfo* TypeInfo::basic(const QString& name)
{
    static const QHash<QString, const TypeInfo*> types = {
        {QStringLiteral("VARIANT"), variant()},      {QStringLiteral("OLEVARIANT"), variant()},
        {QStringLiteral("INTEGER"), integer()},      {QStringLiteral("LONGINT"), integer()},
        {QStringLiteral("CARDINAL"), int64()},       {QStringLiteral("SMALLINT"), integer()},
        {QStringLiteral("SHORTINT"), integer()},     {QStringLiteral("BYTE"), integer()},
        {QStringLiteral("WORD"), integer()},         {QStringLiteral("LONGWORD"), int64()},
        {QStringLiteral("INT64"), int64()},          {QStringLiteral("DOUBLE"), floating()},
        {QStringLiteral("EXTENDED"), floating()},    {QStringLiteral("REAL"), floating()},
        {QStringLiteral("SINGLE"), floating()},      {QStringLiteral("CURRENCY"), currency()},
        {QStringLiteral("STRING"), string()},        {QStringLiteral("ANSISTRING"), string()},
        {QStringLiteral("WIDESTRING"), string()},    {QStringLiteral("SHORTSTRING"), string()},
        {QStringLiteral("UNICODESTRING"), string()}, {QStringLiteral("CHAR"), character()},
        {QStringLiteral("ANSICHAR"), character()},   {QStringLiteral("WIDECHAR"), character()},
        {QStringLiteral("BOOLEAN"), boolean()},      {QStringLiteral("TDATETIME"), dateTime()},
        {QStringLiteral("TDATE"), dateTime()},       {QStringLiteral("TTIME"), dateTime()},
        {QStringLiteral("POINTER"), anyObject()},
    };
    return types.value(name.toUpper(), nullptr);
}

} // namespace script
