#include "modules/analysis/AnalysisModule.h"

#include "core/framework/UModuleForms.h"
#include "modules/analysis/OutsideDataAccess.h"
#include "modules/analysis/UAM001A.h"
#include "modules/analysis/UAM021A.h"
#include "modules/analysis/UAM021B.h"
#include "modules/analysis/UAM021C.h"
#include "modules/analysis/UAM021D.h"
#include "modules/analysis/UAM021E.h"
#include "modules/analysis/UAM022D.h"
#include "modules/analysis/UAM023A.h"
#include "modules/analysis/UAM027D.h"
#include "modules/analysis/UAM027H.h"
#include "modules/analysis/UAM035A.h"
#include "modules/analysis/UAM035B.h"
#include "modules/analysis/UAM035C.h"

void AnalysisModule::registerForms(TModuleForms& forms)
{
    OutsideDataAccess::install();
    forms.addWindow<TFAM001A>(QStringLiteral("TFAM001A"));
    forms.addWindow<TFAM021A>(QStringLiteral("TFAM021A"));
    forms.addRecordWindow<TFAM021B>(QStringLiteral("TFAM021B"), QStringLiteral("TFAM021A"));
    forms.addWindow<TFAM021C>(QStringLiteral("TFAM021C"));
    forms.addRecordWindow<TFAM021D>(QStringLiteral("TFAM021D"), QStringLiteral("TFAM021C"));
    forms.addWindow<TFAM021E>(QStringLiteral("TFAM021E"));
    forms.addWindow<TFAM022D>(QStringLiteral("TFAM022D"));
    forms.addWindow<TFAM023A>(QStringLiteral("TFAM023A"));
    forms.addWindow<TFAM027D>(QStringLiteral("TFAM027D"));
    forms.addWindow<TFAM027H>(QStringLiteral("TFAM027H"));
    forms.addWindow<TFAM035A>(QStringLiteral("TFAM035A"));
    forms.addRecordWindow<TFAM035B>(QStringLiteral("TFAM035B"), QStringLiteral("TFAM035A"));
    forms.addWindow<TFAM035C>(QStringLiteral("TFAM035C"));
}
