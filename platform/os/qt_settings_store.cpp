#include "platform/os/qt_settings_store.h"

#include "platform/os/os_error.h"

namespace os {

QtSettingsStore::QtSettingsStore(const QString& organisation, const QString& application, QSettings::Scope scope)
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, scope, organisation, application))
{
}

QtSettingsStore::QtSettingsStore(const QString& iniFilePath)
    : settings_(std::make_unique<QSettings>(iniFilePath, QSettings::IniFormat))
{
}

QtSettingsStore::~QtSettingsStore() = default;

QString QtSettingsStore::storedName(const QString& name) const
{
    const QStringList keys = settings_->allKeys();
    for (const QString& key : keys)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return key;
    return name;
}

QString QtSettingsStore::readString(const QString& name, const QString& defaultValue) const
{
    return settings_->value(storedName(name), defaultValue).toString();
}

void QtSettingsStore::writeString(const QString& name, const QString& value)
{
    settings_->setValue(storedName(name), value);
}

bool QtSettingsStore::contains(const QString& name) const
{
    return settings_->contains(storedName(name));
}

void QtSettingsStore::remove(const QString& name)
{
    settings_->remove(storedName(name));
}

QStringList QtSettingsStore::names() const
{
    return settings_->allKeys();
}

void QtSettingsStore::flush()
{
    settings_->sync();
    if (settings_->status() != QSettings::NoError)
        throw OsError(QStringLiteral("Impossible d'enregistrer les paramètres dans %1").arg(settings_->fileName()));
}

} // namespace os
