#include "modules/planning/PlanningModule.h"

#include "core/framework/UModuleForms.h"
#include "modules/planning/UAM030F.h"

void PlanningModule::registerForms(TModuleForms& forms)
{
    forms.addWindow<TFAM030F>(QStringLiteral("TFAM030F"));
}
