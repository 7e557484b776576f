#pragma once
// Access to the fbclient OO API shared by the layer's classes: the master
// interface, its utilities and the dispatcher that routes a local path to the
// embedded engine and "host:path" to a server.

#include <firebird/Interface.h>

#include <QByteArray>
#include <QString>

namespace db::fb {

Firebird::IMaster* master();
Firebird::IUtil* util();
Firebird::IProvider* provider();

// Strings the client library reads as file names and account names.
QByteArray systemString(const QString& text);

// Reads a little-endian integer of 1, 2, 4 or 8 bytes (info and SPB answers).
qint64 infoInteger(const unsigned char* data, int length);

} // namespace db::fb
