/*
 * Maps an object kind to the window that shows its properties and calls the opener registered for
 * that window.
 */
#include "admintool/shell/object_props_registry.h"

namespace wyn {

ObjectPropsRegistry::Window ObjectPropsRegistry::windowFor(TObjectType type)
{
    switch (type) {
    case otDatabase: return Window::Database;
    case otTable:
    case otView: return Window::Table;
    case otProcedure:
    case otFunction: return Window::Procedure;
    // Relies on the enum's order: kinds between otDatabase and otFunction without a case of their
    // own share the Domain window.
    default: return type > otDatabase && type < otFunction ? Window::Domain : Window::None;
    }
}

void ObjectPropsRegistry::setOpener(Window window, Opener opener)
{
    if (window != Window::None)
        m_openers[window] = std::move(opener);
}

bool ObjectPropsRegistry::hasOpener(Window window) const
{
    const auto it = m_openers.find(window);
    return it != m_openers.end() && it->second;
}

bool ObjectPropsRegistry::open(TObjectType type, QString& objectName, const QString& parentName) const
{
    const Window window = windowFor(type);
    // Also covers None, which setOpener refuses, and an empty function, so the at() below finds a
    // callable opener.
    if (!hasOpener(window))
        return false;
    m_openers.at(window)(type, objectName, parentName);
    return true;
}

} // namespace wyn
