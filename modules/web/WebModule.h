#pragma once
// The registration unit of the web windows: the web window and the
// documents window, which the form factory opens by class name, and the two
// favourites dialogs.

class TModuleForms;

class WebModule {
public:
    static void registerForms(TModuleForms& forms);
};
