/*
 * Gives scripts a handle on one named parameter of a query. The handle holds the query and the
 * name but no value: reads and writes of the value go through QueryObject::query, which refuses a
 * released query and applies edited SQL first. Two handles for the same name therefore work on the
 * same bound value.
 */
#include "platform/script/data/paramobject.h"

#include "platform/db/query.h"
#include "platform/script/classinfo.h"
#include "platform/script/data/queryobject.h"
#include "platform/script/data/variantvalue.h"
#include "platform/script/unit.h"

namespace script::data {

namespace {

ParamObject& paramOf(Object& instance)
{
    // Unchecked, and valid because these callbacks are registered on TParam alone.
    return static_cast<ParamObject&>(instance);
}

// Every As... setter binds the value as the script gives it, converted by the statement.
PropertySetter valueSetter()
{
    return [](Object& instance, const Value*, const Value& value) {
        paramOf(instance).setValue(VariantValue::fromScript(value));
    };
}

PropertyGetter valueGetter()
{
    return [](Object& instance, const Value*) { return VariantValue::toScript(paramOf(instance).value()); };
}

} // namespace

// The shared pointer keeps the query object alive while a script holds the parameter. No ownership
// cycle arises, because the query makes its parameter objects on request and does not store them.
ParamObject::ParamObject(const ClassInfo* classInfo, std::shared_ptr<QueryObject> query, QString name)
    : Object(classInfo),
      m_query(std::move(query)),
      m_name(std::move(name))
{}

QVariant ParamObject::value() const
{
    return m_query->query(QStringLiteral("Params")).param(m_name);
}

void ParamObject::setValue(const QVariant& value)
{
    // The guard covers the look-up of the query as well as the binding, so a database error from
    // either reaches the script as a script error.
    VariantValue::guarded([&] { m_query->query(QStringLiteral("Params")).setParam(m_name, value); });
}

void ParamObject::registerClass(Unit& unit)
{
    ClassInfo& param = unit.addClass(QStringLiteral("TParam"), QStringLiteral("TPersistent"));
    param.addProperty(QStringLiteral("Name"), QStringLiteral("string"),
                      [](Object& instance, const Value*) { return Value(paramOf(instance).name()); });
    param.addProperty(QStringLiteral("Value"), QStringLiteral("Variant"), valueGetter(), valueSetter());
    // The typed getters below rely on QVariant's conversions, which do not raise. A null value
    // reads as an empty string, 0 or False; the text "12" reads as 12 through AsInteger, and "abc"
    // as 0.
    param.addProperty(
        QStringLiteral("AsString"), QStringLiteral("string"),
        [](Object& instance, const Value*) { return Value(paramOf(instance).value().toString()); }, valueSetter());
    param.addProperty(
        QStringLiteral("AsInteger"), QStringLiteral("Integer"),
        [](Object& instance, const Value*) { return Value(qint64(paramOf(instance).value().toLongLong())); },
        valueSetter());
    param.addProperty(
        QStringLiteral("AsFloat"), QStringLiteral("Double"),
        [](Object& instance, const Value*) { return Value(paramOf(instance).value().toDouble()); }, valueSetter());
    param.addProperty(
        QStringLiteral("AsBoolean"), QStringLiteral("Boolean"),
        [](Object& instance, const Value*) { return Value(paramOf(instance).value().toBool()); }, valueSetter());
    // Shares the getter of Value, so no conversion to a date is asked for here: what the script
    // gets follows from what was bound.
    param.addProperty(QStringLiteral("AsDateTime"), QStringLiteral("TDateTime"), valueGetter(), valueSetter());
    param.addProperty(QStringLiteral("IsNull"), QStringLiteral("Boolean"),
                      [](Object& instance, const Value*) { return Value(paramOf(instance).value().isNull()); });
    param.addMethod(QStringLiteral("procedure Clear;"),
                    [](Object& instance, const ClassInfo&, const QString&, CallArguments&, const CallContext&) {
                        // A default-made QVariant is null, so clearing binds null, not an empty
                        // string or zero.
                        paramOf(instance).setValue(QVariant());
                        return Value();
                    });
}

} // namespace script::data
