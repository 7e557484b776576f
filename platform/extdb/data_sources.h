#pragma once
// The ODBC data sources unixODBC knows (the user's odbc.ini, or the one
// ODBCINI names, then the system's), for the data-source dialog.

#include <QList>
#include <QString>

namespace extdb {

struct DataSourceName {
    QString name;
    QString description; // the driver's description
    bool system = false;
};

QList<DataSourceName> dataSources();

} // namespace extdb
