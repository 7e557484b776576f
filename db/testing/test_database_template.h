#pragma once
// Database files made from db/schema (and db/demo) once per test program, in a
// temporary folder removed when the program ends. Tests get copies of them:
// copying a file is much quicker than replaying the schema.

#include "db/testing/demo_data.h"

#include <QString>

namespace testdb {

class TestDatabaseTemplate {
public:
    // The temporary folder of this test program.
    static QString folder();
    // The prepared file (made on first use); raises SchemaError when the schema fails.
    static QString path(DemoData demo);
    // A new copy of the prepared file, named uniquely in folder() unless a target is given.
    static QString copy(DemoData demo, const QString& target = {});
};

} // namespace testdb
