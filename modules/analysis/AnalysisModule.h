#pragma once
// The registration unit of the analysis module: the domain editor.

class TModuleForms;

class AnalysisModule {
public:
    static void registerForms(TModuleForms& forms);
    // The cube and chart frames every list window makes on first use
    // (registerForms installs them with the forms).
    static void installListAnalysis();
};
