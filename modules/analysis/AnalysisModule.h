#pragma once
// The registration unit of the analysis module: the domain editor.

class TModuleForms;

class AnalysisModule {
public:
    static void registerForms(TModuleForms& forms);
};
