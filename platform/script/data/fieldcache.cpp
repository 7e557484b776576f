#include "platform/script/data/fieldcache.h"

namespace script::data {

namespace {
// Enough for the columns one loop reads; beyond that the hash answers.
constexpr size_t kRecentCount = 16;
} // namespace

const std::shared_ptr<FieldObject>* FieldCache::find(const QString& name)
{
    // The same shared storage, start and length is the same text: the entry's
    // own reference keeps that storage from being freed or written in place.
    for (const Recent& recent : m_recent)
        if (recent.name.isSharedWith(name) && recent.name.constData() == name.constData()
            && recent.name.size() == name.size())
            return &recent.field;
    const auto found = m_byName.constFind(name);
    if (found == m_byName.constEnd())
        return nullptr;
    remember(name, found.value());
    return &found.value();
}

void FieldCache::insert(const QString& name, std::shared_ptr<FieldObject> field)
{
    remember(name, field);
    m_byName.insert(name, std::move(field));
}

void FieldCache::clear()
{
    m_recent.clear();
    m_nextReplaced = 0;
    m_byName.clear();
}

void FieldCache::remember(const QString& name, const std::shared_ptr<FieldObject>& field)
{
    if (m_recent.size() < kRecentCount) {
        m_recent.push_back({name, field});
        return;
    }
    m_recent[m_nextReplaced] = {name, field};
    m_nextReplaced = (m_nextReplaced + 1) % kRecentCount;
}

} // namespace script::data
