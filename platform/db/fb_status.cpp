/*
 * Owns one fbclient status object for its lifetime and turns the errors left in it into a logged,
 * thrown DatabaseError.
 */
#include "platform/db/fb_status.h"

#include "platform/db/database_error.h"
#include "platform/db/fb_api.h"
#include "platform/db/trace.h"

namespace db {

FbStatus::FbStatus() : m_status(fb::master()->getStatus()), m_wrapper(m_status) {}

FbStatus::~FbStatus()
{
    m_status->dispose();
}

void FbStatus::raise(const char* context)
{
    DatabaseError error = DatabaseError::fromStatusVector(m_wrapper.getErrors(), QString::fromLatin1(context));
    // Cleared only after the errors were read, so a caller that catches can reuse this object.
    m_wrapper.clearException();
    Trace::log(
        Trace::Error,
        QStringLiteral("%1: [%2] %3").arg(QString::fromLatin1(context)).arg(error.firebirdCode()).arg(error.message()));
    throw error;
}

} // namespace db
