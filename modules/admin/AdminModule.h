#pragma once
// The registration unit of the administration windows: the organisation's
// record, the record locks list, the connection journal and the About box.

class TModuleForms;

class AdminModule {
public:
    static void registerForms(TModuleForms& forms);
};
