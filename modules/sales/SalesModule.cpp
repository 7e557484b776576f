#include "modules/sales/SalesModule.h"

#include "core/framework/UModuleForms.h"
#include "modules/sales/UAM002B.h"

void SalesModule::registerForms(TModuleForms& forms)
{
    // The document window opens from the documents list.
    forms.addRecordWindow<TFAM002B>(QStringLiteral("TFAM002B"), QStringLiteral("TFAM002A"));
}
