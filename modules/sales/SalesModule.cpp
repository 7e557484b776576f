#include "modules/sales/SalesModule.h"

#include "core/framework/UModuleForms.h"

void SalesModule::registerForms(TModuleForms& forms)
{
    // No window yet: the sales documents are made through TSalesDocument.
    (void)forms;
}
