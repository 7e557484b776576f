#pragma once
// The settings store on QSettings: the current user's store of the
// organisation and application the program names (the application gives its
// own once, at start-up); the machine-wide store for the values a workstation
// registration writes; or an ini file of its own (tests, portable
// installations).

#include "platform/os/settings_store.h"

#include <QSettings>
#include <memory>

namespace os {

class QtSettingsStore : public SettingsStore {
public:
    QtSettingsStore(const QString& organisation, const QString& application,
                    QSettings::Scope scope = QSettings::UserScope);
    explicit QtSettingsStore(const QString& iniFilePath);
    ~QtSettingsStore() override;

    QString readString(const QString& name, const QString& defaultValue = {}) const override;
    void writeString(const QString& name, const QString& value) override;
    bool contains(const QString& name) const override;
    void remove(const QString& name) override;
    QStringList names() const override;

    // Raises OsError when the values could not be written out.
    void flush();

private:
    QString storedName(const QString& name) const; // the stored spelling, or name itself

    std::unique_ptr<QSettings> m_settings;
};

} // namespace os
