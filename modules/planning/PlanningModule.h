#pragma once
// The registration unit of the planning module: the windows the main window
// opens by class name.

class TModuleForms;

class PlanningModule {
public:
    static void registerForms(TModuleForms& forms);
};
