#include "modules/dossiers/DossiersModule.h"

#include "core/framework/UModuleForms.h"
#include "modules/dossiers/UAM024F.h"
#include "modules/dossiers/UAM024J.h"

void DossiersModule::registerForms(TModuleForms& forms)
{
    forms.addWindow<TFAM024J>(QStringLiteral("TFAM024J"));
    forms.addRecordWindow<TFAM024F>(QStringLiteral("TFAM024F"), QStringLiteral("TFAM024E"));
}
