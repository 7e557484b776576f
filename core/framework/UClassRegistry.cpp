/*
 * Maps upper-cased class names to constructors and keeps the names as first written in a separate
 * list. RegisterClass and UnregisterClass change both together, so the list and the table describe
 * the same classes. Create and RequireClass report an unknown name with the same exception.
 */
#include "core/framework/UClassRegistry.h"

#include "core/framework/UClassNotFound.h"

TClassRegistry& TClassRegistry::instance()
{
    // Built on the first call, so code that registers during static initialisation finds it ready.
    static TClassRegistry registry;
    return registry;
}

bool TClassRegistry::RegisterClass(const QString& className, Constructor constructor)
{
    const QString key = className.toUpper();
    // An empty constructor is refused here because Create calls what it finds without testing it.
    if (className.isEmpty() || !constructor || m_constructors.contains(key))
        return false;
    m_constructors.insert(key, std::move(constructor));
    m_order << className;
    return true;
}

void TClassRegistry::UnregisterClass(const QString& className)
{
    const QString key = className.toUpper();
    m_constructors.remove(key);
    // The list holds the original spelling, so each name is upper-cased before comparison with the
    // key.
    m_order.removeIf([&key](const QString& name) { return name.toUpper() == key; });
}

bool TClassRegistry::IsRegistered(const QString& className) const
{
    return m_constructors.contains(className.toUpper());
}

void TClassRegistry::RequireClass(const QString& className) const
{
    if (!IsRegistered(className))
        throw EClassNotFound(className);
}

QObject* TClassRegistry::Create(const QString& className, QObject* owner) const
{
    const auto found = m_constructors.constFind(className.toUpper());
    if (found == m_constructors.constEnd())
        throw EClassNotFound(className);
    return found.value()(owner);
}
