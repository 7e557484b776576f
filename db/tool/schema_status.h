#pragma once
// What a database holds of the shipped scripts.

#include <QString>
#include <QStringList>

struct SchemaStatus {
    QString version; // LOG_VERSION of the "DBBRELAC" row; empty when there is none
    QStringList applied; // scripts recorded in the database, in order
    QStringList missing; // schema scripts not applied yet
};
