/*
 * Wraps a database field for scripts, which may keep the wrapper longer than the field exists. The
 * property callbacks reach the field through fieldOf and so through field(), where a vanished
 * field becomes a script error. Each As... getter picks its own conversion, while the writable
 * properties share one setter.
 */
#include "platform/script/data/fieldobject.h"

#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/script/classinfo.h"
#include "platform/script/data/dataaccess.h"
#include "platform/script/data/variantvalue.h"
#include "platform/script/datetimeformatter.h"
#include "platform/script/scriptexception.h"
#include "platform/script/unit.h"

namespace script::data {

namespace {

db::Field& fieldOf(Object& instance)
{
    // The cast is unchecked, which holds because the callbacks are registered on TField; field()
    // then tests that the database field still exists.
    return static_cast<FieldObject&>(instance).field();
}

// The setter does not know which property it serves: AsString and AsInteger both pass on the
// script value as fromScript converts it, and the field takes it from there.
PropertySetter valueSetter()
{
    return [](Object& instance, const Value*, const Value& value) {
        VariantValue::guarded([&] { fieldOf(instance).setValue(VariantValue::fromScript(value)); });
    };
}

} // namespace

// The QPointer does not own the field; it turns null by itself when the field object is destroyed.
FieldObject::FieldObject(const ClassInfo* classInfo, db::Field* field) : Object(classInfo), m_field(field) {}

db::Field& FieldObject::field() const
{
    if (!m_field)
        DataAccess::raise(QStringLiteral("EDatabaseError"),
                          QStringLiteral("Le champ n'existe plus : sa requête a été fermée"));
    return *m_field;
}

void FieldObject::registerClass(Unit& unit)
{
    ClassInfo& field = unit.addClass(QStringLiteral("TField"), QStringLiteral("TComponent"));
    field.addProperty(QStringLiteral("FieldName"), QStringLiteral("string"),
                      [](Object& instance, const Value*) { return Value(fieldOf(instance).fieldName()); });
    field.addProperty(
        QStringLiteral("AsString"), QStringLiteral("string"),
        [](Object& instance, const Value*) {
            return VariantValue::guarded([&] { return Value(fieldOf(instance).asString()); });
        },
        valueSetter());
    field.addProperty(
        QStringLiteral("AsInteger"), QStringLiteral("Integer"),
        [](Object& instance, const Value*) {
            // The 64-bit cast keeps a value such as 3000000000 whole, which would not fit a 32-bit
            // integer.
            return VariantValue::guarded([&] { return Value(qint64(fieldOf(instance).asLargeInt())); });
        },
        valueSetter());
    field.addProperty(
        QStringLiteral("AsFloat"), QStringLiteral("Double"),
        [](Object& instance, const Value*) {
            return VariantValue::guarded([&] { return Value(fieldOf(instance).asDouble()); });
        },
        valueSetter());
    field.addProperty(
        QStringLiteral("AsDateTime"), QStringLiteral("TDateTime"),
        [](Object& instance, const Value*) {
            return VariantValue::guarded([&] {
                const db::Field& f = fieldOf(instance);
                // A null field reads as 0, which in Pascal's TDateTime is 30 December 1899, so its
                // missing date never reaches the conversion. A script that must tell the two apart
                // has to ask IsNull.
                return f.isNull() ? Value::dateTime(0)
                                  : Value::dateTime(DateTimeFormatter::fromDateTime(f.asDateTime()));
            });
        },
        valueSetter());
    field.addProperty(
        QStringLiteral("AsBoolean"), QStringLiteral("Boolean"),
        [](Object& instance, const Value*) {
            return VariantValue::guarded([&] { return Value(fieldOf(instance).asBoolean()); });
        },
        valueSetter());
    // Unlike the As... getters, this one asks for no particular type: the field's own value goes
    // to toScript as it is.
    field.addProperty(
        QStringLiteral("Value"), QStringLiteral("Variant"),
        [](Object& instance, const Value*) { return VariantValue::toScript(fieldOf(instance).value()); },
        valueSetter());
    field.addProperty(QStringLiteral("IsNull"), QStringLiteral("Boolean"),
                      [](Object& instance, const Value*) { return Value(fieldOf(instance).isNull()); });
    field.addMethod(QStringLiteral("procedure Clear;"),
                    [](Object& instance, const ClassInfo&, const QString&, CallArguments&, const CallContext&) {
                        // A procedure has no result, but the callback must return something, hence
                        // the empty Value after the field is cleared.
                        VariantValue::guarded([&] { fieldOf(instance).clear(); });
                        return Value();
                    });
}

} // namespace script::data
