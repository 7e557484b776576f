#pragma once
// The field wrappers a query has handed out, by the name spelling the script
// used. Scripts ask for the same few names on every row, mostly from literals
// whose text is shared from one call to the next: a name that shares its text
// with a recently found one is found by comparing pointers, without hashing.

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

namespace script::data {

class FieldObject;

class FieldCache {
public:
    // Null when the spelling was never inserted.
    const std::shared_ptr<FieldObject>* find(const QString& name);
    void insert(const QString& name, std::shared_ptr<FieldObject> field);
    void clear();

private:
    struct Recent {
        QString name;
        std::shared_ptr<FieldObject> field;
    };
    void remember(const QString& name, const std::shared_ptr<FieldObject>& field);

    QHash<QString, std::shared_ptr<FieldObject>> m_byName;
    std::vector<Recent> m_recent;
    size_t m_nextReplaced = 0;
};

} // namespace script::data
