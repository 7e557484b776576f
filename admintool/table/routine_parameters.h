#pragma once
// The parameters of a stored procedure, or the arguments of a function, as
// the procedure window lists them: a procedure's inputs first, each group in
// its order; a function's arguments in their order, its return argument an
// output. Packaged routines of the same name are not read.

#include "admintool/metadata/object_type.h"

#include <QList>
#include <QString>

namespace wyn {

class Tdm_wyn_Main;

struct TRoutineParameter {
    QString name;
    QString type;
    QString description;
    bool output = false;
};

class TRoutineParameters {
public:
    static QList<TRoutineParameter> read(Tdm_wyn_Main& module, const QString& routineName, TObjectType type);

private:
    static QList<TRoutineParameter> procedure(Tdm_wyn_Main& module, const QString& procedureName);
    static QList<TRoutineParameter> function(Tdm_wyn_Main& module, const QString& functionName);
};

} // namespace wyn
