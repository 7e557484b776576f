/*
 * Enters the shell's windows in the given registry, each under a string equal to its class name;
 * changing a string changes the name callers must use.
 */
#include "shell/ShellModule.h"

#include "core/framework/UModuleForms.h"
#include "core/framework/URuoScriptEditor.h"
#include "shell/UAM004A.h"
#include "shell/UStart.h"
#include "shell/USplashNewYear.h"

void ShellModule::registerForms(TModuleForms& forms)
{
    forms.addWindow<TFSplashNewYear>(QStringLiteral("TFSplashNewYear"));
    forms.addWindow<TFRuoScriptEditor>(QStringLiteral("TFRuoScriptEditor"));
    forms.addWindow<TFAM004A>(QStringLiteral("TFAM004A"));
    forms.addWindow<TFStart>(QStringLiteral("TFStart"));
}
