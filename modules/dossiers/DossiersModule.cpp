#include "modules/dossiers/DossiersModule.h"

#include "core/framework/UModuleForms.h"
#include "modules/dossiers/UAM024A.h"
#include "modules/dossiers/UAM024G.h"
#include "modules/dossiers/UAM024J.h"

void DossiersModule::registerForms(TModuleForms& forms)
{
    forms.addWindow<TFAM024A>(QStringLiteral("TFAM024A"));
    forms.addWindow<TFAM024G>(QStringLiteral("TFAM024G"));
    forms.addWindow<TFAM024J>(QStringLiteral("TFAM024J"));
}
