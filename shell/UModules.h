#pragma once
// The modules linked into Tamro_Core, one line each in Forms(): what their
// registration units give, and the entering of it into the class registry
// through the class list, which alone says which names exist.

#include "core/framework/UModuleForms.h"

class TClassRegistry;

class TModules {
public:
    // The windows of the shell and of every module.
    static TModuleForms Forms();
    // Enters the listed ones; returns how many were entered. Idempotent.
    static int RegisterForms(TClassRegistry& registry);
};
