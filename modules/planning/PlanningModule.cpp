/*
 * Enters the planning windows in TModuleForms, each under its class name as a string. Windows
 * added with addRecordWindow also give the name of a second window, here the one registered on the
 * line just before.
 */
#include "modules/planning/PlanningModule.h"

#include "core/framework/UModuleForms.h"
#include "modules/planning/UAM030A.h"
#include "modules/planning/UAM030E.h"
#include "modules/planning/UAM030F.h"
#include "modules/planning/UAM030L.h"
#include "modules/planning/UAM030N.h"
#include "modules/planning/UAM030P.h"
#include "modules/planning/UAM031A.h"
#include "modules/planning/UAM031B.h"
#include "modules/planning/UAM038A.h"
#include "modules/planning/UAM038B.h"
#include "modules/planning/UAM039A.h"
#include "modules/planning/UAM040A.h"
#include "modules/planning/UAM040B.h"
#include "modules/planning/UAM040C.h"

// The template argument and the string are written separately, and the compiler does not compare
// them. When a class is renamed, change both, as well as the second string of a record window that
// names it: TFAM030N, for example, stands in its own entry and in that of TFAM030P.
void PlanningModule::registerForms(TModuleForms& forms)
{
    forms.addWindow<TFAM030A>(QStringLiteral("TFAM030A"));
    forms.addWindow<TFAM030E>(QStringLiteral("TFAM030E"));
    forms.addWindow<TFAM030F>(QStringLiteral("TFAM030F"));
    forms.addWindow<TFAM030L>(QStringLiteral("TFAM030L"));
    forms.addWindow<TFAM030N>(QStringLiteral("TFAM030N"));
    forms.addRecordWindow<TFAM030P>(QStringLiteral("TFAM030P"), QStringLiteral("TFAM030N"));
    forms.addWindow<TFAM031A>(QStringLiteral("TFAM031A"));
    forms.addRecordWindow<TFAM031B>(QStringLiteral("TFAM031B"), QStringLiteral("TFAM031A"));
    forms.addWindow<TFAM038A>(QStringLiteral("TFAM038A"));
    forms.addRecordWindow<TFAM038B>(QStringLiteral("TFAM038B"), QStringLiteral("TFAM038A"));
    forms.addWindow<TFAM039A>(QStringLiteral("TFAM039A"));
    forms.addWindow<TFAM040A>(QStringLiteral("TFAM040A"));
    forms.addRecordWindow<TFAM040B>(QStringLiteral("TFAM040B"), QStringLiteral("TFAM040A"));
    forms.addWindow<TFAM040C>(QStringLiteral("TFAM040C"));
}
