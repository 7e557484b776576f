#pragma once
// ODBC connection strings: the ones the data-source dialog builds for a data
// source name, an Access file and an SQLite file, and the masked form shown
// to the user (the password never appears in a field).

#include <QList>
#include <QPair>
#include <QString>

namespace extdb {

// The key=value pairs of a connection string as the driver manager reads
// them (a braced value may hold ";"), values without their braces.
QList<QPair<QString, QString>> connectionPairs(const QString& connection);

// A value as the ODBC syntax takes it: bare when it holds nothing special,
// otherwise between braces with inner closing braces doubled.
QString connectionValue(const QString& value);

QString dataSourceConnectionString(const QString& dataSourceName, const QString& user = {},
                                   const QString& password = {});
// The MDBTools driver, as unixODBC registers it.
QString accessConnectionString(const QString& file);
// The SQLite 3 driver; a missing file is refused rather than created empty.
// That driver reads no braced value, so a file name holding ";" or a brace
// is refused here (SourceError).
QString sqliteConnectionString(const QString& file);

// The value of PWD= replaced by asterisks (whatever its case and braces).
QString maskedConnectionString(const QString& connection);

} // namespace extdb
