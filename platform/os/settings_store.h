#pragma once
// A store of named text values in place of a registry key (the current user's
// Software\<organisation>\<application>). Names are case-insensitive, as they
// were in the registry. An interface, so that tests and tools can use a store
// of their own.

#include <QString>
#include <QStringList>

namespace os {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    virtual QString readString(const QString& name, const QString& defaultValue = {}) const = 0;
    virtual void writeString(const QString& name, const QString& value) = 0;
    virtual bool contains(const QString& name) const = 0;
    virtual void remove(const QString& name) = 0;
    virtual QStringList names() const = 0;
};

} // namespace os
