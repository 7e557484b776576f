/*
 * Picks the script engine to use and words its compile errors.
 */
#include "core/framework/UFsScript.h"

#include "core/framework/UMainData.h"

script::Engine& SharedScriptEngine()
{
    // Tested at each call, so the stand-alone engine is built only when it is needed.
    if (MainData && MainData->fsScript)
        return *MainData->fsScript;
    static script::Engine standalone;
    return standalone;
}

QString CompileErrorText(const script::Engine& engine)
{
    return QStringLiteral("Erreur de compilation :\r\n\r\nLigne [") + engine.errorPosition() + QStringLiteral("] : ")
        + engine.errorMessage();
}
