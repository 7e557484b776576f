#pragma once
// An editing statement of the data page as the server takes it: the
// generated statements name their parameters with quoted names
// (:"Name", :"OLD_Name"), which keep their case, and the statement layer
// binds only plain names. Each parameter becomes a "?" and keeps its name.

#include <QString>
#include <QStringList>

namespace wyn {

struct TEditStatement {
    QString serverSql;
    // One per "?", in order: the name as written, quotes removed and inner quotes undoubled.
    QStringList parameterNames;

    static TEditStatement parse(const QString& sql);
    // The column a parameter name stands for, and whether it asks for the value read.
    static QString columnOf(const QString& parameterName, bool* old);
};

} // namespace wyn
