#include "modules/web/WebModule.h"

#include "core/framework/UModuleForms.h"
#include "modules/web/UAM015A.h"
#include "modules/web/UAM015B.h"
#include "modules/web/UAM015C.h"
#include "modules/web/UAM015D.h"

void WebModule::registerForms(TModuleForms& forms)
{
    forms.addWindow<TFAM015A>(QStringLiteral("TFAM015A"));
    forms.addWindow<TFAM015B>(QStringLiteral("TFAM015B"));
    forms.addWindow<TFAM015C>(QStringLiteral("TFAM015C"));
    forms.addWindow<TFAM015D>(QStringLiteral("TFAM015D"));
}
