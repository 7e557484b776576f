#pragma once
// What a caller hands the transfer wizards: where their jobs attach (the
// active connection's target and parameter lines; each job makes an
// attachment of its own) and the settings file that keeps the export
// wizard's folder.

#include <QString>
#include <QStringList>

namespace wyn {

struct TransferConnection {
    QString databaseName;
    QStringList params;
    // WYN.ini; empty keeps nothing.
    QString settingsFileName;
};

} // namespace wyn
