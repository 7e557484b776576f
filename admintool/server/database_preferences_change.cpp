/*
 * Compares the wanted preferences with what the database reports and sends only the differences to
 * the service. apply runs the steps in order and reads the state afresh before each comparison,
 * since an earlier step may have changed it. Changes that need the database closed go through
 * alone, which shares the m_released flag between them.
 */
#include "admintool/server/database_preferences_change.h"

#include "admintool/common/wyn_error.h"
#include "platform/db/services.h"

namespace wyn {

int DatabasePreferencesChange::toInteger(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw WynError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

void DatabasePreferencesChange::alone(const std::function<void(db::Services&)>& change)
{
    if (!m_released) {
        // Set before the call, so a release that throws is not tried again by a later change.
        m_released = true;
        if (m_steps.releaseOtherAttachments)
            m_steps.releaseOtherAttachments();
    }
    m_steps.disconnect();
    // If the change throws, the connect below is skipped and the handler in apply reconnects
    // instead.
    m_steps.useService(change);
    m_steps.connect();
}

void DatabasePreferencesChange::sweepAndWriteMode(const Wanted& wanted)
{
    db::DatabaseInfo info = m_steps.readInfo();
    if (info.readOnly)
        return;
    const int sweep = toInteger(wanted.sweepInterval);
    const QString& path = m_steps.databasePath;
    if (sweep != info.sweepInterval)
        m_steps.useService([&](db::Services& service) { service.setSweepInterval(path, sweep); });
    if (wanted.forcedWrites != info.forcedWrites)
        alone([&](db::Services& service) { service.setForcedWrites(path, wanted.forcedWrites); });
}

void DatabasePreferencesChange::apply(const Wanted& wanted)
{
    const QString& path = m_steps.databasePath;
    try {
        sweepAndWriteMode(wanted);
        if (wanted.readOnly != m_steps.readInfo().readOnly)
            alone([&](db::Services& service) { service.setReadOnly(path, wanted.readOnly); });
        const int dialect = toInteger(wanted.sqlDialect);
        if (dialect != m_steps.readInfo().sqlDialect)
            alone([&](db::Services& service) { service.setDialect(path, dialect); });
        // Values the first pass has written now compare equal and are not sent twice.
        sweepAndWriteMode(wanted);
    } catch (...) {
        // The failure goes on to the user once the database is back.
        if (!m_steps.connected())
            m_steps.connect();
        throw;
    }
    if (!m_steps.connected())
        m_steps.connect();
}

} // namespace wyn
