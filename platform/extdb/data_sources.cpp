/*
 * Lists the ODBC data sources through a short-lived environment handle, the user's first and then
 * the system's. Each group is walked by its own call of listed, which sets the same system flag on
 * all the names it returns.
 */
#include "platform/extdb/data_sources.h"

#include <sql.h>
#include <sqlext.h>

namespace extdb {

namespace {

// The first direction picks the group and restarts the walk; SQL_FETCH_NEXT then stays within that
// group. An error ends the list just as its end does, keeping the names read so far.
QList<DataSourceName> listed(SQLHENV environment, SQLUSMALLINT first, bool system)
{
    QList<DataSourceName> names;
    SQLUSMALLINT direction = first;
    for (;;) {
        SQLWCHAR name[SQL_MAX_DSN_LENGTH + 1] = {};
        SQLWCHAR description[512] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT descriptionLength = 0;
        const SQLRETURN result = SQLDataSourcesW(environment, direction, name, SQL_MAX_DSN_LENGTH + 1, &nameLength,
                                                 description, 512, &descriptionLength);
        if (result != SQL_SUCCESS && result != SQL_SUCCESS_WITH_INFO)
            break;
        // The reported lengths are those of the full texts, even when the buffers cut them, so
        // they are capped to what the buffers hold.
        names.append(DataSourceName{
            QString::fromUtf16(reinterpret_cast<const char16_t*>(name), qMin<int>(nameLength, SQL_MAX_DSN_LENGTH)),
            QString::fromUtf16(reinterpret_cast<const char16_t*>(description), qMin<int>(descriptionLength, 511)),
            system});
        direction = SQL_FETCH_NEXT;
    }
    return names;
}

} // namespace

QList<DataSourceName> dataSources()
{
    SQLHENV environment = SQL_NULL_HENV;
    if (SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment) != SQL_SUCCESS)
        return {};
    // The driver manager wants the ODBC version declared before it accepts other calls on the
    // environment.
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    QList<DataSourceName> names = listed(environment, SQL_FETCH_FIRST_USER, false);
    names += listed(environment, SQL_FETCH_FIRST_SYSTEM, true);
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return names;
}

} // namespace extdb
