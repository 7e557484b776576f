#pragma once
// The registration unit of the shell's own windows, in the shape of a
// module's: the new-year greeting belongs to the start-up, yet scripts and
// plug-ins open it by name like any module window.

class TModuleForms;

class ShellModule {
public:
    static void registerForms(TModuleForms& forms);
};
