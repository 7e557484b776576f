/*
 * Keeps named texts in a QSettings object. Each access by name first goes through storedName, as
 * QSettings may tell apart names that differ only in case while this store must not. A caller that
 * must know its values were written out calls flush.
 */
#include "platform/os/qt_settings_store.h"

#include "platform/os/os_error.h"

namespace os {

QtSettingsStore::QtSettingsStore(const QString& organisation, const QString& application, QSettings::Scope scope)
    : m_settings(std::make_unique<QSettings>(QSettings::NativeFormat, scope, organisation, application))
{}

QtSettingsStore::QtSettingsStore(const QString& iniFilePath)
    : m_settings(std::make_unique<QSettings>(iniFilePath, QSettings::IniFormat))
{}

QtSettingsStore::~QtSettingsStore() = default;

// Server finds a stored SERVER, so a write changes that entry instead of adding a second one; a
// new name is stored as given.
QString QtSettingsStore::storedName(const QString& name) const
{
    const QStringList keys = m_settings->allKeys();
    for (const QString& key : keys)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return key;
    return name;
}

QString QtSettingsStore::readString(const QString& name, const QString& defaultValue) const
{
    return m_settings->value(storedName(name), defaultValue).toString();
}

void QtSettingsStore::writeString(const QString& name, const QString& value)
{
    m_settings->setValue(storedName(name), value);
}

bool QtSettingsStore::contains(const QString& name) const
{
    return m_settings->contains(storedName(name));
}

void QtSettingsStore::remove(const QString& name)
{
    m_settings->remove(storedName(name));
}

QStringList QtSettingsStore::names() const
{
    return m_settings->allKeys();
}

void QtSettingsStore::flush()
{
    // setValue returns no result; sync writes the values out and updates the status.
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        throw OsError(QStringLiteral("Impossible d'enregistrer les paramètres dans %1").arg(m_settings->fileName()));
}

} // namespace os
