#pragma once
// Where the base forms find the main window and the shared services of the
// run. The start-up fills it once; tests fill it with their stand-ins.

class TMainWindowInterface;
class TFormServices;

class TFormEnvironment {
public:
    static TFormEnvironment& current();

    TMainWindowInterface* mainWindow = nullptr;
    TFormServices* services = nullptr;
};
