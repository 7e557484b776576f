#pragma once
// The registration unit of the dossiers module: the windows the main window
// opens by class name.

class TModuleForms;

class DossiersModule {
public:
    static void registerForms(TModuleForms& forms);
};
