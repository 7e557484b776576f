/*
 * Registers the dossiers windows with the form registry handed in, each under a string that
 * repeats its class name, so that it can be opened by that name.
 */
#include "modules/dossiers/DossiersModule.h"

#include "core/framework/UModuleForms.h"
#include "modules/dossiers/UAM018C.h"
#include "modules/dossiers/UAM024A.h"
#include "modules/dossiers/UAM024B.h"
#include "modules/dossiers/UAM024E.h"
#include "modules/dossiers/UAM024F.h"
#include "modules/dossiers/UAM024G.h"
#include "modules/dossiers/UAM024H.h"
#include "modules/dossiers/UAM024I.h"
#include "modules/dossiers/UAM024J.h"
#include "modules/dossiers/UAM024M.h"

void DossiersModule::registerForms(TModuleForms& forms)
{
    forms.addWindow<TFAM024A>(QStringLiteral("TFAM024A"));
    forms.addWindow<TFAM024G>(QStringLiteral("TFAM024G"));
    forms.addWindow<TFAM024J>(QStringLiteral("TFAM024J"));
    forms.addWindow<TFAM018C>(QStringLiteral("TFAM018C"));
    forms.addWindow<TFAM024E>(QStringLiteral("TFAM024E"));
    // Unlike its neighbours TFAM024F is a record window and names a second one, TFAM024E,
    // registered just above; a renamed TFAM024E has to be changed here too.
    forms.addRecordWindow<TFAM024F>(QStringLiteral("TFAM024F"), QStringLiteral("TFAM024E"));
    forms.addWindow<TFAM024B>(QStringLiteral("TFAM024B"));
    forms.addWindow<TFAM024I>(QStringLiteral("TFAM024I"));
    forms.addWindow<TFAM024H>(QStringLiteral("TFAM024H"));
    forms.addWindow<TFAM024M>(QStringLiteral("TFAM024M"));
}
