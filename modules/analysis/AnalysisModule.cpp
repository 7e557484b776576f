#include "modules/analysis/AnalysisModule.h"

#include "core/framework/UModuleForms.h"
#include "modules/analysis/UAM001A.h"
#include "modules/analysis/UAM022D.h"
#include "modules/analysis/UAM027H.h"

void AnalysisModule::registerForms(TModuleForms& forms)
{
    forms.addWindow<TFAM001A>(QStringLiteral("TFAM001A"));
    forms.addWindow<TFAM022D>(QStringLiteral("TFAM022D"));
    forms.addWindow<TFAM027H>(QStringLiteral("TFAM027H"));
}
