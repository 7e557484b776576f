/*
 * Throws the out-of-memory error as a ScriptException, so it never returns normally.
 */
#include "platform/script/limits.h"

#include "platform/script/scriptexception.h"

namespace script {

void limits::raiseOutOfMemory()
{
    throw ScriptException(QStringLiteral("EOutOfMemory"), QStringLiteral("Mémoire insuffisante"));
}

} // namespace script
