#pragma once
// TField of a script's query: the value of one column of the current row,
// read and written with the As... conversions.

#include "platform/script/object.h"

#include <QPointer>

namespace db {
class Field;
}

namespace script {
class Unit;
}

namespace script::data {

class FieldObject : public Object {
public:
    FieldObject(const ClassInfo* classInfo, db::Field* field);

    // Raises when the query was closed (or freed) since the field was taken.
    db::Field& field() const;

    static void registerClass(Unit& unit);

private:
    QPointer<db::Field> m_field;
};

} // namespace script::data
