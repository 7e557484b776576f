#include "modules/planning/PlanningModule.h"

#include "core/framework/UModuleForms.h"

void PlanningModule::registerForms(TModuleForms&)
{
    // The programme settings and the task windows register here as they land.
}
