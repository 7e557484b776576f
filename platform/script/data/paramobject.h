#pragma once
// TParam of a script's query: a bound value of the statement, given through
// the As... setters or Value and read back the same way.

#include "platform/script/object.h"

#include <QString>
#include <memory>

namespace script {
class Unit;
}

namespace script::data {

class QueryObject;

class ParamObject : public Object {
public:
    ParamObject(const ClassInfo* classInfo, std::shared_ptr<QueryObject> query, QString name);

    QVariant value() const;
    void setValue(const QVariant& value);
    const QString& name() const { return m_name; }

    static void registerClass(Unit& unit);

private:
    std::shared_ptr<QueryObject> m_query;
    QString m_name;
};

} // namespace script::data
