#pragma once
// Reaching the shared script engine (fsScript of the main data module) on
// which the telephony script, the scripts plug-ins send and the script
// editor's runs are prepared by the script host, and the script
// administration's wording of a failed compilation.

#include "platform/script/engine.h"

// MainData's fsScript; a program without the data module (a tool, a test)
// gets one engine of its own for the whole run.
script::Engine& SharedScriptEngine();

// "Erreur de compilation :\r\n\r\nLigne [<line:column>] : <message>".
QString CompileErrorText(const script::Engine& engine);
