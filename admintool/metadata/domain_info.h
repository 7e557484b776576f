#pragma once
// A domain or a table column described field by field, as the domain window
// shows and edits it.

#include <QList>
#include <QPair>
#include <QString>

namespace wyn {

struct TDomainInfo {
    QString Name;
    QString FieldName;
    QString Parentname;
    QString Primaryname;
    QString Typ;
    QString Charset;
    QString Collate;
    QString Description;
    QString Default;
    QString Check;
    QString SubType;
    int Length = 0;
    int Scale = 0;
    int Segment = 0;
    int SQLTyp = 0;
    QList<QPair<int, int>> ArrayBounds; // (lower, upper) per dimension
    bool NullFlag = false;
};

} // namespace wyn
