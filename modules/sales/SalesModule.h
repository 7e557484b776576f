#pragma once
// The registration unit of the sales module: the windows the main window
// opens by class name. The document model comes first; its windows follow.

class TModuleForms;

class SalesModule {
public:
    static void registerForms(TModuleForms& forms);
};
