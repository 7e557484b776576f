/*
 * Collects the window constructors of the shell and the modules and passes them to the class list,
 * which enters them into the registry.
 */
#include "shell/UModules.h"

#include "shell/ShellModule.h"
#include "shell/UFormClassList.h"
#include "modules/admin/AdminModule.h"
#include "modules/analysis/AnalysisModule.h"
#include "modules/contacts/ContactsModule.h"
#include "modules/dossiers/DossiersModule.h"
#include "modules/sales/SalesModule.h"
#include "modules/planning/PlanningModule.h"
#include "modules/web/WebModule.h"

TModuleForms TModules::Forms()
{
    TModuleForms forms;
    // Each module needs its own call here, or RegisterForms does not see its windows.
    ShellModule::registerForms(forms);
    AdminModule::registerForms(forms);
    ContactsModule::registerForms(forms);
    DossiersModule::registerForms(forms);
    PlanningModule::registerForms(forms);
    WebModule::registerForms(forms);
    SalesModule::registerForms(forms);
    AnalysisModule::registerForms(forms);
    return forms;
}

int TModules::RegisterForms(TClassRegistry& registry)
{
    // The temporary collection lives until the call returns, so RegisterFiches must finish with it
    // by then.
    return TFormClassList::RegisterFiches(registry, Forms().constructors());
}
