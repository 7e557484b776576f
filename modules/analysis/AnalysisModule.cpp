#include "modules/analysis/AnalysisModule.h"

#include "core/framework/UModuleForms.h"

void AnalysisModule::registerForms(TModuleForms& forms)
{
    (void)forms;
}
