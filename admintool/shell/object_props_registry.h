#pragma once
// Which window shows the properties of an object kind, filled by the parts
// of the tool that add those windows: tables and views, procedures and
// functions, the other kinds up to functions (domains, triggers, generators,
// exceptions), and the database's properties dialog. The kinds after
// functions open nothing.

#include "admintool/metadata/object_type.h"

#include <QString>

#include <functional>
#include <map>

namespace wyn {

class ObjectPropsRegistry {
public:
    enum class Window { None, Database, Table, Procedure, Domain };
    using Opener = std::function<void(TObjectType type, QString& objectName, const QString& parentName)>;

    static Window windowFor(TObjectType type);

    void setOpener(Window window, Opener opener);
    bool hasOpener(Window window) const;
    // False when the kind opens nothing or no opener is registered for its window.
    bool open(TObjectType type, QString& objectName, const QString& parentName) const;

private:
    std::map<Window, Opener> m_openers;
};

} // namespace wyn
