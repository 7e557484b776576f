#pragma once
// What the windows of a smoke run work in, as after a login to Tamro_Core:
// the data modules connected to the database, the values of the first user
// who may log in with the session journalled in that user's name, the shell's
// form services and a main window with its MDI area, installed as the forms'
// environment. Undone on destruction, the disconnection journalled.

#include "shell/UShellFormServices.h"

#include <QString>

#include <memory>

class TGlobalData;
class TGlobalFunction;
class TStandInMainWindow;

class SmokeSession {
public:
    // The embedded engine checks no password: a local file needs a user name only.
    SmokeSession(const QString& database, const QString& user, const QString& password);
    ~SmokeSession();
    SmokeSession(const SmokeSession&) = delete;
    SmokeSession& operator=(const SmokeSession&) = delete;

    bool connected() const { return mConnected; }
    TStandInMainWindow& mainWindow() { return *mMainWindow; }

private:
    void takeFirstUser();

    std::unique_ptr<TGlobalFunction> mFunctions;
    std::unique_ptr<TGlobalData> mData;
    TShellFormServices mServices;
    std::unique_ptr<TStandInMainWindow> mMainWindow;
    bool mConnected = false;
};
