#pragma once
// Values crossing between scripts and the database layer: a field's or a
// parameter's QVariant as the script value the old data access gave (dates as
// TDateTime days, NULL as an empty variant), and back.

#include "platform/script/value.h"

#include <QVariant>

namespace script::data {

class VariantValue {
public:
    static Value toScript(const QVariant& value);
    static QVariant fromScript(const Value& value);
    // Runs work, turning the database layer's errors into the script error
    // EIBInterBaseError that scripts can catch.
    template <class Work>
    static auto guarded(Work&& work) -> decltype(work());

private:
    [[noreturn]] static void raiseDatabaseError(const QString& message);
};

} // namespace script::data

#include "platform/db/database_error.h"

template <class Work>
auto script::data::VariantValue::guarded(Work&& work) -> decltype(work())
{
    try {
        return work();
    } catch (const db::DatabaseError& error) {
        raiseDatabaseError(error.message());
    }
}
