/*
 * Swaps in another call time limit and restores the previous one on destruction, if the database
 * still exists.
 */
#include "platform/db/call_time_limit.h"

namespace db {

CallTimeLimit::CallTimeLimit(Database* database, int seconds)
    : m_database(database),
      m_previous(database ? database->callTimeLimit() : 0)
{
    if (database)
        database->setCallTimeLimit(seconds);
}

CallTimeLimit::~CallTimeLimit()
{
    if (m_database)
        m_database->setCallTimeLimit(m_previous);
}

} // namespace db
