/*
 * Passes each request on to the application's global objects: parameters, options and access
 * rights to GlobalData, the connection to GlobalFunction, the session number to the current
 * Session. It keeps no state of its own, so an answer reflects those objects at the moment of the
 * call, and GlobalData must exist before a form asks for anything it holds.
 */
#include "shell/UShellFormServices.h"

#include "core/framework/Session.h"
#include "core/framework/UGlobalData.h"
#include "core/framework/UGlobalFunction.h"

db::Database* TShellFormServices::database()
{
    // Null until GlobalFunction exists, so a caller tests the result first.
    return GlobalFunction ? GlobalFunction->DBBrelac : nullptr;
}

QString TShellFormServices::GetParam(const QString& IDParam)
{
    return GlobalData->GetParam(IDParam);
}

void TShellFormServices::SetParam(const QString& IDParam, const QString& ValueParam)
{
    GlobalData->SetParam(IDParam, ValueParam);
}

bool TShellFormServices::AllowAccess(const QString& mFunction, int mNiveau)
{
    return GlobalData->AllowAccess(mFunction, mNiveau);
}

bool TShellFormServices::ModuleActive(const QString& mIDModule)
{
    return GlobalData->AllowModule(mIDModule);
}

qint64 TShellFormServices::sessionNumber()
{
    return Session::current().sessionNumber;
}

bool TShellFormServices::GetOption(const QString& mFieldName)
{
    return GlobalData->GetOption(mFieldName);
}

void TShellFormServices::SetOption(const QString& mFieldName, bool mValue)
{
    GlobalData->SetOption(mFieldName, mValue);
}
