#pragma once
// The shared services the base forms read for the current user: parameters,
// rights, module switches and the connection's session number. The running
// application forwards them to the data modules; tests give their own values.

#include "core/framework/UParamValue.h"

#include <QString>

namespace db {
class Database;
}

class TFormServices {
public:
    virtual ~TFormServices() = default;

    virtual db::Database* database() = 0;
    virtual QString GetParam(const QString& IDParam) = 0;
    // The parameter as a whole number; Default when it is absent, empty or
    // not a whole number (a warning in the log, never an error).
    int GetParamInt(const QString& IDParam, int Default)
    {
        return TParamValue::wholeNumber(IDParam, GetParam(IDParam), Default);
    }
    // Inserts the parameter when it is missing.
    virtual void SetParam(const QString& IDParam, const QString& ValueParam) = 0;
    // Levels 1 see, 2 modify, 3 delete; for the current user.
    virtual bool AllowAccess(const QString& mFunction, int mNiveau) = 0;
    // The organisation's module switch (ID_SUIVIS...).
    virtual bool ModuleActive(const QString& mIDModule) = 0;
    // ID_SES of the connection row of the session journal.
    virtual qint64 sessionNumber() = 0;
    // The user's Boolean option (OPT_LST_COLOR_CONS...).
    virtual bool GetOption(const QString& mFieldName) = 0;
    virtual void SetOption(const QString& mFieldName, bool mValue) = 0;
};
